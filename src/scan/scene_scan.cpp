#include "scan/scene_scan.h"

#include <cstring>

#include "box/box_record.h"
#include "driver/input_stream.h"
#include "driver/map_output.h"
#include "entities/camera.h"
#include "entities/light.h"

char line_buf[line_capacity];

void reset_scan_state()
{
    std::memset(line_buf, 0, sizeof line_buf);
}

void scan_scene()
{
    // Both openers are tested before either converter runs, so the lines a
    // converter leaves in line_buf never start a second conversion. Lines
    // that cannot begin an opener are passed over without being stored:
    // line_buf is only ever looked at by a converter, just after its opener.
    for (;;) {
        skip_pieces_not_starting_with('b', ' ');
        if (!read_line(line_buf))
            break;
        bool top_level_box = matches_prefix(line_buf, "box { //", 8);
        bool nested_box = matches_prefix(line_buf, "  box { //", 10);
        if (top_level_box)
            convert_box();
        if (nested_box)
            convert_box_nested();
    }
    if (pov_in.failed || !rewind_input())
        return;
    write_map<"}\n">();

    for (;;) {
        skip_pieces_not_starting_with('c', 'l');
        if (!read_line(line_buf))
            break;
        bool camera = matches_prefix(line_buf, "camera {  //", 12);
        // Only 18 of the opener's 19 characters are compared.
        bool light_source = matches_prefix(line_buf, "light_source {   //", 18);
        if (camera)
            convert_camera();
        if (light_source)
            convert_light_source();
    }
}

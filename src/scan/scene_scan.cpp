#include "scan/scene_scan.h"

#include <cstring>

#include "box/box_record.h"
#include "driver/input_stream.h"
#include "driver/map_output.h"
#include "entities/camera.h"
#include "entities/light.h"

char line_buf[line_capacity];
scan_tally converted;

void reset_scan_state()
{
    std::memset(line_buf, 0, sizeof line_buf);
    converted = {};
}

// Both openers are tested before either converter runs, so the lines a
// converter leaves in line_buf never start a second conversion. Lines that
// cannot begin an opener are passed over without being stored: line_buf is
// only ever looked at by a converter, just after its opener. The checker is
// told how many lines each skip passes over.
bool scan_next_box_line()
{
    skip_pieces_not_opening_boxes();
    if (!read_line(line_buf))
        return false;
    bool top_level_box = opens_box(line_buf);
    bool nested_box = opens_nested_box(line_buf);
    if constexpr (observing)
        observe_opener(top_level_box ? opener::box : nested_box ? opener::nested_box : opener::none);
    if (top_level_box)
        convert_box();
    if (nested_box)
        convert_box_nested();
    converted.boxes += top_level_box || nested_box;
    if constexpr (observing)
        observe_step_end();
    return true;
}

bool scan_next_entity_line()
{
    skip_pieces_not_starting_with('c', 'l');
    if (!read_line(line_buf))
        return false;
    bool camera = opens_camera(line_buf);
    bool light_source = opens_light_source(line_buf);
    if constexpr (observing)
        observe_opener(camera ? opener::camera : light_source ? opener::light_source : opener::none);
    if (camera)
        convert_camera();
    converted.cameras += camera;
    if (light_source)
        convert_light_source();
    if constexpr (observing)
        observe_step_end();
    return true;
}

void scan_scene()
{
    while (scan_next_box_line()) {
    }
    if (pov_in.failed || !rewind_input())
        return;
    write_map<"}\n">();
    while (scan_next_entity_line()) {
    }
}

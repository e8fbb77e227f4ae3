#include "entities/camera.h"

#include "common/map_int.h"
#include "driver/map_output.h"
#include "scan/scene_scan.h"

void convert_camera()
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    read_line(line_buf);  // location <x, y, z>
    scan<"  %s  %c %f %c %f %c %f %c">(line_buf, discard_word, discard_char, x, discard_char, y, discard_char, z,
         discard_char);
    for (int unused = 0; unused < 5; ++unused)
        read_line(line_buf);

    int origin_x = to_map_int(x), origin_y = to_map_int(y), origin_z = to_map_int(z);
    if constexpr (observing)
        observe_player_start(origin_x, origin_y, origin_z);
    write_map<"{\n">();
    write_map<" \"classname\"     \"info_player_start\"\n">();
    write_map<" \"origin\"        \"%i %i %i\"\n">(origin_x, origin_y, origin_z);
    write_map<" \"angle\" \"0\"\n}\n">();
}

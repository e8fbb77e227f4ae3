#include "entities/light.h"

#include "common/map_int.h"
#include "driver/map_output.h"
#include "scan/line_read.h"

void convert_light_source()
{
    char light_line[line_capacity] = {};
    float x = 0.0f, y = 0.0f, z = 0.0f, c = 0.0f;
    read_line(light_line);  // <x, y, z>
    scan<"  %c %f %c %f %c %f %c">(light_line, discard_char, x, discard_char, y, discard_char, z, discard_char);
    read_line(light_line);  // color rgb <c, ...>
    scan<"%s %s %c %f">(light_line, discard_word, discard_word, discard_char, c);

    // The product of two floats is exact as a double; it is cut from there,
    // never rounded back to a float first.
    int brightness = to_map_int(static_cast<double>(brightness_factor) * static_cast<double>(c));
    int origin_x = to_map_int(x), origin_y = to_map_int(y), origin_z = to_map_int(z);
    if constexpr (observing)
        observe_light(origin_x, origin_y, origin_z, brightness);
    write_map<"{\n">();
    write_map<" \"light\" \"%d\"\n">(brightness);
    write_map<" \"origin\" \"%d %d %d\"\n">(origin_x, origin_y, origin_z);
    write_map<" \"classname\" \"light\"\n">();
    write_map<"}\n">();
}

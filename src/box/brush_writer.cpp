#include "box/brush_writer.h"

#include <cstring>

#include "box/box_record.h"
#include "common/map_int.h"
#include "driver/map_output.h"

namespace {


// A corner as the map writes a point: "x y z", each cut toward zero. Each
// corner stands in two or three faces, so it is made once per brush.
using point_text = fixed_text<48>;  // 3 numbers of at most 11 and 2 blanks, rounded up

point_text make_point_text(const box_corner& c)
{
    point_text text;
    char* out = text.chars.data();
    out = map_format::put_value(out, to_map_int(c.x));
    *out++ = ' ';
    out = map_format::put_value(out, to_map_int(c.y));
    *out++ = ' ';
    out = map_format::put_value(out, to_map_int(c.z));
    text.size = static_cast<std::size_t>(out - text.chars.data());
    return text;
}

// The texture word holds no white space, so it needs no line-end care.
using texture_text = fixed_text<word_capacity - 1>;

texture_text make_texture_text()
{
    texture_text text;
    text.size = std::strlen(texture_name.data());
    std::memcpy(text.chars.data(), texture_name.data(), text.size);
    return text;
}

}  // namespace

bool box_is_inside_out()
{
    const box_corner& c0 = box_corners[0];
    const box_corner& c1 = box_corners[1];
    const box_corner& c3 = box_corners[3];
    const box_corner& c4 = box_corners[4];
    box_corner a{c1.x - c0.x, c1.y - c0.y, c1.z - c0.z};
    box_corner b{c3.x - c0.x, c3.y - c0.y, c3.z - c0.z};
    box_corner c{c4.x - c0.x, c4.y - c0.y, c4.z - c0.z};
    box_corner cross{b.y * c.z - b.z * c.y, b.z * c.x - b.x * c.z, b.x * c.y - b.y * c.x};
    double dot = a.x * cross.x + a.y * cross.y + a.z * cross.z;
    return dot > 0;
}

void write_brush()
{
    if constexpr (observing) {
        observe_brush();
        return;  // the checker writes no map
    }
    std::array<point_text, 8> points;
    for (int corner : used_corners)
        points[corner] = make_point_text(box_corners[corner]);
    texture_text texture = make_texture_text();

    // The map compilers take a face's outward normal from the order of its
    // points; an inside-out box has each face's points written in reverse.
    bool reverse = box_is_inside_out();
    auto point = [&](int face, int k) -> const point_text& { return points[face_corners[face][reverse ? 2 - k : k]]; };

    write_map<" {\n  ( %s ) ( %s ) ( %s ) %s 0 0 0 1.0 1.0\n">(point(0, 0), point(0, 1), point(0, 2), texture);
    for (int face = 1; face < 5; ++face)
        write_map<"  ( %s ) ( %s ) ( %s ) %s 0 0 0 1.0 1.0\n">(point(face, 0), point(face, 1), point(face, 2), texture);
    write_map<"  ( %s ) ( %s ) ( %s ) %s 0 0 0 1.0 1.0\n }\n">(point(5, 0), point(5, 1), point(5, 2), texture);
}

#include "box/brush_writer.h"

#include <cstring>

#include "box/box_record.h"
#include "common/map_int.h"
#include "driver/map_output.h"

namespace {

// A corner as the map writes it: each coordinate cut toward zero.
struct map_point {
    int x, y, z;
};

map_point to_map_point(const box_corner& c)
{
    return {to_map_int(c.x), to_map_int(c.y), to_map_int(c.z)};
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

// One face line: its three points in written order, or in reverse.
template <format_text F>
void write_face(const std::array<map_point, 8>& points, const int (&corners)[3], bool reverse,
                const texture_text& texture)
{
    const map_point& a = points[static_cast<std::size_t>(corners[reverse ? 2 : 0])];
    const map_point& b = points[static_cast<std::size_t>(corners[1])];
    const map_point& c = points[static_cast<std::size_t>(corners[reverse ? 0 : 2])];
    write_map<F>(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, texture);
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
    std::array<map_point, 8> points;
    for (int corner : used_corners)
        points[static_cast<std::size_t>(corner)] = to_map_point(box_corners[static_cast<std::size_t>(corner)]);
    texture_text texture = make_texture_text();

    // The map compilers take a face's outward normal from the order of its
    // points; an inside-out box has each face's points written in reverse.
    bool reverse = box_is_inside_out();
    write_face<" {\n  ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s 0 0 0 1.0 1.0\n">(points, face_corners[0], reverse,
                                                                                  texture);
    for (int face = 1; face < 5; ++face)
        write_face<"  ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s 0 0 0 1.0 1.0\n">(points, face_corners[face], reverse,
                                                                                texture);
    write_face<"  ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s 0 0 0 1.0 1.0\n }\n">(points, face_corners[5], reverse,
                                                                                  texture);
}

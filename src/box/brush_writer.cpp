#include "box/brush_writer.h"

#include <climits>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "box/box_record.h"
#include "common/map_int.h"
#include "driver/map_output.h"

namespace {

// A corner as a face writes it, "( x y z ) ", each coordinate cut toward
// zero. A corner stands in two or three faces, so it is made once per brush.
using point_text = fixed_text<48>;  // "( ", three numbers of at most 11 and two blanks, " ) "

void make_point_text(point_text& text, const int (&c)[3])
{
    char* out = text.chars.data();
    *out++ = '(';
    *out++ = ' ';
    out = map_format::put_value(out, c[0]);
    *out++ = ' ';
    out = map_format::put_value(out, c[1]);
    *out++ = ' ';
    out = map_format::put_value(out, c[2]);
    std::memcpy(out, " ) ", 3);
    text.size = static_cast<std::size_t>(out + 3 - text.chars.data());
}

// to_map_int of every corner coordinate. Two at a time where the processor
// can: its truncation gives INT_MIN for anything outside the 32-bit range
// and for NaN, and those few, with -2^31 itself, go through to_map_int.
void cut_corners(int (&cut)[8][3])
{
#if defined(__SSE2__)
    static_assert(sizeof box_corners == 24 * sizeof(double), "the corners' coordinates stand one after the other");
    const double* coordinates = &box_corners[0].x;
    int* out = &cut[0][0];
    __m128i outside = _mm_setzero_si128();
    for (int i = 0; i < 24; i += 4) {
        __m128i low = _mm_cvttpd_epi32(_mm_loadu_pd(coordinates + i));
        __m128i high = _mm_cvttpd_epi32(_mm_loadu_pd(coordinates + i + 2));
        __m128i four = _mm_unpacklo_epi64(low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
        outside = _mm_or_si128(outside, _mm_cmpeq_epi32(four, _mm_set1_epi32(INT_MIN)));
    }
    if (_mm_movemask_epi8(outside) == 0)
        return;
#endif
    for (std::size_t k = 0; k < 8; ++k) {
        cut[k][0] = to_map_int(box_corners[k].x);
        cut[k][1] = to_map_int(box_corners[k].y);
        cut[k][2] = to_map_int(box_corners[k].z);
    }
}

// What ends every face line: the texture name and the fixed texture fields.
constexpr auto& texture_fields = map_text<" 0 0 0 1.0 1.0\n">;
using face_end_text = fixed_text<word_capacity - 1 + texture_fields.size()>;

face_end_text make_face_end_text()
{
    face_end_text text;
    std::size_t name = std::strlen(texture_name.data());
    // Texture names are short: mostly one fixed copy, its tail overwritten next.
    if (name <= 16)
        std::memcpy(text.chars.data(), texture_name.data(), 16);
    else
        std::memcpy(text.chars.data(), texture_name.data(), name);
    std::memcpy(text.chars.data() + name, texture_fields.data(), texture_fields.size());
    text.size = name + texture_fields.size();
    return text;
}

// The corners in the order the faces first take them, so that each is made
// well before a face copies it.
constexpr int corners_by_first_use[] = {3, 0, 7, 2, 6, 1, 4};

// The six face lines, "  ", three point texts and the face end each; the
// faces unrolled with their corners known while compiling, for one order of
// the points or the other.
template <bool Reversed>
char* put_faces(char* out, const std::array<point_text, 8>& points, const face_end_text& face_end)
{
    [&]<std::size_t... F>(std::index_sequence<F...>) {
        ((std::memcpy(out, "  ", 2),
          out = map_format::put_value(out + 2, points[face_corners[F][Reversed ? 2 : 0]]),
          out = map_format::put_value(out, points[face_corners[F][1]]),
          out = map_format::put_value(out, points[face_corners[F][Reversed ? 0 : 2]]),
          out = map_format::put_value(out, face_end)),
         ...);
    }(std::make_index_sequence<6>{});
    return out;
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

// A brush is " {", six lines "  ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) %s 0 0 0 1.0 1.0"
// and " }". Each face line is written as "  ", its three point texts and the
// face end.
void write_brush()
{
    if constexpr (observing) {
        observe_brush();
        return;  // the checker writes no map
    }
    int cut[8][3];
    cut_corners(cut);
    std::array<point_text, 8> points;
    for (int corner : corners_by_first_use)
        make_point_text(points[static_cast<std::size_t>(corner)], cut[corner]);
    face_end_text face_end = make_face_end_text();

    // The map compilers take a face's outward normal from the order of its
    // points; an inside-out box has each face's points written in reverse.
    bool reverse = box_is_inside_out();

    constexpr auto& opening = map_text<" {\n">;
    constexpr auto& closing = map_text<" }\n">;
    constexpr std::size_t face_most = 2 + 3 * sizeof(point_text::chars) + sizeof(face_end_text::chars);
    char* out = reserve_map(opening.size() + 6 * face_most + closing.size());
    out = map_format::put_text(out, opening);
    out = reverse ? put_faces<true>(out, points, face_end) : put_faces<false>(out, points, face_end);
    out = map_format::put_text(out, closing);
    commit_map(out);
}

#include "box/box_record.h"

#include "box/brush_writer.h"
#include "box/record_in_place.h"
#include "box/transforms.h"
#include "common/fast_readings.h"
#include "scan/scene_scan.h"

box_vectors corner_vectors;
std::array<box_corner, 8> box_corners;
scan_word texture_name;

void reset_box_state()
{
    corner_vectors = {};
    box_corners = {};
    texture_name = {};
    reset_transform_state();
}

void fill_box_corners()
{
    const box_vectors& v = corner_vectors;
    // Corners 0 to 3 lie in z1, 4 to 7 in z2; each group runs
    // (x1, y2), (x2, y2), (x2, y1), (x1, y1).
    box_corners = {{
        {v.x1, v.y2, v.z1}, {v.x2, v.y2, v.z1}, {v.x2, v.y1, v.z1}, {v.x1, v.y1, v.z1},
        {v.x1, v.y2, v.z2}, {v.x2, v.y2, v.z2}, {v.x2, v.y1, v.z2}, {v.x1, v.y1, v.z2},
    }};
}

namespace {

// A line read in place is not stored: the last one is stored into line_buf
// before a general read, which may fail and leave line_buf as it is or
// refill the buffer under the line, and at the end of the record, so that
// line_buf always holds what the general reading leaves in it.
piece_in_place unstored_line{};

void store_unstored_line()
{
    if (unstored_line.text != nullptr) {
        store_piece(line_buf, unstored_line);
        unstored_line.text = nullptr;
    }
}

// The next line, when it is wholly in the read buffer and the reading in place is on.
[[maybe_unused]] piece_in_place next_line_in_place()
{
    if (fast_readings::records_in_place)
        return find_piece_in_place();
    return {nullptr, 0};
}

// The line passed and kept as the one to store; the checker is told of it
// by the caller.
[[maybe_unused]] void pass_line_in_place(const piece_in_place& line)
{
    pass_piece(line);
    unstored_line = line;
}

[[maybe_unused]] void take_line_in_place(const piece_in_place& line)
{
    pass_line_in_place(line);
    if constexpr (observing)
        observe_line(line.text, line.length);
}

// A line of the record that nothing looks at.
void read_ignored_line()
{
    if (piece_in_place line = next_line_in_place(); line.text != nullptr) {
        take_line_in_place(line);
        return;
    }
    store_unstored_line();
    read_line(line_buf);
}

void read_texture_word()
{
    if (fast_readings::records_in_place && read_word_in_place(texture_name))
        return;
    store_unstored_line();
    read_word(texture_name);
}

// A transform line in place tells the checker what the general reading
// would: the line, that it is a transform line, its scan and its operation.
void read_transform_line(void (*dispatch_transform)(), [[maybe_unused]] record_level level)
{
    piece_bounds line = next_piece_bounds();
    if (fast_readings::records_in_place) {
        transform_in_place done;
        if (const char* end = apply_transform_in_place(line.text, line.limit, level, done)) {
            const piece_in_place piece{line.text, static_cast<std::size_t>(end - line.text)};
            pass_line_in_place(piece);
            if constexpr (observing)
                observe_transform_in_place(piece.text, piece.length, done.numbers, done.op);
            return;
        }
    }
    store_unstored_line();
    read_line(line_buf);
    if constexpr (observing)
        observe_transform_line();
    dispatch_transform();
}

// The corner line in the modeller's layout, read in place; false, with
// nothing read, for any other.
bool read_corner_line_in_place()
{
    piece_bounds line = next_piece_bounds();
    if (fast_readings::records_in_place) {
        if (const char* end = scan_corners_in_place(line.text, line.limit, corner_vectors)) {
            const piece_in_place piece{line.text, static_cast<std::size_t>(end - line.text)};
            pass_line_in_place(piece);
            if constexpr (observing)
                observe_corner_line_in_place(piece.text, piece.length);
            return true;
        }
    }
    return false;
}

// The part of a record the two converters share once the corner line is
// scanned: corners, texture block, three transform lines, brush.
void read_rest_of_record(void (*dispatch_transform)(), record_level level)
{
    fill_box_corners();
    read_ignored_line();  // texture {
    read_texture_word();
    read_ignored_line();  // the rest of the texture word's line
    read_ignored_line();  // }
    for (int step = 0; step < 3; ++step)
        read_transform_line(dispatch_transform, level);
    store_unstored_line();
    write_brush();
}

void dispatch_top_level_transform()
{
    bool scale = matches_prefix(line_buf, "  scale", 7);
    bool rotate = matches_prefix(line_buf, "  rotate", 8);
    bool translate = matches_prefix(line_buf, "  translate", 11);
    if (scale) {
        if (matches_prefix(line_buf, "  scale <", 9))
            apply_scale_vector();
        else
            apply_scale_uniform();
    }
    if (rotate) {
        if (matches_prefix(line_buf, "  rotate <", 10))
            apply_rotate_vector();
        else
            apply_rotate_axis();
    }
    if (translate) {
        if (matches_prefix(line_buf, "  translate  <", 14))
            apply_translate_vector();
        else
            apply_translate_axis();
    }
}

void dispatch_nested_transform()
{
    // The scale and rotate tests compare fewer characters than their words.
    bool scale = matches_prefix(line_buf, "    scale", 7);
    bool rotate = matches_prefix(line_buf, "    rotate", 8);
    bool vector_translate = matches_prefix(line_buf, "    translate <", 15);
    if (scale) {
        if (matches_prefix(line_buf, "    scale <", 11))
            apply_scale_vector();
        else
            apply_scale_uniform();
    }
    if (rotate) {
        if (matches_prefix(line_buf, "    rotate <", 12))
            apply_rotate_vector();
        else
            apply_rotate_axis_nested();
    }
    // Every other line of the three reaches the single-axis translation: the
    // top-level one, whose two-blank guard passes over nested lines, and the
    // nested one, which acts only on a "    translat" line.
    if (vector_translate) {
        apply_translate_vector();
    } else {
        apply_translate_axis();
        apply_translate_axis_nested();
    }
}

}  // namespace

void convert_box()
{
    box_vectors& v = corner_vectors;
    if (!read_corner_line_in_place()) {
        read_line(line_buf);
        scan<"  %c %f %c %f %c %f %c %c %c %f %c %f %c %f %c">(
            line_buf, discard_char, v.x1, discard_char, v.y1, discard_char, v.z1, discard_char,
            discard_char, discard_char, v.x2, discard_char, v.y2, discard_char, v.z2, discard_char);
    }
    read_rest_of_record(dispatch_top_level_transform, record_level::top);
}

void convert_box_nested()
{
    box_vectors& v = corner_vectors;
    if (!read_corner_line_in_place()) {
        read_line(line_buf);
        scan<"    %c %f %c %f %c %f %c %c %c %f %c %f %c %f %c">(
            line_buf, discard_char, v.x1, discard_char, v.y1, discard_char, v.z1, discard_char,
            discard_char, discard_char, v.x2, discard_char, v.y2, discard_char, v.z2, discard_char);
    }
    read_rest_of_record(dispatch_nested_transform, record_level::nested);
}

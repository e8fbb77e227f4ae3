// Boxes to brushes: the record reader, the transform dispatch and the brush
// writer, through whole conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "box/box_record.h"
#include "box/brush_writer.h"
#include "common/map_int.h"
#include "driver/input_stream.h"
#include "driver/map_output.h"
#include "support.h"

namespace {

using test::crlf;

std::string map_of(const std::string& brushes)
{
    return crlf(std::string(test::world_open) + brushes + std::string(test::world_close));
}

// A top-level record with the given corner line, texture word and transform lines.
std::string box(const std::string& corners, const std::string& texture, const std::string& transforms)
{
    return "box { // Box01\n" + corners + "\n  texture {\n    " + texture + "\n  }\n" + transforms + "}\n";
}

std::string nested_box(const std::string& corners, const std::string& texture, const std::string& transforms)
{
    return "union {\n  box { // Box02\n" + corners + "\n    texture {\n      " + texture + "\n    }\n" + transforms +
           "  }\n}\n";
}

// Comment lines of `length` bytes in all, to put what follows at that offset.
std::string comment_lines(std::size_t length)
{
    std::string lines;
    while (lines.size() < length) {
        std::size_t line = std::min<std::size_t>(64, length - lines.size());
        lines += std::string(line - 1, '/') + "\n";
    }
    return lines;
}

const std::string identity = "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n";

// The box 0, 0, 0 to 64, 32, 16 as the brush writer lays it out.
const std::string wall_a = R"( {
  ( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) WALL_A 0 0 0 1.0 1.0
  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 0 0 ) ( 0 0 16 ) ( 64 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) WALL_A 0 0 0 1.0 1.0
 }
)";

const std::string wall_a_moved_8 = R"( {
  ( 8 0 0 ) ( 8 32 0 ) ( 8 0 16 ) WALL_A 0 0 0 1.0 1.0
  ( 72 0 0 ) ( 72 0 16 ) ( 72 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 8 0 0 ) ( 8 0 16 ) ( 72 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( 8 32 0 ) ( 72 32 0 ) ( 8 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 8 0 0 ) ( 72 0 0 ) ( 8 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 8 0 16 ) ( 8 32 16 ) ( 72 0 16 ) WALL_A 0 0 0 1.0 1.0
 }
)";

}  // namespace

TEST(box, an_untransformed_box_becomes_six_outward_faces)
{
    EXPECT_EQ(test::convert(box("  <0, 0, 0>, <64, 32, 16>", "WALL_A", identity)), map_of(wall_a));
    EXPECT_EQ(test::convert(box("  <0, 0, 0>, <64, 32, 16>", "WALL_A", "\n\n\n")), map_of(wall_a));
}

TEST(box, scale_rotate_and_translate_lines_move_the_brush)
{
    std::string transforms = "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n";
    EXPECT_EQ(test::convert(box("  <0, 0, 0>, <64, 32, 16>", "WALL_A", transforms)), map_of(wall_a_moved_8));
    // The lines apply in their order: moved first, then doubled.
    std::string reordered = "  translate  <4, 0, 0>\n  scale 2\n  rotate <0, 0, 0>\n";
    EXPECT_EQ(test::convert(box("  <0, 0, 0>, <32, 16, 8>", "WALL_A", reordered)), map_of(wall_a_moved_8));
}

TEST(box, the_corner_line_takes_any_punctuation_and_spacing)
{
    // Any white space of the C locale may stand between the numbers; of the
    // line ends, a lone CR stays in the line (a CR before a LF is dropped and
    // a LF ends the line).
    for (const char* corners : {"<0,0,0>,<64,32,16>", "\t<0 , 0 , 0> , <64 , 32 , 16>", "  [0;0;0]|(64;32;16)",
                                "  <0,\v0,\f0>,<64,\t32,\r16>"}) {
        EXPECT_EQ(test::convert(box(corners, "WALL_A", identity)), map_of(wall_a)) << corners;
        std::string nested = test::convert(nested_box(corners, "WALL_A", "    scale <1, 1, 1>\n\n\n"));
        EXPECT_EQ(nested, map_of(wall_a)) << corners;
    }
}

TEST(box, a_box_given_largest_corner_first_is_still_written_outward)
{
    // Every face's points are reversed, so each normal points out again.
    EXPECT_EQ(test::convert(box("  <64, 32, 16>, <0, 0, 0>", "WALL_A", identity)), map_of(R"( {
  ( 64 32 0 ) ( 64 0 16 ) ( 64 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 0 0 16 ) ( 0 32 0 ) ( 0 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 0 32 16 ) ( 64 32 0 ) ( 64 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 64 0 0 ) ( 0 0 16 ) ( 64 0 16 ) WALL_A 0 0 0 1.0 1.0
  ( 64 0 16 ) ( 0 32 16 ) ( 64 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 0 32 0 ) ( 64 0 0 ) ( 64 32 0 ) WALL_A 0 0 0 1.0 1.0
 }
)"));
}

TEST(box, a_mirroring_scale_is_still_written_outward)
{
    EXPECT_EQ(test::convert(box("  <0, 0, 0>, <64, 32, 16>", "WALL_A", "  scale <-1, 1, 1>\n\n\n")), map_of(R"( {
  ( 0 0 16 ) ( 0 32 0 ) ( 0 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( -64 32 0 ) ( -64 0 16 ) ( -64 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( -64 0 0 ) ( 0 0 16 ) ( 0 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 32 16 ) ( -64 32 0 ) ( 0 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 32 0 ) ( -64 0 0 ) ( 0 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( -64 0 16 ) ( 0 32 16 ) ( 0 0 16 ) WALL_A 0 0 0 1.0 1.0
 }
)"));
    // Two mirrors make an ordinary box again: the points keep their order.
    std::string twice = test::convert(box("  <0, 0, 0>, <64, 32, 16>", "WALL_A", "  scale <-1, -1, 1>\n\n\n"));
    EXPECT_NE(twice.find("  ( 0 0 0 ) ( 0 -32 0 ) ( 0 0 16 ) WALL_A"), std::string::npos) << twice;
}

TEST(box, a_flat_box_is_written_as_it_stands)
{
    EXPECT_EQ(test::convert(box("  <0, 0, 0>, <0, 32, 16>", "FLAT", identity)), map_of(R"( {
  ( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) FLAT 0 0 0 1.0 1.0
  ( 0 0 0 ) ( 0 0 16 ) ( 0 32 0 ) FLAT 0 0 0 1.0 1.0
  ( 0 0 0 ) ( 0 0 16 ) ( 0 0 0 ) FLAT 0 0 0 1.0 1.0
  ( 0 32 0 ) ( 0 32 0 ) ( 0 32 16 ) FLAT 0 0 0 1.0 1.0
  ( 0 0 0 ) ( 0 0 0 ) ( 0 32 0 ) FLAT 0 0 0 1.0 1.0
  ( 0 0 16 ) ( 0 32 16 ) ( 0 0 16 ) FLAT 0 0 0 1.0 1.0
 }
)"));
}

TEST(box, coordinates_are_cut_toward_zero_without_wrapping)
{
    std::string map = test::convert(box("  <-1.7, -0.5, 0>, <63.9999, 40000, 16>", "T", identity));
    EXPECT_NE(map.find("  ( -1 0 0 ) ( -1 40000 0 ) ( -1 0 16 ) T 0 0 0 1.0 1.0\r\n"), std::string::npos) << map;
    EXPECT_NE(map.find("  ( 63 0 0 ) ( 63 0 16 ) ( 63 40000 0 ) T 0 0 0 1.0 1.0\r\n"), std::string::npos) << map;
}

TEST(box, corner_5_is_on_no_face)
{
    test::scratch_dir dir;
    auto brush_text = [&](double corner_5_x) {
        box_corners = {{{0, 32, 0}, {64, 32, 0}, {64, 0, 0}, {0, 0, 0}, {0, 32, 16}, {corner_5_x, 32, 16}, {64, 0, 16},
                        {0, 0, 16}}};
        texture_name = {"WALL_A"};
        std::string path = dir.file("brush.map");
        EXPECT_TRUE(open_output(path.c_str()));
        write_brush();
        close_output();
        return test::read_file(path);
    };
    EXPECT_EQ(brush_text(64), test::crlf(wall_a));
    EXPECT_EQ(brush_text(-999), test::crlf(wall_a));
}

// Which operation each transform line reaches, seen in the corner that the
// box 0, 0, 0 to 64, 32, 16 has at 64, 32, 16 (corner 5) after conversion.
TEST(box, each_transform_line_reaches_its_operation)
{
    struct {
        bool nested;
        const char* line;
        int x, y, z;
    } cases[] = {
        {false, "  scale <2, 3, 4>", 128, 96, 64},
        {false, "  scale 2", 128, 64, 32},
        {false, "  scale  <2, 3, 4>", 64, 32, 16},  // no factor after the keyword: size kept
        {false, "  scale <2,3,4>", 128, 96, 64},
        {false, "  rotate <0, 0, 90>", -32, 63, 16},
        {false, "  rotate 90*z", -32, 63, 16},
        {false, "  rotate  <0, 0, 90>", 64, 32, 16},  // single-axis, no number: no turn yet
        {false, "  translate  <8, 0, 0>", 72, 32, 16},
        {false, "  translate <8, 0, 0>", 64, 32, 16},  // one blank: single-axis, no number
        {false, "  translate 8*x", 72, 32, 16},
        {false, "  translate  8*x", 72, 32, 16},  // two blanks, no bracket: still single-axis
        {false, "    scale <2, 3, 4>", 64, 32, 16},  // not a top-level line
        {false, "", 64, 32, 16},
        {true, "    scale <2, 3, 4>", 128, 96, 64},
        {true, "    scale 2", 128, 64, 32},
        {true, "    scaffold 2", 128, 64, 32},  // only "    sca" is compared
        {true, "    rotate <0, 0, 90>", -32, 63, 16},
        {true, "    rotate 90*z", -32, 63, 16},
        {true, "    rotat 90*z", -32, 63, 16},  // only "    rota" is compared
        {true, "    translate <8, 0, 0>", 72, 32, 16},
        {true, "    translate 8*x", 72, 32, 16},
        {true, "    translat 5*x", 69, 32, 16},  // only "    translat" is compared
        {true, "  translate 8*x", 72, 32, 16},  // a two-blank line still reaches the top-level operation
        {true, "    translate  <8, 0, 0>", 64, 32, 16},
        {true, "  scale <2, 3, 4>", 64, 32, 16},
        {true, "", 64, 32, 16},
    };
    // After a vector translation of the same box, a line that wrongly reached
    // that operation again would move the box by its offsets once more.
    struct {
        const char* line;
        int x, y, z;
    } after_offsets[] = {
        {"  translate  8*y", 72, 40, 16},  // two blanks, no bracket: one-axis
        {"  translate  y*8", 72, 32, 16},  // axis first: no number for the one-axis scan
        {"  translate 8*y", 72, 40, 16},
    };
    for (const auto& c : after_offsets) {
        test::convert(box("  <0, 0, 0>, <64, 32, 16>", "T", "  translate  <8, 0, 0>\n" + std::string(c.line) + "\n\n"));
        const box_corner& corner = box_corners[5];
        EXPECT_EQ(to_map_int(corner.x), c.x) << c.line;
        EXPECT_EQ(to_map_int(corner.y), c.y) << c.line;
        EXPECT_EQ(to_map_int(corner.z), c.z) << c.line;
    }
    for (const auto& c : cases) {
        std::string transforms = std::string(c.line) + "\n\n\n";
        if (c.nested)
            test::convert(nested_box("    <0, 0, 0>, <64, 32, 16>", "T", transforms));
        else
            test::convert(box("  <0, 0, 0>, <64, 32, 16>", "T", transforms));
        const box_corner& corner = box_corners[5];
        EXPECT_EQ(to_map_int(corner.x), c.x) << c.line;
        EXPECT_EQ(to_map_int(corner.y), c.y) << c.line;
        EXPECT_EQ(to_map_int(corner.z), c.z) << c.line;
    }
}

TEST(box, a_nested_single_axis_turn_about_y_turns_as_a_top_level_one)
{
    test::convert(box("  <0, 0, 0>, <64, 32, 16>", "T", "  rotate 90*y\n\n\n"));
    auto top_level = box_corners;
    test::convert(nested_box("    <0, 0, 0>, <64, 32, 16>", "T", "    rotate 90*y\n\n\n"));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(box_corners[i].x, top_level[i].x) << "corner " << i;
        EXPECT_EQ(box_corners[i].z, top_level[i].z) << "corner " << i;
    }
}

TEST(box, a_record_is_read_by_counting_its_lines)
{
    std::string second = box("  <0, 0, 0>, <1, 1, 1>", "SECOND", identity);
    // One transform line: the other two steps take the closing line and the
    // next box's opener, so that box is never seen by the scanner.
    std::string short_record = "box { // Box01\n  <0, 0, 0>, <64, 32, 16>\n  texture {\n    WALL_A\n  }\n"
                               "  translate  <8, 0, 0>\n}\n";
    EXPECT_EQ(test::convert(short_record + second), map_of(wall_a_moved_8));
    // Four transform lines: the fourth is passed over.
    std::string long_record = box("  <0, 0, 0>, <64, 32, 16>", "WALL_A", identity + "  translate  <8, 0, 0>\n");
    EXPECT_EQ(test::convert(long_record), map_of(wall_a));
}

TEST(box, a_record_cut_off_by_the_end_applies_its_last_line_again)
{
    // The last line is dispatched at each of the remaining steps: moved by 4 three times.
    std::string scene = "box { // Box01\n  <-4, 0, 0>, <60, 32, 16>\n  texture {\n    WALL_A\n  }\n  translate  <4, 0, 0>";
    EXPECT_EQ(test::convert(scene), map_of(wall_a_moved_8));
}

TEST(box, a_box_whose_texture_never_comes_has_an_empty_texture_name)
{
    EXPECT_EQ(test::convert("box { // Box01\n  <0, 0, 0>, <64, 32, 16>\n"), map_of(R"( {
  ( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 )  0 0 0 1.0 1.0
  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 )  0 0 0 1.0 1.0
  ( 0 0 0 ) ( 0 0 16 ) ( 64 0 0 )  0 0 0 1.0 1.0
  ( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 )  0 0 0 1.0 1.0
  ( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 )  0 0 0 1.0 1.0
  ( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 )  0 0 0 1.0 1.0
 }
)"));
}

TEST(box, a_corner_line_that_stops_early_keeps_the_previous_box_values)
{
    std::string first = box("  <0, 0, 0>, <64, 32, 16>", "WALL_A", identity);
    std::string second = box("  <8, 0, 0>", "WALL_A", "  translate  <0, 0, 0>\n\n\n");
    EXPECT_EQ(test::convert(first + second), map_of(wall_a + R"( {
  ( 8 0 0 ) ( 8 32 0 ) ( 8 0 16 ) WALL_A 0 0 0 1.0 1.0
  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 8 0 0 ) ( 8 0 16 ) ( 64 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( 8 32 0 ) ( 64 32 0 ) ( 8 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 8 0 0 ) ( 64 0 0 ) ( 8 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 8 0 16 ) ( 8 32 16 ) ( 64 0 16 ) WALL_A 0 0 0 1.0 1.0
 }
)"));
    // A nested box keeps them the same way.
    std::string nested = nested_box("    <8>", "WALL_A", "    translate <0, 0, 0>\n\n\n");
    std::string after_nested = test::convert(first + nested);
    EXPECT_NE(after_nested.find("  ( 8 0 0 ) ( 8 32 0 ) ( 8 0 16 ) WALL_A 0 0 0 1.0 1.0\r\n"
                                "  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) WALL_A"),
              std::string::npos)
        << after_nested;
    // The first box of a run takes zeros for what its line does not give.
    std::string alone = test::convert(box("  <8, 0, 0>", "T", identity));
    EXPECT_NE(alone.find("  ( 8 0 0 ) ( 8 0 0 ) ( 8 0 0 ) T"), std::string::npos) << alone;
}

TEST(box, a_texture_word_is_written_whole_whatever_its_length_and_wherever_it_stands)
{
    // Short words are copied in fixed blocks of 16: either side of that size.
    // A word that starts a few bytes before the end of the read buffer's first
    // chunk is taken from both chunks.
    struct {
        std::string word;
        std::size_t before_edge;  // where the word starts: that many bytes before the edge, or 0 for the start
    } cases[] = {
        {"A", 0},
        {"ABCDEFGHIJKLMNOP", 0},
        {"ABCDEFGHIJKLMNOPQ", 0},
        {std::string(64, 'T'), 0},
        {std::string(65, 'T'), 0},
        {std::string(255, 'T'), 0},
        {"WALL_A", 3},
        {std::string(255, 'T'), 100},
    };
    for (const auto& c : cases) {
        std::string record = box("  <0, 0, 0>, <64, 32, 16>", c.word, identity);
        std::size_t word_at = record.find("  texture {\n") + 16;
        std::string scene = c.before_edge == 0 ? record : comment_lines(input_chunk_size - c.before_edge - word_at) + record;
        std::string expected = wall_a;
        for (std::size_t at = expected.find("WALL_A"); at != std::string::npos;
             at = expected.find("WALL_A", at + c.word.size()))
            expected.replace(at, 6, c.word);
        EXPECT_EQ(test::convert(scene), map_of(expected)) << c.word << ", " << c.before_edge << " bytes before the edge";
    }
}

TEST(box, a_texture_word_longer_than_255_characters_is_cut_and_the_record_stays_in_step)
{
    std::string word(300, 'W');
    std::string map = test::convert(box("  <0, 0, 0>, <64, 32, 16>", word, "  translate  <8, 0, 0>\n\n\n"));
    std::string cut(255, 'W');
    EXPECT_NE(map.find("  ( 8 0 0 ) ( 8 32 0 ) ( 8 0 16 ) " + cut + " 0 0 0 1.0 1.0\r\n"), std::string::npos);
}

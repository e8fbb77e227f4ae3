// The two passes over a scene: which lines open objects, and in what order
// their records reach the map.
#include <gtest/gtest.h>

#include <string>

#include "driver/input_stream.h"
#include "support.h"

namespace {

using test::crlf;

// The record has nine lines: the opener, the corner line, the three texture lines, three
// transforms and the closing brace. The transforms change nothing, so the corners reach the
// expected map as written, x 0 to 64, y 0 to 32 and z 0 to 16.
std::string box_record(const std::string& opener, const std::string& texture)
{
    return opener + "\n  <0, 0, 0>, <64, 32, 16>\n  texture {\n    " + texture +
           "\n  }\n  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
}

// The same box as it stands inside a union: every line after the opener sits two columns deeper
// and translate has one blank after it, not two. The expected brush is the same as for the
// top-level form.
std::string nested_box_record(const std::string& opener, const std::string& texture)
{
    return opener + "\n    <0, 0, 0>, <64, 32, 16>\n    texture {\n      " + texture +
           "\n    }\n    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n";
}

// Two planes for each axis, low side first: x = 0 and 64, y = 0 and 32, z = 0 and 16. The order of
// the three points matters: the cross product of second minus first and third minus first points
// into the box, as (0 32 0) x (0 0 16) = (512 0 0) does for x = 0.
std::string brush(const std::string& t)
{
    return " {\n"
           "  ( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) " + t + " 0 0 0 1.0 1.0\n"
           "  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) " + t + " 0 0 0 1.0 1.0\n"
           "  ( 0 0 0 ) ( 0 0 16 ) ( 64 0 0 ) " + t + " 0 0 0 1.0 1.0\n"
           "  ( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) " + t + " 0 0 0 1.0 1.0\n"
           "  ( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 ) " + t + " 0 0 0 1.0 1.0\n"
           "  ( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) " + t + " 0 0 0 1.0 1.0\n"
           " }\n";
}

// Six lines follow the opener, as many as the camera converter reads, so the scanner goes on right
// after the closing brace.
std::string camera_record(const std::string& opener, const std::string& location)
{
    return opener + "\n  location  <" + location + ">\n  direction <0, 1, 0>\n  up <0, 0, 1>\n"
           "  right <1.333, 0, 0>\n  look_at <0, 0, 0>\n}\n";
}

std::string player_start(const std::string& origin)
{
    return "{\n \"classname\"     \"info_player_start\"\n \"origin\"        \"" + origin +
           "\"\n \"angle\" \"0\"\n}\n";
}

// The light converter reads two lines, position and colour. The closing brace is left to the
// scanner, which finds no opener in it.
std::string light_record(const std::string& opener, const std::string& position)
{
    return opener + "\n  <" + position + ">\n  color rgb <1, 1, 1>\n}\n";
}

// The 500 goes with the colour <1, 1, 1> of light_record; a light whose colour line is missing or
// unreadable comes out as 0 and needs its text written by hand.
std::string light(const std::string& origin)
{
    return "{\n \"light\" \"500\"\n \"origin\" \"" + origin + "\"\n \"classname\" \"light\"\n}\n";
}

// Brushes belong between the opening and closing text of the world, entities after it. The helpers
// write plain line feeds; the line ends are changed here once for the whole map, so callers must
// not pass text that already has CR LF.
std::string map_of(const std::string& brushes, const std::string& entities)
{
    return crlf(std::string(test::world_open) + brushes + std::string(test::world_close) + entities);
}

}  // namespace

TEST(scene_scan, an_object_opens_only_with_its_exact_opening_text)
{
    // Each scene is a whole, well-formed record, so the opener alone decides whether it converts.
    // The row with a zero byte gives its length, 15, because a string built from the bare literal
    // would end at that byte.
    struct {
        std::string scene;
        std::string brushes;
        std::string entities;
    } cases[] = {
        {box_record("box { // Box01", "T"), brush("T"), ""},
        {box_record("box { //", "T"), brush("T"), ""},
        {box_record("Box { // Box01", "T"), "", ""},
        {box_record("box {  // Box01", "T"), "", ""},
        {box_record("box{ // Box01", "T"), "", ""},
        {box_record("box\t{ // Box01", "T"), "", ""},
        {box_record("    box { // Box01", "T"), "", ""},
        {box_record(std::string("box {\0 // Box01", 15), "T"), "", ""},
        {nested_box_record("  box { // Box02", "N"), brush("N"), ""},
        {nested_box_record("   box { // Box02", "N"), "", ""},
        // one character short of the whole opener
        {box_record("box { /x Box01", "T"), "", ""},
        {nested_box_record("  box { /x Box02", "N"), "", ""},
        {camera_record("camera {  /x Camera01", "1, 2, 3"), "", ""},
        {camera_record("camera {  // Camera01", "1, 2, 3"), "", player_start("1 2 3")},
        {camera_record("camera { // Camera01", "1, 2, 3"), "", ""},
        {camera_record("Camera {  // Camera01", "1, 2, 3"), "", ""},
        {light_record("light_source {   // Light01", "4, 5, 6"), "", light("4 5 6")},
        // only 18 of the opener's 19 characters count
        {light_record("light_source {   /* Light01", "4, 5, 6"), "", light("4 5 6")},
        {light_record("light_source {   /", "4, 5, 6"), "", light("4 5 6")},
        {light_record("light_source {  // Light01", "4, 5, 6"), "", ""},
        {light_record("light_source {    // Light01", "4, 5, 6"), "", ""},
    };
    // PrintToString escapes the line ends and the zero byte, so a failing scene can be told from
    // its neighbours.
    for (const auto& c : cases)
        EXPECT_EQ(test::convert(c.scene), map_of(c.brushes, c.entities)) << testing::PrintToString(c.scene);
}

// The scene mixes the kinds on purpose: a light and a camera stand before the first box, yet all
// three brushes must come out ahead of them, while light, camera, camera, light keep their own
// order.
TEST(scene_scan, brushes_stay_in_the_world_and_point_entities_follow_in_scene_order)
{
    std::string scene = "// exported scene\n#include \"colors.inc\"\n" +
                        light_record("light_source {   // L1", "10, 0, 0") +
                        camera_record("camera {  // C1", "1, 1, 1") + box_record("box { // B1", "FIRST") +
                        "union { // U\n" + nested_box_record("  box { // B2", "SECOND") + "}\n" +
                        "sphere { <0, 0, 0>, 1 }\n" + camera_record("camera {  // C2", "2, 2, 2") +
                        light_record("light_source {   // L2", "20, 0, 0") + box_record("box { // B3", "THIRD");
    EXPECT_EQ(test::convert(scene), map_of(brush("FIRST") + brush("SECOND") + brush("THIRD"),
                                           light("10 0 0") + player_start("1 1 1") + player_start("2 2 2") +
                                               light("20 0 0")));
}

TEST(scene_scan, an_empty_scene_or_one_with_nothing_recognised_gives_the_empty_world)
{
    // Spelled out with its CR LF rather than built by map_of, so this test also holds the exact
    // bytes of the world without leaning on the shared helpers.
    const std::string empty = "{\r\n \"wad\"   \"gfx/base.wad\"\r\n \"classname\"     \"worldspawn\"\r\n}\r\n";
    EXPECT_EQ(test::convert(""), empty);
    EXPECT_EQ(test::convert("plane { z, 0 }\nsphere { <0, 0, 0>, 1 }\n"), empty);
}

TEST(scene_scan, cr_lf_line_ends_give_the_same_map_as_line_feeds)
{
    std::string scene = box_record("box { // B", "T") + camera_record("camera {  // C", "1, 2, 3") +
                        light_record("light_source {   // L", "4, 5, 6");
    std::string with_cr;
    for (char c : scene)
        with_cr += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(test::convert(with_cr), test::convert(scene));
    // Two equal maps could both be wrong, so the result itself is checked as well.
    EXPECT_EQ(test::convert(scene), map_of(brush("T"), player_start("1 2 3") + light("4 5 6")));
}

TEST(scene_scan, nothing_after_a_ctrl_z_is_seen_in_either_pass)
{
    // After the Ctrl-Z comes one object for each pass: the box would add a second brush and the
    // camera a player start if reading went on.
    std::string scene = box_record("box { // B", "T") + "\x1a" + box_record("box { // B", "LATER") +
                        camera_record("camera {  // C", "1, 2, 3");
    EXPECT_EQ(test::convert(scene), map_of(brush("T"), ""));
}

TEST(scene_scan, the_lines_a_converter_reads_are_never_taken_as_openers)
{
    // A light opener among the camera's six lines, a camera opener among the
    // light's two: neither becomes an entity.
    std::string scene = "camera {  // C\n  location  <1, 2, 3>\nlight_source {   // hidden\n  a\n  b\n  c\n  d\n" +
                        std::string("light_source {   // L\n  <4, 5, 6>\ncamera {  // hidden\n");
    // The camera takes the hidden light opener as its second line and stops after "d". The light
    // takes the hidden camera opener as its colour line, finds no colour there and gets 0 instead
    // of 500.
    EXPECT_EQ(test::convert(scene), "{\r\n \"wad\"   \"gfx/base.wad\"\r\n \"classname\"     \"worldspawn\"\r\n}\r\n"
                                    "{\r\n \"classname\"     \"info_player_start\"\r\n"
                                    " \"origin\"        \"1 2 3\"\r\n \"angle\" \"0\"\r\n}\r\n"
                                    "{\r\n \"light\" \"0\"\r\n \"origin\" \"4 5 6\"\r\n"
                                    " \"classname\" \"light\"\r\n}\r\n");
}

TEST(scene_scan, a_long_line_is_read_in_pieces_and_each_piece_is_compared)
{
    // 255 characters, then the rest of the line: the second piece opens a camera.
    std::string scene = std::string(255, 'x') + camera_record("camera {  // C", "7, 8, 9");
    // The camera opener counts only because the second piece starts exactly at its first letter; a
    // cut one character earlier or later would leave no match and no player start.
    EXPECT_EQ(test::convert(scene), map_of("", player_start("7 8 9")));
}

// A long comment line whose first piece runs over the end of the read
// buffer: its second piece is a line of its own to the scanner, and the box
// it opens converts, wherever the edge falls in the first piece.
TEST(scene_scan, a_long_line_across_the_read_buffer_edge_still_gives_its_second_piece)
{
    // The count of bytes from the start of the long line to the buffer edge. Its first piece is
    // 255 bytes, so 254 leaves one byte of it past the edge and 1 leaves 254; at 255 the edge
    // falls between the pieces, and at 256 just after the "b" of the box opener.
    for (std::size_t before_edge : {254u, 253u, 255u, 1u, 256u}) {
        SCOPED_TRACE(before_edge);
        std::size_t start = input_chunk_size - before_edge;
        std::string filler;
        // Each filler line is 64 bytes, 2 + 61 + 1. Stopping below 128 leaves 64 to 127 bytes for
        // the last line, so the subtraction of 3 below cannot wrap and no filler line is long
        // enough to be cut.
        while (start - filler.size() >= 128)
            filler += "//" + std::string(61, '-') + "\n";
        // Fills the rest exactly: with 100 bytes left, 2 + 97 + 1.
        filler += "//" + std::string(start - filler.size() - 3, '-') + "\n";
        // If the filler missed its length, the edge would fall elsewhere and the case would pass
        // without testing it.
        ASSERT_EQ(filler.size(), start);
        std::string scene = filler + "//" + std::string(253, 'x') + box_record("box { // Sneaky", "T");
        EXPECT_EQ(test::convert(scene), map_of(brush("T"), ""));
    }
}

TEST(scene_scan, a_last_line_without_a_line_feed_is_examined_in_both_passes)
{
    // The light's own lines are missing: its buffer is empty, so it sits at 0.
    std::string scene = box_record("box { // B", "T") + "light_source {   // last";
    EXPECT_EQ(test::convert(scene),
              map_of(brush("T"), "{\n \"light\" \"0\"\n \"origin\" \"0 0 0\"\n \"classname\" \"light\"\n}\n"));
}

// After a converter returns, the scanner must read a new line before it compares again. Both
// hidden openers are followed by the lines of a complete object, so a wrong start would show as a
// brush with texture H or a light at 4 5 6.
TEST(scene_scan, an_opener_that_is_a_converter_last_line_starts_nothing)
{
    // A top-level box's third transform line, which stays in line_buf when
    // the box converter returns, and a camera's sixth line.
    std::string box = "box { // B\n  <0, 0, 0>, <64, 32, 16>\n  texture {\n    T\n  }\n  scale <1, 1, 1>\n"
                      "  rotate <0, 0, 0>\n  box { // hidden\n    <0, 0, 0>, <1, 1, 1>\n    texture {\n      H\n"
                      "    }\n\n\n\n  }\n";
    std::string camera = "camera {  // C\n  location  <1, 2, 3>\n  a\n  b\n  c\n  d\nlight_source {   // hidden\n"
                         "  <4, 5, 6>\n  color rgb <1, 1, 1>\n}\n";
    EXPECT_EQ(test::convert(box + camera), map_of(brush("T"), player_start("1 2 3")));
}

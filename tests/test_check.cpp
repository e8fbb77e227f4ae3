// zandrel-check: each finding on a small scene with its whole report, the
// command line, and agreement with the maps the converter writes.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "support.h"

namespace {

struct report {
    int status;
    std::string out;
    std::string err;
};

std::string read_all(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Runs the checker in-process with these arguments.
report run_with(std::vector<std::string> words)
{
    words.insert(words.begin(), "zandrel-check");
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The report goes to files of a scratch folder of its own: std::tmpfile
    // on Windows makes its files in the drive's root, from one sequence of
    // names for every program, and fails when tests run side by side.
    test::scratch_dir dir;
    std::FILE* out = std::fopen(dir.file("out.txt").c_str(), "w+b");
    std::FILE* err = std::fopen(dir.file("err.txt").c_str(), "w+b");
    if (out == nullptr || err == nullptr)
        throw std::runtime_error("cannot make the report files");
    int status = run_checker(static_cast<int>(words.size()), argv.data(), out, err);
    return {status, read_all(out), read_all(err)};
}

// Checks `scene` in-process; the report names the file "scene.pov".
report check(const std::string& scene, const std::vector<std::string>& options = {})
{
    test::scratch_dir dir;
    std::string path = dir.file("scene.pov");
    test::write_file(path, scene);
    std::vector<std::string> words = options;
    words.push_back(path);
    report r = run_with(words);
    replace_all(r.out, path, "scene.pov");
    replace_all(r.err, path, "scene.pov");
    return r;
}

// A camera and a box that convert without a finding: 7 and 9 lines.
const std::string good_camera =
    "camera {  // Camera01\n  location  <0, -96, 40>\n  direction <0, 1.5, 0>\n  up <0, 0, 1>\n"
    "  right <1.33333, 0, 0>\n  look_at <0, 0, 32>\n}\n";
const std::string good_box = "box { // Floor\n  <-64, -64, -16>, <64, 64, 0>\n  texture {\n    FLOOR_1\n  }\n"
                             "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
const std::string good = good_camera + good_box;  // 16 lines

std::string box_with(const std::string& opener, const std::string& corners, const std::string& transforms)
{
    return opener + "\n" + corners + "\n  texture {\n    T\n  }\n" + transforms + "}\n";
}

void expect_report(const std::string& scene, const std::string& expected, int status,
                   const std::vector<std::string>& options = {})
{
    report r = check(scene, options);
    EXPECT_EQ(r.out, expected) << scene;
    EXPECT_EQ(r.status, status) << scene;
    EXPECT_EQ(r.err, "");
}

}  // namespace

TEST(check, a_scene_that_converts_cleanly_gives_only_the_summary)
{
    expect_report(good, "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n", 0);
}

TEST(check, near_miss_openers_are_named_with_what_they_need)
{
    const std::string box_lines = "  <0, 0, 0>, <8, 8, 8>\n  texture {\n    T\n  }\n  scale <1, 1, 1>\n"
                                  "  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
    const std::string camera_lines = "  location  <0, 0, 0>\n\n\n\n\n}\n";
    const std::string light_lines = "  <0, 0, 64>\n  color rgb <1, 1, 1>\n}\n";
    struct {
        std::string object;
        std::string warning;
    } cases[] = {
        {"camera { // Camera02\n" + camera_lines,
         "\"camera { //\" is not a camera opener: it must begin \"camera {  //\" (two blanks before //, not one); "
         "this camera is skipped"},
        {"Camera {  // Camera02\n" + camera_lines,
         "\"Camera {  //\" is not a camera opener: it must begin \"camera {  //\" (camera in small letters); this "
         "camera is skipped"},
        {"  camera {  // Camera02\n" + camera_lines,
         "\"  camera {  //\" is not a camera opener: it must begin \"camera {  //\" (at the start of the line, not "
         "indented); this camera is skipped"},
        {"Box { // B\n" + box_lines,
         "\"Box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (box in small "
         "letters); this box is skipped"},
        {"\tbox { // B\n" + box_lines,
         "\"\\tbox { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (indented "
         "by blanks, not by a tab); this box is skipped"},
        {"    box { // Deep\n" + box_lines,
         "\"    box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (indented "
         "by no blanks or two, not four: a box in a group inside a group is not converted); this box is skipped"},
        {"box {  // B\n" + box_lines,
         "\"box {  //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (one blank "
         "before //, not two); this box is skipped"},
        {"box{ // B\n" + box_lines,
         "\"box{ //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (one blank "
         "before {, not none); this box is skipped"},
        {"box { <0, 0, 0>, <1, 1, 1> texture { T } }\n",
         "\"box { <0, 0, 0>, <1, 1, 1> texture { T } }\" is not a box opener: it must begin \"box { //\", or "
         "\"  box { //\" inside a group (with the comment marker // after the brace and the box's lines below it: an "
         "object written on one line, or without //, is not converted); this box is skipped"},
        {"light_source {  // Lamp\n" + light_lines,
         "\"light_source {  //\" is not a light source opener: it must begin \"light_source {   //\" (three blanks "
         "before //, not two); this light source is skipped"},
        {"LIGHT_SOURCE { <0, 0, 64> color rgb 1 }\n",
         "\"LIGHT_SOURCE { <0, 0, 64> color rgb 1 }\" is not a light source opener: it must begin \"light_source {   "
         "//\" (light_source in small letters; with the comment marker // after the brace and the light source's "
         "lines below it: an object written on one line, or without //, is not converted); this light source is "
         "skipped"},
    };
    // The object stands on line 17, after the good camera and box; a skipped
    // box's own transform lines are not reported again as strays.
    for (const auto& c : cases)
        expect_report(good + c.object,
                      "scene.pov:17: warning: " + c.warning + "\nscene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                      1);
}

TEST(check, an_opener_read_as_a_line_of_the_object_before_is_swallowed)
{
    // A box with one transform line reads its "}" and the next box's opener
    // as its second and third.
    std::string boxes = box_with("box { // Short", "  <0, 0, 0>, <64, 64, 8>", "  scale <1, 1, 1>\n") +
                        box_with("box { // Lost", "  <0, 0, 0>, <8, 8, 8>",
                                 "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
    expect_report(boxes + good_camera,
                  "scene.pov:7: warning: \"}\", the 2nd transform line of the box at line 1, changes nothing: the box "
                  "has fewer than three transform lines, so it reads its closing line (and, with fewer than two, the "
                  "line after it) as transform lines\n"
                  "scene.pov:8: warning: \"box { // Lost\" opens a box, but it is read as the 3rd transform line of the "
                  "box at line 1, so this box is not converted\n"
                  "scene.pov:1: note: the box that reads it begins here; it has fewer lines than it should\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 2 warnings\n",
                  1);

    // A camera of four lines reads the light after it as its last two.
    std::string camera = "camera {  // C\n  location  <0, 0, 0>\n  up <0, 0, 1>\n}\n"
                         "light_source {   // Lamp\n  <0, 0, 64>\n  color rgb <1, 1, 1>\n}\n";
    expect_report(camera + good_box,
                  "scene.pov:5: warning: \"light_source {   // Lamp\" opens a light source, but it is read as the 4th "
                  "line of the camera at line 1, so this light source is not converted\n"
                  "scene.pov:1: note: the camera that reads it begins here; it has fewer lines than it should\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
}

TEST(check, transform_lines_that_change_nothing_say_why)
{
    struct {
        bool nested;
        std::string line;
        std::string why;
    } cases[] = {
        {false, "  translate <64, 64, 0>",
         "a vector translation at the top level needs two blanks before \"<\" (\"  translate  <\"); with one it is "
         "read as a one-axis translation, which finds no number, so the box is not moved"},
        {false, "\tscale <2, 2, 2>", "it is indented by a tab, where a transform line begins with two blanks"},
        {false, "   scale <2, 2, 2>", "it is indented by 3 blanks, where a transform line begins with two blanks"},
        {false, "  matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>",
         "zandrel applies only scale, rotate and translate lines, not \"matrix\""},
        {false, "", "a blank line still counts as one of the box's three transform lines"},
        {false, "  translate 8*w",
         "a one-axis translation needs a number and an axis letter x, y or z (\"translate 8*x\"), so the box is not "
         "moved"},
        {true, "  scale <2, 2, 2>", "it is indented by 2 blanks, where a transform line begins with four blanks"},
    };
    for (const auto& c : cases) {
        std::string scene =
            c.nested ? "union { // G\n  box { // Crate\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n" +
                           c.line + "\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n}\n"
                     : box_with("box { // Wall", "  <0, 0, 0>, <8, 8, 8>",
                                c.line + "\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
        const char* opener = c.nested ? "2" : "1";
        const char* line = c.nested ? "7" : "6";
        std::string quoted = c.line == "\tscale <2, 2, 2>" ? "\\tscale <2, 2, 2>" : c.line;
        expect_report(scene + good_camera,
                      std::string("scene.pov:") + line + ": warning: \"" + quoted +
                          "\", the 1st transform line of the box at line " + opener + ", changes nothing: " + c.why +
                          "\nscene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                      1);
    }

    // The next object's opening line read as a box's third transform line:
    // a camera still converts, in the second pass.
    std::string scene = "box { // Wall\n  <0, 0, 0>, <8, 8, 8>\n  texture {\n    T\n  }\n  scale <1, 1, 1>\n"
                        "  rotate <0, 0, 0>\n" + good_camera;
    expect_report(scene,
                  "scene.pov:8: warning: \"camera {  // Camera01\", the 3rd transform line of the box at line 1, "
                  "changes nothing: it opens the next object, so the box has fewer lines than it should (the object "
                  "itself is still converted in the second pass)\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
}

TEST(check, short_scans_say_what_stands_in_for_the_missing_numbers)
{
    // The first box sets every value; the second's lines each fall short.
    std::string first = box_with("box { // A", "  <0, 0, 0>, <64, 32, 16>",
                                 "  scale 3\n  rotate <0, 0, 45>\n  translate  <4, 5, 6>\n");  // lines 1-9
    std::string second = box_with("box { // B", "  <8, 8, 8>, <72>",
                                  "  scale <2, 2>\n  rotate 30\n  translate  <1, 2>\n");  // lines 10-18
    expect_report(first + second + good_camera,
                  "scene.pov:11: warning: \"  <8, 8, 8>, <72>\", the corner line of the box at line 10, gives 4 of its "
                  "6 numbers, so it takes from the box at line 1: y2 32 and z2 16\n"
                  "scene.pov:15: warning: \"  scale <2, 2>\", the 1st transform line of the box at line 10, gives 2 of "
                  "its 3 factors, so it takes from the scale at line 6: z 3\n"
                  "scene.pov:16: warning: \"  rotate 30\", the 2nd transform line of the box at line 10, names no axis "
                  "x, y or z after its angle, so it repeats the turn <0, 0, 45> of the rotate line at line 7\n"
                  "scene.pov:17: warning: \"  translate  <1, 2>\", the 3rd transform line of the box at line 10, gives "
                  "2 of its 3 offsets, so it takes from the vector translation at line 8: z 6\n"
                  "scene.pov: 2 brushes, 1 player start, 0 lights; 4 warnings\n",
                  1);

    // As the first of a run: no turn and a kept size, whose factor 1 a later
    // scale then takes.
    std::string alone = box_with("box { // A", "  <0, 0, 0>, <8, 8, 8>", "  scale\n  rotate 30\n  rotate <0, 0>\n") +
                        box_with("box { // B", "  <0, 0, 0>, <8, 8, 8>", "  scale <2, 2>\n\n\n");
    expect_report(alone + good_camera,
                  "scene.pov:6: warning: \"  scale\", the 1st transform line of the box at line 1, gives no factor, so "
                  "the box keeps its size (factor 1)\n"
                  "scene.pov:7: warning: \"  rotate 30\", the 2nd transform line of the box at line 1, names no axis x, "
                  "y or z after its angle, so it turns nothing, as no rotate line came before\n"
                  "scene.pov:8: warning: \"  rotate <0, 0>\", the 3rd transform line of the box at line 1, gives 2 of "
                  "its 3 angles, so the turn about z is 0\n"
                  "scene.pov:15: warning: \"  scale <2, 2>\", the 1st transform line of the box at line 10, gives 2 of "
                  "its 3 factors, so it takes from the scale at line 6: z 1\n"
                  "scene.pov:16: warning: \"\", the 2nd transform line of the box at line 10, changes nothing: a blank "
                  "line still counts as one of the box's three transform lines\n"
                  "scene.pov:17: warning: \"\", the 3rd transform line of the box at line 10, changes nothing: a blank "
                  "line still counts as one of the box's three transform lines\n"
                  "scene.pov: 2 brushes, 1 player start, 0 lights; 6 warnings\n",
                  1);
}

TEST(check, a_scale_with_missing_factors_before_any_other_flattens_the_box)
{
    std::string scene = box_with("box { // A", "  <0, 0, 0>, <8>", "  scale <2, 2>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
    expect_report(scene + good_camera,
                  "scene.pov:1: warning: box \"A\" comes out flat: its size along y and z is 0 after the cut toward "
                  "zero; map compilers drop a brush without volume, so make the box at least 1 unit thick\n"
                  "scene.pov:2: warning: \"  <0, 0, 0>, <8>\", the corner line of the box at line 1, gives 4 of its 6 "
                  "numbers, so it takes y2 0 and z2 0, as no box before gave them\n"
                  "scene.pov:6: warning: \"  scale <2, 2>\", the 1st transform line of the box at line 1, gives 2 of "
                  "its 3 factors, so it takes z 0, as no scale came before (the box is flattened)\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 3 warnings\n",
                  1);
}

TEST(check, short_camera_and_light_lines_and_dark_lights)
{
    std::string scene = "camera {  // C\n  location  <1, 2>\n\n\n\n\n}\n"       // lines 1-7
                        "light_source {   // Pos\n  <1>\n  color rgb <1, 1, 1>\n}\n"  // lines 8-11
                        "light_source {   // Bare\n  <0, 0, 64>\n  color rgb\n}\n"    // lines 12-15
                        "light_source {   // Blue\n  <0, 0, 64>\n  color rgb <0, 0, 1>\n}\n"  // lines 16-19
                        "light_source {   // Dark\n  <0, 0, 64>\n  color rgb <-1, 1, 1>\n}\n" + good_box;
    expect_report(scene,
                  "scene.pov:2: warning: \"  location  <1, 2>\", the location line of the camera at line 1, gives 2 of "
                  "its 3 numbers, so z is 0\n"
                  "scene.pov:9: warning: \"  <1>\", the position line of the light source at line 8, gives 1 of its 3 "
                  "numbers, so y and z are 0\n"
                  "scene.pov:14: warning: \"  color rgb\", the colour line of the light source at line 12, gives no "
                  "number after its two words and \"<\", so the light gets brightness 0\n"
                  "scene.pov:16: warning: light source \"Blue\" gets brightness 0: the brightness is 500 times the "
                  "first (red) component of its colour alone, so it lights nothing; give it a red component above 0\n"
                  "scene.pov:20: warning: light source \"Dark\" gets brightness -500: the brightness is 500 times the "
                  "first (red) component of its colour alone, so it darkens; give it a red component above 0\n"
                  "scene.pov: 1 brush, 1 player start, 4 lights; 5 warnings\n",
                  1);
}

TEST(check, a_texture_block_on_one_line_names_the_word_that_became_the_texture)
{
    std::string scene = "box { // A\n  <0, 0, 0>, <64, 64, 8>\n  texture { WALL_A }\n  scale <1, 1, 1>\n"
                        "  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n" +
                        box_with("box { // B", "  <0, 0, 0>, <8, 8, 8>",
                                 "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
    expect_report(scene + good_camera,
                  "scene.pov:3: warning: \"  texture { WALL_A }\" is read as the opening of the texture block of the "
                  "box at line 1, so its texture name is the next word, \"scale\" on line 4; write the block as "
                  "\"texture {\", the name and \"}\" on lines of their own\n"
                  "scene.pov:7: warning: \"}\", the 2nd transform line of the box at line 1, changes nothing: the box "
                  "has fewer than three transform lines, so it reads its closing line (and, with fewer than two, the "
                  "line after it) as transform lines\n"
                  "scene.pov:8: warning: \"box { // B\" opens a box, but it is read as the 3rd transform line of the "
                  "box at line 1, so this box is not converted\n"
                  "scene.pov:1: note: the box that reads it begins here; it has fewer lines than it should\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 3 warnings\n",
                  1);
}

TEST(check, transforms_outside_a_record_are_applied_to_nothing)
{
    std::string scene = "union { // G\n  box { // Crate\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n"
                        "    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n"
                        "  translate <64, 64, 0>\n}\n" +  // lines 1-12
                        box_with("box { // Four", "  <0, 0, 0>, <8, 8, 8>",
                                 "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n  rotate 90*z\n");
    expect_report(scene + good_camera,
                  "scene.pov:11: warning: \"  translate <64, 64, 0>\" stands outside any box's record, so it is "
                  "applied to nothing: the transform of a group does not reach the boxes inside it; give each box the "
                  "transform in its own lines\n"
                  "scene.pov:21: warning: \"  rotate 90*z\" is applied to nothing: the box at line 13 takes only three "
                  "transform lines, and this is its 4th\n"
                  "scene.pov: 2 brushes, 1 player start, 0 lights; 2 warnings\n",
                  1);
}

TEST(check, byte_order_marks_long_lines_and_ctrl_z)
{
    expect_report("\xEF\xBB\xBF" + good_box + good_camera,
                  "scene.pov:1: warning: the scene begins with a UTF-8 byte-order mark, which zandrel reads as part of "
                  "line 1, so the box opened on line 1 is skipped; save the scene without a byte-order mark\n"
                  "scene.pov: warning: the map gets no brushes: no line opens a box with \"box { //\" or \"  box { //\", "
                  "and map compilers fail on an empty world\n"
                  "scene.pov: 0 brushes, 1 player start, 0 lights; 2 warnings\n",
                  1);

    // The Ctrl-Z on line 17 hides the camera; one as the last byte hides nothing.
    expect_report(good_box + "\x1a" + good_camera,
                  "scene.pov:10: warning: a Ctrl-Z character (byte 26) on this line ends the scene for zandrel: "
                  "nothing after it is read\n"
                  "scene.pov: warning: the map gets no player start: no line opens a camera with \"camera {  //\", and "
                  "the map compilers and the game need one\n"
                  "scene.pov: 1 brush, 0 player starts, 0 lights; 2 warnings\n",
                  1);
    expect_report(good + "\x1a", "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n", 0);

    // 255 characters and then an opener: the second piece opens a camera.
    std::string padded_camera = std::string(255, '/') + good_camera;
    expect_report(good_box + padded_camera,
                  "scene.pov:10: warning: the part of this line after its first 255 characters opens a camera: "
                  "zandrel reads a longer line in pieces of 255 and takes each piece as a line\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
}

TEST(check, brushes_that_map_compilers_reject_or_mangle)
{
    std::string scene = box_with("box { // Plank", "  <0, 0, 0>, <64, 0.5, 64>", "\n\n\n") +            // lines 1-9
                        box_with("box { // Far", "  <0, 0, 0>, <64, 64, 8>", "  translate  <40000, 0, 0>\n\n\n") +  // 10-18
                        box_with("box { // Turned", "  <-8, -8, 0>, <8, 8, 8>", "  rotate 90*z\n\n\n") +      // 19-27
                        box_with("box { // Leaning", "  <-8, -8, 0>, <8, 8, 8>", "  rotate 45*z\n\n\n");      // 28-36
    report r = check(scene + good_camera);
    EXPECT_EQ(r.status, 1);
    // Every record's two blank transform lines are findings too; the brush
    // findings are these, and a turn by 45 degrees gives none.
    auto has = [&](const std::string& line) { return r.out.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("scene.pov:1: warning: box \"Plank\" comes out flat: its size along y is 0 after the cut toward "
                    "zero; map compilers drop a brush without volume, so make the box at least 1 unit thick"))
        << r.out;
    EXPECT_TRUE(has("scene.pov:10: warning: box \"Far\" gets a coordinate of 40064, beyond -32768 to 32767, the range "
                    "the common map formats hold"))
        << r.out;
    // 90 degrees about z is cos -2.05e-10, sin 1: corner (-8, -8) goes to
    // (8.0000000016, -7.99999999836), cut to (8, -7), and corner (-8, 8) to
    // (-7.99999999836, -8.0000000016), cut to (-7, -8): the first face runs
    // from y -8 to y -7.
    EXPECT_TRUE(has("scene.pov:19: warning: box \"Turned\" is turned by a multiple of 90 degrees, but its brush comes "
                    "out slanted: the turn leaves coordinates a hair off whole numbers and the cut toward zero puts one "
                    "face at y -8 at one end and -7 at the other; overlap its neighbours by a unit or more so that no "
                    "gap (a leak) opens, or give the box its turned corners and no rotate line"))
        << r.out;
    EXPECT_EQ(r.out.find("scene.pov:28: warning"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scene.pov: 4 brushes, 1 player start, 0 lights; 12 warnings\n"), std::string::npos) << r.out;
}

TEST(check, a_record_cut_off_by_the_end_of_the_scene)
{
    expect_report(good_camera + "box { // End\n  <0, 0, 0>, <8, 8, 8>\n  texture {\n    T\n",
                  "scene.pov:8: warning: the scene ends inside the box at line 8: it has 3 of the 7 lines it reads "
                  "after its opening line, and the line it read last (line 11) counts again as each of its missing "
                  "transform lines\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
}

TEST(check, whole_scene_findings_come_after_the_lines)
{
    expect_report("// an empty world\n",
                  "scene.pov: warning: the map gets no brushes: no line opens a box with \"box { //\" or \"  box { //\", "
                  "and map compilers fail on an empty world\n"
                  "scene.pov: warning: the map gets no player start: no line opens a camera with \"camera {  //\", and "
                  "the map compilers and the game need one\n"
                  "scene.pov: 0 brushes, 0 player starts, 0 lights; 2 warnings\n",
                  1);
}

TEST(check, list_names_every_object_and_what_it_becomes)
{
    std::string scene = good_box +                                                    // lines 1-9
                        "union { // Crates\n" +                                       // 10
                        "  box { // Crate01\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n"
                        "    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n}\n" +  // 11-20
                        "light_source {   // Lamp\n  <0, 0, 64>\n  color rgb <0.6, 1, 1>\n}\n" +  // 21-24
                        good_camera +                                                 // 25-31
                        "light_source {   /\n  <1, 2, 3>\n  color rgb <1, 1, 1>\n}\n";  // 32-35
    expect_report(scene,
                  "scene.pov:1: note: box \"Floor\" becomes brush 1 (map lines 4-11)\n"
                  "scene.pov:11: note: box \"Crate01\" (in a group) becomes brush 2 (map lines 12-19)\n"
                  "scene.pov:21: note: light source \"Lamp\" becomes light 1, entity 2 of the map, at 0 0 64 with "
                  "brightness 300\n"
                  "scene.pov:25: note: camera \"Camera01\" becomes player start 1, entity 3 of the map, at 0 -96 40\n"
                  "scene.pov:32: note: light source without a name becomes light 2, entity 4 of the map, at 1 2 3 with "
                  "brightness 500\n"
                  "scene.pov: 2 brushes, 1 player start, 2 lights; 0 warnings\n",
                  0, {"--list"});
}

TEST(check, the_command_line_and_scenes_that_cannot_be_checked)
{
    test::scratch_dir dir;
    auto run = [&](const std::vector<std::string>& words) {
        report r = run_with(words);
        replace_all(r.err, test::utf8(dir.path), "DIR");
        return r;
    };
    const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const std::string usage =
        "usage: zandrel-check [--list] SCENE.pov\n"
        "Reports, line by line, what zandrel does with the scene: what it skips, what it reads\n"
        "out of step and what the map compilers will not like. --list also names every object\n"
        "that converts and the brush or entity of the map it becomes.\n";
    report help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);

    struct {
        std::vector<std::string> words;
        std::string err;
    } refused[] = {
        {{}, usage},
        {{"--fast", "scene.pov"}, "zandrel-check: unknown option --fast\n" + usage},
        {{"a.pov", "b.pov"}, "zandrel-check: one scene at a time\n" + usage},
        {{dir.file("missing.pov")}, "zandrel-check: cannot open DIR" + separator + "missing.pov: No such file or directory\n"},
        {{test::utf8(dir.path)}, "zandrel-check: cannot open DIR: it is a directory\n"},
#ifndef _WIN32
        {{"/proc/self/mem"}, "zandrel-check: cannot read /proc/self/mem: Input/output error\n"},
#endif
    };
    for (const auto& c : refused) {
        report r = run(c.words);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, c.err);
    }

    // A pipe cannot be read twice, as the converter reads a scene.
    test::write_file(dir.file("scene.pov"), good);
#ifdef _WIN32
    test::run_result piped;
    std::string name;
    {
        test::served_pipe scene(PIPE_ACCESS_OUTBOUND, [](void* pipe) {
            DWORD written = 0;
            WriteFile(pipe, good.data(), static_cast<DWORD>(good.size()), &written, nullptr);
        });
        name = scene.name;
        piped = test::run_program(dir, CHECK_BIN, {scene.name});
    }
#else
    std::string name = "/dev/stdin";
    test::run_result piped = test::run_shell(dir, "cat scene.pov | '" CHECK_BIN "' /dev/stdin");
#endif
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err, "zandrel-check: cannot read " + name +
                             " twice, as zandrel does: it is not a file that can be read again (a pipe?)\n");
    // The scene is only read.
    EXPECT_EQ(check(good).status, 0);
    EXPECT_EQ(test::read_file(dir.file("scene.pov")), good);
}

namespace {

// Scenes in the modeller's layout, then garbled line by line: lines dropped,
// doubled, cut short, re-indented, capitalised, run together or replaced by
// another object's opener, and the file cut at any byte.
std::string generated_scene(std::mt19937& random)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::string> lines;
    int objects = 1 + pick(12);
    for (int i = 0; i < objects; ++i) {
        int kind = pick(6);
        std::string name = " // Obj" + std::to_string(i);
        if (kind <= 2) {
            bool nested = kind == 2;
            std::string in = nested ? "    " : "  ";
            if (nested)
                lines.push_back("union {");
            lines.push_back((nested ? "  box {" : "box {") + name);
            lines.push_back(in + "<" + std::to_string(pick(64) - 32) + ", 0, 0>, <64, " + std::to_string(pick(64)) +
                            ", 16>");
            lines.push_back(in + "texture {");
            lines.push_back(in + "  T" + std::to_string(pick(3)));
            lines.push_back(in + "}");
            const char* transforms[] = {"scale <1, 2, 1>", "scale 2",  "rotate <0, 0, 90>", "rotate 45*z",
                                        "rotate 90*y",     "translate  <8, 0, 0>", "translate <8, 0, 0>",
                                        "translate 8*x",   "scale <2>"};
            for (int t = 0; t < 3; ++t)
                lines.push_back(in + transforms[pick(9)]);
            lines.push_back(nested ? "  }" : "}");
            if (nested)
                lines.push_back("}");
        } else if (kind == 3) {
            lines.push_back("camera {  " + name.substr(1));
            for (const char* line : {"  location  <1, 2, 3>", "  direction <0, 1, 0>", "  up <0, 0, 1>",
                                     "  right <1.33, 0, 0>", "  look_at <0, 0, 0>", "}"})
                lines.push_back(line);
        } else if (kind == 4) {
            lines.push_back("light_source {   " + name.substr(1));
            lines.push_back("  <0, 0, " + std::to_string(pick(100)) + ">");
            lines.push_back("  color rgb <0." + std::to_string(pick(10)) + ", 1, 1>");
            lines.push_back("}");
        } else {
            lines.push_back("sphere { <0, 0, 0>, 1 }");
        }
    }
    const char* openers[] = {"box { // X", "  box { // X", "camera {  // X", "light_source {   // X", "Box { // X", ""};
    int garbles = pick(4) == 0 ? 0 : pick(8);
    for (int g = 0; g < garbles && !lines.empty(); ++g) {
        std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(lines.size())));
        switch (pick(7)) {
        case 0: lines.erase(lines.begin() + static_cast<long>(at)); break;
        case 1: lines.insert(lines.begin() + static_cast<long>(at), lines[at]); break;
        case 2: lines[at] = lines[at].substr(0, static_cast<std::size_t>(pick(static_cast<int>(lines[at].size()) + 1))); break;
        case 3: lines[at] = "\t" + lines[at]; break;
        case 4: lines[at] = std::string(static_cast<std::size_t>(250 + pick(10)), ' ') + lines[at]; break;
        case 5: lines[at] = openers[pick(6)]; break;
        default:
            for (char& c : lines[at])
                c = static_cast<char>(c >= 'a' && c <= 'z' && pick(3) == 0 ? c - 32 : c);
        }
    }
    std::string scene;
    for (const auto& line : lines)
        scene += line + (pick(20) == 0 ? "\r\n" : "\n");
    if (pick(5) == 0)
        scene.resize(static_cast<std::size_t>(pick(static_cast<int>(scene.size()) + 1)));
    return scene;
}

// The README shows `command` and its output as an indented block.
bool readme_shows(const std::string& command, const std::string& output)
{
    std::string block = "    $ " + command + "\n";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        block += "    " + line + "\n";
    return test::read_file(ZANDREL_SOURCE "/README.md").find(block) != std::string::npos;
}

}  // namespace

// The summary's counts are those of the map the converter writes, scene for
// scene, for well-formed and garbled scenes alike.
TEST(check, the_summary_counts_what_the_converter_writes)
{
    std::mt19937 random(11);
    test::scratch_dir dir;
    for (int i = 0; i < 300; ++i) {
        std::string scene = generated_scene(random);
        test::write_file(dir.file("scene.pov"), scene);
        ASSERT_EQ(test::run_binary(dir, {"scene.pov", "scene.map"}).status, 0);
        std::string map = test::read_file(dir.file("scene.map"));
        std::string summary = check(scene).out;
        summary = summary.substr(summary.rfind("scene.pov: ") + 11);
        std::istringstream fields(summary);
        long brushes = -1, starts = -1, lights = -1;
        std::string word;
        fields >> brushes >> word >> starts >> word >> word >> lights;
        EXPECT_EQ(brushes, static_cast<long>(test::count(map, "\r\n {\r\n"))) << scene;
        EXPECT_EQ(starts, static_cast<long>(test::count(map, "info_player_start"))) << scene;
        EXPECT_EQ(lights, static_cast<long>(test::count(map, "\"classname\" \"light\""))) << scene;
    }
}

// The bundled example: the two walls turned by 90 degrees come out slanted
// by the cut toward zero, which is what the README shows it saying.
TEST(check, the_example_scene_and_what_the_readme_says_of_it)
{
    const std::string expected =
        "examples/keep.pov:68: warning: box \"WallEast\" is turned by a multiple of 90 degrees, but its brush comes out "
        "slanted: the turn leaves coordinates a hair off whole numbers and the cut toward zero puts one face at y -144 "
        "at one end and -143 at the other; overlap its neighbours by a unit or more so that no gap (a leak) opens, or "
        "give the box its turned corners and no rotate line\n"
        "examples/keep.pov:78: warning: box \"WallWest\" is turned by a multiple of 90 degrees, but its brush comes out "
        "slanted: the turn leaves coordinates a hair off whole numbers and the cut toward zero puts one face at y -144 "
        "at one end and -143 at the other; overlap its neighbours by a unit or more so that no gap (a leak) opens, or "
        "give the box its turned corners and no rotate line\n"
        "examples/keep.pov: 11 brushes, 1 player start, 3 lights; 2 warnings\n";
    report r = check(test::read_file(ZANDREL_EXAMPLES "/keep.pov"));
    std::string out = r.out;
    replace_all(out, "scene.pov", "examples/keep.pov");
    EXPECT_EQ(out, expected);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(readme_shows("zandrel-check examples/keep.pov", expected));
}

// The scene of mistakes: each of its objects goes wrong in its own way.
TEST(check, the_mistakes_example_and_what_the_readme_says_of_it)
{
    const std::string f = "examples/mistakes.pov";
    const std::string expected =
        f + ":4: warning: \"camera { //\" is not a camera opener: it must begin \"camera {  //\" (two blanks before //, "
            "not one); this camera is skipped\n" +
        f + ":12: warning: \"Box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a "
            "group (box in small letters); this box is skipped\n" +
        f + ":27: warning: \"\\tscale <1, 1, 1>\", the 1st transform line of the box at line 22, changes nothing: it "
            "is indented by a tab, where a transform line begins with two blanks\n" +
        f + ":29: warning: \"  translate <0, 136, 0>\", the 3rd transform line of the box at line 22, changes "
            "nothing: a vector translation at the top level needs two blanks before \"<\" (\"  translate  <\"); with "
            "one it is read as a one-axis translation, which finds no number, so the box is not moved\n" +
        f + ":34: warning: \"  texture { CRATE_WOOD }\" is read as the opening of the texture block of the box at "
            "line 32, so its texture name is the next word, \"scale\" on line 35; write the block as \"texture {\", "
            "the name and \"}\" on lines of their own\n" +
        f + ":38: warning: \"}\", the 2nd transform line of the box at line 32, changes nothing: the box has fewer "
            "than three transform lines, so it reads its closing line (and, with fewer than two, the line after it) "
            "as transform lines\n" +
        f + ":39: warning: \"box { // Pillar\" opens a box, but it is read as the 3rd transform line of the box at "
            "line 32, so this box is not converted\n" +
        f + ":32: note: the box that reads it begins here; it has fewer lines than it should\n" +
        f + ":59: warning: \"  translate <-64, 112, 48>\" stands outside any box's record, so it is applied to "
            "nothing: the transform of a group does not reach the boxes inside it; give each box the transform in its "
            "own lines\n" +
        f + ":62: warning: light source \"Lamp\" gets brightness 0: the brightness is 500 times the first (red) "
            "component of its colour alone, so it lights nothing; give it a red component above 0\n" +
        f + ": warning: the map gets no player start: no line opens a camera with \"camera {  //\", and the map "
            "compilers and the game need one\n" +
        f + ": 3 brushes, 0 player starts, 1 light; 10 warnings\n";
    report r = check(test::read_file(ZANDREL_EXAMPLES "/mistakes.pov"));
    std::string out = r.out;
    replace_all(out, "scene.pov", f);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(readme_shows("zandrel-check " + f, expected));
}

TEST(check, memory_does_not_grow_with_the_scene)
{
#ifdef ZANDREL_SANITIZED
    GTEST_SKIP() << "under the sanitizers every allocation carries their own bookkeeping";
#endif
    test::scratch_dir dir;
    test::write_file(dir.file("small.pov"), good);
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += good_box + "box { // Broken\n\tscale <2>\n";
    test::write_file(dir.file("many.pov"), many);
    test::write_file(dir.file("long_line.pov"), std::string(10'000'000, 'x'));
    long small = test::peak_memory_kib(dir, "small.pov", CHECK_BIN, {});
    if (small == 0)
        GTEST_SKIP() << "this system does not report another program's peak memory";
    EXPECT_LT(test::peak_memory_kib(dir, "many.pov", CHECK_BIN, {}) - small, 2048);
    EXPECT_LT(test::peak_memory_kib(dir, "long_line.pov", CHECK_BIN, {}) - small, 1024);
}

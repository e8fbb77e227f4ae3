// zandrel-check: each kind of finding on a small scene, with the whole report
// or the words that tell its cause, and the finding's id.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/compare/openers.h"
#include "check/findings/report.h"
#include "check_support.h"

using namespace test;

// Sets the baseline for the cases that follow: this scene alone gives no warning, so when a later
// case adds an object after it, a warning comes from what was added. The last argument is the
// expected status, 0 for a report without warnings and 1 for one that has them.
TEST(check, a_scene_that_converts_cleanly_gives_only_the_summary)
{
    // The report is compared whole, so even a stray note would fail here. A clean scene still gets
    // its summary, with the counts of what the map receives and the number of warnings.
    expect_report(good, "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n", 0);
}

// A texture block whose first word is one of the words that begin a
// texture's own items names no texture: zandrel takes that word as the name.
// A name that only begins like one of them is a name.
TEST(check, a_texture_block_that_names_no_texture)
{
    auto scene = [](const std::string& word) {
        return good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    " + word + "\n  }\n");
    };
    // The words cover items of a texture and words that belong to other places, such as "scale"
    // and "interior". The last two, "Pigment" and "FINISH", hold the rule that the comparison does
    // not heed capitals.
    for (const char* word : {"pigment", "finish", "normal", "texture_map", "material_map", "uv_mapping", "tiles",
                             "image_map", "interior", "scale", "rotate", "translate", "matrix", "transform", "warp",
                             "bump_map", "color", "colour", "rgb", "quick_color", "Pigment", "FINISH"}) {
        // The rest of the box is well formed, so the word is the one thing that can be reported.
        // Comparing with the whole list {11} checks two things at once: the warning is there, and
        // no other line is warned.
        report r = check(scene(word));
        EXPECT_EQ(warned_lines(r.out), std::vector<long>{11}) << word << "\n" << r.out;
    }
    // The counterpart of the list above: "rgb1" goes on after a known word, "tile" falls one
    // letter short of "tiles", and "_pigment" has a character before one. A test by prefix or by
    // search inside the word would warn here by mistake, so the word must be compared as a whole.
    for (const char* name : {"Colorful", "Scales", "rgb1", "tile", "Rust", "W", "_pigment"}) {
        // An ordinary name in the same place must leave the report without a warned line, hence
        // the empty list. The name is printed on failure, as the loop gives no other sign of which
        // one broke.
        report r = check(scene(name));
        EXPECT_EQ(warned_lines(r.out), std::vector<long>{}) << name << "\n" << r.out;
    }
    // The word alone, or opening a block of its own.
    for (const char* line : {"finish", "finish { ambient 0.3 }"})
        expect_report(scene(line),
                      "scene.pov:11: warning: the texture block of the box at line 8 names no texture: zandrel takes "
                      "its first word, \"finish\" on line 11, as the texture name; begin the block with the name of a "
                      "texture of the map's wad\n"
                      "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                      1);
}

// When one line puts a record out of step, the warning stands at that line
// and names what it costs, not at the lines further down that show it.
TEST(check, a_record_out_of_step_is_named_at_its_cause)
{
    using enum finding_id;
    struct {
        finding_id id;
        // Names the case in words. It is printed when a check fails and takes no part in the
        // comparison.
        const char* what;
        std::string scene;
        // The line that is the cause, counted from 1 over the whole scene. In the case of the
        // left-out branch, "#if (0)" on 13, "scale 2" on 14 and "#end" on 15 fill the three
        // transform places; the warning belongs to 14, the line whose transform is wrongly
        // applied, though the lost translate stands on 18.
        long line;
        // A part of the message, searched for and not compared whole, so a case can leave out the
        // advice around it. The 29 letters n in one case are worked out: the name line has 294
        // characters, the word "WALL_A" and its indent take 10, the next piece takes 255, and 294
        // - 10 - 255 = 29 are left to be read as the block's close.
        std::string says;
    } cases[] = {
        {record_out_of_step, "a finish line in the texture block",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A\n    finish { ambient 0.3 }\n  }\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n"),
         12, "is read as the close of the texture block of the box at line 8, so the translate on line 16 is not applied"},
        {record_out_of_step, "a comment before the texture block",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  // oak\n  texture {\n    WALL_A\n  }\n"), 10,
         "\"  // oak\", a comment, is read as the opening of the texture block of the box at line 8, so its texture "
         "name is \"texture\" (from line 11) where the scene has \"WALL_A\""},
        {record_out_of_step, "a corner line split in two", good_camera + top_box("A", "<0, 0, 0>,\n  <64, 32, 16>"), 9,
         "\"  <0, 0, 0>,\", the first corner vector alone, is read as the corner line of the box at line 8, so its "
         "corners come out <0, 0, 0>, <0, 0, 0> where the scene has <0, 0, 0>, <64, 32, 16>"},
        {record_out_of_step, "a corner line longer than 255 characters",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>" + std::string(280, ' ')), 9,
         "the part of line 9 after its first 255 characters (zandrel reads a longer line in pieces of 255), is read "
         "as the opening of the texture block"},
        {record_out_of_step, "a texture name line longer than 255 characters, its start unknown past the word read",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>",
                               "  texture {\n    WALL_A // " + std::string(280, 'n') + "\n  }\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n"),
         11,
         "\"" + std::string(29, 'n') + "\", a later part of line 11 (zandrel reads a longer line in pieces of 255), "
         "is read as the close of the texture block of the box at line 8, so the translate on line 15 is not applied"},
        {record_out_of_step, "transform lines before the texture block",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "",
                               "  scale <2, 2, 2>\n  rotate <0, 0, 45>\n  translate  <8, 0, 0>\n"
                               "  texture {\n    WALL_A\n  }\n"),
         10,
         "\"  scale <2, 2, 2>\", the box's scale line, is read as the opening of the texture block of the box at line "
         "8, so its texture name is \"rotate\" (from line 11) where the scene has \"WALL_A\" and the scale on line 10, "
         "the rotate on line 11 and the translate on line 12 are not applied"},
        {record_out_of_step, "a texture block without its }",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A\n",
                               "  scale 2\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n"),
         12,
         "\"  scale 2\", the box's scale line (the texture block has no \"}\" of its own), is read as the close of the "
         "texture block of the box at line 8, so the scale on line 12 is not applied"},
        {record_out_of_step, "a blank line that uses up a transform line",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A\n  }\n",
                               "\n  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n"),
         13, "\"\", a blank line, is read as the 1st transform line of the box at line 8, so the translate on line 16 "
             "is not applied"},
        {record_out_of_step, "the box's close read as the opening of its texture block",
         good_camera + "box { // A\n  <0, 0, 0>, <64, 32, 16>\n}\n" + top_box("B"), 10,
         "\"}\", the box's closing line, is read as the opening of the texture block of the box at line 8, so its "
         "texture name is \"box\" (from line 11) where the box has no texture block"},
        {record_out_of_step, "a second texture block",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>",
                               "  texture {\n    WALL_A\n  }\n  texture {\n    WALL_B\n  }\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n"),
         13,
         "\"  texture {\", a line of the box's block that is none of these, is read as the 1st transform line of the "
         "box at line 8, so the translate on line 18 is not applied"},
        {record_out_of_step, "a line of a branch the scene leaves out",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>",
                               "  texture {\n    WALL_A\n  }\n#if (0)\n  scale 2\n#end\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n"),
         14,
         "\"  scale 2\", a line of a branch that the scene leaves out, is read as the 2nd transform line of the box at "
         "line 8, so the translate on line 18 is not applied and line 14, which is not one of the box's, is applied "
         "to it"},
        {corners_without_commas, "numbers without commas", good_camera + top_box("A", "<-144 -144 -16>, <144 144 0>"), 9,
         "gives its numbers without commas between them, so zandrel takes x1 -144, y1 144, z1 16, x2 144, y2 44 and "
         "z2 0 (0: no box before gave it): write each vector as <x, y, z>"},
        {transform_too_many_numbers, "a decimal comma in a vector written as an expression",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A\n  }\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <64*1,5,0,0>\n"),
         15,
         "\"  translate  <64*1,5,0,0>\", the 3rd transform line of the box at line 8, has 4 numbers, where a translate "
         "has 3 (a decimal comma? the scene's numbers take a point), so zandrel takes the offsets 64, 1 and 5"},
        {corners_read_otherwise, "a difference in a corner, one number to POV-Ray",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32-16, 8>"), 9,
         "\"  <0, 0, 0>, <64, 32-16, 8>\", the corner line of the box at line 8, is read as <0, 0, 0>, <64, 32, 16> "
         "where the scene has <0, 0, 0>, <64, 16, 8>"},
        {transform_applied_otherwise, "a difference in a translation, one number to POV-Ray",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A\n  }\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <64, 32-16, 8>\n"),
         15,
         "\"  translate  <64, 32-16, 8>\", the 3rd transform line of the box at line 8, is applied as translate "
         "<64, 32, 16>, where the scene means translate <64, 16, 8>"},
        {texture_brace_read_as_name, "a texture block whose brace begins the next line",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture\n  {\n    WALL_A\n  }\n"), 11,
         "\"{\" on line 11, the brace of the texture block whose \"texture\" stands alone on line 10, is read as the "
         "texture name of the box at line 8, so its texture name is \"{\" (from line 11) where the scene has "
         "\"WALL_A\""},
        {record_out_of_step, "a texture name with the block's } against it",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A}\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n"),
         11,
         "\"    WALL_A}\", the texture's name with the block's \"}\" after it, is read as the rest of the texture "
         "name's line of the box at line 8, so its texture name is \"WALL_A}\" (from line 11) where the scene has "
         "\"WALL_A\""},
        {texture_word_otherwise, "a texture name with a comma against it",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A,\n  }\n"), 11,
         "zandrel takes the word \"WALL_A,\" on line 11 as the texture name of the box at line 8, where the scene's "
         "texture name is \"WALL_A\""},
        {box_not_an_opener, "a box whose brace begins the next line", good + "box\n{\n  <0, 0, 0>, <8, 8, 8>\n}\n", 17,
         "\"box\" opens a box that zandrel does not convert"},
        {in_left_out_branch, "a box in a branch the scene leaves out", good + "#if (false)\n" + top_box("Off") + "#end\n", 18,
         "box \"Off\" stands in the #if on line 17, which the scene leaves out: zandrel converts it all the same"},
        {in_loop, "a box in a loop", good + "#for (I, 1, 3)\n" + top_box("Step") + "#end\n", 18,
         "box \"Step\" stands in the loop of the #for on line 17: zandrel converts it once, as written, where the "
         "scene makes it once for every turn of the loop"},
        {statement_outside_objects, "a } too many in a box record",
         good_camera + top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A\n  }\n  }\n",
                               "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <8, 0, 0>\n"),
         14,
         "\"  scale <1, 1, 1>\" stands outside any object, where POV-Ray stops with an error: the box on line 8 "
         "closes on line 13 before it, so if the line is that object's, a \"}\" too many ends it early"},
        {group_transform_not_carried, "a group's transform, with a light in the group that zandrel does not convert",
         good_camera + "union { // G\n" + nested_box("A") + "  light_source {   // Bulb\n    <0, 0, 8>\n"
                       "    color rgb <1, 1, 1>\n  }\n  translate <32, 0, 0>\n}\n",
         22, "so box \"A\" stays where it would be without it;"},
        {transform_short, "a declared number in a translation",
         good_camera + "#declare W = 64;\n" +
             top_box("A", "<0, 0, 0>, <64, 32, 16>", "  texture {\n    WALL_A\n  }\n",
                     "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <W, 0, 0>\n"),
         16, "gives 0 of its 3 offsets, so it takes x 0, y 0 and z 0, as no vector translation came before, where the "
             "scene means translate <64, 0, 0>"},
        {point_not_a_vector, "a location given without its vector written out",
         lines({"camera {  // Cam", "  location 64*x", "", "", "", "", "}"}) + top_box("A"), 2,
         "\"  location 64*x\", the location line of the camera at line 1, gives the point as <64, 0, 0> without "
         "writing out its vector, while zandrel reads the characters in the places of \"<x, y, z>\", so it puts it "
         "at 4 0 0: write the vector as <x, y, z>"},
        {colour_without_rgb, "a light's red component, and the number zandrel takes for it, shown as written",
         good + lines({"light_source {   // L", "  <0, 0, 64>", "  color <0.4, 0.5, 0.5>", "}"}), 19,
         "\"  color <0.4, 0.5, 0.5>\", the colour line of the light source at line 17, has no \"rgb\" before its "
         "vector: zandrel reads \"<0.4,\" as its second word and takes \".5\" as the red component, so the light gets "
         "brightness 250 where its red component 0.4 gives 200; write it as \"color rgb <r, g, b>\""},
        {opener_read_by_record, "a box opener taken as a texture word",
         good_camera + "box { // A\n  <0, 0, 0>, <64, 32, 16>\n}\n" + top_box("B"), 11,
         "\"box { // B\" opens a box, but zandrel reads its first word, \"box\", as the texture name of the box at line "
         "8, so this box is not converted"},
    };
    // Both checks below look at the line of the cause alone. A consequence reported further down
    // would not fail the case, so a scene whose point is that nothing else is said belongs in a
    // test that compares the whole report.
    for (const auto& c : cases) {
        report r = check(c.scene);
        // An empty or different message does not contain the text, so a missing warning fails here
        // as well as one that gives another cause. The report is printed with the failure to show
        // what was said instead.
        EXPECT_NE(warning_at(r.out, c.line).find(c.says), std::string::npos) << c.what << "\n" << r.out;
        // The list must hold exactly one id. A second finding at the same line would mean that the
        // cause is told twice, and the text check above would not notice it.
        EXPECT_EQ(ids_at(r, c.line), std::vector<finding_id>{c.id}) << c.what << "\n" << r.out;
    }
}

// Each object here is sound but for its opening line, so the message has to name what the opener
// lacks. When two things are wrong, as with capitals and an object written on one line, both
// reasons stand in one message, parted by a semicolon.
TEST(check, near_miss_openers_are_named_with_what_they_need)
{
    // What follows the opener of a box, up to its "}". The lines are well formed on purpose: were
    // the box not recognised as a near miss, they would be passed over in silence, and a warning
    // about one of them would show up in the whole report compared below.
    const std::string box_lines = "  <0, 0, 0>, <8, 8, 8>\n  texture {\n    T\n  }\n  scale <1, 1, 1>\n"
                                  "  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
    // The five lines a camera record reads after its opener, of which the location alone has
    // content here, and then the closing brace. The blank lines hold the other four places.
    const std::string camera_lines = "  location  <0, 0, 0>\n\n\n\n\n}\n";
    // A light record reads two lines after its opener, the position and the colour; the "}" comes
    // after them. The red component is 1, so the light would have brightness 500 and give no
    // warning for being dark.
    const std::string light_lines = "  <0, 0, 64>\n  color rgb <1, 1, 1>\n}\n";
    // One object whose opener is off by a small thing, with what the report must say about it. The
    // cases differ in case of letters, in blanks before and after the brace, in indentation, and
    // in a space that is no plain blank.
    struct {
        // The opener in its odd form, followed by the shared lines that suit its kind. The cases
        // written on one line bring their whole object themselves and take none of the shared
        // lines.
        std::string object;
        std::string warning;
    } cases[] = {
        {"camera { // Camera02\n" + camera_lines,
         "\"camera { //\" is not a camera opener: it must begin \"camera {  //\" (two blanks before //, not one); "
         "this camera is skipped"},
        {"Camera {  // Camera02\n" + camera_lines,
         "\"Camera {  //\" is not a camera opener: it must begin \"camera {  //\" (camera in small letters); this "
         "camera is skipped"},
        {"CAMERA {  // Camera02\n" + camera_lines,
         "\"CAMERA {  //\" is not a camera opener: it must begin \"camera {  //\" (camera in small letters); this "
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
        {" box { // B\n" + box_lines,
         "\" box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (indented "
         "by no blanks or two, not one); this box is skipped"},
        {"   box { // B\n" + box_lines,
         "\"   box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (indented "
         "by no blanks or two, not three); this box is skipped"},
        {"    box { // Deep\n" + box_lines,
         "\"    box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (indented "
         "by no blanks or two, not four: a box in a group inside a group is not converted); this box is skipped"},
        {"      box { // Deeper\n" + box_lines,
         "\"      box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (indented "
         "by no blanks or two, not 6: a box in groups nested more deeply is not converted); this box is skipped"},
        {"box {  // B\n" + box_lines,
         "\"box {  //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (one blank "
         "before //, not two); this box is skipped"},
        {"box{ // B\n" + box_lines,
         "\"box{ //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (one blank "
         "before {, not none); this box is skipped"},
        {"box\xC2\xA0{ // B\n" + box_lines,
         "\"box\\u00A0{ //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (one "
         "blank before {, not a no-break space (\\u00A0)); this box is skipped"},
        {"box\xE2\x80\x8B{ // B\n" + box_lines,
         "\"box\\u200B{ //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (one "
         "blank before {, not a Unicode space (\\u200B)); this box is skipped"},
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
    // box's own lines get no warning of their own.
    for (const auto& c : cases) {
        // The counts in the summary are part of the check: they stay at one brush, one player
        // start and no light, the good scene's own, which shows that the near miss was not
        // converted.
        expect_report(good + c.object,
                      "scene.pov:17: warning: " + c.warning + "\nscene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                      1);
        // Takes the expected id from the wording, so that the cases need no field for it. The
        // blank before "box opener" and "camera opener" belongs to the searched text; a message
        // with neither, such as "is not a light source opener", falls through to the last kind. A
        // new kind of opener needs a branch here, or it would be taken for a light.
        const finding_id id = c.warning.find(" box opener") != std::string::npos ? finding_id::box_opener_near_miss
                              : c.warning.find(" camera opener") != std::string::npos
                                  ? finding_id::camera_opener_near_miss
                                  : finding_id::light_opener_near_miss;
        EXPECT_EQ(ids_at(check(good + c.object), 17), std::vector<finding_id>{id}) << c.warning;
    }
}

// Records take a fixed number of lines whatever stands on them, so an object with too few lines
// reaches into the next. The tests here go through that for boxes, cameras and lights, both at the
// end of a record and at its first line.
TEST(check, an_opener_read_as_a_line_of_the_object_before_is_swallowed)
{
    // A box with one transform line reads its "}" and the next box's opener
    // as its second and third; the "}" itself costs nothing.
    std::string boxes = box_with("box { // Short", "  <0, 0, 0>, <64, 64, 8>", "  scale <1, 1, 1>\n") +
                        box_with("box { // Lost", "  <0, 0, 0>, <8, 8, 8>",
                                 "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
    expect_report(boxes + good_camera,
                  "scene.pov:8: warning: \"box { // Lost\" opens a box, but zandrel reads the line as the 3rd "
                  "transform line of the box at line 1, so this box is not converted\n"
                  "scene.pov:1: note: the box that reads it begins here; it has fewer lines than it should\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);

    // A camera of four lines reads the light after it as its last two.
    std::string camera = "camera {  // C\n  location  <0, 0, 0>\n  up <0, 0, 1>\n}\n"
                         "light_source {   // Lamp\n  <0, 0, 64>\n  color rgb <1, 1, 1>\n}\n";
    expect_report(camera + good_box,
                  "scene.pov:5: warning: \"light_source {   // Lamp\" opens a light source, but zandrel reads the line as the 4th "
                  "line of the camera at line 1, so this light source is not converted\n"
                  "scene.pov:1: note: the camera that reads it begins here; it has fewer lines than it should\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);

    // An opener right after another: read as its corner, location or
    // position line.
    struct {
        // The first object is a bare opener, so the next opener falls on the first line that its
        // record reads. It is the shortest way for an opener to be lost.
        std::string scene;
        // The line of the opener that is lost, not of the one that reads it. The lights come after
        // the good scene of 16 lines, so the first stands on 17 and the lost one on 18.
        long line;
        // The words up to the role the line was read in. That role differs by kind: corner line
        // for a box, location line for a camera, position line for a light.
        std::string says;
    } first_lines[] = {
        {"box { // A\n" + good_box + good_camera, 2,
         "\"box { // Floor\" opens a box, but zandrel reads the line as the corner line of the box at line 1"},
        {"camera {  // A\n" + good_camera + good_box, 2,
         "\"camera {  // Camera01\" opens a camera, but zandrel reads the line as the location line of the camera at line 1"},
        {good + "light_source {   // A\n" + lamp, 18,
         "\"light_source {   // Lamp\" opens a light source, but zandrel reads the line as the position line of the light source "
         "at line 17"},
    };
    // The scene is printed on failure in place of a case name, as the struct has none.
    for (const auto& c : first_lines) {
        // Run without options, so the report holds warnings with their notes and the summary, not
        // the list of converted objects.
        report r = check(c.scene);
        EXPECT_NE(warning_at(r.out, c.line).find(c.says), std::string::npos) << c.scene << "\n" << r.out;
        // The ids come in the order of the findings at that line. The line can have more than one,
        // because an opener read as a corner or position line may also be reported for what it
        // fails to give.
        const std::vector<finding_id> ids = ids_at(r, c.line);
        // Must stop the test, not just note the failure: taking the front of an empty vector on
        // the next line would be undefined behaviour.
        ASSERT_FALSE(ids.empty()) << r.out;
        // Only the first id is fixed. The lost opener is the cause, so it has to be told before
        // whatever else is said about the same line.
        EXPECT_EQ(ids.front(), finding_id::opener_read_by_record) << r.out;
    }

    // Lights the scene never closes: the first reads the next two, which the
    // reading of the scene cannot match to any block of its own.
    report open_lights = check(good + "light_source {   // A\nlight_source {   // B\nlight_source {   // C\n");
    // B stands where A's position should be. The message must still be given although the block
    // has no end by which the scene's own structure could be worked out.
    EXPECT_NE(warning_at(open_lights.out, 18).find("reads the line as the position line of the light source at line 17"),
              std::string::npos)
        << open_lights.out;
    // C is taken by A as well, not by B: B's line was used up as a position, so no record starts
    // there and A goes on to its second place.
    EXPECT_NE(warning_at(open_lights.out, 19).find("reads the line as the colour line of the light source at line 17"),
              std::string::npos)
        << open_lights.out;
}

// A transform line can be read and still do nothing, or do something else than the scene says.
// Each case puts one such line in the first transform place of a sound box, and the whole report
// must be the single message that names the reason.
TEST(check, transform_lines_read_otherwise_than_meant_say_why)
{
    using enum finding_id;
    // The cases are told apart by what keeps the line from working: blanks before the vector,
    // indentation, an unknown word, a missing or misplaced axis, capital letters, or a first
    // character that merely looks like a blank.
    struct {
        // Told apart by id because several messages begin alike, with "changes nothing". The
        // wording alone would make it easy to mix up two kinds of translation or of indentation.
        finding_id id;
        // Whether the line belongs to a box inside a union. The rules change with it: a transform
        // line then begins with four blanks instead of two, and a vector translation has one blank
        // before "<" instead of two. The same two-blank scale line is right at the top level and
        // wrong in a group.
        bool nested;
        // The transform line as written, without its line feed, which the scene below adds. Its
        // first characters matter, as they decide how the message quotes it.
        std::string line;
        // The text after "the 1st transform line of the box at line N, ", up to the end of the
        // message. It has to be complete, since the report is compared whole.
        std::string why;
    } cases[] = {
        {translate_one_blank, false, "  translate <64, 64, 0>",
         "changes nothing: a vector translation at the top level needs two blanks before \"<\" (\"  translate  <\"); "
         "with one it is read as a one-axis translation, which finds no number, so the box is not moved"},
        {transform_indented_by_tab, false, "\tscale <2, 2, 2>", "changes nothing: it is indented by a tab, where a transform line begins with two blanks"},
        {transform_indented_otherwise, false, "   scale <2, 2, 2>",
         "changes nothing: it is indented by 3 blanks, where a transform line begins with two blanks"},
        {transform_never_applied, false, "  matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0>",
         "changes nothing: zandrel applies only scale, rotate and translate lines, not \"matrix\""},
        {translate_without_axis, false, "  translate 8*w",
         "changes nothing: a one-axis translation needs a number and an axis letter x, y or z (\"translate 8*x\"), so "
         "the box is not moved"},
        {transform_in_capitals, false, "  Scale <2, 2, 2>", "changes nothing: zandrel takes the words scale, rotate and translate in small "
                                     "letters only"},
        {transform_indented_otherwise, true, "  scale <2, 2, 2>", "changes nothing: it is indented by 2 blanks, where a transform line begins with four blanks"},
        {translate_more_blanks, true, "    translate  <64, 0, 0>",
         "changes nothing: a vector translation inside a group needs one blank before \"<\" (\"    translate <\"); "
         "with more it is read as a one-axis translation, which finds no number, so the box is not moved"},
        {translate_number_alone, false, "  translate 8",
         "changes nothing: a number alone stands for all three axes, so the scene moves the box by <8, 8, 8>, while "
         "zandrel reads the line as a one-axis translation without its axis letter, so the box is not moved; write "
         "the vector out"},
        {translate_axis_first, false, "  translate x*64",
         "changes nothing: zandrel reads a one-axis translation with its number first (\"translate 8*x\"); with the "
         "axis first it finds no number, so the box is not moved"},
        {rotate_without_axis, false, "  rotate 30",
         "names no axis x, y or z after its angle, so it turns nothing, as no rotate line came before, where the "
         "scene turns it by <30, 30, 30> (a number alone stands for all three axes)"},
        {transform_begins_with_space, false, "\xC2\xA0 scale <2, 2, 2>",
         "changes nothing: it begins with a no-break space (\\u00A0), which zandrel does not take as a blank, where a "
         "transform line begins with two blanks"},
    };
    // Each case runs twice, once for the text of the report and once for the id. The other two
    // transform lines leave the box as it is, so they add no finding.
    for (const auto& c : cases) {
        // Both forms put the tested line right after the texture block. The group form is written
        // out because its lines are indented by two blanks more; with the top-level helper the box
        // would be wrong in ways that are not the point of the case.
        std::string scene =
            c.nested ? "union { // G\n  box { // Crate\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n" +
                           c.line + "\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n}\n"
                     : box_with("box { // Wall", "  <0, 0, 0>, <8, 8, 8>",
                                c.line + "\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
        const char* opener = c.nested ? "2" : "1";
        // Five lines after the opener: corners, the three lines of the texture block, then the
        // tested line. That gives 1 + 5 = 6 at the top level and 2 + 5 = 7 in a group.
        const char* line = c.nested ? "7" : "6";
        std::string quoted = c.line[0] == '\t'      ? "\\t" + c.line.substr(1)
                             : c.line[0] == '\xC2' ? "\\u00A0" + c.line.substr(2)
                                                   : c.line;
        // The camera follows the box here, so the box's line numbers count from the start of the
        // scene. It is still needed: without a camera the report would have a second warning, for
        // the missing player start.
        expect_report(scene + good_camera,
                      std::string("scene.pov:") + line + ": warning: \"" + quoted +
                          "\", the 1st transform line of the box at line " + opener + ", " + c.why +
                          "\nscene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                      1);
        // The line must agree with the one in the text above. It is given again as a number
        // because the text needs it as a string.
        EXPECT_EQ(ids_at(check(scene + good_camera), c.nested ? 7 : 6), std::vector<finding_id>{c.id}) << c.line;
    }

    // "  translate  8*x", two blanks and one axis, moves along x: it is no
    // vector translation, and the box is where the scene puts it.
    expect_report(box_with("box { // Wall", "  <0, 0, 0>, <8, 8, 8>",
                           "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  8*x\n") +
                      good_camera,
                  "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n", 0);

    // A factor 0, which POV-Ray takes as 1, is told as the scene means it.
    expect_report(box_with("box { // Wall", "  <0, 0, 0>, <8, 8, 8>",
                           "  scale <1, 0, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n") +
                      good_camera,
                  "scene.pov:6: warning: \"  scale <1, 0, 1>\", the 1st transform line of the box at line 1, is "
                  "applied as scale <1, 0, 1>, where the scene means scale <1, 1, 1>\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
}

// When a line gives fewer numbers than its place needs, what stands in for the rest depends on the
// kind of line and on what was read before. The messages must name the value and the line it came
// from, so the scenes here are built in order: what an earlier box sets is what a later one takes.
TEST(check, short_scans_say_what_stands_in_for_the_missing_numbers)
{
    // The first box sets every value; the second's lines each fall short.
    std::string first = box_with("box { // A", "  <0, 0, 0>, <64, 32, 16>",
                                 "  scale 3\n  rotate <0, 0, 45>\n  translate  <4, 5, 6>\n");  // lines 1-9
    // Four corner numbers of six, two factors of three, an angle without axis and two offsets of
    // three. Each of the four lines falls short in its own way, so one box tests the four
    // messages.
    std::string second = box_with("box { // B", "  <8, 8, 8>, <72>",
                                  "  scale <2, 2>\n  rotate 30\n  translate  <1, 2>\n");  // lines 10-18
    // Box B takes y2 32 and z2 16 from A's corners <64, 32, 16>, z 3 from "scale 3", the turn <0,
    // 0, 45> and z 6 from <4, 5, 6>. The rotate line is the odd one out: without an axis it does
    // not fill in a missing angle but repeats the whole earlier turn.
    expect_report(first + second + good_camera,
                  "scene.pov:11: warning: \"  <8, 8, 8>, <72>\", the corner line of the box at line 10, gives 4 of its "
                  "6 numbers, so it takes from the box at line 1: y2 32 and z2 16\n"
                  "scene.pov:15: warning: \"  scale <2, 2>\", the 1st transform line of the box at line 10, gives 2 of "
                  "its 3 factors, so it takes from the scale at line 6: z 3\n"
                  "scene.pov:16: warning: \"  rotate 30\", the 2nd transform line of the box at line 10, names no axis "
                  "x, y or z after its angle, so it repeats the turn <0, 0, 45> of the rotate line at line 7, where "
                  "the scene turns it by <30, 30, 30> (a number alone stands for all three axes)\n"
                  "scene.pov:17: warning: \"  translate  <1, 2>\", the 3rd transform line of the box at line 10, gives "
                  "2 of its 3 offsets, so it takes from the vector translation at line 8: z 6\n"
                  "scene.pov: 2 brushes, 1 player start, 0 lights; 4 warnings\n",
                  1);

    // Values that come from different lines are named each with its line.
    std::string third =
        box_with("box { // B", "  <1, 2, 3>, <4, 5>", "  scale <2, 2>\n  rotate <0, 0, 0>\n  translate  <1, 2>\n") +
        box_with("box { // C", "  <8, 8, 8>, <72>", "  scale <2>\n  rotate <0, 0, 0>\n  translate  <7>\n");
    // B gives five corner numbers and C four, so C lacks one value that B set and one that B
    // itself had to borrow. The source named must be the line that wrote the number, not simply
    // the box before.
    report r3 = check(first + third + good_camera);  // B: lines 10-18, C: 19-27
    EXPECT_NE(warning_at(r3.out, 20).find("gives 4 of its 6 numbers, so it takes y2 5 from the box at line 10 and z2 16 "
                                          "from the box at line 1"),
              std::string::npos)
        << r3.out;
    EXPECT_NE(warning_at(r3.out, 24).find("gives 1 of its 3 factors, so it takes y 2 from the scale at line 15 and z 3 "
                                          "from the scale at line 6"),
              std::string::npos)
        << r3.out;
    // Offsets follow the rule too. The message says "vector translation" as the source because a
    // one-axis translation is read in another way than a vector.
    EXPECT_NE(warning_at(r3.out, 26).find("gives 1 of its 3 offsets, so it takes y 2 from the vector translation at "
                                          "line 17 and z 6 from the vector translation at line 8"),
              std::string::npos)
        << r3.out;
    EXPECT_EQ(warned_lines(r3.out), (std::vector<long>{11, 15, 17, 20, 24, 26})) << r3.out;
    // Read out of step by its missing commas, the corner line names where
    // the value its scan did not reach comes from.
    report commas = check(first + box_with("box { // B", "  <-144 -144 -16>, <144 144>", "\n\n\n") + good_camera);
    // The numbers come out as if two characters were passed over after each number inside a
    // vector. After -144 the " -" goes, so -144 is read as 144, and the next " -" turns -16 into
    // 16; after x2 144 the " 1" goes and leaves 44. No number remains for z2, so it keeps the 16
    // of the first box.
    EXPECT_EQ(warning_at(commas.out, 11),
              "\"  <-144 -144 -16>, <144 144>\", the corner line of the box at line 10, gives its numbers without commas "
              "between them, so zandrel takes x1 -144, y1 144, z1 16, x2 144, y2 44 and z2 16 (from the box at line 1): "
              "write each vector as <x, y, z>")
        << commas.out;

    // The words yes and on are 1 to the scene, off and no 0.
    std::string words = box_with("box { // A", "  <0, 0, 0>, <8, 8, 8>", "  translate  <8*yes, 8*on, 8*off>\n\n\n") +
                        box_with("box { // B", "  <0, 0, 0>, <8, 8, 8>", "  translate  <8*no, 8, 8>\n\n\n");
    // The scan takes the 8 of "8*yes" and stops at the word, so the line gives one number of
    // three, and zeros stand in for the others. To the scene the products are 8 * 1, 8 * 1 and 8 *
    // 0, hence the <8, 8, 0> in the message.
    report w = check(words + good_camera);
    EXPECT_EQ(warning_at(w.out, 6),
              "\"  translate  <8*yes, 8*on, 8*off>\", the 1st transform line of the box at line 1, gives 1 of its 3 "
              "offsets, so it takes y 0 and z 0, as no vector translation came before, where the scene means "
              "translate <8, 8, 0>")
        << w.out;
    EXPECT_NE(warning_at(w.out, 15).find("where the scene means translate <0, 8, 8>"), std::string::npos) << w.out;

    // A turn about x alone, repeated: its other angles are 0, not "-0".
    std::string about_x = box_with("box { // A", "  <0, 0, 0>, <8, 8, 8>", "  rotate 45*x\n\n\n") +
                          box_with("box { // B", "  <0, 0, 0>, <8, 8, 8>", "  rotate 30\n\n\n");
    EXPECT_NE(warning_at(check(about_x + good_camera).out, 15).find("so it repeats the turn <45, 0, 0> of the rotate "
                                                                     "line at line 6"),
              std::string::npos);

    // As the first of a run: no turn and a kept size, whose factor 1 a later
    // scale then takes; the blank lines read as transform lines cost nothing.
    std::string alone = box_with("box { // A", "  <0, 0, 0>, <8, 8, 8>", "  scale\n  rotate 30\n  rotate <0, 0>\n") +
                        box_with("box { // B", "  <0, 0, 0>, <8, 8, 8>", "  scale <2, 2>\n\n\n");
    expect_report(alone + good_camera,
                  "scene.pov:6: warning: \"  scale\", the 1st transform line of the box at line 1, gives no factor, so "
                  "the box keeps its size (factor 1)\n"
                  "scene.pov:7: warning: \"  rotate 30\", the 2nd transform line of the box at line 1, names no axis x, "
                  "y or z after its angle, so it turns nothing, as no rotate line came before, where the scene turns "
                  "it by <30, 30, 30> (a number alone stands for all three axes)\n"
                  "scene.pov:8: warning: \"  rotate <0, 0>\", the 3rd transform line of the box at line 1, gives 2 of "
                  "its 3 angles, so the turn about z is 0\n"
                  "scene.pov:15: warning: \"  scale <2, 2>\", the 1st transform line of the box at line 10, gives 2 of "
                  "its 3 factors, so it takes from the scale at line 6: z 1\n"
                  "scene.pov: 2 brushes, 1 player start, 0 lights; 4 warnings\n",
                  1);

    // Flattened, or not: a stand-in of 0 flattens the box, a factor of 0 the
    // line gives is its own.
    std::string flat = box_with("box { // A", "  <0, 0, 0>, <8>", "  scale <2, 2>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
    // Here no box and no scale came before, so the missing values are 0. For the corners that
    // leaves y2 and z2 at 0; for the scale it makes the z factor 0, which flattens the box
    // whatever its corners are, and the message says so.
    expect_report(flat + good_camera,
                  "scene.pov:2: warning: \"  <0, 0, 0>, <8>\", the corner line of the box at line 1, gives 4 of its 6 "
                  "numbers, so it takes y2 0 and z2 0, as no box before gave them\n"
                  "scene.pov:6: warning: \"  scale <2, 2>\", the 1st transform line of the box at line 1, gives 2 of "
                  "its 3 factors, so it takes z 0, as no scale came before (the box is flattened)\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 2 warnings\n",
                  1);
    // Box B's factor 0 for x is written in the line itself, while its missing z is taken as 3 from
    // box A. The two must not be confused when the message is built.
    std::string given_zero = box_with("box { // A", "  <0, 0, 0>, <8, 8, 8>", "  scale 3\n\n\n") +
                             box_with("box { // B", "  <0, 0, 0>, <8, 8, 8>", "  scale <0, 2>\n\n\n");
    report r = check(given_zero + good_camera);
    // The line gives two factors, 0 and 2, so z alone is missing. The 0 counts as given, not as a
    // number that was not found.
    EXPECT_NE(warning_at(r.out, 15).find("gives 2 of its 3 factors, so it takes from the scale at line 6: z 3"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(warning_at(r.out, 15).find("flattened"), std::string::npos) << r.out;
}

// Covers what a camera or light loses on the way to the map: numbers missing from a point, a
// colour that gives no red component, and a place out of range. The object is converted in each
// case, so these are warnings about a wrong result, not about a skipped object.
TEST(check, cameras_and_lights_where_the_map_puts_them_otherwise)
{
    // One camera and five lights, each light with another fault, and a sound box at the end so
    // that the map has a brush. The light "Pos" has a full colour and "Bare" to "White" have full
    // positions, so that each object gives one warning.
    std::string scene = "camera {  // C\n  location  <1, 2>\n\n\n\n\n}\n"       // lines 1-7
                        "light_source {   // Pos\n  <1>\n  color rgb <1, 1, 1>\n}\n"  // lines 8-11
                        "light_source {   // Bare\n  <0, 0, 64>\n  color rgb\n}\n"    // lines 12-15
                        "light_source {   // Blue\n  <0, 0, 64>\n  color rgb <0, 0, 1>\n}\n"  // lines 16-19
                        "light_source {   // Dark\n  <0, 0, 64>\n  color rgb <-1, 1, 1>\n}\n"  // lines 20-23
                        "light_source {   // White\n  <0, 0, 64>\n  color White\n}\n" + good_box;  // lines 24-27
    expect_report(scene,
                  "scene.pov:2: warning: \"  location  <1, 2>\", the location line of the camera at line 1, gives 2 of "
                  "its 3 numbers, so z is 0\n"
                  "scene.pov:9: warning: \"  <1>\", the position line of the light source at line 8, gives 1 of its 3 "
                  "numbers, so y and z are 0\n"
                  "scene.pov:14: warning: \"  color rgb\", the colour line of the light source at line 12, gives no "
                  "vector after its words, so the light gets brightness 0\n"
                  "scene.pov:16: warning: light source \"Blue\" gets brightness 0: the brightness is 500 times the "
                  "first (red) component of its colour alone, so it lights nothing; give it a red component above 0\n"
                  "scene.pov:20: warning: light source \"Dark\" gets brightness -500: the brightness is 500 times the "
                  "first (red) component of its colour alone, so it darkens; give it a red component above 0\n"
                  "scene.pov:26: warning: \"  color White\", the colour line of the light source at line 24, gives its "
                  "colour by a name, \"White\", which zandrel cannot read: the light gets brightness 0; write the "
                  "colour out, as \"color rgb <r, g, b>\"\n"
                  "scene.pov: 1 brush, 1 player start, 5 lights; 6 warnings\n",
                  1);

    // Where the player start and lights stand, at the ends of the range
    // the map formats hold.
    struct {
        // Kept as text because it goes into the scene and comes back in the message in the same
        // form.
        const char* x;
        // Whether the value lies outside the range. Both ends belong to it, so 32767 and -32768
        // are accepted and one step further, 32768 and -32769, is not.
        bool beyond;
    } ends[] = {{"32767", false}, {"32768", true}, {"-32768", false}, {"-32769", true}};
    // Tests each end from both sides, the last value that fits and the first that does not. An
    // off-by-one in the comparison would fail one of the four.
    for (const auto& e : ends) {
        std::string camera = std::string("camera {  // C\n  location  <") + e.x + ", 0, 0>\n\n\n\n\n}\n";
        // The light has the same x as the camera, since both become point entities and the range
        // holds for both. Its colour is sound, so brightness gives no warning.
        std::string light = std::string("light_source {   // L\n  <") + e.x + ", 0, 0>\n  color rgb <1, 1, 1>\n}\n";
        // The box is added so that the map is not empty. It stands near the origin and gives no
        // range warning of its own.
        report r = check(camera + light + good_box);
        std::vector<long> expected = e.beyond ? std::vector<long>{1, 8} : std::vector<long>{};
        EXPECT_EQ(warned_lines(r.out), expected) << e.x << "\n" << r.out;
        // The wording is checked where there is one, and for the camera alone. For the light the
        // list of lines above is enough to show that it was warned.
        if (e.beyond) {
            // The value appears twice, in the position and as the coordinate at fault, which with
            // the other two at 0 must be x.
            EXPECT_NE(warning_at(r.out, 1).find(std::string("camera \"C\" becomes a player start at ") + e.x +
                                                " 0 0, with a coordinate of " + e.x +
                                                " beyond -32768 to 32767, the range the common map formats hold"),
                      std::string::npos)
                << r.out;
        }
    }
}

// Writing the block on one line saves two lines that the record still counts, so one small habit
// gives two findings: a wrong texture name and a lost box.
TEST(check, a_texture_block_on_one_line_names_the_word_that_became_the_texture)
{
    std::string scene = "box { // A\n  <0, 0, 0>, <64, 64, 8>\n  texture { WALL_A }\n  scale <1, 1, 1>\n"
                        "  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n" +
                        box_with("box { // B", "  <0, 0, 0>, <8, 8, 8>",
                                 "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
    expect_report(scene + good_camera,
                  "scene.pov:3: warning: \"  texture { WALL_A }\" holds the texture block's opening and its name on "
                  "one line: zandrel reads it as the opening of the texture block of the box at line 1 and takes the "
                  "next word, \"scale\" on line 4, as the texture name; write the block as \"texture {\", the name and "
                  "\"}\" on lines of their own\n"
                  "scene.pov:8: warning: \"box { // B\" opens a box, but zandrel reads the line as the 3rd transform "
                  "line of the box at line 1, so this box is not converted\n"
                  "scene.pov:1: note: the box that reads it begins here; it has fewer lines than it should\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 2 warnings\n",
                  1);
}

// Two places where a transform stands and is not read: after the boxes of a group, and after the
// third transform line of a box. The map differs from the scene in both, and nothing else in the
// report would show it.
TEST(check, group_transforms_and_fourth_transform_lines_are_applied_to_nothing)
{
    std::string scene = "union { // G\n  box { // Crate\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n"
                        "    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n"
                        "  translate <64, 64, 0>\n}\n" +  // lines 1-12
                        box_with("box { // Four", "  <0, 0, 0>, <8, 8, 8>",
                                 "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n  rotate 90*z\n");
    expect_report(scene + good_camera,
                  "scene.pov:11: warning: \"  translate <64, 64, 0>\", the union's own transform (the union on line "
                  "1), is applied to nothing: zandrel does not carry a group's transform to what stands in it, so box "
                  "\"Crate\" stays where it would be without it; give each box the transform in its own lines\n"
                  "scene.pov:21: warning: \"  rotate 90*z\", the 4th transform line of the box at line 13, is not "
                  "applied: zandrel takes only three transform lines\n"
                  "scene.pov: 2 brushes, 1 player start, 0 lights; 2 warnings\n",
                  1);

    // What a group's transform does not reach is named in full: a light
    // alone, or three boxes, all by name.
    expect_report(good + "union { // G\n" + lamp + "  translate <32, 0, 0>\n}\n",
                  "scene.pov:22: warning: \"  translate <32, 0, 0>\", the union's own transform (the union on line "
                  "17), is applied to nothing: zandrel does not carry a group's transform to what stands in it, so 1 "
                  "light source stays where it would be without it; give each box the transform in its own lines\n"
                  "scene.pov: 1 brush, 1 player start, 1 light; 1 warning\n",
                  1);
    expect_report(good + "union { // G\n" + nested_box("A") + nested_box("B") + nested_box("C") +
                      "  translate <32, 0, 0>\n}\n",
                  "scene.pov:45: warning: \"  translate <32, 0, 0>\", the union's own transform (the union on line "
                  "17), is applied to nothing: zandrel does not carry a group's transform to what stands in it, so the "
                  "boxes \"A\", \"B\" and \"C\" stay where they would be without it; give each box the transform in "
                  "its own lines\n"
                  "scene.pov: 4 brushes, 1 player start, 0 lights; 1 warning\n",
                  1);
}

// Here the cause lies in the bytes of the file, not in its objects: a mark before the first line,
// a character that ends the reading, or a line too long for one piece. A single such byte can cost
// the whole map, so the reports also have the warnings for what is then missing.
TEST(check, byte_order_marks_long_lines_and_ctrl_z)
{
    expect_report("\xEF\xBB\xBF" + good_box + good_camera,
                  "scene.pov:1: warning: the scene begins with a UTF-8 byte-order mark, which zandrel reads as part of "
                  "line 1, so the box opened on line 1 is skipped; save the scene without a byte-order mark\n"
                  "scene.pov: warning: the map gets no brushes: no line opens a box with \"box { //\" or \"  box { //\", "
                  "and map compilers fail on an empty world\n"
                  "scene.pov: 0 brushes, 1 player start, 0 lights; 2 warnings\n",
                  1);
    expect_report("\xEF\xBB\xBF" + good,
                  "scene.pov:1: warning: the scene begins with a UTF-8 byte-order mark, which zandrel reads as part of "
                  "line 1, so the camera opened on line 1 is skipped; save the scene without a byte-order mark\n"
                  "scene.pov: warning: the map gets no player start: no line opens a camera with \"camera {  //\", and "
                  "the map compilers and the game need one\n"
                  "scene.pov: 1 brush, 0 player starts, 0 lights; 2 warnings\n",
                  1);
    // The mark is harmless before a comment line; a near miss after it is
    // told as what it is.
    expect_report("\xEF\xBB\xBF// with a mark\nBox { // B\n  <0, 0, 0>, <8, 8, 8>\n}\n" + good,
                  "scene.pov:2: warning: \"Box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" "
                  "inside a group (box in small letters); this box is skipped\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
    // Both UTF-16 marks: nothing else of such a scene is worth a word.
    for (const char* mark : {"\xFF\xFE", "\xFE\xFF"})
        expect_report(mark + good,
                      "scene.pov:1: warning: the scene is saved as UTF-16 (it begins with a byte-order mark): zandrel "
                      "reads plain bytes and recognises nothing in it; save the scene as plain text\n"
                      "scene.pov: 1 brush, 0 player starts, 0 lights; 1 warning\n",
                      1);

    // The Ctrl-Z on line 10 hides the camera; one as the last byte hides nothing.
    expect_report(good_box + "\x1a" + good_camera,
                  "scene.pov:10: warning: a Ctrl-Z character (byte 26) on this line ends the scene for zandrel: "
                  "nothing after it is read\n"
                  "scene.pov: warning: the map gets no player start: no line opens a camera with \"camera {  //\", and "
                  "the map compilers and the game need one\n"
                  "scene.pov: 1 brush, 0 player starts, 0 lights; 2 warnings\n",
                  1);
    // The good scene is complete before the Ctrl-Z, so nothing is cut off. The check must look at
    // what follows the character and not just at its presence.
    expect_report(good + "\x1a", "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n", 0);

    // 255 characters and then an opener: the second piece opens a camera
    // where the scene has a comment; after blanks, the camera the scene has.
    expect_report(good_box + std::string(255, '/') + good_camera,
                  "scene.pov:10: warning: camera \"Camera01\" becomes a player start, but the scene has no camera here: "
                  "zandrel reads a line longer than 255 characters in pieces of 255 and takes each as a line, so a "
                  "piece of this line opens a camera for it, where the scene has a comment\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
    // The 255 blanks fill the first piece exactly, so the second begins with the first letter of
    // "camera". One blank fewer or one more would leave the opener off the start of its piece.
    // Since the scene too has a camera there, reading in pieces changes nothing and no warning is
    // due.
    expect_report(good_box + std::string(255, ' ') + good_camera,
                  "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n", 0);
}

// Corners are cut toward zero to whole numbers for the map. These scenes cover what that can do to
// a brush: take away its volume, slant a face or move it by a unit. They also cover coordinates
// beyond the range of the map formats.
TEST(check, brushes_that_map_compilers_reject_or_mangle)
{
    // Plank's size of 0.5 along y is cut to 0, so it comes out flat. Far's x reaches 64 + 40000 =
    // 40064, past 32767. Leaning gets no warning: it keeps its volume, and its faces are meant to
    // be slanted. The five boxes are counted as brushes all the same, since they are written
    // whatever compilers do with them.
    std::string scene = box_with("box { // Plank", "  <0, 0, 0>, <64, 0.5, 64>", "\n\n\n") +            // lines 1-9
                        box_with("box { // Far", "  <0, 0, 0>, <64, 64, 8>", "  translate  <40000, 0, 0>\n\n\n") +  // 10-18
                        box_with("box { // Turned", "  <-8, -8, 0>, <8, 8, 8>", "  rotate 90*z\n\n\n") +      // 19-27
                        box_with("box { // Leaning", "  <-8, -8, 0>, <8, 8, 8>", "  rotate 45*z\n\n\n") +     // 28-36
                        box_with("box { // Sliver", "  <0, 0, 0>, <2, 1, 1>", "  rotate 45*z\n\n\n");        // 37-45
    // 90 degrees about z is cos -2.05e-10, sin 1: corner (-8, -8) goes to
    // (8.0000000016, -7.99999999836), cut to (8, -7), and corner (-8, 8) to
    // (-7.99999999836, -8.0000000016), cut to (-7, -8): the first face runs
    // from y -8 to y -7. A turn by 45 degrees is no multiple of 90. The
    // sliver's corners (0, 1) and (0, 0) go to (+-0.71, 0.71) and (0, 0),
    // both cut to (0, 0): its face at x1 has three points on one line.
    expect_report(scene + good_camera,
                  "scene.pov:1: warning: box \"Plank\" comes out flat: its size along y is 0 after the cut toward zero; "
                  "map compilers drop a brush without volume, so make the box at least 1 unit thick\n"
                  "scene.pov:10: warning: box \"Far\" gets a coordinate of 40064, beyond -32768 to 32767, the range the "
                  "common map formats hold\n"
                  "scene.pov:19: warning: box \"Turned\" is turned by a multiple of 90 degrees, but its brush comes out "
                  "slanted: the turn leaves coordinates a hair off whole numbers and the cut toward zero puts one face "
                  "at y -8 at one end and -7 at the other; overlap its neighbours by a unit or more so that no gap (a "
                  "leak) opens, or give the box its turned corners and no rotate line\n"
                  "scene.pov:37: warning: box \"Sliver\" comes out flat, with faces that have no plane; map compilers "
                  "drop a brush without volume, so make the box at least 1 unit thick\n"
                  "scene.pov: 5 brushes, 1 player start, 0 lights; 4 warnings\n",
                  1);

    // Unslanted but moved whole: x 16 turned by 90 degrees about z becomes
    // y 15.9999999967, cut to 15, where the scene's turn gives 16.
    expect_report(box_with("box { // Shifted", "  <0, 8, 0>, <16, 24, 16>", "  rotate 90*z\n\n\n") + good_camera,
                  "scene.pov:1: warning: box \"Shifted\" is turned by a multiple of 90 degrees, but its brush comes "
                  "out a unit off: the turn leaves coordinates a hair off whole numbers and the cut toward zero puts "
                  "its face at y 16 at 15; overlap its neighbours by a unit or more so that no gap (a leak) opens, or "
                  "give the box its turned corners and no rotate line\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
    // Whole turns too: zandrel's factor from degrees to radians is 2.3e-12
    // above pi/180, so 1440 degrees turn by 3.3e-9 more than four whole
    // turns, and the face at x 16 (y 8 to 24) comes to x 15.99999992 and
    // 15.99999997, both cut to 15; the faces at y 8 and 24 rise by at most
    // 5.3e-8 and are cut back to 8 and 24, and the face at x 0, a hair below
    // 0, is cut to 0.
    expect_report(box_with("box { // Spin", "  <0, 8, 0>, <16, 24, 16>", "  rotate 1440*z\n\n\n") + good_camera,
                  "scene.pov:1: warning: box \"Spin\" is turned by a multiple of 90 degrees, but its brush comes "
                  "out a unit off: the turn leaves coordinates a hair off whole numbers and the cut toward zero puts "
                  "its face at x 16 at 15; overlap its neighbours by a unit or more so that no gap (a leak) opens, or "
                  "give the box its turned corners and no rotate line\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);

    // A flat brush at the ends of the range is flat and in range; a brush
    // beyond the range turned by 45 degrees, corner (8, 8) to x 11.31, is
    // beyond it, and turned by no multiple of 90 degrees.
    struct {
        // A box that meets one limit while staying within or missing another, so that exactly one
        // warning is due.
        std::string box;
        std::string warning;
    } edges[] = {
        {box_with("box { // Plank", "  <0, 0, 0>, <32767, 0, 8>", "\n\n\n"),
         "box \"Plank\" comes out flat: its size along y is 0 after the cut toward zero; map compilers drop a brush "
         "without volume, so make the box at least 1 unit thick"},
        {box_with("box { // Plank", "  <-32768, 0, 0>, <8, 0, 8>", "\n\n\n"),
         "box \"Plank\" comes out flat: its size along y is 0 after the cut toward zero; map compilers drop a brush "
         "without volume, so make the box at least 1 unit thick"},
        {box_with("box { // Lean", "  <-8, -8, 0>, <8, 8, 8>", "  rotate 45*z\n  translate  <40000, 0, 0>\n\n"),
         "box \"Lean\" gets a coordinate of 40011, beyond -32768 to 32767, the range the common map formats hold"},
    };
    // The whole report is compared, so a second warning about the same box would fail. That
    // matters most for the flat ones at 32767 and -32768, where a range check that left out the
    // ends would add one.
    for (const auto& e : edges)
        expect_report(e.box + good_camera,
                      "scene.pov:1: warning: " + e.warning + "\nscene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                      1);

    // The slant comes of the cut alone, and is told beside a finding of a
    // line read otherwise; a flat brush there is that finding's consequence.
    report slanted = check(box_with("box { // Turned", "  <-8, -8, 0>, <8, 8, 8>", "  rotate 90*z\n  scale 2*x\n\n") +
                           good_camera);
    EXPECT_EQ(warned_lines(slanted.out), (std::vector<long>{1, 7})) << slanted.out;
    EXPECT_NE(warning_at(slanted.out, 1).find("is turned by a multiple of 90 degrees"), std::string::npos)
        << slanted.out;

    // Turns by 30 degrees about each axis leave no face slanted by the cut:
    // the faces are slanted in the scene already.
    for (const char* turn : {"  rotate 30*x", "  rotate 30*y", "  rotate 30*z", "  rotate <30, 30, 30>"})
        expect_report(box_with("box { // T", "  <-8, -8, -8>, <8, 8, 8>", std::string(turn) + "\n\n\n") + good_camera,
                      "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n", 0);

    // The ends of the range the map formats hold.
    struct {
        // The corner line without its indent, which is added when the scene is put together. One
        // coordinate is at the limit and the others are small.
        const char* corners;
        // Whether a coordinate falls outside -32768 to 32767. The ends themselves are inside.
        bool beyond;
    } ends[] = {{"<0, 0, 0>, <32767, 8, 8>", false},
                {"<0, 0, 0>, <32768, 8, 8>", true},
                {"<-32768, 0, 0>, <8, 8, 8>", false},
                {"<-32769, 0, 0>, <8, 8, 8>", true}};
    // The box has neither turn nor translation, as its three transform lines are blank, so the
    // numbers of its corners are those of the brush. The case thus tests the limit itself, without
    // rounding.
    for (const auto& e : ends) {
        report r = check(box_with("box { // Edge", std::string("  ") + e.corners, "\n\n\n") + good_camera);
        std::vector<long> expected = e.beyond ? std::vector<long>{1} : std::vector<long>{};
        EXPECT_EQ(warned_lines(r.out), expected) << e.corners << "\n" << r.out;
    }
}

// A record reads by count, not up to the "}", so a scene can end before it has its seven lines.
// The box is converted nonetheless, with the last line read standing in for the missing
// transforms.
TEST(check, a_record_cut_off_by_the_end_of_the_scene)
{
    expect_report(good_camera + "box { // End\n  <0, 0, 0>, <8, 8, 8>\n  texture {\n    T\n",
                  "scene.pov:8: warning: the scene ends inside the box at line 8: it has 3 of the 7 lines it reads "
                  "after its opening line, and the line it read last (line 11) counts again as each of its missing "
                  "transform lines\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
    // Cut off after two transform lines: the last counts once again.
    expect_report(good_camera + "box { // End\n  <0, 0, 0>, <8, 8, 8>\n  texture {\n    T\n  }\n  scale <1, 1, 1>\n"
                                "  rotate <0, 0, 0>\n",
                  "scene.pov:8: warning: the scene ends inside the box at line 8: it has 6 of the 7 lines it reads "
                  "after its opening line, and the line it read last (line 14) counts again as its missing transform "
                  "line\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1);
    // A scene that is only a box opener: its record reads nothing.
    expect_report("box { // Alone",
                  "scene.pov:1: warning: the scene ends inside the box at line 1: it has 0 of the 7 lines it reads "
                  "after its opening line, and the line it read last (line 1) counts again as each of its missing "
                  "transform lines\n"
                  "scene.pov: warning: the map gets no player start: no line opens a camera with \"camera {  //\", and "
                  "the map compilers and the game need one\n"
                  "scene.pov: 1 brush, 0 player starts, 0 lights; 2 warnings\n",
                  1);
}

// Findings about the scene as a whole have no line of their own, so their place is the file name
// alone and they stand after those with a line. The tests cover empty maps, line ends, and a
// finding known only when the scene has been read to its end.
TEST(check, whole_scene_findings_come_after_the_lines)
{
    // A scene of one comment has neither box nor camera, so both warnings are due, the brushes
    // before the player start. The missing lights are no finding; they show in the summary alone.
    expect_report("// an empty world\n",
                  "scene.pov: warning: the map gets no brushes: no line opens a box with \"box { //\" or \"  box { //\", "
                  "and map compilers fail on an empty world\n"
                  "scene.pov: warning: the map gets no player start: no line opens a camera with \"camera {  //\", and "
                  "the map compilers and the game need one\n"
                  "scene.pov: 0 brushes, 0 player starts, 0 lights; 2 warnings\n",
                  1);
    // Starts from a scene that gives no warning, so that the changed line ends are the one cause
    // of what is reported.
    std::string scene = good;
    // With its line feeds replaced, the scene has no line end left that zandrel knows. The length
    // stays the same, so the pieces of 255 characters are cut from the same text.
    std::replace(scene.begin(), scene.end(), '\n', '\r');
    // The good scene begins with its camera, so the first piece starts with a camera opener and
    // gives a player start. The box opener lies inside the text and not at the start of a piece,
    // so there is no brush. The one warning about line ends stands for both, and no warning about
    // an empty map is added.
    expect_report(scene,
                  "scene.pov: warning: the scene's lines end in a carriage return alone (CR, as old Mac editors save "
                  "them): zandrel ends a line only at a line feed, so it reads the whole scene as one line, in pieces "
                  "of 255 characters, and what the map gets, 1 player start, comes of those pieces, not of the "
                  "scene's objects; save the scene with CR LF or LF line ends\n"
                  "scene.pov: 0 brushes, 1 player start, 0 lights; 1 warning\n",
                  1);
    // Two lines are enough to tell, the last CR ending the file.
    expect_report("// made on\r// a Mac\r",
                  "scene.pov: warning: the scene's lines end in a carriage return alone (CR, as old Mac editors save "
                  "them): zandrel ends a line only at a line feed, so it reads the whole scene as one line, in pieces "
                  "of 255 characters, and finds nothing in it; save the scene with CR LF or LF line ends\n"
                  "scene.pov: 0 brushes, 0 player starts, 0 lights; 1 warning\n",
                  1);
    // A comment of 16 characters and its CR now come first and push the camera's opener away from
    // the start of the first piece. No later piece begins with an opener either.
    scene = "// made on a Mac\r" + scene;
    // With nothing found, the message says so instead of counting what the pieces gave. Even a map
    // with no brush and no player start gets just this one warning, as the line ends explain both.
    expect_report(scene,
                  "scene.pov: warning: the scene's lines end in a carriage return alone (CR, as old Mac editors save "
                  "them): zandrel ends a line only at a line feed, so it reads the whole scene as one line, in pieces "
                  "of 255 characters, and finds nothing in it; save the scene with CR LF or LF line ends\n"
                  "scene.pov: 0 brushes, 0 player starts, 0 lights; 1 warning\n",
                  1);
    // A declaration no use places as declared is known only at the end:
    // told after the others, at the line of the box that is converted.
    expect_report(good + "#declare Crate =\n" + top_box("Crate") + "sphere { // Orb\n  <0, 0, 0>, 8\n}\n",
                  "scene.pov:27: warning: sphere \"Orb\" is left out of the map: zandrel converts boxes only\n"
                  "scene.pov:18: warning: box \"Crate\" stands in the declaration of \"Crate\" (line 17): zandrel "
                  "converts it there, once, as declared, while the scene has it only where it is used by that name, "
                  "and no use leaves it as declared\n"
                  "scene.pov: 2 brushes, 1 player start, 0 lights; 2 warnings\n",
                  1);
}

// A file included that cannot be read may declare any name: a branch on a
// name the scene does not declare is not known after it.
TEST(check, a_branch_on_a_name_an_include_may_declare)
{
    // The good scene takes 16 lines, so the #include is on 17, the #ifdef on 18 and the box opener
    // on 19. The name "Doors" is declared nowhere in the scene, and without the include the branch
    // would simply be left out.
    report r = check(good + "#include \"no_such_part.inc\"\n#ifdef (Doors)\n" + top_box("Door") + "#end\n");
    EXPECT_EQ(ids_at(r, 19), std::vector<finding_id>{finding_id::in_unknown_branch}) << r.out;
    EXPECT_EQ(warning_at(r.out, 19),
              "box \"Door\" stands in the #ifdef on line 18, whose condition is not known here: zandrel converts it "
              "whatever the condition, where the scene has it only when the condition holds")
        << r.out;
}

// Findings of both passes about one line: the first pass's come first.
TEST(check, findings_of_both_passes_on_one_line_come_in_pass_order)
{
    std::string scene = good + "#if (0)\nlight_source {   // Dark\n  <0, 0, 64>\n  color rgb <0, 0, 1>\n}\n#end\n";
    // Both findings have the same line, so sorting by line alone does not settle their order and
    // the report must keep it stable. The light is counted in the summary because it is converted,
    // although the scene leaves it out.
    expect_report(scene,
                  "scene.pov:18: warning: light source \"Dark\" stands in the #if on line 17, which the scene leaves "
                  "out: zandrel converts it all the same\n"
                  "scene.pov:18: warning: light source \"Dark\" gets brightness 0: the brightness is 500 times the "
                  "first (red) component of its colour alone, so it lights nothing; give it a red component above 0\n"
                  "scene.pov: 1 brush, 1 player start, 1 light; 2 warnings\n",
                  1);
}

// With --list a note is given for each converted object. Notes are not warnings, so the summary
// still has none and the status stays 0.
TEST(check, list_names_every_object_and_what_it_becomes)
{
    // The scene mixes boxes, lights and a camera so that the separate counts show. Two openers are
    // unusual on purpose: "Floor" is followed by a blank and a tab, which must not appear in its
    // name, and the last light has a single "/" and so no name.
    std::string scene = std::string("box { // Floor \t\n  <-64, -64, -16>, <64, 64, 0>\n  texture {\n    FLOOR_1\n  }\n"
                                    "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n") +  // lines 1-9
                        "union { // Crates\n" +                                                // 10
                        "  box { // Crate01\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n"
                        "    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n}\n" +  // 11-20
                        "light_source {   // Lamp\n  <0, 0, 64>\n  color rgb <0.6, 1, 1>\n}\n" +  // 21-24
                        good_camera +                                                 // 25-31
                        "light_source {   /\n  <1, 2, 3>\n  color rgb <1, 1, 1>\n}\n";  // 32-35
    // Brushes are numbered on their own and take eight map lines each: 4 to 11, then 12 to 19.
    // Lights and player starts have their own counts but share the entity numbers, which run on
    // from 2 in the order of the scene: lamp 2, camera 3, second light 4. The lamp's red component
    // 0.6 gives brightness 500 * 0.6 = 300.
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

// The lines the second pass passes over are counted in long runs too: 5,000
// blank lines hold a line feed at every place of more than 255 blocks of 16.
TEST(check, lines_passed_over_in_long_runs_are_counted)
{
    // 255 blocks of 16 are 4080 bytes, so the first three lengths lie just below, at and just
    // above that bound, and 5000 lies well past it. A count that wrapped after 255 blocks would
    // give wrong line numbers for what follows.
    for (std::size_t blanks : {std::size_t{4079}, std::size_t{4080}, std::size_t{4081}, std::size_t{5000}}) {
        // The blank lines stand between the camera and the other objects. The camera's line does
        // not depend on them, while those of the light and the box are right only if each blank
        // line was counted.
        std::string scene = good_camera + std::string(blanks, '\n') + lamp + good_box;  // the camera: lines 1-7
        expect_report(scene,
                      "scene.pov:1: note: camera \"Camera01\" becomes player start 1, entity 2 of the map, at 0 -96 "
                      "40\n"
                      "scene.pov:" + std::to_string(8 + blanks) + ": note: light source \"Lamp\" becomes light 1, "
                      "entity 3 of the map, at 0 0 64 with brightness 500\n"
                      "scene.pov:" + std::to_string(12 + blanks) + ": note: box \"Floor\" becomes brush 1 (map lines "
                      "4-11)\n"
                      "scene.pov: 1 brush, 1 player start, 1 light; 0 warnings\n",
                      0, {"--list"});
    }
}

// Scene text in a message: every character that is not printable ASCII is
// escaped, and a long text is cut after 60 characters.
TEST(check, scene_text_is_quoted_so_that_every_character_shows)
{
    // The groups of cases are control characters, characters that need a backslash, well-formed
    // UTF-8, bytes that form no character, and lengths around the cut.
    struct {
        // The raw bytes. The one with \x01 is built with its length; the others are ended by their
        // zero byte.
        std::string text;
        // The result with its quotation marks. The limit of 60 counts characters of the text, not
        // what is shown: 59 letters and a no-break space make 60, and that space is written in six
        // characters, so just the y after it is cut. A line feed at the end is dropped, not
        // escaped.
        std::string shown;
    } cases[] = {
        {"a\tb\rc", "\"a\\tb\\rc\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {std::string("\x01\x1a\x7f", 3), "\"\\x01\\x1A\\x7F\""},
        {"box\xC2\xA0{", "\"box\\u00A0{\""},
        {"\xE2\x80\x8B\xF0\x9F\x98\x80", "\"\\u200B\\U0001F600\""},
        {"\xFF\xC3(", "\"\\xFF\\xC3(\""},  // bytes of no character
        // "/" in two and three bytes, U+07FF in three and U+FFFF in four (each
        // longer than it needs), and a surrogate: their bytes, not a character.
        {"\xC0\xAF", "\"\\xC0\\xAF\""},
        {"\xE0\x80\xAF", "\"\\xE0\\x80\\xAF\""},
        {"\xE0\x9F\xBF", "\"\\xE0\\x9F\\xBF\""},
        {"\xF0\x8F\xBF\xBF", "\"\\xF0\\x8F\\xBF\\xBF\""},
        {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},
        {"\xE0\xA0\x80\xF0\x90\x80\x80", "\"\\u0800\\U00010000\""},  // the least of each length
        {"line\n", "\"line\""},
        {std::string(60, 'x'), "\"" + std::string(60, 'x') + "\""},
        {std::string(61, 'x'), "\"" + std::string(60, 'x') + "...\""},
        {std::string(59, 'x') + "\xC2\xA0" + "y", "\"" + std::string(59, 'x') + "\\u00A0...\""},
    };
    // The leading :: in the call names the global function outright. Without it, the std::string
    // argument would also bring the functions of namespace std into the lookup, and there is a
    // std::quoted.
    for (const auto& c : cases)
        EXPECT_EQ(::quoted(c.text), c.shown) << c.text;

    // A near-miss opener is quoted up to its "//" when that ends within 60
    // characters, else whole, cut at 60.
    for (std::size_t blanks : {56u, 57u, 58u}) {
        // The "{" comes after 3 + (blanks - 4) characters and the "//" ends three further on, so
        // it ends at column blanks + 2. The three values thus give 58, 59 and 60 as the start of
        // the pair's end.
        std::string padded = "box" + std::string(blanks - 4, ' ') + "{ // B";
        auto miss = near_miss_opener(padded, 0, 1);
        // Stops the test if the line was not taken as a near miss. The lines below read the value
        // through the optional, which must not be done when it is empty.
        ASSERT_TRUE(miss.has_value()) << padded;
        EXPECT_EQ(miss->id, finding_id::box_opener_near_miss);
        // Turns the finding into its message, without place or severity, so that the quoted opener
        // stands at its very beginning.
        const std::string found = rendered(*miss);
        const std::string* text = &found;
        std::size_t slashes = padded.find("//");
        // An opener whose "//" ends at column 60 or before is quoted up to there, and what
        // follows, here " B", is left out. One that ends later is quoted from the whole line,
        // which is then cut at 60 characters and given its dots.
        std::string shown = slashes + 2 <= 60 ? ::quoted(padded.substr(0, slashes + 2)) : ::quoted(padded);
        // Compares the beginning of the message, closing quotation mark included, so a quotation
        // that ran on past the "//" would fail.
        EXPECT_EQ(text->substr(0, shown.size()), shown) << slashes;
        // The dots must be absent from the short form. In the cut form the shown text has 1 + 60 +
        // 3 + 1 = 65 characters, and the dots begin at 65 - 4 = 61, right after the opening
        // quotation mark and the 60 characters.
        EXPECT_EQ(text->find("...\" is not"), slashes + 2 <= 60 ? std::string::npos : shown.size() - 4) << slashes;
    }
    // So is any other opener a finding quotes: a box after a group's brace,
    // its "//" ending at column 60, then 61.
    for (std::size_t end : {60u, 61u}) {
        // "union {" has 7 characters and "box { //" has 8, so end - 15 blanks between them make
        // the "//" finish exactly at the wanted column: 7 + 45 + 8 = 60.
        const std::string line = "union {" + std::string(end - 15, ' ') + "box { // B";
        // The line stands on 17, after the good scene. The two closing braces below belong to the
        // box and to the union.
        report r = check(good + line + "\n  <0, 0, 0>, <8, 8, 8>\n}\n}\n");
        // Written out by hand here, without the function that makes the quotation, so the expected
        // text does not depend on the code under test. The line has no character that needs
        // escaping.
        const std::string shown = end <= 60 ? "\"" + line.substr(0, end) + "\"" : "\"" + line.substr(0, 60) + "...\"";
        // Compared whole, as the quotation stands in the middle of the message in parentheses. The
        // advice names both accepted openers, since the box is inside a group but shares the line
        // of the group's brace.
        EXPECT_EQ(warning_at(r.out, 17), "the box on line 17 (" + shown + ") is not converted: zandrel converts a box "
                                         "only when its line begins \"box { //\", or \"  box { //\" inside a group; put "
                                         "the box on a line of its own")
            << r.out;
    }
}

// The ordinals appear in messages such as "the 3rd transform line", where the numbers are small.
// The larger ones here fix the general rule.
TEST(check, ordinals)
{
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21 and 22 go back to "st" and
    // "nd". 111 shows that the exception goes by the last two digits and not by the number 11
    // itself.
    struct {
        long n;
        const char* text;
    } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},
                 {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {111, "111th"}};
    // The number needs no message of its own on failure, because the expected text contains it.
    for (const auto& c : cases)
        EXPECT_EQ(ordinal(c.n), c.text);
}

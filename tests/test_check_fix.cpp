// zandrel-check --fix: the repaired copy and what the report says of it,
// on the checker's own test scenes and on small scenes that show each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "check/findings/findings.h"
#include "check/findings/report.h"
#include "check/fix/copy_writer.h"
#include "check_support.h"
#include "support.h"

using namespace test;

namespace {

// The scene's lines, each with its line end.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t feed = text.find('\n', at);
        std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

struct fixed {
    report r;
    std::string copy;  // the copy's bytes; empty if none was made
    bool made = false;
};

// --fix on `scene`, as scene.pov, into fixed.pov; the report names them so.
fixed fix(const std::string& scene, const std::vector<std::string>& options = {})
{
    scratch_dir dir;
    write_file(dir.file("scene.pov"), scene);
    std::vector<std::string> words = options;
    words.insert(words.end(), {"--fix", dir.file("fixed.pov"), dir.file("scene.pov")});
    fixed f{run_with(words), "", false};
    for (std::string* text : {&f.r.out, &f.r.err}) {
        replace_all(*text, dir.file("fixed.pov"), "fixed.pov");
        replace_all(*text, dir.file("scene.pov"), "scene.pov");
    }
    f.made = std::filesystem::exists(dir.path / "fixed.pov");
    if (f.made)
        f.copy = read_file(dir.file("fixed.pov"));
    // Nothing is left beside the copy, and the scene is as it was.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++files;
    EXPECT_EQ(files, f.made ? 2u : 1u);
    EXPECT_EQ(read_file(dir.file("scene.pov")), scene);
    return f;
}

// The kinds of warning in a report, and those at a line.
std::set<finding_id> warning_kinds(const report& r)
{
    std::set<finding_id> kinds;
    for (const finding& f : r.findings)
        if (f.is_warning())
            kinds.insert(f.id);
    return kinds;
}

// What a repair may bring to light in the copy that the scene's report could
// not have: the map compilers' view of a brush, or a map without one, where
// an object the scene does not have is no longer converted.
const std::set<finding_id> told_of_what_the_copy_lacks = {finding_id::no_brushes, finding_id::no_player_start};

// The lines a repair applied changed, by the finding's own repair.
std::set<long> repaired_lines(const report& r)
{
    std::set<long> lines;
    for (const finding& f : r.findings) {
        bool applied = false;
        for (const finding& note : f.notes)
            applied = applied || note.id == finding_id::repaired;
        if (applied && !f.fix.empty())
            for (const scene_edit& e : f.fix.front().edits)
                for (long line = e.first; line <= std::max(e.first, e.last); ++line)
                    lines.insert(line);
    }
    return lines;
}

// The edits of the repairs applied, in line order.
std::vector<scene_edit> applied_edits(const report& r)
{
    std::vector<scene_edit> edits;
    for (const finding& f : r.findings) {
        bool applied = false;
        for (const finding& note : f.notes)
            applied = applied || note.id == finding_id::repaired;
        if (applied && !f.fix.empty())
            edits.insert(edits.end(), f.fix.front().edits.begin(), f.fix.front().edits.end());
    }
    std::stable_sort(edits.begin(), edits.end(), [](const scene_edit& a, const scene_edit& b) { return a.first < b.first; });
    return edits;
}

std::string without_line_end(std::string line)
{
    if (line.ends_with('\n'))
        line.pop_back();
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

// The copy is the scene with those edits made: a line changed in itself
// differs from the scene's, lines replaced are the edit's own, and every
// other line is the scene's, byte for byte, its line end included.
void expect_scene_with_edits(const std::string& scene, const std::string& copy, const std::vector<scene_edit>& edits)
{
    const std::vector<std::string> a = lines_of(scene), b = lines_of(copy);
    std::size_t in_copy = 0;
    long line = 1;
    auto copied_to = [&](long last) {
        for (; line <= last && line <= static_cast<long>(a.size()); ++line, ++in_copy) {
            ASSERT_LT(in_copy, b.size()) << "line " << line;
            EXPECT_EQ(a[static_cast<std::size_t>(line - 1)], b[in_copy]) << "line " << line;
        }
    };
    for (const scene_edit& e : edits) {
        copied_to(e.first - 1);
        if (e.in_line) {
            ASSERT_LT(in_copy, b.size());
            EXPECT_NE(a[static_cast<std::size_t>(line - 1)], b[in_copy]) << "line " << line;
            ++line;
            ++in_copy;
            continue;
        }
        for (const std::string& text : e.lines) {
            ASSERT_LT(in_copy, b.size()) << "line " << line;
            EXPECT_EQ(without_line_end(b[in_copy++]), text) << "line " << line;
        }
        line = e.last + 1;
    }
    copied_to(static_cast<long>(a.size()));
    EXPECT_EQ(in_copy, b.size());
}

std::vector<std::filesystem::path> test_scenes()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(to_path(ZANDREL_SOURCE "/tests/check_scenes")))
        if (entry.path().extension() == ".pov")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Every test scene through --fix: the report is the scene's, each repaired
// finding followed by its note; the copy checked again has none of the
// findings repaired and no kind of warning the scene's report did not have;
// every line no repair changed is the scene's, byte for byte; the exit
// status is 0 exactly when no warning is left.
TEST(fix, every_test_scene_repaired_keeps_its_other_lines_and_loses_the_findings_repaired)
{
    std::size_t with_repairs = 0;
    for (const auto& file : test_scenes()) {
        const std::string name = utf8(file.filename());
        SCOPED_TRACE(name);
        const std::string scene = read_annotations(read_file(utf8(file))).scene;
        const report plain = check(scene);
        fixed f = fix(scene);
        ASSERT_TRUE(f.made) << f.r.err;
        EXPECT_EQ(f.r.err, "");
        // Without the notes of --fix, the report is the one without it.
        std::string report_without_notes;
        long repaired = 0, left = 0;
        for (const std::string& line : lines_of(f.r.out)) {
            const bool note = line.find(": note: repaired: ") != std::string::npos ||
                              line.find(": note: not repaired: ") != std::string::npos;
            repaired += line.find(": note: repaired: ") != std::string::npos;
            if (!note && line.find(" repaired, ") == std::string::npos)
                report_without_notes += line;
        }
        for (const finding& w : f.r.findings) {
            bool applied = false;
            for (const finding& note : w.notes)
                applied = applied || note.id == finding_id::repaired;
            left += w.is_warning() && !applied;
        }
        const bool file_repaired = f.r.out.find("line ends of a CR alone written") != std::string::npos ||
                                   f.r.out.find("Ctrl-Z character") != std::string::npos;
        // The last line counts them.
        const std::size_t changed = repaired_lines(f.r).size();
        if (!file_repaired) {
            EXPECT_EQ(report_without_notes, plain.out);
            EXPECT_EQ(lines_of(f.r.out).back(), "scene.pov: " + std::to_string(changed) +
                                                    (changed == 1 ? " line" : " lines") + " repaired, " +
                                                    std::to_string(left) + (left == 1 ? " finding" : " findings") +
                                                    " left; the copy is fixed.pov\n");
        }
        EXPECT_EQ(f.r.status, left == 0 ? 0 : 1);
        with_repairs += repaired > 0;

        const report again = check(f.copy);
        for (const finding& w : f.r.findings) {
            bool applied = false;
            for (const finding& note : w.notes)
                applied = applied || note.id == finding_id::repaired;
            if (!applied || w.line == 0)
                continue;
            for (const finding& a : again.findings)
                EXPECT_FALSE(a.id == w.id && a.line == w.line) << name_of(w.id) << " at " << w.line << "\n" << again.out;
        }
        const std::set<finding_id> had = warning_kinds(f.r);
        for (finding_id kind : warning_kinds(again))
            EXPECT_TRUE(had.count(kind) != 0 || told_of_what_the_copy_lacks.count(kind) != 0)
                << name_of(kind) << "\n" << again.out;
        if (f.r.status == 0) {
            for (finding_id kind : warning_kinds(again))
                EXPECT_TRUE(told_of_what_the_copy_lacks.count(kind) != 0) << name_of(kind) << "\n" << again.out;
        }
        if (!file_repaired)
            expect_scene_with_edits(scene, f.copy, applied_edits(f.r));
    }
    EXPECT_GE(with_repairs, 10u);
}

// The repairs of the scenes of this table, whole: the report and the copy.
TEST(fix, repairs_of_openers_and_of_the_file_give_the_copy_and_the_report_expected)
{
    const std::string without_turn = "  <0, 0, 0>, <32, 32, 32>\n  texture {\n    CRATE\n  }\n  scale <1, 1, 1>\n";
    const std::string crate_lines = without_turn + "  rotate <0, 0, 0>\n  translate  <64, 0, 0>\n}\n";
    const std::string not_an_opener =
        "\"Box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a group (box in small "
        "letters); this box is skipped\n";
    const std::string no_brushes = "scene.pov: warning: the map gets no brushes: no line opens a box with \"box { //\" "
                                   "or \"  box { //\", and map compilers fail on an empty world\n";
    struct {
        const char* name;
        std::string scene;
        std::string copy;
        std::string report;
        int status;
    } cases[] = {
        {"an opener in capitals before a record in the modeller's layout", good_camera + "Box { // Crate\n" + crate_lines,
         good_camera + "box { // Crate\n" + crate_lines,
         "scene.pov:8: warning: " + not_an_opener +
             "scene.pov:8: note: repaired: the opener written \"box { // Crate\", as zandrel reads it, the object's "
             "name kept\n" +
             no_brushes + "scene.pov:8: note: repaired: the box repaired here gives the copy's map its brush\n" +
             "scene.pov: 0 brushes, 1 player start, 0 lights; 2 warnings\n"
             "scene.pov: 1 line repaired, 0 findings left; the copy is fixed.pov\n",
         0},
        {"the same before a record with a comment line in it, written anew, the comment above it",
         good_camera + "Box { // Crate\n  // the crate\n" + crate_lines,
         good_camera + "// the crate\nbox { // Crate\n" + crate_lines,
         "scene.pov:8: warning: " + not_an_opener +
             "scene.pov:8: note: repaired: the box written anew as one record in the modeller's layout (lines 8 to "
             "17), with the corners, texture and transforms the scene gives it\n" +
             no_brushes + "scene.pov:8: note: repaired: the box repaired here gives the copy's map its brush\n" +
             "scene.pov: 0 brushes, 1 player start, 0 lights; 2 warnings\n" +
             "scene.pov: 10 lines repaired, 0 findings left; the copy is fixed.pov\n",
         0},
        {"the same before a record whose turn is given by a name the scene does not declare",
         good_camera + "Box { // Crate\n" + without_turn + "  rotate <0, 0, Turn>\n  translate  <64, 0, 0>\n}\n",
         good_camera + "Box { // Crate\n" + without_turn + "  rotate <0, 0, Turn>\n  translate  <64, 0, 0>\n}\n",
         "scene.pov:8: warning: " + not_an_opener +
             "scene.pov:8: note: not repaired: the rotate on line 14 is written with a name or an expression not known "
             "here, so the value the scene gives it is not known\n" +
             no_brushes + "scene.pov: 0 brushes, 1 player start, 0 lights; 2 warnings\n" +
             "scene.pov: 0 lines repaired, 2 findings left; the copy is fixed.pov\n",
         1},
        {"a light in a comment, the scene's lines ending in CR LF",
         crlf(good + "/*\n" + lamp + "*/\n"), crlf(good + "/*\n ") + crlf(lamp.substr(0, lamp.size()) + "*/\n"),
         "scene.pov:18: warning: light source \"Lamp\" becomes a light, but the scene has no light source here: it "
         "stands inside the comment that opens on line 17\n"
         "scene.pov:18: note: repaired: the opener indented by one blank, so that zandrel does not take it; POV-Ray "
         "reads the line as before\n"
         "scene.pov: 1 brush, 1 player start, 1 light; 1 warning\n"
         "scene.pov: 1 line repaired, 0 findings left; the copy is fixed.pov\n",
         0},
        {"a record written anew that read the opener of the box after it, which is then zandrel's as it stands",
         good_camera + "box { // Crate\n  <0, 0, 0>, <32, 32, 32>\n  texture { CRATE }\n  scale <1, 1, 1>\n"
             "  rotate <0, 0, 0>\n  translate  <64, 0, 0>\n}\nbox { // Post\n" + crate_lines,
         good_camera + "box { // Crate\n" + crate_lines + "box { // Post\n" + crate_lines,
         "scene.pov:10: warning: \"  texture { CRATE }\" holds the texture block's opening and its name on one line: "
         "zandrel reads it as the opening of the texture block of the box at line 8 and takes the next word, "
         "\"scale\" on line 11, as the texture name; write the block as \"texture {\", the name and \"}\" on lines "
         "of their own\n"
         "scene.pov:8: note: repaired: the box written anew as one record in the modeller's layout (lines 8 to 14), "
         "with the corners, texture and transforms the scene gives it\n"
         "scene.pov:15: warning: \"box { // Post\" opens a box, but zandrel reads the line as the 3rd transform line "
         "of the box at line 8, so this box is not converted\n"
         "scene.pov:8: note: the box that reads it begins here; it has fewer lines than it should\n"
         "scene.pov:15: note: repaired: with the box's record, written anew at line 8\n"
         "scene.pov: 1 brush, 1 player start, 0 lights; 2 warnings\n"
         "scene.pov: 7 lines repaired, 0 findings left; the copy is fixed.pov\n",
         0},
        {"a Ctrl-Z between two letters of a comment, and a light after it",
         good + "// the end\x1Aof it\n" + lamp, good + "// the end of it\n" + lamp,
         "scene.pov:17: warning: a Ctrl-Z character (byte 26) on this line ends the scene for zandrel: nothing after it "
         "is read\n"
         "scene.pov:17: note: repaired: 1 Ctrl-Z character taken out (POV-Ray reads one as a blank), so that zandrel "
         "reads the whole scene\n"
         "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n"
         "scene.pov: 1 line repaired, 0 findings left; the copy is fixed.pov\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixed f = fix(c.scene);
        EXPECT_EQ(f.r.out, c.report);
        EXPECT_EQ(f.r.err, "");
        EXPECT_EQ(f.r.status, c.status);
        EXPECT_EQ(f.copy, c.copy);
    }
}

// A placement of a declared box written out as the box, its transforms the
// box's own and the placement's composed (worked by hand), the declaration
// no longer converted where no placement leaves it as declared; a placement
// that holds more than transforms, or stands in a group, left with its
// reason. The copy checked again has no warning where none is left.
TEST(fix, placements_of_declared_boxes_are_written_out_as_the_boxes)
{
    const std::string declared = "#declare Crate =\nbox { // Crate\n  <0, 0, 0>, <64, 32, 16>\n  texture {\n"
                                 "    WALL_A\n  }\n  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
    const std::string indented = "#declare Crate =\n box { // Crate\n" + declared.substr(declared.find("  <0, 0, 0>"));
    auto record = [](const std::string& corners, const std::string& texture, const std::string& lines) {
        return "box { // Crate\n  " + corners + "\n  texture {\n    " + texture + "\n  }\n" + lines + "}\n";
    };
    const std::string no_turn = "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n";
    const std::string repaired = "scene.pov:27: note: repaired: the placement written as the box \"Crate\" declared on "
                                 "line 17, in the modeller's layout, its transforms the box's own and the placement's "
                                 "composed";
    struct {
        const char* name;
        std::string after_declaration;  // the scene's lines after good and the declaration
        std::string copy;               // the copy's after good
        std::string note;               // in the report
        int status;
        long brushes;  // of the copy, where no warning is left
    } cases[] = {
        {"moved", "object { Crate translate <64, 0, 0> }\n",
         indented + record("<0, 0, 0>, <64, 32, 16>", "WALL_A", "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <64, 0, 0>\n"),
         repaired + ", so that zandrel", 0, 2},
        // A quarter turn about z takes (x, y) to (-y, x): x from -32 to 0,
        // then moved by 64; the texture keeps the turn and the move.
        {"turned and moved, over three lines", "object { Crate\n  rotate <0, 0, 90>\n  translate <64, 0, 0>\n}\n",
         indented + record("<32, 0, 0>, <64, 64, 16>", "WALL_A rotate <0, 0, 90> translate <64, 0, 0>", no_turn),
         repaired + " (its turned corners and no turn", 0, 2},
        {"placed twice, one placement as declared", "object { Crate translate <0, 64, 0> }\nobject { Crate }\n",
         declared + record("<0, 0, 0>, <64, 32, 16>", "WALL_A", "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 64, 0>\n") +
             "object { Crate }\n",
         repaired, 0, 3},
        {"a texture in the placement", "object { Crate texture { WALL_B } translate <64, 0, 0> }\n",
         indented + "object { Crate texture { WALL_B } translate <64, 0, 0> }\n",
         "scene.pov:27: note: not repaired: the placement holds \"texture\" on line 27, which --fix does not compose "
         "into a box's transforms\n", 1, 0},
        {"no_shadow in the placement", "object { Crate no_shadow }\n", indented + "object { Crate no_shadow }\n",
         "not repaired: the placement holds \"no_shadow\" on line 27", 1, 0},
        {"a matrix with a shear", "object { Crate matrix <1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0> }\n",
         indented + "object { Crate matrix <1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0> }\n",
         "not repaired: the box, its transforms composed with the placement's, would not come out as the scene has it", 1, 0},
        {"a name declared twice", declared + "object { Crate translate <64, 0, 0> }\n",
         declared + declared + "object { Crate translate <64, 0, 0> }\n",
         "scene.pov:37: note: not repaired: \"Crate\" is declared more than once", 1, 0},
        {"in a union", "union { // G\n  object { Crate translate <8, 0, 0> }\n}\n",
         indented + "union { // G\n  object { Crate translate <8, 0, 0> }\n}\n",
         "scene.pov:28: note: not repaired: the placement stands inside a group or another object's block", 1, 0},
        {"in a loop", "#while (0)\nobject { Crate translate <8, 0, 0> }\n#end\n",
         indented + "#while (0)\nobject { Crate translate <8, 0, 0> }\n#end\n",
         "not repaired: the placement stands in a branch whose condition is not known here, a loop or a macro", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixed f = fix(good + declared + c.after_declaration);
        EXPECT_EQ(f.copy, good + c.copy);
        EXPECT_NE(f.r.out.find(c.note), std::string::npos) << f.r.out;
        EXPECT_EQ(f.r.status, c.status) << f.r.out;
        if (c.status == 0) {
            EXPECT_EQ(check(f.copy).out,
                      "scene.pov: " + std::to_string(c.brushes) + " brushes, 1 player start, 0 lights; 0 warnings\n");
        }
    }
    // A declaration of one line, which zandrel does not convert, its box
    // scaled before the texture: the texture takes the move alone, so within
    // the record's scale and move it is scaled by 1/2.
    fixed f = fix(good + "#declare Crate = box { <0, 0, 0>, <64, 32, 16> scale 2 texture { WALL_A } }\n"
                         "object { Crate translate 8*y }\n");
    EXPECT_EQ(f.copy, good + "#declare Crate = box { <0, 0, 0>, <64, 32, 16> scale 2 texture { WALL_A } }\n" +
                          record("<0, 0, 0>, <64, 32, 16>", "WALL_A scale <0.5, 0.5, 0.5>",
                                 "  scale <2, 2, 2>\n  rotate <0, 0, 0>\n  translate  <0, 8, 0>\n"));
    EXPECT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_EQ(check(f.copy).out, "scene.pov: 2 brushes, 1 player start, 0 lights; 0 warnings\n");
}

// Lines ended by a CR alone: the copy ends them as most of the scene's other
// lines end, CR LF where none does, and is then repaired like any other
// scene, its findings at the lines an editor shows.
TEST(fix, a_scene_of_cr_line_ends_is_repaired_as_it_reads_with_them_made)
{
    std::string scene = good_camera + "Box { // Crate\n  <0, 0, 0>, <32, 32, 32>\n  texture {\n    CRATE\n  }\n"
                                      "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <64, 0, 0>\n}\n";
    std::string expected = scene;
    replace_all(expected, "Box { //", "box { //");
    replace_all(scene, "\n", "\r");
    fixed f = fix(scene);
    EXPECT_EQ(f.copy, crlf(expected));
    EXPECT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_NE(f.r.out.find("scene.pov:8: note: repaired: the opener written \"box { // Crate\""), std::string::npos)
        << f.r.out;
    EXPECT_NE(f.r.out.find("scene.pov: note: repaired: the 16 line ends of a CR alone written as CR LF"),
              std::string::npos)
        << f.r.out;
    // What zandrel makes of the scene as it is: the camera opens its first piece.
    EXPECT_NE(f.r.out.find("scene.pov: 0 brushes, 1 player start, 0 lights; 3 warnings\n"), std::string::npos) << f.r.out;
    // Each of its 16 lines counted once, the opener's line too.
    EXPECT_EQ(lines_of(f.r.out).back(), "scene.pov: 16 lines repaired, 0 findings left; the copy is fixed.pov\n");
    EXPECT_EQ(check(f.copy).status, 0);

    // A group's transform carried into its box, the lines it writes anew
    // counted once with the line ends: 19 lines, an LF ending the last, so
    // 18 line ends changed, the carry's lines among them.
    std::string group = good_camera + "union { // Crates\n  box { // Crate\n    <0, 0, 0>, <32, 32, 32>\n"
                                      "    texture {\n      CRATE\n    }\n    scale <1, 1, 1>\n    rotate <0, 0, 0>\n"
                                      "    translate <64, 0, 0>\n  }\n  translate <0, 0, 8>\n}\n";
    replace_all(group, "\n", "\r");
    group.back() = '\n';
    fixed g = fix(group);
    EXPECT_EQ(g.r.status, 0) << g.r.out;
    EXPECT_NE(g.r.out.find("translate <0, 0, 8>\", the union's own transform"), std::string::npos) << g.r.out;
    EXPECT_EQ(lines_of(g.r.out).back(), "scene.pov: 18 lines repaired, 0 findings left; the copy is fixed.pov\n");
}

namespace {

finding warning_with(long line, std::vector<scene_edit> edits)
{
    finding f = make_finding(line, finding_id::box_not_an_opener, "x");
    repair r;
    r.edits = std::move(edits);
    r.said = part(part_id::plain, "done");
    f.fix.push_back(std::move(r));
    return f;
}

scene_edit replacing(long first, long last, std::vector<std::string> lines)
{
    scene_edit e;
    e.first = first;
    e.last = last;
    e.lines = std::move(lines);
    return e;
}

scene_edit changing(long line, std::size_t column, std::string was, std::string now)
{
    scene_edit e;
    e.first = e.last = line;
    e.in_line = true;
    e.column = column;
    e.was = std::move(was);
    e.now = std::move(now);
    return e;
}

}  // namespace

// The copy writer on its own: repairs in the order their findings come, a
// replacement in the given line end, a change inside a line keeping its own,
// an insertion; one that overlaps a repair before it, or finds its line
// otherwise, is not applied and says why; a repair of a finding about the
// whole scene on a line the copy has passed is applied by a second copy.
TEST(fix, the_copy_writer_applies_repairs_in_line_order_and_refuses_an_overlap)
{
    scratch_dir dir;
    write_file(dir.file("scene.pov"), "a\r\nb\r\nc\r\nd\r\ne\nf");
    std::FILE* scene = std::fopen(dir.file("scene.pov").c_str(), "rb");
    ASSERT_NE(scene, nullptr);
    std::fpos_t start;
    ASSERT_EQ(std::fgetpos(scene, &start), 0);
    std::string reason;
    ASSERT_TRUE(open_copy(dir.file("fixed.pov").c_str(), scene, start, "\r\n", stdout, reason)) << reason;
    struct {
        finding f;
        std::string note;
    } steps[] = {
        {warning_with(2, {replacing(2, 3, {"B"})}), "2 repaired repaired: done"},
        {warning_with(3, {changing(3, 0, "c", "C")}), "3 not_repaired not repaired: its lines overlap those of a repair before it, which stays"},
        {warning_with(4, {replacing(4, 3, {"x", "y"})}), "4 repaired repaired: done"},
        {warning_with(5, {changing(5, 0, "z", "Z")}), "5 not_repaired not repaired: line 5 no longer holds \"z\""},
        {warning_with(6, {changing(6, 1, "", "!")}), "6 repaired repaired: done"},
    };
    for (auto& step : steps) {
        finding note;
        ASSERT_TRUE(apply_fix(step.f, note));
        EXPECT_EQ(std::to_string(note.line) + " " + std::string(name_of(note.id)) + " " + rendered(note), step.note);
    }
    // Line 5 of the scene stands a line lower in the first copy, after a
    // repair that wrote two lines as one and one that put in two.
    std::vector<finding> last = {warning_with(0, {changing(1, 0, "a", "A")}),
                                 warning_with(0, {changing(5, 0, "e", "E")})};
    std::vector<finding> notes;
    apply_scene_fixes(last, notes);
    EXPECT_EQ(notes[0].id, finding_id::repaired);
    EXPECT_EQ(notes[0].line, 1);
    EXPECT_EQ(notes[1].id, finding_id::repaired) << rendered(notes[1]);
    EXPECT_EQ(notes[1].line, 5);
    std::string made;
    ASSERT_TRUE(complete_copy(made, reason)) << reason;
    EXPECT_EQ(edits_applied(), 5);
    ASSERT_TRUE(put_copy_in_place(reason)) << reason;
    std::fclose(scene);
    EXPECT_EQ(read_file(dir.file("fixed.pov")), "A\r\nB\r\nx\r\ny\r\nd\r\nE\nf!");
    EXPECT_EQ(lines_repaired(), 7);
    EXPECT_EQ(findings_left(), 2);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++files;
    EXPECT_EQ(files, 2u);
}

// The copy's name: refused where it names no plain file; a copy that cannot
// be written whole leaves the file of that name as it was and nothing beside
// it; one that can replaces it.
TEST(fix, a_copy_is_put_in_place_only_whole)
{
    scratch_dir dir;
    write_file(dir.file("scene.pov"), good);
    std::filesystem::create_directory(dir.path / "folder");
    struct {
        std::string copy;
        std::string err;
    } refused[] = {
        {dir.file("folder"), "zandrel-check: DIR/folder: is a directory\n"},
        {dir.file("missing/fixed.pov"), "zandrel-check: DIR/missing/fixed.pov: cannot be made: No such file or directory\n"},
#ifndef _WIN32
        {"/dev/null", "zandrel-check: /dev/null: is not a plain file: the copy is made beside its name and put in its place, "
                      "which only a plain file can take, so no copy is made\n"},
#endif
    };
    for (const auto& c : refused) {
        report r = run_with({"--fix", c.copy, dir.file("scene.pov")});
        replace_all(r.err, utf8(dir.path), "DIR");
        replace_all(r.err, "\\", "/");
        EXPECT_EQ(r.status, 2) << c.copy;
        EXPECT_EQ(r.out, "") << c.copy;
        EXPECT_EQ(r.err, c.err);
    }
    // An old copy is replaced whole.
    write_file(dir.file("fixed.pov"), "old");
    report r = run_with({"--fix", dir.file("fixed.pov"), dir.file("scene.pov")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("fixed.pov")), good);
#ifndef _WIN32
    // A copy the system will not take whole (a file-size limit, its signal
    // left as the shell sets it): the old one stays, and nothing else is left.
    std::string big;
    for (int i = 0; i < 2000; ++i)
        big += good_box;
    write_file(dir.file("big.pov"), big);
    test::run_result limited =
        test::run_shell(dir, "ulimit -f 64; '" CHECK_BIN "' --fix fixed.pov big.pov");
    EXPECT_EQ(limited.status, 2);
    EXPECT_EQ(limited.err, "zandrel-check: fixed.pov: cannot be written: File too large\n");
    EXPECT_EQ(read_file(dir.file("fixed.pov")), good);
    // The copy is not the report's own file either.
    test::run_result into_report = test::run_shell(dir, "'" CHECK_BIN "' --fix stdout.txt scene.pov");
    EXPECT_EQ(into_report.status, 2);
    EXPECT_EQ(into_report.err, "zandrel-check: stdout.txt: is the file the report is written to\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path))
        ++files;
    EXPECT_EQ(files, 4u);  // scene, folder, fixed and big
#endif
}

// The README's example of --fix, on the scene of the usual mistakes: its
// report, and what the copy changes: two openers, three records written
// anew in the modeller's layout (a tab, a one-blank translate, a texture
// block on one line), the box its texture line hid from zandrel, its rotate
// written as a vector, and a wall turned by 90 degrees given its turned
// corners, the texture keeping the turn.
TEST(fix, the_mistakes_example_repaired_as_the_readme_shows)
{
    const std::string scene = read_file(ZANDREL_EXAMPLES "/mistakes.pov");
    fixed f = fix(scene);
    std::string out = f.r.out;
    replace_all(out, "scene.pov", "examples/mistakes.pov");
    replace_all(out, "fixed.pov", "mistakes-fixed.pov");
    EXPECT_EQ(f.r.status, 1);
    std::string block = "    $ zandrel-check --fix mistakes-fixed.pov examples/mistakes.pov\n";
    for (const std::string& line : lines_of(out))
        block += "    " + line;
    EXPECT_NE(read_file(ZANDREL_SOURCE "/README.md").find(block), std::string::npos) << out;
    std::string expected = scene;
    replace_all(expected, "camera { // Camera01\n", "camera {  // Camera01\n");
    replace_all(expected, "Box { // Floor\n", "box { // Floor\n");
    replace_all(expected, "\tscale <1, 1, 1.5>\n", "  scale <1, 1, 1.5>\n");
    replace_all(expected, "  translate <0, 136, 0>\n", "  translate  <0, 136, 0>\n");
    replace_all(expected, "  texture { CRATE_WOOD }\n", "  texture {\n    CRATE_WOOD\n  }\n");
    replace_all(expected, "  rotate 45*z\n", "  rotate <0, 0, 45>\n");
    replace_all(expected,
                "box { // WallEast\n  <-144, -8, -16>, <144, 8, 144>\n  texture {\n    WALL_STONE\n  }\n"
                "  scale <1, 1, 1>\n  rotate 90*z\n  translate  <136, 0, 0>\n",
                "box { // WallEast\n  <128, -144, -16>, <144, 144, 144>\n  texture {\n"
                "    WALL_STONE rotate <0, 0, 90> translate <136, 0, 0>\n  }\n"
                "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
    // The union's move carried into its box.
    replace_all(expected, "    translate <0, 0, 0>\n  }\n  translate <-64, 112, 48>\n",
                "    translate <-64, 112, 48>\n  }\n  translate <0, 0, 0>\n");
    EXPECT_EQ(f.copy, expected);
    EXPECT_EQ(check(f.copy).status, 1);
}

// --fix with --list: the notes of both, each where it belongs.
TEST(fix, works_with_list)
{
    fixed f = fix(good + "/*\n" + lamp + "*/\n", {"--list"});
    EXPECT_EQ(f.r.out, "scene.pov:1: note: camera \"Camera01\" becomes player start 1, entity 2 of the map, at 0 -96 40\n"
                       "scene.pov:8: note: box \"Floor\" becomes brush 1 (map lines 4-11)\n"
                       "scene.pov:18: warning: light source \"Lamp\" becomes a light, but the scene has no light source "
                       "here: it stands inside the comment that opens on line 17\n"
                       "scene.pov:18: note: repaired: the opener indented by one blank, so that zandrel does not take "
                       "it; POV-Ray reads the line as before\n"
                       "scene.pov:18: note: light source \"Lamp\" becomes light 1, entity 3 of the map, at 0 0 64 with "
                       "brightness 500\n"
                       "scene.pov: 1 brush, 1 player start, 1 light; 1 warning\n"
                       "scene.pov: 1 line repaired, 0 findings left; the copy is fixed.pov\n");
    EXPECT_EQ(f.r.status, 0);
}

// A box of a group whose own transforms are carried into it, whose brush
// would also come out a unit off: one repair writes its lines, the group's,
// composed with the group's move, its turned corners and no turn, and it
// answers the box's warning too.
TEST(fix, a_box_of_a_carried_group_is_written_by_the_carry_alone)
{
    const std::string box = "  box { // W\n    <-144, -8, -16>, <144, 8, 144>\n    texture {\n      T\n    }\n"
                            "    scale <1, 1, 1>\n";
    fixed f = fix(good_camera + "union { // Walls\n" + box + "    rotate <0, 0, 90>\n    translate <136, 0, 0>\n  }\n"
                  "  translate <0, 0, 8>\n}\n");
    EXPECT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_NE(f.r.out.find("scene.pov:9: note: repaired: with the group's own transforms carried into it (the group on "
                           "line 8), its lines written anew with them\n"),
              std::string::npos)
        << f.r.out;
    EXPECT_NE(f.r.out.find("0 findings left"), std::string::npos) << f.r.out;
    EXPECT_EQ(f.copy, good_camera + "union { // Walls\n  box { // W\n    <128, -144, -8>, <144, 144, 152>\n    texture {\n"
                                    "      T rotate <0, 0, 90> translate <136, 0, 8>\n    }\n    scale <1, 1, 1>\n"
                                    "    rotate <0, 0, 0>\n    translate <0, 0, 0>\n  }\n  translate <0, 0, 0>\n}\n");
    EXPECT_EQ(check(f.copy).status, 0);
}

// A light's colour given by a name of colors.inc: written out as the value
// the name has at the light, which is colors.inc's only where the scene has
// not declared the name again after it (a branch left out declaring
// nothing); names compared with their capitals, as POV-Ray reads them. A
// colour whose red component is 0 is not written out: the light gets
// brightness 0 either way, and the lights after it are repaired all the same.
TEST(fix, light_colours_by_name_are_written_out_as_the_name_means_them_at_the_light)
{
    const std::string include = "#include \"colors.inc\"\n";
    auto light = [](const std::string& colour) {
        return "light_source {   // Lamp\n  <0, 0, 64>\n  " + colour + "\n}\n";
    };
    struct {
        const char* name;
        std::string before;  // the lines between colors.inc and the light
        const char* colour;
        std::string copied;  // the light's colour line in the copy
        std::string note;
    } cases[] = {
        {"colors.inc's Red, not the keyword red", "", "color Red", "color rgb <1, 0, 0>",
         "repaired: the colour written \"color rgb <1, 0, 0>\", as zandrel reads it"},
        {"colors.inc's grey", "", "color Gray50", "color rgb <0.5, 0.5, 0.5>",
         "repaired: the colour written \"color rgb <0.5, 0.5, 0.5>\", as zandrel reads it"},
        {"declared again in a branch left out", "#if (0)\n#declare White = rgb 0.25;\n#end\n", "color White",
         "color rgb <1, 1, 1>", "repaired: the colour written \"color rgb <1, 1, 1>\", as zandrel reads it"},
        {"declared again as a vector", "#declare White = rgb <0.5, 0.5, 0.5>;\n", "color White",
         "color rgb <0.5, 0.5, 0.5>", "repaired: the colour written \"color rgb <0.5, 0.5, 0.5>\", as zandrel reads it"},
        {"declared again as a local, one number after rgb", "#local White = rgb 0.25;\n", "colour White",
         "colour rgb <0.25, 0.25, 0.25>",
         "repaired: the colour written \"colour rgb <0.25, 0.25, 0.25>\", as zandrel reads it"},
        {"declared again by an expression of itself", "#declare White = White*0.5;\n", "color White", "color White",
         "not repaired: \"White\" is declared at line 18 as a value not known here, so the colour it gives is not "
         "known"},
        {"declared again where a condition not known here decides", "#if (Bright)\n#declare White = rgb 2;\n#end\n",
         "color White", "color White",
         "not repaired: \"White\" may be declared again before the light, where a condition not known here decides "
         "or by a file not read, so the colour it gives is not known"},
        {"a colour without red", "", "color Green", "color Green",
         "not repaired: written out, its red component, 0, gives the light brightness 0 all the same: zandrel takes "
         "500 times the red component"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scene = include + good + c.before + light(c.colour);
        const long colour_line = static_cast<long>(std::count(scene.begin(), scene.end(), '\n')) - 1;
        fixed f = fix(scene);
        EXPECT_NE(f.r.out.find("scene.pov:" + std::to_string(colour_line) + ": note: " + c.note + "\n"),
                  std::string::npos)
            << f.r.out;
        std::string expected = scene;
        replace_all(expected, std::string("  ") + c.colour + "\n", "  " + c.copied + "\n");
        EXPECT_EQ(f.copy, expected);
    }
    // Declared again by a file of the scene's own, included after colors.inc.
    {
        scratch_dir dir;
        write_file(dir.file("lamps.inc"), "#declare White = rgb <0.5, 0.5, 0.5>;\n");
        const std::string scene = include + "#include \"lamps.inc\"\n" + good + light("color White");
        write_file(dir.file("scene.pov"), scene);
        report r = run_with({"--fix", dir.file("fixed.pov"), dir.file("scene.pov")});
        EXPECT_NE(r.out.find(": note: not repaired: \"White\" is declared by the file included at line 2, which is not "
                             "colors.inc, whose colours alone are known here\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(read_file(dir.file("fixed.pov")), scene);
    }
    // A light without red before one repaired holds nothing back.
    const std::string scene = include + good + light("color Green") + light("color Red");
    fixed f = fix(scene);
    EXPECT_EQ(f.copy, include + good + light("color Green") + light("color rgb <1, 0, 0>"));
    EXPECT_NE(f.r.out.find("1 line repaired, 1 finding left"), std::string::npos) << f.r.out;
}

// A repair whose copy checked again has a warning of a kind the report has
// not is held back by itself where it repairs the record at that warning's
// line: the repair of a box before it is made all the same.
TEST(fix, a_repair_held_back_at_its_own_record_leaves_the_repairs_before_it)
{
    const std::string crate = "  <0, 0, 0>, <32, 32, 32>\n  texture {\n    CRATE\n  }\n  scale <1, 1, 1>\n"
                              "  rotate <0, 0, 0>\n  translate  <64, 0, 0>\n}\n";
    std::string second_camera = good_camera;
    replace_all(second_camera, "camera {  // Camera01", "camera { // Camera02");
    const std::string scene = good_camera + "Box { // Crate\n" + crate + second_camera;
    fixed f = fix(scene);
    EXPECT_NE(f.r.out.find("scene.pov:8: note: repaired: the opener written \"box { // Crate\""), std::string::npos)
        << f.r.out;
    EXPECT_NE(f.r.out.find("scene.pov:17: note: not repaired: with it, the copy checked again had a warning of a "
                           "kind this report has not, at line 17"),
              std::string::npos)
        << f.r.out;
    EXPECT_EQ(f.copy, good_camera + "box { // Crate\n" + crate + second_camera);

    // The warning's cause before its record: the repair of the box after
    // it, held back first, is made again.
    const std::string before = second_camera + good_camera + "Box { // Crate\n" + crate;
    fixed g = fix(before);
    EXPECT_NE(g.r.out.find("scene.pov:15: note: repaired: the opener written \"box { // Crate\""), std::string::npos)
        << g.r.out;
    EXPECT_NE(g.r.out.find("scene.pov:1: note: not repaired: with it, the copy checked again had a warning of a kind "
                           "this report has not, at line 8"),
              std::string::npos)
        << g.r.out;
    EXPECT_EQ(g.copy, second_camera + good_camera + "box { // Crate\n" + crate);
}

// A group's move written after a member's closing brace, on that line: the
// group's lines are no plain lines that move nothing, so the carry is
// looked for, and refused for the box out of the layout, with that reason.
TEST(fix, a_group_move_on_a_members_closing_line_is_looked_for_and_refused_with_its_reason)
{
    const std::string scene =
        "camera {  // Camera01\n  location  <0, -96, 40>\n  direction <0, 1.5, 0>\n  up <0, 0, 1>\n"
        "  right <1.33333, 0, 0>\n  look_at <0, 0, 32>\n}\n"
        "union { // Crates\n"
        "  box { // A\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n"
        "    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n"
        "  } translate <0, 0, 8>\n"
        "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n"
        "}\n";
    const fixed f = fix(scene);
    ASSERT_TRUE(f.made) << f.r.err;
    bool refused = false;
    for (const finding& w : f.r.findings)
        if (w.id == finding_id::group_transform_not_carried)
            for (const finding& note : w.notes)
                refused = refused || note.id == finding_id::not_repaired;
    EXPECT_TRUE(refused) << f.r.out;
    EXPECT_NE(f.r.out.find("not repaired: the box on line 9 is not in the modeller's layout"), std::string::npos)
        << f.r.out;
}

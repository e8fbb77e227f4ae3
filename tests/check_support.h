// Helpers shared by the checker's tests: the checker run in-process on a
// scene, with its report as text and its findings as data; the modeller's
// records the test scenes are made of; and the expectations a test scene
// carries inline.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/findings/findings.h"

// Ids as the test output names them.
inline void PrintTo(finding_id id, std::ostream* os)
{
    *os << name_of(id);
}

namespace test {

struct report {
    int status;
    std::string out;
    std::string err;
    std::vector<finding> findings;  // what `out` prints, as data
};

// POV-Ray's include folder as the checker's in-process runs see it: the
// stand-in of tests/povray_include, so that a scene's "colors.inc" reads
// alike on every machine; while one of these lives, the folders it names.
struct povray_include_folders {
    explicit povray_include_folders(std::vector<std::filesystem::path> folders);
    ~povray_include_folders();
    povray_include_folders(const povray_include_folders&) = delete;
    povray_include_folders& operator=(const povray_include_folders&) = delete;
    std::optional<std::vector<std::filesystem::path>> before;
};

// Runs the checker in-process with these arguments.
report run_with(std::vector<std::string> words);
// Checks `scene` in-process; the report names the file "scene.pov". The
// files of the folder `beside`, if given, stand beside it (its includes),
// and the report names them from the scene's folder.
report check(const std::string& scene, const std::vector<std::string>& options = {},
             const std::filesystem::path& beside = {});
void expect_report(const std::string& scene, const std::string& expected, int status,
                   const std::vector<std::string>& options = {}, const std::filesystem::path& beside = {});

void replace_all(std::string& text, const std::string& from, const std::string& to);

// The lines of the report's warnings, 0 for one about the whole scene.
std::vector<long> warned_lines(const std::string& out);
// The text of the warning at `line`.
std::string warning_at(const std::string& out, long line);
// The ids of the findings printed at `line` (0: about the whole scene),
// their notes' at theirs, in the report's order.
std::vector<finding_id> ids_at(const report& r, long line);

// Each finding printed and each note printed after one, as "LINE id".
std::vector<std::string> finding_places(const report& r);

std::string lines(std::initializer_list<const char*> texts);

// A camera and a box that convert without a finding: 7 and 9 lines.
extern const std::string good_camera;
extern const std::string good_box;
extern const std::string good;  // the two: 16 lines
extern const std::string lamp;  // a light source: 4 lines

std::string box_with(const std::string& opener, const std::string& corners, const std::string& transforms);
// A box at the top level in the modeller's layout: 9 lines.
std::string top_box(const std::string& name, const std::string& corners = "<0, 0, 0>, <64, 32, 16>",
                    const std::string& texture = "  texture {\n    WALL_A\n  }\n",
                    const std::string& transforms = "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
// The same inside a group: 9 lines, indented by two.
std::string nested_box(const std::string& name,
                       const std::string& transforms = "    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <0, 0, 0>\n");

// A test scene with its expectations inline: a line that must carry a
// finding ends in "// expect: ID" (one blank before it, or at the line's
// start), several ids separated by ", "; a finding about the whole scene is
// "// expect scene: ID", on any line. The checker sees the scene without
// them: each line as it is up to its expectations, its line end kept, so
// that a comment added for the test changes nothing the checker reads.
struct annotated_scene {
    std::string scene;                  // what the checker reads
    std::vector<std::string> expected;  // "LINE id", sorted
};
annotated_scene read_annotations(std::string_view text);

}  // namespace test

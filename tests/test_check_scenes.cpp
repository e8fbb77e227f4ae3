// zandrel-check on the scenes of tests/check_scenes, one case a file: each
// finding at the line that carries its "// expect:" comment, named by its
// id, and no other; a scene without such a comment gives none. The files of
// a folder NAME.d stand beside the scene NAME.pov: the files it includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "check/findings/findings.h"
#include "check_support.h"
#include "support.h"

using namespace test;

namespace {

std::vector<std::filesystem::path> scene_files()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(to_path(ZANDREL_SOURCE "/tests/check_scenes")))
        if (entry.path().extension() == ".pov")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Whether any of the places "LINE id" names a warning.
bool warns(const std::vector<std::string>& places)
{
    for (const std::string& place : places) {
        const std::string_view name = std::string_view(place).substr(place.find(' ') + 1);
        for (std::size_t id = 0; id < finding_kinds(); ++id)
            if (name == name_of(static_cast<finding_id>(id)) &&
                severity_of(static_cast<finding_id>(id)) == severity::warning)
                return true;
    }
    return false;
}

}  // namespace

TEST(check_scenes, each_finding_stands_at_the_line_that_expects_it)
{
    const std::vector<std::filesystem::path> files = scene_files();
    ASSERT_GT(files.size(), 100u);
    for (const auto& file : files) {
        annotated_scene a = read_annotations(read_file(utf8(file)));
        std::filesystem::path beside = file;
        beside.replace_extension(".d");
        report r = check(a.scene, {}, std::filesystem::is_directory(beside) ? beside : std::filesystem::path());
        EXPECT_EQ(finding_places(r), a.expected) << utf8(file.filename()) << "\n" << r.out;
        EXPECT_EQ(r.status, warns(a.expected) ? 1 : 0) << utf8(file.filename());
        EXPECT_EQ(r.err, "") << utf8(file.filename());
    }
}

// A new kind of finding comes with a scene that shows it. The notes of
// --list are shown by the tests of --list, those of --fix by its tests; no scene is known to reach the
// texture word read in step and lost without a line out of step, which
// stands for what the other texture findings leave, nor an opener found
// nowhere else, which stands for what the other phantom findings leave.
TEST(check_scenes, every_kind_of_finding_has_a_scene)
{
    std::set<std::string> expected;
    for (const auto& file : scene_files())
        for (const std::string& place : read_annotations(read_file(utf8(file))).expected)
            expected.insert(place.substr(place.find(' ') + 1));
    const std::set<std::string> elsewhere = {"list_box",          "list_player_start", "list_light",
                                             "texture_word_lost", "phantom_in_comment_or_string",
                                             "repaired",          "not_repaired"};
    for (std::size_t id = 0; id < finding_kinds(); ++id) {
        const std::string name(name_of(static_cast<finding_id>(id)));
        EXPECT_NE(expected.count(name) + elsewhere.count(name), 0u) << name;
        EXPECT_FALSE(expected.count(name) != 0 && elsewhere.count(name) != 0) << name;
    }
    // Every expectation names a kind of the table.
    for (const std::string& name : expected) {
        bool known = false;
        for (std::size_t id = 0; id < finding_kinds(); ++id)
            known = known || name == name_of(static_cast<finding_id>(id));
        EXPECT_TRUE(known) << name;
    }
}

// The expectations are taken off each line and the scene is left as it was.
TEST(check_scenes, expectations_are_read_off_the_lines_that_carry_them)
{
    struct {
        std::string text;
        std::string scene;
        std::vector<std::string> expected;
    } cases[] = {
        {"a\nb // expect: x_1\nc\n", "a\nb\nc\n", {"2 x_1"}},
        {"// expect: x\n", "\n", {"1 x"}},
        {"a // expect: x, y\n", "a\n", {"1 x", "1 y"}},
        {"a\r\nb // expect: x\r\n", "a\r\nb\r\n", {"2 x"}},
        {"a  // expect: x\n", "a \n", {"1 x"}},  // one blank is the expectation's
        {"\tb // expect scene: z // expect: x\n", "\tb\n", {"0 z", "1 x"}},
        {"}\rbox // expect: x\r", "}\rbox\r", {"1 x"}},  // CR alone: one line
        {"a // expect: x", "a", {"1 x"}},
        {"a // expected: x\nb // expect:x\nc //expect: x\n", "a // expected: x\nb // expect:x\nc //expect: x\n", {}},
        {"box { // A\n", "box { // A\n", {}},
    };
    for (const auto& c : cases) {
        annotated_scene a = read_annotations(c.text);
        EXPECT_EQ(a.scene, c.scene) << c.text;
        EXPECT_EQ(a.expected, c.expected) << c.text;
    }
}

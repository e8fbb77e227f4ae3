// The command line run as a user runs it: messages, exit status and files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "support.h"

namespace {

const std::string banner =
    "Zandrel version 0.9 - 08\\19\\96\n"
    "Written by the Zandrel developers for level designers who model in Moray.\n"
    "Converts Moray .POV output to Quake .MAP input.\n\n";
const std::string syntax = "Syntax: ZANDREL <input.pov> <output.map>\n";
const std::string input_ok = "Input File opened successfully.           \n";
const std::string output_ok = "Output File opened successfully.\n";
const std::string completed = "Conversion completed.\n";
const std::string empty_world = test::crlf(std::string(test::world_open) + std::string(test::world_close));

const std::string one_box_scene =
    "box { // Box01\n  <0, 0, 0>, <64, 32, 16>\n  texture {\n    WALL_A\n  }\n"
    "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
const std::string one_box_brush = test::crlf(
    " {\n"
    "  ( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 0 0 ) ( 0 0 16 ) ( 64 0 0 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) WALL_A 0 0 0 1.0 1.0\n"
    " }\n");

struct cli_case {
    const char* name;
    std::function<void(const test::scratch_dir&)> setup;
    std::string arguments;
    int status;
    std::string out;
    std::string err;
    std::function<void(const test::scratch_dir&)> check;
};

void expect_only_files(const test::scratch_dir& dir, std::initializer_list<std::string> names)
{
    std::set<std::string> present, expected(names);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        present.insert(entry.path().filename().string());
    EXPECT_EQ(present, expected);
}

void write_scene(const test::scratch_dir& dir)
{
    test::write_file(dir.file("scene.pov"), one_box_scene);
}

}  // namespace

TEST(command_line, every_path_gives_its_messages_status_and_files)
{
    const cli_case cases[] = {
        {"no arguments", [](auto&) {}, "", 1, banner + syntax,
         "Error opening input file (null).                  \n",
         [](const auto& dir) { expect_only_files(dir, {}); }},
        {"missing input, existing output untouched", [](const auto& dir) { test::write_file(dir.file("old.map"), "keep me"); },
         "missing.pov old.map", 1, banner + syntax, "Error opening input file missing.pov.                  \n",
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("old.map")), "keep me"); }},
        {"directory as input", [](const auto& dir) {
             std::filesystem::create_directory(dir.path / "scenes");
             test::write_file(dir.file("old.map"), "keep me");
         },
         "scenes old.map", 1, banner + syntax, "Error opening input file scenes.                  \n",
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("old.map")), "keep me"); }},
        {"only an input", write_scene, "scene.pov", 1, banner + input_ok + "Error opening output file.\n" + syntax, "",
         [](const auto& dir) { expect_only_files(dir, {"scene.pov"}); }},
        {"output in a missing directory", write_scene, "scene.pov nowhere/out.map", 1,
         banner + input_ok + "Error opening output file.\n" + syntax, "",
         [](const auto& dir) { expect_only_files(dir, {"scene.pov"}); }},
        {"output that cannot be written", write_scene, "scene.pov /dev/full", 1, banner + input_ok + output_ok,
         "Error writing output file.\n", nullptr},
        {"input that fails while being read", [](auto&) {}, "/proc/self/mem out.map", 1, banner + input_ok + output_ok,
         "Error reading input file /proc/self/mem.\n",
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("out.map")), test::crlf(std::string(test::world_open))); }},
        {"a third argument is ignored", write_scene, "scene.pov out.map extra.map", 0,
         banner + input_ok + output_ok + completed, "",
         [](const auto& dir) {
             EXPECT_EQ(test::read_file(dir.file("out.map")),
                       test::crlf(std::string(test::world_open)) + one_box_brush + test::crlf("}\n"));
             expect_only_files(dir, {"scene.pov", "out.map"});
         }},
        {"empty input", [](const auto& dir) { test::write_file(dir.file("empty.pov"), ""); }, "empty.pov out.map", 0,
         banner + input_ok + output_ok + completed, "",
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("out.map")), empty_world); }},
        {"/dev/null as input", [](auto&) {}, "/dev/null out.map", 0, banner + input_ok + output_ok + completed, "",
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("out.map")), empty_world); }},
        {"input ending in Ctrl-Z is left as it was",
         [](const auto& dir) { test::write_file(dir.file("z.pov"), one_box_scene + "\x1a"); }, "z.pov out.map", 0,
         banner + input_ok + output_ok + completed, "",
         [](const auto& dir) {
             EXPECT_EQ(test::read_file(dir.file("z.pov")), one_box_scene + "\x1a");
             EXPECT_EQ(test::read_file(dir.file("out.map")),
                       test::crlf(std::string(test::world_open)) + one_box_brush + test::crlf("}\n"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        c.setup(dir);
        test::run_result result = test::run_binary(dir, c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        if (c.check)
            c.check(dir);
    }
}

TEST(command_line, a_pipe_as_input_is_converted_once_and_then_reported_as_unreadable)
{
    test::scratch_dir dir;
    write_scene(dir);
    test::run_result result = test::run_binary(dir, "/dev/stdin out.map", "cat scene.pov |");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner + input_ok + output_ok);
    EXPECT_EQ(result.err, "Error reading input file /dev/stdin.\n");
    // What was written before the failure stays: the open world and its brush.
    EXPECT_EQ(test::read_file(dir.file("out.map")), test::crlf(std::string(test::world_open)) + one_box_brush);
}

TEST(command_line, a_write_that_fails_part_way_is_reported)
{
    // A file-size limit of some tens of KiB stops a map of about 500 KiB part way.
    test::scratch_dir dir;
    std::string scene;
    for (int i = 0; i < 1000; ++i)
        scene += one_box_scene;
    test::write_file(dir.file("scene.pov"), scene);
    test::run_result result = test::run_binary(dir, "scene.pov out.map", "ulimit -f 64;");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner + input_ok + output_ok);
    EXPECT_EQ(result.err, "Error writing output file.\n");
    // What was written before the failure is the start of the whole map.
    std::string written = test::read_file(dir.file("out.map"));
    std::string whole = test::convert(scene);
    EXPECT_GT(written.size(), 0u);
    EXPECT_LT(written.size(), whole.size());
    EXPECT_EQ(whole.compare(0, written.size(), written), 0);
    EXPECT_EQ(test::read_file(dir.file("scene.pov")), scene);
}

// A read-only scene converts and stays as it was. As root, permission bits
// stop no open, so the file is made immutable, or the run is made as nobody.
TEST(command_line, a_read_only_input_converts_normally)
{
    test::scratch_dir dir;
    write_scene(dir);
    std::filesystem::permissions(dir.file("scene.pov"), std::filesystem::perms(0444));
    std::string prefix;
    bool immutable = false;
    if (geteuid() == 0) {
        immutable = std::system(("chattr +i '" + dir.file("scene.pov") + "' 2>/dev/null").c_str()) == 0;
        if (!immutable) {
            if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "as root without chattr or setpriv a read-only file cannot be made";
            prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
            std::filesystem::permissions(dir.path, std::filesystem::perms(0777));
        }
    }
    test::run_result result = test::run_binary(dir, "scene.pov out.map", prefix);
    if (immutable)
        std::system(("chattr -i '" + dir.file("scene.pov") + "'").c_str());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + input_ok + output_ok + completed);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::read_file(dir.file("scene.pov")), one_box_scene);
    EXPECT_EQ(test::read_file(dir.file("out.map")),
              test::crlf(std::string(test::world_open)) + one_box_brush + test::crlf("}\n"));
}

// The map path naming the scene itself would empty the scene before it is
// read: it is refused like a map that cannot be opened, and the scene stays.
TEST(command_line, a_map_path_that_names_the_scene_is_refused_and_the_scene_kept)
{
    struct {
        const char* name;
        std::function<void(const test::scratch_dir&)> setup;
        const char* map;
    } cases[] = {
        {"the same path", [](auto&) {}, "scene.pov"},
        {"another spelling", [](const auto& dir) { std::filesystem::create_directory(dir.path / "sub"); }, "sub/../scene.pov"},
        {"a hard link", [](const auto& dir) { std::filesystem::create_hard_link(dir.path / "scene.pov", dir.path / "hard.map"); },
         "hard.map"},
        {"a symbolic link", [](const auto& dir) { std::filesystem::create_symlink("scene.pov", dir.path / "soft.map"); },
         "soft.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        write_scene(dir);
        c.setup(dir);
        test::run_result result = test::run_binary(dir, std::string("scene.pov ") + c.map);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, banner + input_ok + "Error opening output file.\n" + syntax);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(test::read_file(dir.file("scene.pov")), one_box_scene);
    }
    // The same path through ./ is the same file too.
    test::scratch_dir dir;
    write_scene(dir);
    EXPECT_EQ(test::run_binary(dir, "scene.pov ./scene.pov").status, 1);
    EXPECT_EQ(test::read_file(dir.file("scene.pov")), one_box_scene);
}

// A reader that goes away part way: the writes fail and the run says so,
// rather than dying of the broken pipe without a word.
TEST(command_line, a_map_reader_that_closes_early_is_a_write_failure)
{
    test::scratch_dir dir;
    std::string scene;
    for (int i = 0; i < 3000; ++i)
        scene += one_box_scene;
    test::write_file(dir.file("big.pov"), scene);
    ASSERT_EQ(mkfifo(dir.file("f.map").c_str(), 0600), 0);
    test::run_result result = test::run_binary(dir, "big.pov f.map", "(head -c1 f.map >/dev/null &);");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner + input_ok + output_ok);
    EXPECT_EQ(result.err, "Error writing output file.\n");
}

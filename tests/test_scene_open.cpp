// The scene opened once: the converter's two passes and the checker's own
// readings of the scene all read one open file, each at a place of its own,
// so that a scene replaced while it is checked is still read as one file.
#include <gtest/gtest.h>

#ifdef __linux__
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/shared_file.h"
#include "support.h"

namespace {

std::string read_text(std::FILE* file, std::fpos_t& place, std::size_t count)
{
    std::string text(count, '\0');
    std::size_t got = 0;
    EXPECT_TRUE(read_at(file, place, text.data(), count, got));
    text.resize(got);
    return text;
}

}  // namespace

// Readers of one open file, their reads interleaved, each read on from where
// it stopped, whatever the others read in between; at the end, nothing more.
TEST(scene_file, readers_of_one_open_file_read_each_at_its_own_place)
{
    test::scratch_dir dir;
    test::write_file(dir.file("scene.pov"), "abcdefghijklmnopqrstuvwxyz");
    std::FILE* file = std::fopen(dir.file("scene.pov").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fpos_t start;
    ASSERT_EQ(std::fgetpos(file, &start), 0);
    std::fpos_t first = start, second = start, third = start;
    EXPECT_EQ(read_text(file, first, 5), "abcde");
    EXPECT_EQ(read_text(file, second, 3), "abc");
    EXPECT_EQ(read_text(file, first, 5), "fghij");
    EXPECT_EQ(read_text(file, third, 20), "abcdefghijklmnopqrst");
    EXPECT_EQ(read_text(file, second, 8), "defghijk");
    EXPECT_EQ(read_text(file, third, 20), "uvwxyz");
    EXPECT_EQ(read_text(file, third, 20), "");
    EXPECT_EQ(read_text(file, first, 3), "klm");
    std::fclose(file);
}

#ifdef __linux__
namespace {

// How many of a running program's open files are the file at `path`.
int open_copies(pid_t program, const std::string& path)
{
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(program) + "/fd")) {
        std::error_code ignored;
        copies += std::filesystem::equivalent(entry.path(), path, ignored);
    }
    return copies;
}

}  // namespace

// Looked at while the checker runs, from the system's list of its open files
// (/proc, which Windows has no counterpart of): the checker stands still
// in the middle of its passes once its report fills the pipe it writes to,
// with every reading of the scene under way, and holds the scene open once.
TEST(scene_file, the_checker_holds_the_scene_open_once)
{
    std::string scene =
        "camera {  // Camera01\n  location  <0, -96, 40>\n  direction <0, 1.5, 0>\n  up <0, 0, 1>\n"
        "  right <1.33333, 0, 0>\n  look_at <0, 0, 32>\n}\n"
        "light_source {   // Lamp\n  <0, 0, 32>\n  color rgb <1, 1, 1>\n}\n";
    // A warning each, a decimal comma: a report many times what a pipe holds.
    for (int i = 0; i < 3000; ++i)
        scene += "box { // Box" + std::to_string(i) +
                 "\n  <0, 0, 0>, <64,5, 16, 4>\n  texture {\n    FLOOR_1\n  }\n"
                 "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
    test::scratch_dir dir;
    const std::string path = dir.file("scene.pov");
    test::write_file(path, scene);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t checker = fork();
    ASSERT_GE(checker, 0);
    if (checker == 0) {
        dup2(report[1], 1);
        close(report[0]);
        close(report[1]);
        execl(CHECK_BIN, CHECK_BIN, path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    // The report's first bytes: the scene is open for every reading, and
    // stays open until the report is written out, which waits for this test.
    pollfd ready{report[0], POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 60000), 1);
    const int copies = open_copies(checker, path);
    std::string text;
    char chunk[65536];
    for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(checker, &status, 0), checker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text.substr(0, 500);
    EXPECT_GT(text.size(), 200000u);
    EXPECT_EQ(copies, 1);
}
#endif

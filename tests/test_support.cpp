// The test runs' own helper for starting programs: a program that could not
// be started is an error with the system's reason, never an exit status.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support.h"

namespace {

#ifdef _WIN32
const std::string shell = "cmd.exe";
const std::vector<std::string> exit_255 = {"/c", "exit 255"};
#else
const std::string shell = "/bin/sh";
const std::vector<std::string> exit_255 = {"-c", "exit 255"};
#endif

}  // namespace

TEST(run_program, a_program_that_cannot_be_started_is_reported_with_the_reason)
{
    test::scratch_dir dir;
    test::write_file(dir.file("not-a-program.txt"), "text\n");
    for (const std::string& program : {dir.file("missing-program"), dir.file("not-a-program.txt"), test::utf8(dir.path)}) {
        try {
            test::run_result result = test::run_program(dir, program, {});
            ADD_FAILURE() << program << " gave exit status " << result.status;
        } catch (const std::runtime_error& error) {
            std::string message = error.what();
            std::string head = "cannot start " + program + ": ";
            EXPECT_EQ(message.substr(0, head.size()), head) << message;
            EXPECT_GT(message.size(), head.size()) << "no reason given: " << message;
        }
    }
}

TEST(run_program, an_exit_status_of_255_is_a_result)
{
    test::scratch_dir dir;
    EXPECT_EQ(test::run_program(dir, shell, exit_255).status, 255);
}

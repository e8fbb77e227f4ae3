#include <csignal>
#include <cstdio>

#include "check/check_run.h"
#include "driver/file_names.h"

int main(int argc, char* argv[])
{
    // A file-size limit would otherwise end the process in the middle of the
    // copy, its file of its own left behind; ignored, it is a write failure
    // that the run reports and cleans up after.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    command_line line = read_command_line(argc, argv);
    return run_checker(static_cast<int>(line.words.size()), line.argv.data(), stdout, stderr);
}

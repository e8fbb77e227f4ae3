#include <cstdio>

#include "check/check_run.h"
#include "driver/file_names.h"

int main(int argc, char* argv[])
{
    command_line line = read_command_line(argc, argv);
    return run_checker(static_cast<int>(line.words.size()), line.argv.data(), stdout, stderr);
}

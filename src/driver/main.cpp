#include <csignal>

#include "driver/file_names.h"
#include "driver/run.h"

int main(int argc, char* argv[])
{
    // A file-size limit or a closed pipe would otherwise end the process
    // silently in the middle of the map; ignored, they are write failures
    // that the run reports.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    command_line line = read_command_line(argc, argv);
    return run_converter(static_cast<int>(line.words.size()), line.argv.data());
}

#include <csignal>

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
    return run_converter(argc, argv);
}

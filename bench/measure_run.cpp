// Runs a command and prints its wall time, its peak resident memory and its
// processor times. A small launcher, so that the peak the kernel reports is
// the command's own and not a large parent's copied in before exec.
//
//   measure_run COMMAND [ARGUMENTS...]
//
// prints "WALL_SECONDS PEAK_KIB STATUS USER_SECONDS SYSTEM_SECONDS" on stderr.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: measure_run COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) < 0)
        return 2;
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%.6f %ld %d %.6f %.6f\n", wall.count(), usage.ru_maxrss,
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128, seconds(usage.ru_utime), seconds(usage.ru_stime));
    return 0;
}

// Runs a command and prints its wall time, its peak resident memory and its
// processor times. A small launcher, so that the peak the system reports is
// the command's own and not a large parent's.
//
//   measure_run COMMAND [ARGUMENTS...]
//
// prints "WALL_SECONDS PEAK_KIB STATUS USER_SECONDS SYSTEM_SECONDS" on stderr.
#include <chrono>
#include <cstdio>

#ifdef _WIN32

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include "windows_command_line.h"

namespace {

// A FILETIME counts ticks of 100 nanoseconds in two 32-bit halves. Joined into 64 bits, 15,000,000
// ticks give 1.5 seconds.
double seconds(const FILETIME& t)
{
    ULARGE_INTEGER ticks;
    ticks.LowPart = t.dwLowDateTime;
    ticks.HighPart = t.dwHighDateTime;
    return static_cast<double>(ticks.QuadPart) / 1e7;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr || count < 2) {
        std::fprintf(stderr, "usage: measure_run COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    // The first word is the launcher's own name, so the command starts at the second.
    // CreateProcessW takes one line and may write into it, hence the writable copy.
    std::wstring line = windows::command_line(std::vector<std::wstring>(words + 1, words + count));
    auto start = std::chrono::steady_clock::now();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 2;
    // The exit code and times are final only once the process has ended. Its handle stays open, so
    // they can still be read afterwards.
    WaitForSingleObject(process.hProcess, INFINITE);
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    FILETIME created, ended, kernel, user;
    GetProcessTimes(process.hProcess, &created, &ended, &kernel, &user);
    std::fprintf(stderr, "%.6f %ld %lu %.6f %.6f\n", wall.count(), static_cast<long>(memory.PeakWorkingSetSize / 1024),
                 status, seconds(user), seconds(kernel));
    return 0;
}

#else

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // execvp returns only on failure. _exit then ends the child without flushing the output
        // buffers it copied from the parent; 127 is the shell's status for a command it can't run.
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A failed fork is tested first, because wait4 with -1 would wait for any child. The usage it
    // fills is that of this child.
    if (child < 0 || wait4(child, &status, 0, &usage) < 0)
        return 2;
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    // A command that exits with 3 prints 3; one ended by a signal prints 128, whichever signal it
    // was. The launcher itself still returns 0.
    std::fprintf(stderr, "%.6f %ld %d %.6f %.6f\n", wall.count(), usage.ru_maxrss,
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128, seconds(usage.ru_utime), seconds(usage.ru_stime));
    return 0;
}

#endif

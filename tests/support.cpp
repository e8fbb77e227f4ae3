#include "support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include "windows_command_line.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace test {

scratch_dir::scratch_dir()
{
    static std::mt19937_64 names{std::random_device{}()};
    path = std::filesystem::temp_directory_path() / ("zandrel-test-" + std::to_string(names()));
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, std::string_view bytes)
{
    std::ofstream file(to_path(path), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
    std::ifstream file(to_path(path), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

std::string crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

namespace {

std::string without_cr_before_lf(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

run_result caught(int status, const std::string& out, const std::string& err)
{
    run_result result{status, "", "", read_file(out)};
    result.out = without_cr_before_lf(result.raw_out);
    result.err = without_cr_before_lf(read_file(err));
    std::filesystem::remove(to_path(out));
    std::filesystem::remove(to_path(err));
    return result;
}

}  // namespace

#ifdef _WIN32

namespace {

// The system's own text for an error code, as UTF-8, and the code.
std::string system_error_text(DWORD error)
{
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text != nullptr ? text : L"", length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
        wide.pop_back();
    std::string narrow(wide.size() * 3, '\0');
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                                   static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    return (narrow.empty() ? "unknown error" : narrow) + " (error " + std::to_string(error) + ")";
}

}  // namespace

run_result run_program(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& arguments)
{
    std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const std::string& path, DWORD access, DWORD disposition) {
        HANDLE handle = CreateFileW(windows::widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + path + " for " + program + ": " +
                                     system_error_text(GetLastError()));
        return handle;
    };
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = open("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = open(out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = open(err, GENERIC_WRITE, CREATE_ALWAYS);
    std::vector<std::wstring> words{windows::widen(program)};
    for (const std::string& argument : arguments)
        words.push_back(windows::widen(argument));
    std::wstring line = windows::command_line(words);
    std::wstring directory = dir.path.wstring();
    PROCESS_INFORMATION process{};
    bool started = false;
    DWORD start_error = 0;
    // Wine, with several tests starting programs at once, now and then fails
    // a start with an internal error that a later attempt does not meet.
    for (int attempt = 0; attempt < 5; ++attempt) {
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(),
                                 &startup, &process);
        start_error = GetLastError();
        if (started || start_error != ERROR_INTERNAL_ERROR)
            break;
        Sleep(200);
    }
    DWORD status = 0;
    bool waited = started && WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                  GetExitCodeProcess(process.hProcess, &status);
    DWORD wait_error = GetLastError();
    if (started) {
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        CloseHandle(handle);
    // A program that never ran has no exit status: an error, not a result.
    // What a failed start left on standard error (Wine writes its own
    // reasons there) goes with the system's.
    if (!started || !waited) {
        std::string left = read_file(err);
        std::filesystem::remove(to_path(out));
        std::filesystem::remove(to_path(err));
        throw std::runtime_error((started ? "cannot wait for " : "cannot start ") + program + ": " +
                                 system_error_text(started ? wait_error : start_error) +
                                 (left.empty() ? "" : "; on its standard error: " + left));
    }
    return caught(static_cast<int>(status), out, err);
}

served_pipe::served_pipe(unsigned long direction, std::function<void(void*)> serve)
    : name("\\\\.\\pipe\\zandrel-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64())),
      pipe(CreateNamedPipeW(windows::widen(name).c_str(), direction, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                            nullptr)),
      server([this, serve] {
          if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED)
              serve(pipe);
          CloseHandle(pipe);
      })
{
}

served_pipe::~served_pipe()
{
    server.join();
}

#else

namespace {

// What a child that could not become the program tells its parent.
struct start_failure {
    enum { none, output, directory, exec } step;
    int error;
};

}  // namespace

run_result run_program(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& arguments)
{
    std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child tells a failed start through this pipe, which a successful
    // exec closes: a step and its errno, so that no exit status stands for it.
    int report[2];
    if (pipe(report) != 0 || fcntl(report[1], F_SETFD, FD_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe to start " + program + ": " + std::strerror(errno));
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        start_failure failure{start_failure::none, 0};
        int out_file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err_file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out_file < 0 || err_file < 0 || dup2(out_file, 1) < 0 || dup2(err_file, 2) < 0)
            failure = {start_failure::output, errno};
        else if (chdir(dir.path.c_str()) != 0)
            failure = {start_failure::directory, errno};
        else {
            execv(argv[0], argv.data());
            failure = {start_failure::exec, errno};
        }
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    int fork_error = errno;
    close(report[1]);
    start_failure failure{start_failure::none, 0};
    ssize_t got = 0;
    if (child > 0) {
        do
            got = read(report[0], &failure, sizeof failure);
        while (got < 0 && errno == EINTR);
    }
    close(report[0]);
    int raw = 0;
    if (child < 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(fork_error));
    if (waitpid(child, &raw, 0) < 0)
        throw std::runtime_error("cannot wait for " + program + ": " + std::strerror(errno));
    if (got > 0) {
        const char* step = failure.step == start_failure::output      ? "cannot catch the output of "
                           : failure.step == start_failure::directory ? "cannot enter "
                                                                      : "cannot start ";
        std::string what = failure.step == start_failure::directory ? utf8(dir.path) + " for " + program : program;
        std::filesystem::remove(to_path(out));
        std::filesystem::remove(to_path(err));
        throw std::runtime_error(step + what + ": " + std::strerror(failure.error));
    }
    return caught(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out, err);
}

run_result run_shell(const scratch_dir& dir, const std::string& command)
{
    std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    std::string line = "cd '" + dir.path.string() + "' && " + command + " >'" + out + "' 2>'" + err + "'";
    int raw = std::system(line.c_str());
    return caught(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out, err);
}

#endif

long peak_memory_kib(const scratch_dir& dir, const std::string& scene, const std::string& program,
                     const std::vector<std::string>& more)
{
    std::vector<std::string> arguments{program, scene};
    arguments.insert(arguments.end(), more.begin(), more.end());
#ifndef _WIN32
    // Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB
    // before it is reused; measured without it, the peak is the program's own.
    setenv("ASAN_OPTIONS", "quarantine_size_mb=0", 1);
#endif
    run_result result = run_program(dir, MEASURE_RUN, arguments);
    // The figures are the last line, after whatever the program itself said there.
    std::string err = result.err;
    if (!err.empty() && err.back() == '\n')
        err.pop_back();
    std::istringstream figures(err.substr(err.find_last_of('\n') == std::string::npos ? 0 : err.find_last_of('\n') + 1));
    double wall = 0;
    long peak = 0;
    figures >> wall >> peak;
    return peak;
}

}  // namespace test

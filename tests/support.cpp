#include "support.h"

#include <cstdio>
#include <cstdlib>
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

run_result run_program(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& arguments)
{
    std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const std::string& path, DWORD access, DWORD disposition) {
        return CreateFileW(windows::widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    DWORD status = 255;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(), &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        CloseHandle(handle);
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

run_result run_program(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& arguments)
{
    std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int out_file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err_file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(dir.path.c_str()) != 0 || out_file < 0 || err_file < 0 || dup2(out_file, 1) < 0 ||
            dup2(err_file, 2) < 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) < 0)
        throw std::runtime_error("cannot run " + program);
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
    std::istringstream figures(result.err);
    double wall = 0;
    long peak = 0;
    figures >> wall >> peak;
    return peak;
}

}  // namespace test

#include "driver/file_names.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#endif

#ifdef _WIN32

namespace {

std::wstring widen(const char* text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.pop_back();  // the terminating NUL
    return wide;
}

std::string narrow(const wchar_t* text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(length > 0 ? static_cast<std::size_t>(length) : 1, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

}  // namespace

std::FILE* open_file(const char* name, const char* mode)
{
    return _wfopen(widen(name).c_str(), widen(mode).c_str());
}

int open_for_overwrite(const char* name)
{
    int fd = -1;
    errno_t failed = _wsopen_s(&fd, widen(name).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO,
                               _S_IREAD | _S_IWRITE);
    return failed == 0 ? fd : -1;
}

std::filesystem::path file_path(const char* name)
{
    return std::filesystem::path(widen(name));
}

command_line read_command_line(int argc, char* argv[])
{
    command_line line;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        line.words.assign(argv, argv + argc);
    } else {
        for (int i = 0; i < count; ++i)
            line.words.push_back(narrow(wide[i]));
        LocalFree(wide);
    }
    for (std::string& word : line.words)
        line.argv.push_back(word.data());
    line.argv.push_back(nullptr);
    return line;
}

#else

std::FILE* open_file(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}

int open_for_overwrite(const char* name)
{
    return open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

std::filesystem::path file_path(const char* name)
{
    return std::filesystem::path(name);
}

command_line read_command_line(int argc, char* argv[])
{
    command_line line;
    line.words.assign(argv, argv + argc);
    for (std::string& word : line.words)
        line.argv.push_back(word.data());
    line.argv.push_back(nullptr);
    return line;
}

#endif

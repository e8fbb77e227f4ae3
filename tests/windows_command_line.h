// Windows passes a program one command line, which the C runtime splits into
// words: each word quoted here so that it comes out whole, blanks, quotes and
// backslashes included. Used by the tests and by measure_run.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

namespace windows {

inline std::wstring widen(const std::string& utf8)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.pop_back();
    return wide;
}

inline std::wstring quote(const std::wstring& word)
{
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return word;
    std::wstring quoted = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        for (; i < word.size() && word[i] == L'\\'; ++i)
            ++backslashes;
        if (i == word.size()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (word[i] == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        quoted += word[i];
    }
    return quoted + L"\"";
}

inline std::wstring command_line(const std::vector<std::wstring>& words)
{
    std::wstring line;
    for (const std::wstring& word : words)
        line += (line.empty() ? L"" : L" ") + quote(word);
    return line;
}

}  // namespace windows

#endif

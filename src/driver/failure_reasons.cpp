/*
 * Writes messages to the error stream and makes pieces for them: a failure's reason, a path's
 * scene ending, a quoted path.
 */
#include "driver/failure_reasons.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "driver/file_names.h"

void tell(std::FILE* out, std::FILE* err, const std::string& text)
{
    // Flushing first keeps earlier output ahead of the message when both streams share a terminal.
    std::fflush(out);
    std::fprintf(err, "zandrel: %s\n", text.c_str());
}

std::string open_failure_reason(const char* path, int error)
{
    // A failed query neither throws nor counts as a directory; the error number then decides.
    std::error_code ignored;
    if (std::filesystem::is_directory(file_path(path), ignored))
        return "is a directory";
    return transfer_failure_reason(error, "cannot be opened");
}

std::string transfer_failure_reason(int error, const char* unknown)
{
    return error != 0 ? std::strerror(error) : unknown;
}

std::string scene_extension(const char* path)
{
    std::string_view name = path;
    if (name.size() < 4)
        return "";
    // Keeps the case as given: "ROOM.POV" yields ".POV", though ".pov" is compared.
    std::string ending(name.substr(name.size() - 4));
    std::string lower = ending;
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == ".pov" || lower == ".inc" ? ending : "";
}

std::string quoted_for_command(const char* path)
{
    std::string_view name = path;
    // An empty path is quoted too, so it remains a word.
    if (!name.empty() && name.find_first_of(" \t&|;<>()$`'\"*?[]#~!%^") == std::string_view::npos)
        return std::string(name);
    std::string quoted(1, '"');
    quoted.append(name).push_back('"');
    return quoted;
}

#include "check/report.h"

void print_finding(std::FILE* out, std::string_view file, const finding& f)
{
    const char* kind = f.warning ? "warning" : "note";
    if (f.line > 0)
        std::fprintf(out, "%.*s:%ld: %s: %s\n", static_cast<int>(file.size()), file.data(), f.line, kind, f.text.c_str());
    else
        std::fprintf(out, "%.*s: %s: %s\n", static_cast<int>(file.size()), file.data(), kind, f.text.c_str());
    for (const related_note& note : f.notes)
        std::fprintf(out, "%.*s:%ld: note: %s\n", static_cast<int>(file.size()), file.data(), note.line,
                     note.text.c_str());
}

std::string count_of(long n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string quoted(std::string_view text, std::size_t most)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::string out = "\"";
    std::size_t shown = 0;
    for (char c : text) {
        if (shown++ == most) {
            out += "...";
            break;
        }
        auto byte = static_cast<unsigned char>(c);
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\')
            (out += '\\') += c;
        else if (byte < 0x20 || byte == 0x7f) {
            constexpr char hex[] = "0123456789ABCDEF";
            ((out += "\\x") += hex[byte >> 4]) += hex[byte & 15];
        } else
            out += c;
    }
    return out + "\"";
}

std::string ordinal(long n)
{
    const char* suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

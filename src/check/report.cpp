#include "check/report.h"

#include <charconv>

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

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void put_hex(std::string& out, unsigned value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex_digits[(value >> shift) & 15];
}

// The code point of the UTF-8 sequence at text[at], and its length; 0 for a
// byte that begins no valid sequence.
std::size_t utf8_sequence(std::string_view text, std::size_t at, unsigned& code)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned lead = byte(at);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    if (lead >= 0xF5 || length == 0 || at + length > text.size())
        return 0;
    code = lead & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Writes one character of scene text, escaped unless it is printable ASCII;
// returns how many bytes it took.
std::size_t put_escaped(std::string& out, std::string_view text, std::size_t at, bool quote_marks)
{
    char c = text[at];
    auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
        out += "\\t";
    } else if (c == '\r') {
        out += "\\r";
    } else if (quote_marks && (c == '"' || c == '\\')) {
        (out += '\\') += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
        out += c;
    } else if (unsigned code = 0; byte >= 0x80 && utf8_sequence(text, at, code) != 0) {
        std::size_t length = utf8_sequence(text, at, code);
        if (code > 0xFFFF) {
            out += "\\U";
            put_hex(out, code, 8);
        } else {
            out += "\\u";
            put_hex(out, code, 4);
        }
        return length;
    } else {
        out += "\\x";
        put_hex(out, byte, 2);
    }
    return 1;
}

}  // namespace

std::string quoted(std::string_view text, std::size_t most)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::string out = "\"";
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (shown++ == most) {
            out += "...";
            break;
        }
        at += put_escaped(out, text, at, true);
    }
    return out + "\"";
}

std::string shown_file_name(std::string_view name)
{
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x20 || byte == 0x7F)
            at += put_escaped(out, name, at, false);
        else
            out += name[at++];  // letters beyond ASCII print as they are
    }
    return out;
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

std::string number_text(double value)
{
    if (value == 0)
        value = 0;  // no "-0"
    char text[32];
    // The scene's numbers are read as floats, as zandrel reads them: 0.4 is
    // shown as the float written "0.4", not as the double it widens to.
    const auto narrow = static_cast<float>(value);
    auto end = static_cast<double>(narrow) == value ? std::to_chars(text, text + sizeof text, narrow).ptr
                                                    : std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
}

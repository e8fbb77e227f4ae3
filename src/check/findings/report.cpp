/*
 * Renders findings to text and prints them, a line each. A finding's id gives its template,
 * render_template copies the plain text and replaces each directive, and render_arg and
 * render_parts call back into it for arguments that are phrases themselves, so nesting is followed
 * to its end. Scene text is escaped only where a template asks for it with %q or %e, which go
 * through quoted and put_escaped; a plain %N copies a string as it is.
 */
#include "check/findings/report.h"

#include <charconv>

namespace {

// Declared ahead because it and render_parts call each other.
void render_template(std::string& out, std::string_view text, const std::vector<finding_arg>& args);

void render_parts(std::string& out, const std::vector<phrase>& parts, std::string_view separator, bool natural)
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // With `natural`, the last gap alone becomes " and ": three parts give "a, b and c", two
        // give "a and b".
        if (i > 0)
            out += natural && i + 1 == parts.size() ? std::string_view(" and ") : separator;
        render_template(out, template_of(parts[i].id), parts[i].args);
    }
}

// Any other alternative, a double included, counts as 0, so %select then takes its first choice
// and %plural its second.
long long whole_number(const finding_arg& a)
{
    const long long* n = std::get_if<long long>(&a.value);
    return n != nullptr ? *n : 0;
}

// The alternative of "a|b|c" that `index` picks; the last for any beyond.
std::string_view alternative(std::string_view choices, long long index)
{
    // Each step drops one choice and its bar: for "a|b|c", index 1 leaves "b|c" and gives "b", and
    // index 5 stops at "c". A negative index gives the first.
    for (long long i = 0; i < index; ++i) {
        std::size_t bar = choices.find('|');
        if (bar == std::string_view::npos)
            break;
        choices.remove_prefix(bar + 1);
    }
    return choices.substr(0, choices.find('|'));
}

void render_arg(std::string& out, const finding_arg& a)
{
    if (const long long* n = std::get_if<long long>(&a.value))
        out += std::to_string(*n);
    else if (const double* v = std::get_if<double>(&a.value))
        out += number_text(*v);
    else if (const std::string* text = std::get_if<std::string>(&a.value))
        out += *text;
    else if (const phrase* p = std::get_if<phrase>(&a.value))
        render_template(out, template_of(p->id), p->args);
    else
        render_parts(out, std::get<std::vector<phrase>>(a.value), ", ", true);
}

// The template's text with each directive replaced by its argument:
// %N, %qN, %eN, %ordinalN, %select{a|b}N, %plural{one|many}N, %join{SEP}N.
void render_template(std::string& out, std::string_view text, const std::vector<finding_arg>& args)
{
    // Stands in for an index beyond the arguments, which then prints as 0.
    static const finding_arg none{0LL};
    while (!text.empty()) {
        const std::size_t mark = text.find('%');
        // With no mark left, the count is npos and substr gives the whole rest.
        out += text.substr(0, mark);
        if (mark == std::string_view::npos)
            return;
        text.remove_prefix(mark + 1);
        std::size_t name_end = 0;
        // A name is lowercase letters only, so the digit or brace after it ends it.
        while (name_end < text.size() && text[name_end] >= 'a' && text[name_end] <= 'z')
            ++name_end;
        const std::string_view directive = text.substr(0, name_end);
        text.remove_prefix(name_end);
        std::string_view choices;
        if (!text.empty() && text.front() == '{') {
            // The first '}' closes the list, so no choice can hold a brace, and a chosen text is
            // appended without rendering directives in it.
            const std::size_t close = text.find('}');
            choices = text.substr(1, close - 1);
            text.remove_prefix(close + 1);
        }
        if (text.empty())
            return;
        // The index is a single digit: "%10" is argument 1 followed by a plain "0".
        const auto index = static_cast<std::size_t>(text.front() - '0');
        text.remove_prefix(1);
        const finding_arg& a = index < args.size() ? args[index] : none;
        const std::string* scene_text = std::get_if<std::string>(&a.value);
        if (directive.empty()) {
            render_arg(out, a);
        } else if (directive == "q") {
            out += quoted(scene_text != nullptr ? *scene_text : std::string());
        } else if (directive == "e") {
            const std::string shown = quoted(scene_text != nullptr ? *scene_text : std::string());
            // Drops the quote marks that quoted puts at both ends, so the length is at least 2.
            out += std::string_view(shown).substr(1, shown.size() - 2);
        } else if (directive == "ordinal") {
            out += ordinal(static_cast<long>(whole_number(a)));
        } else if (directive == "select") {
            out += alternative(choices, whole_number(a));
        } else if (directive == "plural") {
            // Only 1 takes the first form; 0 takes the second, as in "0 lights".
            out += alternative(choices, whole_number(a) == 1 ? 0 : 1);
        } else if (directive == "join") {
            // Here the braces hold the separator, used in every gap with no " and ".
            if (const auto* parts = std::get_if<std::vector<phrase>>(&a.value))
                render_parts(out, *parts, choices, false);
            else
                render_arg(out, a);
        }
    }
}

void print_line(std::FILE* out, std::string_view file, long line, const char* kind, const std::string& text)
{
    // A string_view need not end in a null byte, so the name is printed by length, which "%.*s"
    // takes as an int.
    const int length = static_cast<int>(file.size());
    if (line > 0)
        std::fprintf(out, "%.*s:%ld: %s: %s\n", length, file.data(), line, kind, text.c_str());
    else
        std::fprintf(out, "%.*s: %s: %s\n", length, file.data(), kind, text.c_str());
}

}  // namespace

std::string rendered(const finding& f)
{
    std::string out;
    render_template(out, template_of(f.id), f.args);
    return out;
}

std::string rendered(const phrase& p)
{
    std::string out;
    render_template(out, template_of(p.id), p.args);
    return out;
}

void print_finding(std::FILE* out, std::string_view file, const finding& f)
{
    print_line(out, file, f.line, f.is_warning() ? "warning" : "note", rendered(f));
    // Each note is labelled by its own severity, and only this one level is printed.
    for (const finding& note : f.notes)
        print_line(out, file, note.line, note.is_warning() ? "warning" : "note", rendered(note));
}

void print_summary(std::FILE* out, std::string_view file, const map_counts& counts, long warnings)
{
    // Each count sits in a part of its own, so that its template can choose singular or plural by
    // that number alone.
    const std::string text = rendered(part(part_id::summary, part(part_id::brush_count, counts.brushes),
                                           part(part_id::player_start_count, counts.player_starts),
                                           part(part_id::light_count, counts.lights),
                                           part(part_id::warning_count, warnings)));
    std::fprintf(out, "%.*s: %s\n", static_cast<int>(file.size()), file.data(), text.c_str());
}

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void put_hex(std::string& out, unsigned value, int digits)
{
    // Highest digit first: 0x1A in 2 digits shifts by 4, then 0, and gives "1A". Bits above the
    // asked digits are dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex_digits[(value >> shift) & 15];
}

// The code point of the UTF-8 sequence at text[at], and its length; 0 for a
// byte that begins no valid sequence.
std::size_t utf8_sequence(std::string_view text, std::size_t at, unsigned& code)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned lead = byte(at);
    // Continuation bytes, and 0xC0 and 0xC1, which could begin only overlong forms, get length 0.
    // Leads from 0xF5 up come out as 3 here and are refused by the next test.
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    if (lead >= 0xF5 || length == 0 || at + length > text.size())
        return 0;
    // Keeps the lead's payload bits, 5, 4 or 3 for lengths 2, 3 and 4. C2 A0 starts as 2, and its
    // second byte makes that (2 << 6) | 0x20 = 0xA0.
    code = lead & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Length 2 needs no overlong test, since its leads start at 0xC2. Surrogates are refused too,
    // as UTF-8 has no place for them.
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
        // Takes one byte even of a broken sequence, so that decoding starts afresh at the next.
        out += "\\x";
        put_hex(out, byte, 2);
    }
    return 1;
}

}  // namespace

std::string quoted(std::string_view text, std::size_t most)
{
    // Only the newline goes; a '\r' before it stays and is shown as \r.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::string out = "\"";
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Counts characters, not bytes or escapes: with `most` 60, a text of 60 is shown whole and
        // a 61st brings "...".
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
    // 11, 12 and 13 keep "th" in every hundred: 111 gives "111th", while 121 leaves 21 and gives
    // "121st".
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
    // A value that no float equals, such as 0.1 worked out in double, is written with the digits
    // it needs as a double.
    auto end = static_cast<double>(narrow) == value ? std::to_chars(text, text + sizeof text, narrow).ptr
                                                    : std::to_chars(text, text + sizeof text, value).ptr;
    // to_chars writes no null byte, so the string is built from the range up to its end pointer.
    return std::string(text, end);
}

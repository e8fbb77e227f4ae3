/*
 * Matches the lines after a record's opener against a fixed layout, character by character, and
 * for a box also builds the brush those lines would give and checks it. The take_ helpers eat text
 * from the front of a view, and the line helpers on top of them demand that nothing is left over.
 * Both public readers check the line count first, then index the lines by fixed position. They
 * share one box reader, whose as_fix_writes flag widens the accepted numbers and texture line.
 * Checking a brush borrows the converter's global corners and transform values, which are put back
 * before returning.
 */
#include "check/fix/record_layout.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "box/box_record.h"
#include "box/transforms.h"
#include "check/compare/brush_checks.h"
#include "check/observe/records.h"
#include "common/scan_rules.h"

namespace {

// A line zandrel reads whole: its text without the line end, at most 254
// characters, so that the line feed comes in the same read.
bool text_of(std::string_view line, std::string_view& text)
{
    // A last line without a line feed is refused, even when its text would match.
    if (line.empty() || line.back() != '\n')
        return false;
    line.remove_suffix(1);
    // The carriage return goes before the blanks, so "}  " ended by CR LF still comes out as "}".
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.size() > 254 || line.find('\0') != std::string_view::npos)
        return false;
    text = line;
    return true;
}

// A number as both readers take it alike: a sign, digits and a point; with
// `written`, as --fix writes numbers (number_text.h): up to 17 digits and an
// exponent "e+NN" or "e-NN".
bool take_number(std::string_view& text, float& value, bool written = false)
{
    // Only a minus is taken as a sign; a leading plus leaves no digits and fails.
    std::size_t at = text.starts_with('-') ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9')
            ++digits;
        else if (text[at] == '.' && !point)
            point = true;
        else
            break;
    }
    // Digits on both sides of the point count, leading zeros too, but not those of an exponent. A
    // lone "-" or "." has none and is refused.
    if (digits == 0 || digits > (written ? 17u : 12u))
        return false;
    // For "1.5e+03" the scan stops at the e, index 3, and this moves the end to 7, past the
    // exponent. Without `written` the number ends at the e, and the caller fails because no
    // separator follows.
    if (written && at + 2 < text.size() && text[at] == 'e' && (text[at + 1] == '+' || text[at + 1] == '-')) {
        std::size_t end = at + 2;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == at + 2)
            return false;
        at = end;
    }
    // scan_number works on a C string and a view has no terminator, hence the copy. It must use up
    // the whole copy, or the number is refused.
    const std::string number(text.substr(0, at));
    const char* in = number.c_str();
    if (!scan_number(in, value) || *in != '\0')
        return false;
    text.remove_prefix(at);
    return true;
}

// "<a, b, c>" at the start of `text`, moved past.
bool take_vector(std::string_view& text, std::array<float, 3>& v, bool written = false)
{
    if (!text.starts_with('<'))
        return false;
    text.remove_prefix(1);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!take_number(text, v[i], written))
            return false;
        // Separators are exact: "<1, 2, 3>" passes, "<1,2,3>" does not. On failure the text may
        // already be partly consumed and `v` partly filled.
        const std::string_view after = i < 2 ? ", " : ">";
        if (!text.starts_with(after))
            return false;
        text.remove_prefix(after.size());
    }
    return true;
}

// `head` followed by a vector and nothing else.
bool vector_line(std::string_view line, std::string_view head, std::array<float, 3>& v, bool written = false)
{
    // The trimming is done on a local view, so a caller can try the same line against one head
    // after another; `v` stays untouched while the head differs.
    std::string_view text;
    if (!text_of(line, text) || !text.starts_with(head))
        return false;
    text.remove_prefix(head.size());
    return take_vector(text, v, written) && text.empty();
}

bool exact_line(std::string_view line, std::string_view expected)
{
    std::string_view text;
    return text_of(line, text) && text == expected;
}

bool is_name(std::string_view word)
{
    if (word.empty() || word.size() > 200 || (word[0] >= '0' && word[0] <= '9'))
        return false;
    for (char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool in_map_range(const std::array<float, 3>& p)
{
    // The comparison is negated so that a NaN fails too; 32768 itself is out of range.
    for (float v : p)
        if (!(std::fabs(v) < 32768.0f))
            return false;
    return true;
}

// The brush the converter makes of these corners and transforms, checked as
// the report checks every brush, its corners into `written`; the
// converter's run-long state is put back.
std::vector<finding> brush_findings(std::string_view opener, const std::array<float, 6>& corners,
                                    const std::array<std::array<float, 3>, 3>& values, const std::array<int, 3>& kinds,
                                    std::array<box_corner, 8>& written)
{
    // These five globals are what the steps below overwrite. A step that changes another one needs
    // it saved here and restored at the end.
    const box_vectors vectors_before = corner_vectors;
    const std::array<box_corner, 8> corners_before = box_corners;
    const auto scale_before = scale_factors;
    const auto offsets_before = translate_offsets;
    const auto angles_before = rotate_angles;

    // The vectors must be set before the corners are filled, and the corners filled before a
    // transform moves them.
    corner_vectors = {corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]};
    fill_box_corners();
    static zandrel_record z;  // large: kept, not made for each box
    z.kind = opener::box;
    z.piece_count = 1;
    // One place is held back for the terminating NUL, so a longer opener is cut.
    const std::size_t length = std::min<std::size_t>(opener.size(), line_capacity - 1);
    std::memcpy(z.pieces[0].chars, opener.data(), length);
    z.pieces[0].chars[length] = '\0';
    z.pieces[0].length = length;
    z.pieces[0].line = 0;
    // The record is static and still holds the last box's flags. The loop below can only raise
    // `turned` and lower `square_turns`, so both start afresh here.
    z.turned = false;
    z.square_turns = true;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::array<float, 3>& v = values[i];
        if (kinds[i] == 0) {
            scale_corners(v[0], v[1], v[2]);
        } else if (kinds[i] == 1) {
            rotate_angles = {v[0], v[1], v[2]};
            rotate_corners();
            for (float angle : v)
                if (angle != 0) {
                    z.turned = true;
                    // Angles of 90 or -180 leave remainder 0 and keep the flag; a single 45 clears
                    // it for the whole box.
                    z.square_turns = z.square_turns && std::fmod(static_cast<double>(angle), 90.0) == 0;
                }
        } else {
            translate_corners(v[0], v[1], v[2]);
        }
    }
    z.corners_written = box_corners;
    // Copied out now, because box_corners gets its earlier content back before the return.
    written = box_corners;
    std::vector<finding> found = check_brush(z);

    corner_vectors = vectors_before;
    box_corners = corners_before;
    scale_factors = scale_before;
    translate_offsets = offsets_before;
    rotate_angles = angles_before;
    return found;
}

// The record's lines after its opener in the layout of its level, read as
// the converter reads them: false where one is not.
bool box_lines_read(record_level level, std::string_view opener, const std::vector<std::string_view>& lines,
                    bool as_fix_writes, std::string_view& texture, std::array<box_corner, 8>& written,
                    std::vector<finding>& brush)
{
    // Needs at least eight lines: corners, three for the texture, three transforms, the close. A
    // nested record sits two blanks deeper, so its corners start after four blanks and its texture
    // name after six.
    const bool nested = level == record_level::nested;
    const std::string outer = nested ? "  " : "", inner = outer + "  ", name_indent = inner + "  ";
    std::string_view text;
    if (!text_of(lines[0], text) || !text.starts_with(inner))
        return false;
    text.remove_prefix(inner.size());
    std::array<float, 3> first{}, second{};
    if (!take_vector(text, first, as_fix_writes) || !text.starts_with(", "))
        return false;
    text.remove_prefix(2);
    if (!take_vector(text, second, as_fix_writes) || !text.empty())
        return false;
    std::string_view name;
    if (!exact_line(lines[1], inner + "texture {") || !text_of(lines[2], name) || !name.starts_with(name_indent) ||
        !exact_line(lines[3], inner + "}") || !exact_line(lines[7], outer + "}"))
        return false;
    name.remove_prefix(name_indent.size());
    // The word the converter takes, and the rest of its line, which it passes over.
    const std::size_t word = as_fix_writes ? std::min(name.find(' '), name.size()) : name.size();
    if (!is_name(name.substr(0, word)) || (word < name.size() && name.substr(word + 1).empty()))
        return false;
    // This is a view into the caller's line and is valid only as long as that text is.
    texture = name.substr(0, word);
    std::array<std::array<float, 3>, 3> values{};
    std::array<int, 3> kinds{};
    const std::string scale = inner + "scale ", rotate = inner + "rotate ",
                      translate = inner + (nested ? "translate " : "translate  ");
    // The three transforms may come in any order, and a kind may repeat. `kinds` keeps the order
    // written, since scaling after a turn gives other corners than scaling before it.
    for (std::size_t i = 0; i < 3; ++i) {
        std::array<float, 3>& v = values[i];
        const std::string_view line = lines[4 + i];
        if (vector_line(line, scale, v, as_fix_writes)) {
            kinds[i] = 0;
            // A factor 0 is taken as 1 by POV-Ray, and flattens the brush.
            if (v[0] == 0 || v[1] == 0 || v[2] == 0)
                return false;
        } else if (vector_line(line, rotate, v, as_fix_writes)) {
            kinds[i] = 1;
        } else if (vector_line(line, translate, v, as_fix_writes)) {
            kinds[i] = 2;
        } else {
            return false;
        }
    }
    brush = brush_findings(opener, {first[0], first[1], first[2], second[0], second[1], second[2]}, values, kinds,
                           written);
    return true;
}

bool box_reads_as_written(std::string_view opener, const std::vector<std::string_view>& lines)
{
    std::string_view texture;
    std::array<box_corner, 8> written{};
    std::vector<finding> brush;
    // Here findings in the brush count as failure, while box_record_read hands them to its caller
    // and still returns true.
    return box_lines_read(record_level::top, opener, lines, false, texture, written, brush) && brush.empty();
}

bool camera_reads_as_written(const std::vector<std::string_view>& lines)
{
    std::array<float, 3> v{};
    // The closing brace is checked before the four lines between, which may come in any order.
    if (!vector_line(lines[0], "  location  ", v) || !in_map_range(v) || !exact_line(lines[5], "}"))
        return false;
    // The lines zandrel passes over: the modeller's, one statement each.
    for (std::size_t i = 1; i < 5; ++i) {
        std::array<float, 3> unused{};
        if (!vector_line(lines[i], "  direction ", unused) && !vector_line(lines[i], "  up ", unused) &&
            !vector_line(lines[i], "  right ", unused) && !vector_line(lines[i], "  look_at ", unused))
            return false;
    }
    return true;
}

bool light_reads_as_written(const std::vector<std::string_view>& lines)
{
    std::array<float, 3> position{}, colour{};
    if (!vector_line(lines[0], "  ", position) || !in_map_range(position) ||
        !vector_line(lines[1], "  color rgb ", colour) || !exact_line(lines[2], "}"))
        return false;
    // Brightness 500 times the red component, cut toward zero: at least 1
    // and within the map's numbers.
    const double brightness = 500.0 * static_cast<double>(colour[0]);
    // Red 1 gives 500 and passes; 0.001 gives 0.5 and 100 gives 50000, both refused. Green and
    // blue play no part.
    return brightness >= 1 && brightness < 32768;
}

}  // namespace

// These counts guard the fixed indexes in the readers above, so a layout that gains a line needs
// its count raised here as well.
std::size_t record_lines_after(record_after kind)
{
    switch (kind) {
    case record_after::box: return 8;
    case record_after::camera: return 6;
    case record_after::light: return 3;
    case record_after::any: break;
    }
    return 0;
}

bool box_record_read(record_level level, std::string_view opener, const std::vector<std::string_view>& lines,
                     std::string_view& texture, std::array<box_corner, 8>& corners, std::vector<finding>& brush)
{
    return lines.size() >= record_lines_after(record_after::box) &&
           box_lines_read(level, opener, lines, true, texture, corners, brush);
}

bool reads_as_written(record_after kind, std::string_view opener, const std::vector<std::string_view>& lines)
{
    // Lines beyond the record's count are ignored. For `any` the count is 0, so it returns true
    // without looking at the lines.
    if (lines.size() < record_lines_after(kind))
        return false;
    switch (kind) {
    case record_after::box: return box_reads_as_written(opener, lines);
    case record_after::camera: return camera_reads_as_written(lines);
    case record_after::light: return light_reads_as_written(lines);
    case record_after::any: break;
    }
    return true;
}

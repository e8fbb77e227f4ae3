/*
 * Builds the text a repair puts into the scene: a whole box record, or the transform words that go
 * into its texture. Numbers become text through scene_number_text, and one number without a text
 * makes the whole result fail, so no half-written vector or matrix is handed back.
 * write_box_record checks its input before it composes the nine lines, then measures each one.
 * lines_of_record splits such a text again for an edit that replaces lines. No state is kept
 * between calls.
 */
#include "check/fix/record_text.h"

#include <algorithm>

#include "check/fix/number_text.h"
#include "common/scan_rules.h"

namespace {

// Zandrel reads a line of at most 255 characters, its line feed included
// (a carriage return before it is dropped); a longer one comes in pieces and
// puts the record out of step.
constexpr std::size_t longest_line = 254;

// "<x, y, z>", or none when a number has no text.
std::optional<std::string> vector_text(const vec3& v)
{
    std::optional<std::string> x = scene_number_text(v[0]), y = scene_number_text(v[1]), z = scene_number_text(v[2]);
    if (!x || !y || !z)
        return std::nullopt;
    return "<" + *x + ", " + *y + ", " + *z + ">";
}

// Text that may stand inside a line of the record: no line end, and nothing
// that ends zandrel's reading of the scene or of a line early.
bool keeps_layout(std::string_view text)
{
    // The length 4 is needed because the set holds a zero byte: taken as a plain C string it would
    // end there, and Ctrl-Z would go unnoticed.
    return text.find_first_of(std::string_view("\n\r\0\x1a", 4)) == std::string_view::npos;
}

}  // namespace

record_text write_box_record(const box_record_fields& record, record_level level, std::string_view line_end)
{
    if (line_end != "\n" && line_end != "\r\n")
        return {{}, record_text_failure::bad_line_end};
    if (!keeps_layout(record.name) || !keeps_layout(record.texture_extra))
        return {{}, record_text_failure::breaks_the_layout};
    // The name must be one word because the extra content follows it on the same line after a
    // blank; a blank inside the name would move that boundary.
    if (record.texture_name.empty() || std::any_of(record.texture_name.begin(), record.texture_name.end(), is_white))
        return {{}, record_text_failure::texture_not_a_word};
    std::optional<std::string> corner1 = vector_text(record.corner1), corner2 = vector_text(record.corner2),
                               scale = vector_text(record.lines.scale), rotate = vector_text(record.lines.rotate),
                               translate = vector_text(record.lines.translate);
    if (!corner1 || !corner2 || !scale || !rotate || !translate)
        return {{}, record_text_failure::number_without_text};

    const bool nested = level == record_level::nested;
    const std::string outer = nested ? "  " : "", inner = outer + "  ";
    std::string texture(record.texture_name);
    if (!record.texture_extra.empty())
        texture += " " + std::string(record.texture_extra);
    // A nested record has two blanks more on every line, so its texture name stands after six
    // instead of four. Without a name the opener ends right after its slashes, with no blank
    // behind them.
    const std::string lines[] = {
        outer + "box { //" + (record.name.empty() ? "" : " " + std::string(record.name)),
        inner + *corner1 + ", " + *corner2,
        inner + "texture {",
        inner + "  " + texture,
        inner + "}",
        inner + "scale " + *scale,
        inner + "rotate " + *rotate,
        inner + (nested ? "translate " : "translate  ") + *translate,
        outer + "}",
    };
    record_text result{{}, record_text_failure::none};
    for (const std::string& line : lines) {
        // The line is measured without its end: 254 characters and a line feed make the 255 that
        // fit. A failure here also drops the lines already joined, which keeps the text empty on
        // failure.
        if (line.size() > longest_line)
            return {{}, record_text_failure::line_too_long};
        result.text += line;
        result.text += line_end;
    }
    return result;
}

std::optional<std::string> transform_words(const zandrel_lines& lines)
{
    std::optional<std::string> scale = vector_text(lines.scale), rotate = vector_text(lines.rotate),
                               translate = vector_text(lines.translate);
    if (!scale || !rotate || !translate)
        return std::nullopt;
    std::string words;
    auto add = [&](const char* keyword, const std::string& vector, bool changes) {
        if (!changes)
            return;
        if (!words.empty())
            words += " ";
        words += keyword + (" " + vector);
    };
    // The order matters: POV-Ray applies transforms as they are written, so a translation placed
    // before the scale would itself be scaled.
    add("scale", *scale, lines.scale != identity_lines.scale);
    add("rotate", *rotate, lines.rotate != identity_lines.rotate);
    add("translate", *translate, lines.translate != identity_lines.translate);
    return words;
}

std::optional<std::string> matrix_words(const affine& t)
{
    std::string words = "matrix <";
    for (std::size_t i = 0; i < 4; ++i) {
        const vec3& row = i < 3 ? t.linear[i] : t.offset;
        for (std::size_t j = 0; j < 3; ++j) {
            std::optional<std::string> number = scene_number_text(row[j]);
            if (!number)
                return std::nullopt;
            words += *number;
            // The twelfth number, the last of the offset row, gets the closing bracket; the eleven
            // before it get a comma.
            words += i == 3 && j == 2 ? ">" : ", ";
        }
    }
    return words;
}

std::vector<std::string> lines_of_record(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t feed = text.find('\n', at);
        // Without a last line feed, the count passed to substr is far too large and is cut at the
        // end of the text. A closing line feed adds no empty line, while two in a row give one.
        lines.push_back(text.substr(at, feed - at));
        at = feed == std::string::npos ? text.size() : feed + 1;
    }
    return lines;
}

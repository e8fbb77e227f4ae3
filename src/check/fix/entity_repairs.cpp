/*
 * Turns findings about light and camera positions, light colours and repeated cameras into either
 * a repair or a stated reason for having none. Each repair function first checks that the lines it
 * would edit are held whole and have a shape it can rewrite, then builds edits within single lines
 * and appends them to `fix`, or appends a phrase to `no_fix`. Nothing is written to the scene
 * here. For cameras, `lines_of_camera` first finds which lines can be taken out, and
 * `repair_second_camera` works from its result.
 */
#include "check/fix/entity_repairs.h"

#include <cfloat>
#include <cmath>
#include <string_view>

#include "check/fix/number_text.h"
#include "common/map_int.h"
#include "entities/light.h"

namespace {

// A line zandrel reads whole, as its text without the line end.
bool whole_text(const read_piece& p, std::string_view& text)
{
    text = p.text();
    // A piece with no line end may be only part of a line, so it is refused, and so is a last line
    // that ends without one.
    if (!p.starts_line || !text.ends_with('\n'))
        return false;
    text.remove_suffix(1);
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    // The line end is not counted: 254 characters pass, 255 do not. `text` is set even when the
    // answer is false, so callers must test the result first.
    return text.size() <= 254;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// "<x, y, z>" of numbers as the scene means them: a number read in single
// precision is written as the plainest text within that rounding, the one
// the scene most likely wrote.
std::optional<std::string> vector_text(const std::array<double, 3>& v)
{
    std::string text = "<";
    for (std::size_t i = 0; i < 3; ++i) {
        // Written as a negated comparison so that NaN is refused along with infinities and values
        // too large for single precision.
        if (!(std::fabs(v[i]) <= FLT_MAX))
            return std::nullopt;
        // The tolerance is half a step of single precision. A 0.1 read that way is about
        // 0.1000000015, off by 1.5e-9, which lies within the 6e-9 allowed, so 0.1 is near enough
        // to be written.
        const double plain = plainest_near(v[i], std::fabs(v[i]) * 0x1p-24);
        std::optional<std::string> n = scene_number_text(plain);
        if (!n)
            return std::nullopt;
        text += *n + (i < 2 ? ", " : ">");
    }
    return text;
}

void set_fix(finding& f, scene_edit e, phrase said)
{
    repair r;
    r.edits.push_back(std::move(e));
    r.said = std::move(said);
    f.fix.push_back(std::move(r));
}

// `column` counts characters from 0 in the line. An empty `was` replaces nothing, so `now` is
// inserted there.
scene_edit in_line(long line, std::size_t column, std::string was, std::string now)
{
    scene_edit e;
    e.first = e.last = line;
    e.in_line = true;
    e.column = column;
    e.was = std::move(was);
    e.now = std::move(now);
    return e;
}

}  // namespace

void repair_point(finding& f, const read_piece& p, const written_value& v, const std::array<double, 3>& point,
                  bool light)
{
    std::string_view text;
    // The value's range must lie inside this very line, since `begin` and `end` are used below to
    // cut its text.
    if (!whole_text(p, text) || v.line != p.line || v.end <= v.begin || v.end > text.size()) {
        f.no_fix.push_back(part(part_id::line_too_long));
        return;
    }
    // Zandrel takes the vector after the location's keyword, the position's
    // at the line's start.
    std::size_t at = 0;
    while (at < v.begin && is_blank(text[at]))
        ++at;
    if (!light) {
        while (at < v.begin && !is_blank(text[at]))
            ++at;
        const std::size_t word_end = at;
        while (at < v.begin && is_blank(text[at]))
            ++at;
        // With "location <1, 2, 3>" the word ends at 8 and `at` reaches 9, where the vector
        // begins. With "location<1, 2, 3>" the word runs up to the vector, `at` falls back to 0,
        // and the mismatch with `v.begin` refuses the repair.
        if (word_end == 0 || word_end == at || text.substr(0, word_end).find_first_not_of(" \t") == word_end)
            at = 0;
    }
    std::optional<std::string> vector = vector_text(point);
    if (at != v.begin || !vector) {
        f.no_fix.push_back(part(part_id::point_not_rewritten, light));
        return;
    }
    // The bound is strict on both sides: 32766.5 passes, while 32767 and -32767 are refused.
    for (double c : point)
        if (!(std::fabs(c) < 32767)) {
            f.no_fix.push_back(part(part_id::point_not_rewritten, light));
            return;
        }
    std::string was(text.substr(v.begin, v.end - v.begin));
    // The length after the edit is what counts: a line of 250 whose 10 characters become 15 would
    // reach 255 and is refused.
    if (text.size() - was.size() + vector->size() > 254) {
        f.no_fix.push_back(part(part_id::line_too_long));
        return;
    }
    set_fix(f, in_line(p.line, v.begin, was, *vector), part(part_id::fixed_point, light, *vector));
}

void refuse_point(finding& f, const written_value& v, std::string_view line)
{
    // A range that is empty or runs past the line gives an empty text, so the reason is still
    // recorded without cutting outside the line.
    const std::string_view written =
        v.end > v.begin && v.end <= line.size() ? line.substr(v.begin, v.end - v.begin) : std::string_view();
    f.no_fix.push_back(part(part_id::point_ambiguous, std::string(written)));
}

void repair_colour(finding& f, const read_piece& colour, const entity_block& e, const colour_meaning& named)
{
    std::string_view text;
    if (!whole_text(colour, text) || e.colour_line != colour.line) {
        f.no_fix.push_back(part(part_id::line_too_long));
        return;
    }
    // The colour's keyword, the first word of the line.
    std::size_t key = 0;
    while (key < text.size() && is_blank(text[key]))
        ++key;
    const std::string_view rest = text.substr(key);
    const std::size_t key_end = key + (rest.starts_with("colour") ? 6 : rest.starts_with("color") ? 5 : 0);
    // Neither spelling was found as the first word; the match is case-sensitive.
    if (key_end == key) {
        f.no_fix.push_back(part(part_id::colour_not_rewritten));
        return;
    }
    std::size_t from = key_end, to = 0;
    std::string vector;
    if (e.colour_is_name) {
        using kind = colour_meaning::kind;
        const std::size_t at = text.find(e.colour_name, key_end);
        const named_colour* included = colour_of_colours_inc(e.colour_name);
        if (named.is == kind::unknown || named.is == kind::included_otherwise || named.is == kind::perhaps) {
            f.no_fix.push_back(named.is == kind::unknown ? part(part_id::colour_declared_unknown, e.colour_name, named.line)
                               : named.is == kind::included_otherwise
                                   ? part(part_id::colour_declared_by_include, e.colour_name, named.line)
                                   : part(part_id::colour_perhaps_declared, e.colour_name));
            return;
        }
        // Past this test, `included` is not null whenever the kind is `included`, which the lines
        // below rely on when they read through it.
        if (named.is == kind::undeclared || (named.is == kind::included && included == nullptr)) {
            f.no_fix.push_back(part(part_id::colour_name_not_known, e.colour_name));
            return;
        }
        const std::array<double, 3> rgb = named.is == kind::included ? included->rgb : named.rgb;
        // A colour from the include keeps the text its table entry holds; other declared colours
        // are formatted from their numbers, which can fail.
        std::optional<std::string> written =
            named.is == kind::included ? std::string(included->text) : vector_text(rgb);
        if (at == std::string_view::npos || !written) {
            f.no_fix.push_back(part(part_id::colour_not_rewritten));
            return;
        }
        // Zandrel's brightness is 500 times the red component: one of 0 or
        // less gives the light no brightness written out either.
        const float red = static_cast<float>(rgb[0]);
        if (!(to_map_int(static_cast<double>(brightness_factor) * static_cast<double>(red)) > 0)) {
            f.no_fix.push_back(part(part_id::colour_gives_no_brightness, rgb[0]));
            return;
        }
        to = at + e.colour_name.size();
        vector = *written;
    } else if (e.colour.present && e.colour.shape.bracketed && e.colour.shape.components == 3 &&
               !e.colour.shape.missing_commas && e.colour.line == colour.line && e.colour.end <= text.size() &&
               e.colour.end > e.colour.begin && text[e.colour.begin] == '<') {
        // The vector as written: only the words before it change.
        to = e.colour.end;
        vector = std::string(text.substr(e.colour.begin, e.colour.end - e.colour.begin));
        // Between keyword and vector only blanks and the letters of rgb may stand, because that
        // stretch is overwritten. "colour rgb <1, 0, 0>" passes; another word there would be lost,
        // so it is refused.
        if (text.substr(key_end, e.colour.begin - key_end).find_first_not_of(" \trgbRGB") != std::string_view::npos) {
            f.no_fix.push_back(part(part_id::colour_not_rewritten));
            return;
        }
    } else {
        f.no_fix.push_back(part(part_id::colour_not_rewritten));
        return;
    }
    // The edit runs from the keyword's end to the value's end, leaving indentation and anything
    // after the value alone. In "  color <1, 0, 0>" it starts at 7 and replaces 10 characters with
    // 14, " rgb <1, 0, 0>".
    std::string was(text.substr(from, to - from));
    std::string now = " rgb " + vector;
    if (text.size() - was.size() + now.size() > 254) {
        f.no_fix.push_back(part(part_id::line_too_long));
        return;
    }
    std::string shown = std::string(text.substr(key, key_end - key)) + now;
    set_fix(f, in_line(colour.line, from, was, now), part(part_id::fixed_colour, shown));
}

camera_lines lines_of_camera(const zandrel_record& z, const entity_block& e)
{
    camera_lines c;
    // Set before any test, so every early return already carries its reason.
    c.why = part(part_id::camera_not_taken_out);
    const long count = e.close_line - z.line() + 1;
    if (!e.found || !e.complete || e.close_line == 0 || count < 2 || count > static_cast<long>(z.piece_count))
        return c;
    for (long k = 0; k < count; ++k) {
        const read_piece& p = z.pieces[static_cast<std::size_t>(k)];
        std::string_view text;
        // The pieces must be consecutive whole lines. Block comment marks are refused because a
        // "//" before one could hide it and change where the comment starts or ends.
        if (p.line != z.line() + k || !whole_text(p, text) || text.find("/*") != std::string_view::npos ||
            text.find("*/") != std::string_view::npos)
            return c;
        if (k == 0 && !text.starts_with("camera"))
            return c;
        // The closing line is commented out whole, so anything but blanks and the brace on it
        // would be lost too.
        if (k + 1 == count && text.find_first_not_of(" \t}") != std::string_view::npos)
            return c;
        // A second brace would close something outside the camera, so "}}" is refused.
        if (k + 1 == count && text.find('}') != text.rfind('}'))
            return c;
    }
    c.first = z.line();
    c.last = e.close_line;
    return c;
}

void repair_second_camera(finding& f, const camera_lines& before)
{
    if (before.first == 0) {
        f.no_fix.push_back(before.why);
        return;
    }
    repair r;
    for (long line = before.first; line <= before.last; ++line)
        r.edits.push_back(in_line(line, 0, "", "//"));
    r.said = part(part_id::fixed_camera_taken_out, before.first);
    f.fix.push_back(std::move(r));
}

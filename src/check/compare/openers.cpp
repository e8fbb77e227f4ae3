/*
 * Turns a line that almost opens an object into a finding that says what keeps it from opening
 * one, and measures and names white space for such messages. near_miss_opener discards lines by
 * first letter and pass, match_form then splits the rest loosely into indentation, keyword, white
 * space and brace, and describe compares those pieces with the strict form from the constant
 * table, gathering one reason per difference. The remaining functions read an object's name after
 * the slashes and report a byte-order mark on the first line. The only shared data are the three
 * constant forms, so calls may come in any order.
 */
#include "check/compare/openers.h"

#include <vector>

#include "check/findings/report.h"
#include "check/scene/scene_tokens.h"
#include "common/scan_rules.h"
#include "scan/scene_scan.h"

namespace {

struct opener_form {
    std::string_view keyword;
    object_choice object;
    finding_id near_miss;
    bool in_groups;            // also opens with two blanks before it, inside a group
    std::size_t blanks_after;  // between "{" and the slashes
};

constexpr opener_form box_form{"box", choose_box, finding_id::box_opener_near_miss, true, 1};
constexpr opener_form camera_form{"camera", choose_camera, finding_id::camera_opener_near_miss, false, 2};
constexpr opener_form light_form{"light_source", choose_light, finding_id::light_opener_near_miss, false, 3};

}  // namespace

// Blanks, tabs and the Unicode spaces that look like blanks.
std::size_t white_run(std::string_view text, std::size_t from)
{
    // space_at gives a length in bytes, so a no-break space counts 2 here, and 0 ends the run.
    std::size_t end = from;
    while (std::size_t space = space_at(text, end))
        end += space;
    return end - from;
}

phrase blanks_named(std::string_view run)
{
    // A tab decides the wording even when other blanks stand beside it. The byte count below
    // equals the number of blanks only once tabs and non-ASCII spaces are ruled out.
    if (run.find('\t') != std::string_view::npos)
        return part(part_id::blanks_tab);
    for (std::size_t at = 0; at < run.size(); ++at)
        if (static_cast<unsigned char>(run[at]) >= 0x80)
            return part(run.substr(at, 2) == "\xC2\xA0" ? part_id::blanks_no_break_space : part_id::blanks_unicode_space,
                        run.substr(at, space_at(run, at)));
    if (run.size() <= 4)
        return part(part_id::blanks_count_word, run.size());
    return part(part_id::plain, run.size());
}

namespace {

// Where the form matches the line: the indentation, keyword, the white space
// before the brace and the brace's position.
struct match {
    std::string_view indent, keyword, before_brace;
    std::size_t brace;
};

std::optional<match> match_form(std::string_view line, const opener_form& form)
{
    std::size_t start = white_run(line, 0);
    if (!starts_with_word(line.substr(start), form.keyword))
        return std::nullopt;
    std::size_t after_keyword = start + form.keyword.size();
    // In "box  {" the keyword ends at 3, the white run is 2 and the brace is expected at 5.
    std::size_t brace = after_keyword + white_run(line, after_keyword);
    if (brace >= line.size() || line[brace] != '{')
        return std::nullopt;
    return match{line.substr(0, start), line.substr(start, form.keyword.size()),
                 line.substr(after_keyword, brace - after_keyword), brace};
}

finding describe(std::string_view line, const opener_form& form, const match& m, long line_number)
{
    std::vector<phrase> reasons;
    bool odd_indent = false;
    for (char c : m.indent)
        odd_indent = odd_indent || static_cast<unsigned char>(c) >= 0x80;
    // One indentation reason at most is given, the tab first. The last branch may then count bytes
    // as blanks.
    if (m.indent.find('\t') != std::string_view::npos)
        reasons.push_back(part(part_id::indented_by_tab));
    else if (odd_indent)
        reasons.push_back(part(part_id::indented_by_space_kind, blanks_named(m.indent)));
    else if (!form.in_groups && !m.indent.empty())
        reasons.push_back(part(part_id::indented_at_all));
    else if (form.in_groups && m.indent.size() != 0 && m.indent.size() != 2)
        reasons.push_back(m.indent.size() == 4       ? part(part_id::indented_four)
                          : m.indent.size() % 2 == 0 ? part(part_id::indented_deeper, blanks_named(m.indent))
                                                     : part(part_id::indented_odd, blanks_named(m.indent)));
    if (m.keyword != form.keyword)
        reasons.push_back(part(part_id::keyword_in_capitals, form.object));
    if (m.before_brace != " ")
        reasons.push_back(part(part_id::blank_before_brace, blanks_named(m.before_brace)));
    std::string_view rest = line.substr(m.brace + 1);
    std::size_t run = white_run(rest, 0);
    std::string_view after = rest.substr(run);
    // The slashes are sought behind any white space, so a missing "//" and a wrong number of
    // blanks before it are told apart.
    if (after.substr(0, 2) != "//")
        reasons.push_back(part(part_id::no_slashes, form.object));
    else if (rest.substr(0, run) != std::string(form.blanks_after, ' '))
        reasons.push_back(part(part_id::blanks_before_slashes, form.blanks_after - 1, blanks_named(rest.substr(0, run))));

    // The finding shows the line up to its slashes when they end within 60 bytes, else the whole
    // line.
    std::size_t slashes = line.find("//", m.brace);
    std::string_view shown = slashes != std::string_view::npos && slashes + 2 <= 60 ? line.substr(0, slashes + 2) : line;
    return make_finding(line_number, form.near_miss, shown, std::move(reasons));
}

}  // namespace

std::optional<finding> near_miss_opener(std::string_view line, int pass, long line_number)
{
    // Most lines fail at their first letter.
    std::size_t start = white_run(line, 0);
    // Setting bit 0x20 turns a capital ASCII letter into its small one, 'B' (0x42) into 'b'
    // (0x62).
    char first = start < line.size() ? static_cast<char>(line[start] | 0x20) : '\0';
    if (pass == 0 ? first != 'b' : first != 'c' && first != 'l')
        return std::nullopt;
    for (const opener_form* form : {&box_form, &camera_form, &light_form}) {
        if ((form == &box_form) != (pass == 0))
            continue;
        if (auto m = match_form(line, *form))
            return describe(line, *form, *m, line_number);
    }
    return std::nullopt;
}

std::string object_name(std::string_view line)
{
    std::size_t slashes = line.find("//");
    if (slashes == std::string_view::npos)
        return "";
    std::string_view name = line.substr(slashes + 2);
    name.remove_prefix(white_run(name, 0));
    while (!name.empty() && is_white(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

std::optional<finding> byte_order_mark(std::string_view first_line)
{
    // Both byte orders of UTF-16 are tested; substr copes with a line shorter than the mark.
    if (first_line.substr(0, 2) == "\xFF\xFE" || first_line.substr(0, 2) == "\xFE\xFF")
        return make_finding(1, finding_id::utf16_scene);
    if (first_line.substr(0, 3) != "\xEF\xBB\xBF")
        return std::nullopt;
    // The opener tests take a C string, so the text behind the three mark bytes is copied to end
    // in a null.
    std::string after(first_line.substr(3));
    const char* rest = after.c_str();
    std::vector<phrase> skipped;
    if (opens_box(rest) || opens_nested_box(rest))
        skipped.push_back(part(part_id::skips_opener_on_line_1, choose_box));
    else if (opens_camera(rest))
        skipped.push_back(part(part_id::skips_opener_on_line_1, choose_camera));
    else if (opens_light_source(rest))
        skipped.push_back(part(part_id::skips_opener_on_line_1, choose_light));
    // The mark is reported even when no opener follows it; the list is then empty.
    return make_finding(1, finding_id::utf8_mark, std::move(skipped));
}

#include "check/openers.h"

#include <vector>

#include "check/report.h"
#include "check/scene_tokens.h"
#include "common/scan_rules.h"
#include "scan/scene_scan.h"

namespace {

struct opener_form {
    std::string_view keyword;
    std::string_view object;     // as a message names it
    std::string_view exact;      // the opener text, as a message shows it
    std::string_view also;       // a second accepted form, or empty
    std::size_t blanks_after;    // between "{" and the slashes
    std::string_view after_text;  // how a message says that number of blanks
};

constexpr opener_form box_form{"box", "box", "box { //", "  box { //", 1, "one blank"};
constexpr opener_form camera_form{"camera", "camera", "camera {  //", "", 2, "two blanks"};
constexpr opener_form light_form{"light_source", "light source", "light_source {   //", "", 3, "three blanks"};

}  // namespace

// Blanks, tabs and the Unicode spaces that look like blanks.
std::size_t white_run(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (std::size_t space = space_at(text, end))
        end += space;
    return end - from;
}

std::string blanks_named(std::string_view run)
{
    if (run.find('\t') != std::string_view::npos)
        return "a tab";
    for (std::size_t at = 0; at < run.size(); ++at)
        if (static_cast<unsigned char>(run[at]) >= 0x80) {
            std::size_t length = space_at(run, at);
            std::string shown = quoted(run.substr(at, length));
            shown = shown.substr(1, shown.size() - 2);
            return (run.substr(at, 2) == "\xC2\xA0" ? "a no-break space (" : "a Unicode space (") + shown + ")";
        }
    switch (run.size()) {
    case 0: return "none";
    case 1: return "one";
    case 2: return "two";
    case 3: return "three";
    case 4: return "four";
    default: return std::to_string(run.size());
    }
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
    std::size_t brace = after_keyword + white_run(line, after_keyword);
    if (brace >= line.size() || line[brace] != '{')
        return std::nullopt;
    return match{line.substr(0, start), line.substr(start, form.keyword.size()),
                 line.substr(after_keyword, brace - after_keyword), brace};
}

std::string describe(std::string_view line, const opener_form& form, const match& m)
{
    std::vector<std::string> reasons;
    bool odd_indent = false;
    for (char c : m.indent)
        odd_indent = odd_indent || static_cast<unsigned char>(c) >= 0x80;
    if (m.indent.find('\t') != std::string_view::npos)
        reasons.push_back("indented by blanks, not by a tab");
    else if (odd_indent)
        reasons.push_back("indented by blanks, not by " + blanks_named(m.indent));
    else if (form.also.empty() && !m.indent.empty())
        reasons.push_back("at the start of the line, not indented");
    else if (!form.also.empty() && m.indent.size() != 0 && m.indent.size() != 2)
        reasons.push_back(m.indent.size() == 4
                              ? "indented by no blanks or two, not four: a box in a group inside a group is not converted"
                          : m.indent.size() % 2 == 0
                              ? "indented by no blanks or two, not " + blanks_named(m.indent) +
                                    ": a box in groups nested more deeply is not converted"
                              : "indented by no blanks or two, not " + blanks_named(m.indent));
    if (m.keyword != form.keyword)
        reasons.push_back(std::string(form.keyword) + " in small letters");
    if (m.before_brace != " ")
        reasons.push_back("one blank before {, not " + blanks_named(m.before_brace));
    std::string_view rest = line.substr(m.brace + 1);
    std::size_t run = white_run(rest, 0);
    std::string_view after = rest.substr(run);
    if (after.substr(0, 2) != "//")
        reasons.push_back("with the comment marker // after the brace and the " + std::string(form.object) +
                          "'s lines below it: an object written on one line, or without //, is not converted");
    else if (rest.substr(0, run) != std::string(form.blanks_after, ' '))
        reasons.push_back(std::string(form.after_text) + " before //, not " + blanks_named(rest.substr(0, run)));

    std::size_t slashes = line.find("//", m.brace);
    std::string_view shown = slashes != std::string_view::npos && slashes + 2 <= 60 ? line.substr(0, slashes + 2) : line;
    std::string text = quoted(shown) + " is not a " + std::string(form.object) + " opener: it must begin \"" +
                       std::string(form.exact) + "\"";
    if (!form.also.empty())
        text += ", or \"" + std::string(form.also) + "\" inside a group";
    text += " (";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        text += (i == 0 ? "" : "; ") + reasons[i];
    return text + "); this " + std::string(form.object) + " is skipped";
}

}  // namespace

std::optional<std::string> near_miss_opener(std::string_view line, int pass)
{
    // Most lines fail at their first letter.
    std::size_t start = white_run(line, 0);
    char first = start < line.size() ? static_cast<char>(line[start] | 0x20) : '\0';
    if (pass == 0 ? first != 'b' : first != 'c' && first != 'l')
        return std::nullopt;
    for (const opener_form* form : {&box_form, &camera_form, &light_form}) {
        if ((form == &box_form) != (pass == 0))
            continue;
        if (auto m = match_form(line, *form))
            return describe(line, *form, *m);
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

std::optional<std::string> byte_order_mark(std::string_view first_line)
{
    if (first_line.substr(0, 2) == "\xFF\xFE" || first_line.substr(0, 2) == "\xFE\xFF")
        return "the scene is saved as UTF-16 (it begins with a byte-order mark): zandrel reads plain bytes and "
               "recognises nothing in it; save the scene as plain text";
    if (first_line.substr(0, 3) != "\xEF\xBB\xBF")
        return std::nullopt;
    std::string text = "the scene begins with a UTF-8 byte-order mark, which zandrel reads as part of line 1";
    std::string after(first_line.substr(3));
    const char* rest = after.c_str();
    const char* skipped = opens_box(rest) || opens_nested_box(rest) ? "box"
                          : opens_camera(rest)                      ? "camera"
                          : opens_light_source(rest)                ? "light source"
                                                                    : nullptr;
    if (skipped != nullptr)
        text += std::string(", so the ") + skipped + " opened on line 1 is skipped";
    return text + "; save the scene without a byte-order mark";
}

// The table of findings and the renderer that makes their text: every
// template well formed, and each directive rendered as the table's header
// says.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "check/scene/decimal_comma.h"
#include "check/findings/findings.h"
#include "check/findings/report.h"

namespace {

// The problems of a template: a directive that is not one of the
// renderer's, an argument that is no digit, an alternative with a brace or
// a mark in it.
std::string template_problem(std::string_view text)
{
    // Each pass handles one directive and resumes just after its argument digit, so in "%2 %q0"
    // the passes start at 0 and 3. A literal percent sign cannot pass: the second mark of "%%"
    // stands where the digit must be.
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
        std::size_t end = at + 1;
        // The name stops at the first character that is not a lower-case letter, so it is "select"
        // in "%select{a|b}1" and empty in "%2".
        while (end < text.size() && text[end] >= 'a' && text[end] <= 'z')
            ++end;
        const std::string_view directive = text.substr(at + 1, end - at - 1);
        const std::set<std::string_view> known = {"", "q", "e", "ordinal", "select", "plural", "join"};
        if (!known.contains(directive))
            return std::string("unknown directive %").append(directive);
        const bool takes_choices = directive == "select" || directive == "plural" || directive == "join";
        // This works both ways: "%select0" fails for lack of choices and "%q{a}0" for having them.
        // The length test comes first because the name may run to the end of the text.
        if (takes_choices != (end < text.size() && text[end] == '{'))
            return std::string("choices wrong for %").append(directive);
        if (takes_choices) {
            // The first closing brace ends the choices, so they cannot nest.
            const std::size_t close = text.find('}', end);
            if (close == std::string_view::npos)
                return "choices not closed";
            const std::string_view choices = text.substr(end + 1, close - end - 1);
            if (choices.find_first_of("{%") != std::string_view::npos)
                return "a brace or a mark among the choices";
            // A lone choice passes for select, and join holds a separator such as "; ", which
            // needs no bar.
            if (directive == "plural" && choices.find('|') == std::string_view::npos)
                return "%plural without two forms";
            // Stepping past the brace lets the digit check below serve directives with and without
            // choices alike.
            end = close + 1;
        }
        // An argument is one digit: "%12" means argument 1 followed by the text "2".
        if (end >= text.size() || text[end] < '0' || text[end] > '9')
            return std::string("no argument after %").append(directive);
        at = end + 1;
    }
    return "";
}

}  // namespace

// The ids come from casting a counter, so this covers every kind only while the enum values run
// from 0 without gaps up to the count.
TEST(findings, every_template_is_well_formed_and_every_name_is_one_kind)
{
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < finding_kinds(); ++i) {
        const auto id = static_cast<finding_id>(i);
        EXPECT_EQ(template_problem(template_of(id)), "") << name_of(id);
        EXPECT_FALSE(template_of(id).empty()) << name_of(id);
        // The insertion reports false for a name already in the set, so two findings that share a
        // name fail here.
        EXPECT_TRUE(names.insert(name_of(id)).second) << name_of(id);
    }
    // Parts need only be well formed; an empty template or a repeated name is accepted for them.
    for (std::size_t i = 0; i < part_kinds(); ++i) {
        const auto id = static_cast<part_id>(i);
        EXPECT_EQ(template_problem(template_of(id)), "") << name_of(id);
    }
    // The checker is itself tested, since one that accepted everything would pass both loops
    // above.
    EXPECT_EQ(template_problem("%2 %q0 %select{a|b}1 %plural{a|b}0 %join{; }3"), "");
    EXPECT_NE(template_problem("%x0"), "");
    EXPECT_NE(template_problem("%select{a|{b}0"), "");
    EXPECT_NE(template_problem("%q"), "");
    EXPECT_NE(template_problem("%plural{a}0"), "");
}

// Whole texts are compared, so rewording a part's template means changing its case here too. The
// numbers are picked for their edges: 13 takes "th" although it ends in 3, and a count of 0 takes
// the plural.
TEST(findings, each_directive_renders_its_argument)
{
    using enum part_id;
    struct {
        phrase p;
        std::string text;
    } cases[] = {
        {part(plain, 12), "12"},
        {part(plain, -0.5), "-0.5"},
        {part(plain, 0.4f), "0.4"},  // a float as zandrel reads it, not the double it widens to
        {part(plain, "as it is \"x\""), "as it is \"x\""},
        {part(quoted_text, "a\tb \"c\""), "\"a\\tb \\\"c\\\"\""},
        {part(blanks_no_break_space, "\xC2\xA0"), "a no-break space (\\u00A0)"},  // %e
        {part(role_transform, 2), "the 2nd transform line"},
        {part(role_nth_line, 13), "the 13th line"},
        {part(axis, 0), "x"},
        {part(axis, 2), "z"},
        {part(object_kind, choose_light), "light source"},
        {part(box_count, 1), "1 box"},
        {part(box_count, 0), "0 boxes"},
        {part(light_source_count, 2), "2 light sources"},
        {part(vector3, 1.0, -2.5, 1e20), "<1, -2.5, 1e+20>"},
        {part(point, 3, -4, 5), "3 -4 5"},
        {part(the_boxes, std::vector<phrase>{part(quoted_text, "A")}), "the boxes \"A\""},
        {part(the_boxes, std::vector<phrase>{part(quoted_text, "A"), part(quoted_text, "B"), part(more_boxes, 4)}),
         "the boxes \"A\", \"B\" and 4 more"},
        {part(flat_along, std::vector<phrase>{part(axis, 0), part(axis, 1), part(axis, 2)}),
         ": its size along x and y and z is 0 after the cut toward zero"},
        {part(vector_of, std::vector<phrase>{part(plain, 1), part(plain, 2)}), "<1, 2>"},
        {part(so_consequences, no_part()), ", so "},
        {part(summary, part(brush_count, 1), part(player_start_count, 0), part(light_count, 2), part(warning_count, 1)),
         "1 brush, 0 player starts, 2 lights; 1 warning"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rendered(c.p), c.text) << name_of(c.p.id);
}

// A finding's text is its template with its arguments, parts within parts.
TEST(findings, a_finding_renders_with_its_parts)
{
    // The nested part gives the opening words, 2 becomes "2nd" and 9 the line number in the text;
    // the leading 18 does not appear in it.
    finding f = make_finding(18, finding_id::box_in_hole, part(part_id::object_named, choose_box, "Hole"), 2, 9);
    EXPECT_EQ(rendered(f),
              "box \"Hole\" is the 2nd object of the difference on line 9, which the scene cuts out of the first: "
              "zandrel makes it a solid brush, which fills what the scene leaves open");
    EXPECT_TRUE(f.is_warning());
    finding note = make_finding(1, finding_id::reader_begins_here, choose_camera);
    EXPECT_EQ(rendered(note), "the camera that reads it begins here; it has fewer lines than it should");
    EXPECT_FALSE(note.is_warning());
    // A missing optional part leaves no trace.
    EXPECT_EQ(rendered(make_finding(3, finding_id::utf8_mark, no_part())),
              "the scene begins with a UTF-8 byte-order mark, which zandrel reads as part of line 1; save the scene "
              "without a byte-order mark");
    // With the part given, the text gains only the clause before the semicolon, its comma
    // included.
    EXPECT_EQ(rendered(make_finding(3, finding_id::utf8_mark, part(part_id::skips_opener_on_line_1, choose_camera))),
              "the scene begins with a UTF-8 byte-order mark, which zandrel reads as part of line 1, so the camera "
              "opened on line 1 is skipped; save the scene without a byte-order mark");
}

// A digit must follow the comma directly: a blank, a minus sign or the end of the line makes the
// answer false.
TEST(findings, a_comma_with_a_digit_against_it_may_be_a_decimal_comma)
{
    struct {
        std::string_view line;
        // The index counts from 0, so 4 in "<1,2,3>" is the second comma.
        std::size_t comma;
        bool decimal;
    } cases[] = {
        {"<64,5, 16>", 3, true}, {"<64, 5, 16>", 3, false}, {"<64,-5>", 3, false}, {"<64,", 3, false},
        {"<1,2,3>", 4, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(comma_without_blank(c.line, c.comma), c.decimal) << c.line;
        // The pointer form is given no length, so it gets a copy that surely ends in a null
        // character. In "<64," that is the character right after the comma.
        const std::string terminated(c.line);
        EXPECT_EQ(comma_without_blank(terminated.c_str() + c.comma), c.decimal) << c.line;
    }
}

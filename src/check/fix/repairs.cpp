/*
 * Makes the edits that keep zandrel from taking an opener, or that let it take one written
 * otherwise, and attaches them to findings. Where no edit can be written, the finding gets the
 * reason in no_fix instead. not_taken_edit only builds an edit; the functions that call it attach
 * the result through set_fix. The openers of a declaration are first gathered with
 * add_declared_opener and then become one repair in repair_declared. An in-line edit names the
 * text it replaces as well as the new one.
 */
#include "check/fix/repairs.h"

#include <string>

#include "check/compare/openers.h"

namespace {

// The text zandrel takes as each opener.
std::string_view opener_text(opener kind)
{
    switch (kind) {
    case opener::box: return "box { //";
    case opener::nested_box: return "  box { //";
    case opener::camera: return "camera {  //";
    case opener::light_source: return "light_source {   /";
    case opener::none: break;
    }
    return "";
}

opener opener_of(object_kind kind)
{
    // Everything but a camera counts as a light source, so a box must not be passed here.
    return kind == object_kind::camera ? opener::camera : opener::light_source;
}

std::string_view exact_opener(object_choice kind)
{
    // The light source gets both slashes here, though opener_text ends after the first: the name
    // behind it must remain a comment for POV-Ray.
    return kind == choose_camera ? "camera {  //" : kind == choose_light ? "light_source {   //" : "box { //";
}

record_after record_of(object_choice kind)
{
    // Falls back to a box just as exact_opener does, so that the opener written and the record
    // expected after it agree.
    return kind == choose_camera ? record_after::camera : kind == choose_light ? record_after::light : record_after::box;
}

void set_fix(finding& f, scene_edit e, record_after record, phrase said)
{
    repair r;
    r.edits.push_back(std::move(e));
    r.record = record;
    r.said = std::move(said);
    // A box's record after its opener is checked as the edit is applied, by
    // the converter's own reading of it; a camera or light made may be a
    // second one, which only a check of the copy weighs.
    r.verified = record == record_after::box;
    f.fix.push_back(std::move(r));
}

// A line that zandrel reads in one piece, its line feed in it.
constexpr std::size_t longest_whole_line = 254;

}  // namespace

std::optional<scene_edit> not_taken_edit(long line, std::uint32_t column, std::size_t length, opener kind,
                                         bool in_comment, phrase& why)
{
    const std::string_view was = opener_text(kind);
    if (column == unknown_column && !in_comment) {
        why = part(part_id::line_too_long);
        return std::nullopt;
    }
    scene_edit e;
    e.first = e.last = line;
    e.in_line = true;
    e.column = column == unknown_column ? scene_edit::at_a_piece : column;
    e.was = std::string(was);
    // A blank more would move every later piece of a longer line by one.
    if (column == 0 && length < longest_whole_line) {
        // With 253 characters the blank makes 254, and the line feed 255, still one piece. A line
        // of 254 is already too long for this.
        e.now = " " + e.was;
        return e;
    }
    // Outside a comment the capital is no way out: POV-Ray's keywords are case-sensitive, so the
    // scene itself would change.
    if (!in_comment) {
        why = part(part_id::line_too_long);
        return std::nullopt;
    }
    e.now = e.was;
    // Leading blanks are passed over, so the nested opener becomes "  Box { //". The arithmetic
    // relies on a lower-case letter being there, which holds for each opener text but the empty
    // one of opener::none.
    const std::size_t letter = e.now.find_first_not_of(' ');
    e.now[letter] = static_cast<char>(e.now[letter] - 'a' + 'A');
    return e;
}

void repair_not_taken(finding& f, const zandrel_record& z, bool in_comment)
{
    const read_piece& p = z.first();
    phrase why;
    // The piece holds the whole line when its line feed is in it.
    std::string_view text = p.text();
    // Starts at the limit, so that a piece without the line's end is never indented. For "box { //
    // A" with a carriage return and line feed, 12 characters, the length becomes 10.
    std::size_t length = longest_whole_line;
    if (p.starts_line && text.ends_with('\n'))
        length = text.size() - 1 - (text.size() > 1 && text[text.size() - 2] == '\r');
    std::optional<scene_edit> e = not_taken_edit(p.line, p.starts_line ? 0 : p.column, length, z.kind, in_comment, why);
    if (!e) {
        f.no_fix.push_back(std::move(why));
        return;
    }
    // Made before the edit is moved away, as it quotes the edit's texts. A longer new text means
    // the line was indented; the capital leaves the length as it was.
    phrase said = e->column == 0 && e->now.size() > e->was.size()
                      ? part(part_id::fixed_not_taken)
                      : part(part_id::fixed_piece_not_taken, e->was, e->now);
    set_fix(f, std::move(*e), record_after::any, std::move(said));
}

void repair_entity_not_taken(finding& f, const object_opening& o, std::string_view line)
{
    // A column of 255 or 510, where a piece of a longer line begins, is kept. As the opener is not
    // in a comment, not_taken_edit then refuses it with a reason.
    const std::uint32_t column = o.column % 255 == 0 ? o.column : 0;
    phrase why;
    std::optional<scene_edit> e = not_taken_edit(o.line, column, line.size(), opener_of(o.kind), false, why);
    if (!e) {
        f.no_fix.push_back(std::move(why));
        return;
    }
    set_fix(f, std::move(*e), record_after::any, part(part_id::fixed_not_taken));
}

void add_declared_opener(declared_openers& d, std::optional<scene_edit> edit, const phrase& why)
{
    constexpr std::size_t most = 64;
    // All or nothing: the first reason, be it an opener that cannot be changed or a 65th edit,
    // drops the edits gathered so far and makes later calls do nothing. A declaration is thus
    // never repaired in part.
    if (!d.why_not.empty())
        return;
    if (!edit)
        d.why_not.push_back(why);
    else if (d.edits.size() == most)
        d.why_not.push_back(part(part_id::too_many_in_declaration, most));
    else
        d.edits.push_back(std::move(*edit));
    if (!d.why_not.empty())
        d.edits.clear();
}

void repair_declared(finding& f, const declared_openers& d, const std::string& name)
{
    if (!d.why_not.empty()) {
        f.no_fix.push_back(d.why_not.front());
        return;
    }
    // With neither edits nor a reason gathered, the finding is left as it is.
    if (d.edits.empty())
        return;
    repair r;
    r.edits = d.edits;
    r.said = part(part_id::fixed_declared, d.edits.size(), name);
    f.fix.push_back(std::move(r));
}

void repair_near_miss(finding& f, std::string_view line, const object_opening& o, object_choice kind)
{
    // The edit replaces the line from column 0, so anything before the opener would be lost with
    // it.
    if (o.in_block || o.flow != flow_kind::none || !o.declared_as.empty() || !o.first_on_line) {
        f.no_fix.push_back(part(part_id::stands_in_block, kind));
        return;
    }
    // The opener up to its "//", or to its "{" with nothing after it.
    std::size_t brace = line.find('{');
    // May run before the test for a missing brace: a search that starts at npos finds nothing.
    std::size_t end = line.find("//", brace);
    if (brace == std::string_view::npos) {
        f.no_fix.push_back(part(part_id::record_not_in_layout, kind));
        return;
    }
    if (end == std::string_view::npos) {
        std::string_view rest = line.substr(brace + 1);
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
            rest.remove_suffix(1);
        // Text after the brace would vanish into the comment that the new opener begins, so only
        // blanks and tabs may stand there.
        if (rest.find_first_not_of(" \t") != std::string_view::npos) {
            f.no_fix.push_back(part(part_id::record_not_in_layout, kind));
            return;
        }
        end = brace + 1 + rest.size();
    } else {
        end += 2;
    }
    scene_edit e;
    e.first = e.last = o.line;
    e.in_line = true;
    e.column = 0;
    // For "box{//Wall" the text replaced is "box{//", and the line becomes "box { //Wall". Without
    // slashes, the blanks after the brace are replaced too.
    e.was = std::string(line.substr(0, end));
    e.now = std::string(exact_opener(kind));
    std::string shown = e.now + std::string(line.substr(end));
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
    // Both the old and the new line must fit in one piece, as the new opener can be longer or
    // shorter than the old.
    if (shown.size() >= longest_whole_line || line.size() >= longest_whole_line) {
        f.no_fix.push_back(part(part_id::line_too_long));
        return;
    }
    set_fix(f, std::move(e), record_of(kind), part(part_id::fixed_opener, shown));
}

void repair_mark(finding& f, object_choice kind)
{
    scene_edit e;
    e.first = e.last = 1;
    e.in_line = true;
    e.column = 0;
    // The three bytes of the UTF-8 mark. The new text stays empty, so the edit deletes them and
    // the opener moves to column 0.
    e.was = "\xEF\xBB\xBF";
    set_fix(f, std::move(e), record_of(kind), part(part_id::fixed_mark));
}

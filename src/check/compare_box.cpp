// A box record as zandrel read it, line by line, against the box block of
// the scene: which line each of its seven reads took, whether that is the
// line the modeller's layout has there, and what the box gets from it.
//
// A read that takes the right line but misreads it (a decimal comma, a
// vector translation with one blank) is reported at that line with what it
// costs. A read that takes another line than the layout's puts the record
// out of step; it is reported once, at the first such line, with everything
// the box loses because of it, and only when it loses something.
#include <algorithm>
#include <optional>
#include <span>

#include "check/brush_checks.h"
#include "check/comparisons.h"
#include "check/openers.h"
#include "common/scan_rules.h"

namespace {

constexpr const char* axis_names[] = {"x", "y", "z"};
constexpr const char* corner_names[] = {"x1", "y1", "z1", "x2", "y2", "z2"};

std::uint16_t items_on(const box_block& b, long line)
{
    for (std::size_t i = 0; i < b.line_count; ++i)
        if (b.lines[i].line == line)
            return b.lines[i].items;
    return 0;
}

// The transforms of the block, as far as they were kept.
std::span<const written_transform> transforms_of(const box_block& b)
{
    return {b.transforms.data(), b.transform_count};
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_white(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_white(text.back()))
        text.remove_suffix(1);
    return text;
}

// A transform's effect in zandrel's own terms: the factors, the angles handed
// to the turn (the y angle negated), or the offsets.
struct effect {
    transform_kind kind = transform_kind::scale;
    bool known = false;
    std::array<double, 3> v{};
};

bool is_identity(const effect& e)
{
    if (!e.known)
        return false;
    double unit = e.kind == transform_kind::scale ? 1.0 : 0.0;
    return e.v[0] == unit && e.v[1] == unit && e.v[2] == unit;
}

bool same(const effect& a, const effect& b)
{
    return a.known && b.known && a.kind == b.kind && a.v == b.v;
}

// What the scene means by a transform statement.
effect meaning_of(const written_transform& w)
{
    effect e;
    e.kind = w.kind;
    const written_value& a = w.argument;
    if (w.kind == transform_kind::matrix || w.kind == transform_kind::block || !a.present || !a.value.known)
        return e;
    if (a.shape.bracketed && (a.shape.components != 3 || a.shape.missing_commas))
        return e;
    if (a.value.size == 1)
        e.v = {a.value.v[0], a.value.v[0], a.value.v[0]};
    else if (a.value.size == 3)
        e.v = {a.value.v[0], a.value.v[1], a.value.v[2]};
    else
        return e;
    if (w.kind == transform_kind::scale)
        for (double& f : e.v)
            if (f == 0)
                f = 1;  // the scene's reader takes a scale by 0 as 1
    if (w.kind == transform_kind::rotate)
        e.v[1] = -e.v[1];
    e.known = true;
    return e;
}

transform_kind kind_of(transform_op op)
{
    switch (op) {
    case transform_op::scale_vector:
    case transform_op::scale_uniform: return transform_kind::scale;
    case transform_op::rotate_vector:
    case transform_op::rotate_axis:
    case transform_op::rotate_axis_nested: return transform_kind::rotate;
    case transform_op::translate_vector:
    case transform_op::translate_axis:
    case transform_op::translate_axis_nested: return transform_kind::translate;
    }
    return transform_kind::scale;
}

// What zandrel did with a transform line: its effects that change the box.
std::vector<effect> effects_of(const transform_slot& t)
{
    std::vector<effect> out;
    for (std::size_t i = 0; i < t.op_count; ++i) {
        const op_seen& op = t.ops[i];
        effect e;
        e.kind = kind_of(op.op);
        e.known = true;
        e.v = op.values;
        if (!is_identity(e))
            out.push_back(e);
    }
    return out;
}

std::string vector_text(const std::array<double, 3>& v)
{
    return std::string("<") + number_text(v[0]) + ", " + number_text(v[1]) + ", " + number_text(v[2]) + ">";
}

// The effect as a transform line writes it.
std::string effect_text(const effect& e)
{
    std::array<double, 3> v = e.v;
    if (e.kind == transform_kind::rotate)
        v[1] = -v[1];
    const char* word = e.kind == transform_kind::scale    ? "scale "
                       : e.kind == transform_kind::rotate ? "rotate "
                                                          : "translate ";
    return word + vector_text(v);
}

const char* keyword_name(transform_kind kind)
{
    switch (kind) {
    case transform_kind::scale: return "scale";
    case transform_kind::rotate: return "rotate";
    case transform_kind::translate: return "translate";
    case transform_kind::matrix: return "matrix";
    default: return "transform";
    }
}

std::string on_line(const written_transform& w)
{
    return std::string("the ") + keyword_name(w.kind) + " on line " + std::to_string(w.line);
}

// What the scene has on a line of the box's block, from the items it holds.
std::string what_line_is(const box_block& b, const read_piece& p, std::uint16_t items)
{
    if (!p.starts_line) {
        // Past a word read, where a piece begins in its line is not known.
        if (p.column == unknown_column)
            return "a later part of line " + std::to_string(p.line) +
                   " (zandrel reads a longer line in pieces of 255)";
        return "the part of line " + std::to_string(p.line) + " after its first " + std::to_string(p.column) +
               " characters (zandrel reads a longer line in pieces of 255)";
    }
    if (items == 0) {
        std::string_view text = trimmed(p.text());
        if (text.empty())
            return "a blank line";
        if (text.front() == '#')
            return "a directive line";
        if (b.close_line != 0 && p.line > b.close_line)
            return "a line after the box";
        return "a comment";
    }
    if (items & item_left_out)
        return "a line of a branch that the scene leaves out";
    if ((items & (item_corner1 | item_corner2)) == (item_corner1 | item_corner2))
        return "the corner line";
    if (items & item_corner1)
        return "the first corner vector alone";
    if (items & item_corner2)
        return "the second corner vector";
    if ((items & item_texture_open) && (items & item_texture_name))
        return "the texture block with its name on the same line";
    if (items & item_texture_open)
        return "the opening of the texture block";
    if ((items & item_texture_name) && (items & item_texture_close))
        return "the texture's name with the block's \"}\" after it";
    if (items & item_texture_name)
        return "the texture's name";
    if (items & item_texture_inner)
        return "a line inside the texture block";
    if (items & item_texture_close)
        return "the close of the texture block";
    if (items & item_transform) {
        for (const written_transform& w : transforms_of(b))
            if (w.line == p.line)
                return std::string("the box's ") + keyword_name(w.kind) + " line";
    }
    if (items & item_close)
        return "the box's closing line";
    return "a line of the box's block that is none of these";
}

std::string role_of(const zandrel_record& z, const read_piece& p)
{
    switch (p.role) {
    case line_role::corner: return "the corner line";
    case line_role::texture_open: return "the opening of the texture block";
    case line_role::texture_name: return "the rest of the texture name's line";
    case line_role::texture_close: return "the close of the texture block";
    case line_role::transform: return "the " + ordinal(p.transform) + " transform line";
    default: break;
    }
    (void)z;
    return "one of its lines";
}

// ---- the corner line ------------------------------------------------------

bool corners_meant(const box_block& b, std::array<float, 6>& values)
{
    for (std::size_t k = 0; k < 2; ++k) {
        const written_value& c = b.corners[k];
        if (!c.present || !c.value.known || (c.value.size != 3 && c.value.size != 1) ||
            (c.shape.bracketed && (c.shape.components != 3 || c.shape.missing_commas)))
            return false;
        // A number alone stands for a vector of three such numbers.
        for (std::size_t i = 0; i < 3; ++i)
            values[3 * k + i] = static_cast<float>(c.value.v[c.value.size == 1 ? 0 : i]);
    }
    return true;
}

std::string corners_text(const std::array<float, 6>& v)
{
    return vector_text({v[0], v[1], v[2]}) + ", " + vector_text({v[3], v[4], v[5]});
}

// The six values zandrel takes, and for those its scan did not reach where
// they come from.
std::string values_taken(const zandrel_record& z)
{
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < 6; ++i) {
        std::string part = std::string(corner_names[i]) + " " + number_text(z.corners_read[i]);
        if (static_cast<int>(i) >= z.corner_scan.numbers)
            part += z.corner_sources[i] != 0 ? " (from the box at line " + std::to_string(z.corner_sources[i]) + ")"
                                             : " (0: no box before gave it)";
        parts.push_back(part);
    }
    return joined(parts);
}

// The values a short scan did not reach, from the line that last set each:
// "it takes from the box at line 3: y2 32 and z2 16".
std::string stand_ins(const char* const* names, const double* values, const long* from, std::size_t first,
                      std::size_t count, const std::string& setter, const std::string& none)
{
    bool one_source = true;
    for (std::size_t i = first; i < count; ++i)
        one_source = one_source && from[i] == from[first];
    std::vector<std::string> parts;
    for (std::size_t i = first; i < count; ++i) {
        std::string part = std::string(names[i]) + " " + number_text(values[i]);
        if (!one_source)
            part += from[i] != 0 ? " from the " + setter + " at line " + std::to_string(from[i]) : ", as " + none;
        parts.push_back(part);
    }
    if (one_source && from[first] != 0)
        return "it takes from the " + setter + " at line " + std::to_string(from[first]) + ": " + joined(parts);
    return "it takes " + joined(parts) + (one_source ? ", as " + none : "");
}

std::string corner_misread(const zandrel_record& z, const box_block& b)
{
    const read_piece& p = z.pieces[1];
    std::string head = quoted(p.text()) + ", the corner line of " + the_object(z) + ", ";
    for (std::size_t k = 0; k < 2; ++k) {
        const vector_shape& s = b.corners[k].shape;
        const char* which = k == 0 ? "first" : "second";
        if (s.bracketed && s.missing_commas)
            return head + "gives its numbers without commas between them, so zandrel takes " + values_taken(z) +
                   ": write each vector as <x, y, z>";
        if (s.bracketed && s.components > 3)
            return head + "has " + std::to_string(s.components) + " numbers in its " + which +
                   " vector, where a corner has 3" +
                   (s.comma_without_blank ? " (a decimal comma? the scene's numbers take a point)" : "") +
                   ", so zandrel takes " + values_taken(z);
    }
    if (z.corner_scan.numbers < 6) {
        double values[6];
        long from[6];
        for (std::size_t i = 0; i < 6; ++i) {
            values[i] = z.corners_read[i];
            from[i] = z.corner_sources[i];
        }
        return head + "gives " + std::to_string(z.corner_scan.numbers) + " of its 6 numbers, so " +
               stand_ins(corner_names, values, from, static_cast<std::size_t>(z.corner_scan.numbers), 6, "box",
                         "no box before gave them");
    }
    std::array<float, 6> meant{};
    if (corners_meant(b, meant))
        return head + "is read as " + corners_text(z.corners_read) + " where the scene has " + corners_text(meant);
    return head + "gives its corners in a form zandrel does not read (it needs two vectors of three numbers), "
                  "so it takes " +
           values_taken(z);
}

// ---- transform lines --------------------------------------------------------

// Why a transform line that zandrel applied nothing from needed more.
std::string why_nothing(const zandrel_record& z, const read_piece& p, const written_transform& w)
{
    std::string_view text = p.text();
    bool nested = z.kind == opener::nested_box;
    const char* indentation = nested ? "four blanks" : "two blanks";
    std::size_t lead = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t'))
        ++lead;
    if (w.kind == transform_kind::matrix || w.kind == transform_kind::block)
        return "zandrel applies only scale, rotate and translate lines, not " + quoted(keyword_name(w.kind));
    if (text.substr(0, lead).find('\t') != std::string_view::npos)
        return std::string("it is indented by a tab, where a transform line begins with ") + indentation;
    if (const std::size_t white = white_run(text, 0); white > lead)
        return "it begins with " + blanks_named(text.substr(0, white)) +
               ", which zandrel does not take as a blank, where a transform line begins with " + indentation;
    if (lead != (nested ? 4u : 2u))
        return "it is indented by " + std::to_string(lead) + " blanks, where a transform line begins with " +
               indentation;
    std::string_view word = text.substr(lead);
    bool lower_word = word.rfind("scale", 0) == 0 || word.rfind("rotate", 0) == 0 || word.rfind("translate", 0) == 0;
    if (!lower_word)
        return "zandrel takes the words scale, rotate and translate in small letters only";
    if (!nested && text.substr(0, 13) == "  translate <")
        return "a vector translation at the top level needs two blanks before \"<\" (\"  translate  <\"); with one "
               "it is read as a one-axis translation, which finds no number, so the box is not moved";
    if (const std::size_t bracket = text.find_first_not_of(' ', 13);
        nested && text.starts_with("    translate ") && bracket != std::string_view::npos && text[bracket] == '<')
        return "a vector translation inside a group needs one blank before \"<\" (\"    translate <\"); with more "
               "it is read as a one-axis translation, which finds no number, so the box is not moved";
    if (w.kind == transform_kind::translate) {
        const written_value& a = w.argument;
        const std::string_view rest = word.substr(std::min(word.size(), word.find_first_of(" \t")));
        const std::size_t first = rest.find_first_not_of(" \t");
        if (first != std::string_view::npos && first + 1 < rest.size() &&
            (rest[first] == 'x' || rest[first] == 'y' || rest[first] == 'z') && rest[first + 1] == '*')
            return "zandrel reads a one-axis translation with its number first (\"translate 8*x\"); with the axis "
                   "first it finds no number, so the box is not moved";
        if (a.present && a.value.known && a.value.size == 1 && !a.shape.bracketed)
            return "a number alone stands for all three axes, so the scene moves the box by " +
                   vector_text({a.value.v[0], a.value.v[0], a.value.v[0]}) +
                   ", while zandrel reads the line as a one-axis translation without its axis letter, so the box is "
                   "not moved; write the vector out";
        return "a one-axis translation needs a number and an axis letter x, y or z (\"translate 8*x\"), so the box "
               "is not moved";
    }
    return "zandrel does not read it as a transform";
}

std::string transform_misread(const zandrel_record& z, const transform_slot& t, const written_transform& w,
                              const effect& meant)
{
    const read_piece& p = z.pieces[t.piece];
    std::string head = quoted(p.text()) + ", the " + ordinal(p.transform) + " transform line of " + the_object(z) + ",";
    std::vector<effect> done = effects_of(t);
    const op_seen* op = nullptr;
    for (std::size_t i = 0; i < t.op_count; ++i)
        if (kind_of(t.ops[i].op) == w.kind || op == nullptr)
            op = &t.ops[i];
    bool ran = false;
    for (std::size_t i = 0; i < t.op_count; ++i)
        ran = ran || t.ops[i].op != transform_op::translate_axis || t.ops[i].took_effect;
    const bool one_axis_only = t.op_count > 0 && std::all_of(t.ops.begin(), t.ops.begin() + static_cast<long>(t.op_count), [](const op_seen& o) {
                                   return (o.op == transform_op::translate_axis || o.op == transform_op::translate_axis_nested) && !o.took_effect;
                               });
    if (t.op_count == 0 || one_axis_only)
        return head + " changes nothing: " + why_nothing(z, p, w);
    (void)ran;
    const vector_shape& shape = w.argument.shape;
    const char* kind = keyword_name(w.kind);
    const bool turn = w.kind == transform_kind::rotate;
    const char* values = w.kind == transform_kind::scale ? "factors" : turn ? "angles" : "offsets";
    if (shape.bracketed && shape.missing_commas)
        return head + " gives its numbers without commas between them, so zandrel takes the " + values + " " +
               number_text(op->values[0]) + ", " +
               number_text(turn ? -op->values[1] : op->values[1]) + " and " + number_text(op->values[2]);
    if (shape.bracketed && shape.components > 3)
        return head + " has " + std::to_string(shape.components) + " numbers, where a " + kind + " has 3" +
               (shape.comma_without_blank ? " (a decimal comma? the scene's numbers take a point)" : "") +
               ", so zandrel takes the " + values + " " + number_text(op->values[0]) + ", " +
               number_text(turn ? -op->values[1] : op->values[1]) + " and " + number_text(op->values[2]);
    switch (op->op) {
    case transform_op::scale_vector:
    case transform_op::translate_vector:
        if (op->scan.numbers < 3) {
            bool scale = op->op == transform_op::scale_vector;
            std::string setter = scale ? "scale" : "vector translation";
            auto first = static_cast<std::size_t>(op->scan.numbers);
            bool flattened = false;
            for (std::size_t i = first; i < 3; ++i)
                flattened = flattened || (scale && op->values[i] == 0);
            return head + " gives " + std::to_string(op->scan.numbers) + " of its 3 " + values + ", so " +
                   stand_ins(axis_names, op->values.data(), op->sources.data(), first, 3, setter,
                             "no " + setter + " came before") +
                   (flattened ? " (the box is flattened)" : "") +
                   // A name in the vector, whose value the scene declares.
                   (meant.known && shape.bracketed && shape.components == 3 && !shape.missing_commas
                        ? ", where the scene means " + effect_text(meant)
                        : std::string());
        }
        break;
    case transform_op::scale_uniform:
        if (op->scan.numbers == 0)
            return head + " gives no factor, so the box keeps its size (factor 1)" +
                   (p.text().find('<') != std::string_view::npos ? "; a vector scale has one blank before \"<\"" : "");
        break;
    case transform_op::rotate_vector:
        if (op->scan.numbers < 3)
            return head + " gives " + std::to_string(op->scan.numbers) + " of its 3 angles, so the turn about " +
                   joined(std::vector<std::string>(axis_names + op->scan.numbers, axis_names + 3)) + " is 0";
        break;
    case transform_op::rotate_axis:
    case transform_op::rotate_axis_nested:
        if (!op->took_effect) {
            std::string text = head + " names no axis x, y or z after its angle, so it ";
            text += op->sources[0] != 0 ? "repeats the turn " + vector_text({op->values[0], -op->values[1], op->values[2]}) +
                                              " of the rotate line at line " + std::to_string(op->sources[0])
                                        : "turns nothing, as no rotate line came before";
            if (p.text().find('<') != std::string_view::npos)
                text += "; a vector rotation has one blank before \"<\"";
            else if (const written_value& a = w.argument; a.present && a.value.known && a.value.size == 1)
                text += ", where the scene turns it by " + vector_text({a.value.v[0], a.value.v[0], a.value.v[0]}) +
                        " (a number alone stands for all three axes)";
            else if (meant.known)
                text += ", where the scene means " + effect_text(meant);
            return text;
        }
        break;
    case transform_op::translate_axis:
    case transform_op::translate_axis_nested: break;
    }
    if (!meant.known && w.argument.present && !w.argument.value.known)
        return head + " is written with a name or an expression, which zandrel cannot read: it takes " +
               (done.empty() ? std::string("nothing from it") : "it as " + effect_text(done.front()));
    std::string applied = done.empty() ? std::string("changes nothing") : "is applied as " + effect_text(done.front());
    return head + " " + applied + (meant.known ? ", where the scene means " + effect_text(meant) : std::string());
}

struct losses {
    bool corners = false;
    bool texture = false;
    std::vector<const written_transform*> transforms;  // not applied, or not as the scene says
    std::vector<long> extra;                            // lines applied that are not the box's
};

std::string consequences(const zandrel_record& z, const box_block& b, const losses& l)
{
    std::vector<std::string> parts;
    if (l.corners) {
        std::array<float, 6> meant{};
        std::string text = "its corners come out " + corners_text(z.corners_read);
        if (corners_meant(b, meant))
            text += " where the scene has " + corners_text(meant);
        parts.push_back(text);
    }
    if (l.texture) {
        std::string text = "its texture name is " + quoted(z.word_found ? z.word : z.texture_written);
        if (z.word_found)
            text += " (from line " + std::to_string(z.word_line) + ")";
        if (!b.has_texture)
            text += " where the box has no texture block";
        else if (!b.name_is_texture_name)
            text += " where its texture block names no texture";
        else
            text += " where the scene has " + quoted(b.texture_name);
        parts.push_back(text);
    }
    if (!l.transforms.empty()) {
        std::vector<std::string> lines;
        for (const written_transform* w : l.transforms)
            lines.push_back(on_line(*w));
        parts.push_back(joined(lines) + (lines.size() == 1 ? " is" : " are") + " not applied");
    }
    for (long line : l.extra)
        parts.push_back("line " + std::to_string(line) + ", which is not one of the box's, is applied to it");
    return joined(parts);
}

void add(findings_out& out, long line, std::string text)
{
    out.push_back({line, true, std::move(text), {}});
}

// The brush's own findings, at the box's opening line. Beside a finding of
// values read otherwise, a brush out of range or flat is that finding's
// consequence, and only the slant of a turn, which comes of the cut alone,
// is told.
void add_brush_warnings(const zandrel_record& z, findings_out& out, bool slant_only = false)
{
    for (const std::string& w : z.brush_warnings)
        if (!slant_only || w.starts_with(square_turn_warning))
            add(out, z.line(), object_named(z) + " " + w);
}

void report_cut_off(const zandrel_record& z, findings_out& out)
{
    int lines = static_cast<int>(z.piece_count) - 1;
    std::string text = "the scene ends inside " + the_object(z) + ": it has " + std::to_string(lines) + " of the " +
                       std::to_string(lines + z.failed_reads) + " lines it reads after its opening line";
    long repeats = 0;
    for (std::size_t i = 0; i < z.transform_count; ++i)
        repeats += z.transforms[i].repeated;
    if (repeats > 0)
        text += ", and the line it read last (line " + std::to_string(z.pieces[z.piece_count - 1].line) +
                ") counts again as " + (repeats == 1 ? "its missing transform line" : "each of its missing transform lines");
    add(out, z.line(), text);
}

// Whether zandrel's reading of a transform line in a plain form is exactly
// the scene's: the operation its form calls for, with all its numbers. The
// numbers are then the same, read from the same text the same way.
bool reads_as_written(const transform_slot& t, const written_transform& w)
{
    const written_value& a = w.argument;
    if (!a.plain || t.repeated || t.op_count == 0)
        return false;
    // A scale by 0 the scene takes as 1; zandrel does not.
    if (w.kind == transform_kind::scale && a.has_zero)
        return false;
    for (std::size_t i = 0; i < t.op_count; ++i) {
        const op_seen& op = t.ops[i];
        bool fits = false;
        switch (w.kind) {
        case transform_kind::scale:
            fits = (a.form == value_form::vector && op.op == transform_op::scale_vector && op.scan.numbers == 3) ||
                   (a.form == value_form::number && op.op == transform_op::scale_uniform && op.scan.numbers == 1);
            break;
        case transform_kind::rotate:
            fits = (a.form == value_form::vector && op.op == transform_op::rotate_vector && op.scan.numbers == 3) ||
                   (a.form == value_form::axis &&
                    (op.op == transform_op::rotate_axis || op.op == transform_op::rotate_axis_nested) && op.took_effect);
            break;
        case transform_kind::translate:
            fits = (a.form == value_form::vector && op.op == transform_op::translate_vector && op.scan.numbers == 3) ||
                   (a.form == value_form::axis &&
                    (op.op == transform_op::translate_axis || op.op == transform_op::translate_axis_nested) &&
                    op.took_effect);
            break;
        default: break;
        }
        if (!fits)
            return false;
    }
    return t.op_count == 1;
}

// The record in the modeller's layout all through, each line holding what
// the layout has there, in the plain forms zandrel reads as written: the box
// is exactly the scene's, and nothing needs working out.
bool reads_as_written(const zandrel_record& z, const box_block& b)
{
    if (z.failed_reads != 0 || z.piece_count != 8 || !b.complete || b.transform_count != 3 ||
        z.transform_count != 3 || z.corner_scan.numbers != 6)
        return false;
    const read_piece& corner = z.pieces[1];
    const read_piece& open = z.pieces[2];
    const read_piece& rest = z.pieces[3];
    const read_piece& close = z.pieces[4];
    if (!corner.starts_line || items_on(b, corner.line) != (item_corner1 | item_corner2) || !b.corners[0].plain ||
        !b.corners[1].plain || b.corners[0].line != corner.line || b.corners[1].line != corner.line)
        return false;
    if (!open.starts_line || items_on(b, open.line) != item_texture_open)
        return false;
    if (!(z.word_found && b.has_texture && b.name_is_texture_name && b.name_line == z.word_line &&
          b.texture_name == z.word) ||
        (items_on(b, rest.line) & ~item_texture_name) != 0)
        return false;
    if (!close.starts_line || items_on(b, close.line) != item_texture_close)
        return false;
    for (std::size_t k = 0; k < 3; ++k) {
        const transform_slot& t = z.transforms[k];
        const read_piece& p = z.pieces[t.piece];
        const written_transform& w = b.transforms[k];
        if (!p.starts_line || w.line != p.line || !reads_as_written(t, w))
            return false;
    }
    return true;
}

// The block with every plain value worked out from its line's text.
box_block resolved(const box_block& b, const scene_reading& r)
{
    box_block out = b;
    auto resolve = [&](written_value& w) {
        if (w.plain) {
            w.value = value_of(w, recent_line(r, w.line));
            w.plain = false;
        }
    };
    resolve(out.corners[0]);
    resolve(out.corners[1]);
    for (std::size_t k = 0; k < out.transform_count; ++k)
        resolve(out.transforms[k].argument);
    return out;
}

}  // namespace

bool compare_plain_box(const zandrel_record& z, const plain_box& b, findings_out& out)
{
    if (z.failed_reads != 0 || z.piece_count != 8 || z.transform_count != 3 || z.corner_scan.numbers != 6)
        return false;
    const long line = b.line;
    const read_piece& corner = z.pieces[1];
    const read_piece& open = z.pieces[2];
    const read_piece& rest = z.pieces[3];
    const read_piece& close = z.pieces[4];
    if (!corner.starts_line || corner.line != line + 1 || !open.starts_line || open.line != line + 2)
        return false;
    if (!(z.word_found && b.name_is_texture_name && z.word_line == line + 3 && z.word == b.texture_name) ||
        rest.line != line + 3 || !close.starts_line || close.line != line + 4)
        return false;
    for (std::size_t k = 0; k < 3; ++k) {
        const transform_slot& t = z.transforms[k];
        const read_piece& p = z.pieces[t.piece];
        if (!p.starts_line || p.line != line + 5 + static_cast<long>(k) || !reads_as_written(t, (*b.transforms)[k]))
            return false;
    }
    add_brush_warnings(z, out);
    return true;
}

void compare_box(const zandrel_record& z, const box_block& block, const scene_reading& r, findings_out& out)
{
    if (reads_as_written(z, block)) {
        add_brush_warnings(z, out);
        return;
    }
    const box_block b = resolved(block, r);
    const std::size_t before = out.size();
    if (z.failed_reads > 0) {
        report_cut_off(z, out);
        return;
    }
    if (!b.complete || z.piece_count < 8) {
        add_brush_warnings(z, out);
        return;
    }

    // The first read that took another line than the layout's.
    std::optional<std::pair<std::size_t, std::string>> misfit;  // the piece and what the line is
    auto out_of_step = [&](std::size_t piece, std::string what) {
        if (!misfit)
            misfit = {piece, std::move(what)};
    };
    losses lost;

    // The corner line.
    const read_piece& corner = z.pieces[1];
    std::uint16_t items = items_on(b, corner.line);
    std::array<float, 6> meant{};
    bool corners_known = corners_meant(b, meant);
    bool corners_right = corners_known && meant == z.corners_read;
    // A piece that begins its line and holds what the layout has there fits,
    // however long the line: the rest of it is the next read's.
    if (corner.starts_line && items == (item_corner1 | item_corner2)) {
        if (!corners_right)
            add(out, corner.line, corner_misread(z, b));
    } else {
        out_of_step(1, what_line_is(b, corner, items));
        lost.corners = !corners_right;
    }

    // The texture block: its opening, the name, the rest of the name's line, its close.
    const read_piece& open = z.pieces[2];
    items = items_on(b, open.line);
    if (!(open.starts_line && items == item_texture_open))
        out_of_step(2, what_line_is(b, open, items));
    bool texture_right = z.word_found && b.has_texture && b.name_is_texture_name && b.name_line == z.word_line &&
                         b.texture_name == z.word;
    if (!texture_right) {
        const bool same_line = b.has_texture && b.name_line == z.word_line && b.name_is_texture_name;
        // "T}": the block's close against the name; the lines after it are read out of step.
        const bool brace_after = z.word.size() > b.texture_name.size() && z.word.starts_with(b.texture_name) &&
                                 z.word[b.texture_name.size()] == '}';
        if (!misfit && same_line && z.word.size() >= line_capacity - 1 && b.texture_name.starts_with(z.word)) {
            add(out, z.word_line,
                "the texture name on line " + std::to_string(z.word_line) + " of " + the_object(z) +
                    " is longer than 255 characters: zandrel cuts it to " + quoted(z.word));
        } else if (!misfit && same_line && !brace_after) {
            add(out, z.word_line,
                "zandrel takes the word " + quoted(z.word) + " on line " + std::to_string(z.word_line) +
                    " as the texture name of " + the_object(z) + ", where the scene's texture name is " +
                    quoted(b.texture_name));
        } else if (!misfit && b.has_texture && !b.name_is_texture_name) {
            add(out, z.word_line,
                "the texture block of " + the_object(z) + " names no texture: zandrel takes its first word, " +
                    quoted(z.word) + " on line " + std::to_string(z.word_line) +
                    ", as the texture name; begin the block with the name of a texture of the map's wad");
        } else {
            lost.texture = true;
        }
    }
    const read_piece& rest = z.pieces[3];
    items = items_on(b, rest.line);
    if ((items & ~item_texture_name) != 0) {
        if ((items & item_texture_close) && (items & item_texture_name)) {
            out_of_step(3, "the texture's name with the block's \"}\" after it");
        } else {
            // The rest of the line the word stands on: what the line holds.
            read_piece whole = rest;
            whole.starts_line = true;
            whole.column = 0;
            out_of_step(3, what_line_is(b, whole, items));
        }
    }
    const read_piece& close = z.pieces[4];
    items = items_on(b, close.line);
    if (!(close.starts_line && items == item_texture_close))
        out_of_step(4, what_line_is(b, close, items) +
                           (b.has_texture && b.texture_close_line == 0 ? " (the texture block has no \"}\" of its own)" : ""));

    // The three transform lines, each against the box's transform on its line.
    std::span<const written_transform> transforms = transforms_of(b);
    std::vector<bool> read(transforms.size(), false);
    std::optional<std::size_t> idle;  // the first transform read that took a line without one
    for (std::size_t k = 0; k < z.transform_count; ++k) {
        const transform_slot& t = z.transforms[k];
        const read_piece& p = z.pieces[t.piece];
        std::vector<effect> done = effects_of(t);
        std::vector<std::size_t> here;
        for (std::size_t i = 0; i < transforms.size(); ++i)
            if (transforms[i].line == p.line && !read[i])
                here.push_back(i);
        if (here.empty() || !p.starts_line) {
            if (!done.empty()) {
                lost.extra.push_back(p.line);
                out_of_step(t.piece, what_line_is(b, p, items_on(b, p.line)));
            } else if (!idle) {
                idle = t.piece;
            }
            continue;
        }
        // Zandrel takes the first transform of the line; any other after it is not read.
        const written_transform& w = transforms[here.front()];
        read[here.front()] = true;
        effect meant_here = meaning_of(w);
        // A turn by whole turns that zandrel leaves out is the scene's turn too.
        const bool whole_turns = meant_here.known && meant_here.kind == transform_kind::rotate &&
                                 std::all_of(meant_here.v.begin(), meant_here.v.end(), is_whole_turn);
        bool right = is_identity(meant_here) || (whole_turns && done.empty())
                         ? done.empty()
                         : done.size() == 1 && same(done.front(), meant_here);
        if (!right)
            add(out, p.line, transform_misread(z, t, w, meant_here));
        for (std::size_t j = 1; j < here.size(); ++j)
            if (!is_identity(meaning_of(transforms[here[j]]))) {
                lost.transforms.push_back(&transforms[here[j]]);
                read[here[j]] = true;
                out_of_step(t.piece, "a line with two transforms, of which zandrel takes the first");
            }
    }
    for (std::size_t i = 0; i < transforms.size(); ++i)
        if (!read[i] && !is_identity(meaning_of(transforms[i])))
            lost.transforms.push_back(&transforms[i]);

    if (lost.corners || lost.texture || !lost.transforms.empty() || !lost.extra.empty()) {
        if (!misfit && idle)
            misfit = {*idle, what_line_is(b, z.pieces[*idle], items_on(b, z.pieces[*idle].line))};
        if (misfit && misfit->first == 2 && (items_on(b, z.pieces[2].line) & item_texture_name)) {
            // The texture block written on its opening line: the name is lost.
            const read_piece& p = z.pieces[2];
            add(out, p.line,
                quoted(p.text()) + " holds the texture block's opening and its name on one line: zandrel reads it "
                                   "as the opening of the texture block of " +
                    the_object(z) + " and takes the next word, " + quoted(z.word) + " on line " +
                    std::to_string(z.word_line) + ", as the texture name" +
                    (lost.corners || !lost.transforms.empty() || !lost.extra.empty()
                         ? ", so " + consequences(z, b, {lost.corners, false, lost.transforms, lost.extra})
                         : std::string()) +
                    "; write the block as \"texture {\", the name and \"}\" on lines of their own");
        } else if (misfit && misfit->first == 3 && z.word == "{" && b.has_texture &&
                   b.texture_open_line < z.word_line && z.word_line < b.name_line) {
            // "texture" alone on its line and its "{" on the next: the brace is the word read.
            add(out, z.word_line,
                "\"{\" on line " + std::to_string(z.word_line) + ", the brace of the texture block whose \"texture\" "
                "stands alone on line " + std::to_string(b.texture_open_line) + ", is read as the texture name of " +
                    the_object(z) + ", so " + consequences(z, b, lost) + "; write \"texture {\" on one line");
        } else if (misfit) {
            const read_piece& p = z.pieces[misfit->first];
            // The rest of the texture word's line is shown as its whole line.
            std::string_view shown = misfit->first == 3 && !recent_line(r, p.line).empty() ? recent_line(r, p.line)
                                                                                            : p.text();
            add(out, p.line,
                quoted(shown) + ", " + misfit->second + ", is read as " + role_of(z, p) + " of " + the_object(z) +
                    ", so " + consequences(z, b, lost));
        } else if (!lost.transforms.empty()) {
            // In step all through: the box simply has more transforms than zandrel reads.
            const written_transform& w = *lost.transforms.front();
            long index = static_cast<long>(&w - b.transforms.data()) + 1;
            std::string_view text = recent_line(r, w.line);
            add(out, w.line,
                quoted(text) + ", the " + ordinal(index) + " transform line of " + the_object(z) +
                    ", is not applied: zandrel takes only three transform lines" +
                    (lost.transforms.size() > 1 || lost.corners || lost.texture || !lost.extra.empty()
                         ? ", so " + consequences(z, b, lost)
                         : std::string()));
        } else if (lost.texture) {
            add(out, z.word_line,
                "zandrel takes " + quoted(z.word) + " on line " + std::to_string(z.word_line) +
                    " as the texture name of " + the_object(z) + ", so " + consequences(z, b, lost));
        } else {
            add(out, z.line(), "zandrel reads " + the_object(z) + " in step, but " + consequences(z, b, lost));
        }
    }
    add_brush_warnings(z, out, out.size() != before);
}

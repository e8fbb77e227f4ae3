// A box record against the box block of the scene: the findings chosen from
// what the lining up of the two found (box_lineup.h).
//
// A read that takes the right line but misreads it (a decimal comma, a
// vector translation with one blank) is reported at that line with what it
// costs. A read that takes another line than the layout's puts the record
// out of step; it is reported once, at the first such line, with everything
// the box loses because of it, and only when it loses something.
#include <algorithm>

#include "check/compare/box_lineup.h"
#include "check/compare/brush_checks.h"
#include "check/compare/comparisons.h"
#include "check/findings/finding_parts.h"
#include "check/compare/openers.h"
#include "check/fix/copy_writer.h"
#include "check/fix/record_repair.h"

namespace {

using enum finding_id;

// ---- the corner line ------------------------------------------------------

phrase corners_part(const std::array<float, 6>& v)
{
    return part(part_id::corners, vector_part({v[0], v[1], v[2]}), vector_part({v[3], v[4], v[5]}));
}

// The six values zandrel takes, and for those its scan did not reach where
// they come from.
std::vector<phrase> values_taken(const zandrel_record& z)
{
    std::vector<phrase> parts;
    for (std::size_t i = 0; i < 6; ++i) {
        phrase name = part(part_id::corner_name, i);
        const double value = z.corners_read[i];
        if (static_cast<int>(i) < z.corner_scan.numbers)
            parts.push_back(part(part_id::named_value, std::move(name), value));
        else if (z.corner_sources[i] != 0)
            parts.push_back(part(part_id::named_value_from_box, std::move(name), value, z.corner_sources[i]));
        else
            parts.push_back(part(part_id::named_value_from_no_box, std::move(name), value));
    }
    return parts;
}

// What set the values a short scan did not reach: a box, a scale or a
// vector translation (the %select of part setter).
enum setter_choice : int { set_by_box, set_by_scale, set_by_translation };

// The values a short scan did not reach, from the line that last set each:
// "it takes from the box at line 3: y2 32 and z2 16".
phrase stand_ins(const std::vector<phrase>& names, const double* values, const long* from, std::size_t first,
                 std::size_t count, setter_choice setter)
{
    bool one_source = true;
    for (std::size_t i = first; i < count; ++i)
        one_source = one_source && from[i] == from[first];
    std::vector<phrase> parts;
    for (std::size_t i = first; i < count; ++i) {
        if (one_source)
            parts.push_back(part(part_id::named_value, names[i], values[i]));
        else if (from[i] != 0)
            parts.push_back(part(part_id::named_value_from, names[i], values[i], part(part_id::setter, setter), from[i]));
        else
            parts.push_back(part(part_id::named_value_as, names[i], values[i], part(part_id::setter_none, setter)));
    }
    if (one_source && from[first] != 0)
        return part(part_id::takes_from_one, part(part_id::setter, setter), from[first], std::move(parts));
    if (one_source)
        return part(part_id::takes_as, std::move(parts), part(part_id::setter_none, setter));
    return part(part_id::takes, std::move(parts));
}

std::vector<phrase> decimal_comma_if(bool comma_without_blank)
{
    return comma_without_blank ? std::vector<phrase>{part(part_id::decimal_comma)} : no_part();
}

void add_corner_misread(const zandrel_record& z, const box_block& b, findings_out& out)
{
    const read_piece& p = z.pieces[1];
    phrase head = part(part_id::corner_line_head, p.text(), the_object(z));
    for (std::size_t k = 0; k < 2; ++k) {
        const vector_shape& s = b.corners[k].shape;
        if (s.bracketed && s.missing_commas) {
            std::array<float, 6> meant{};
            add(out, p.line, corners_without_commas, std::move(head), values_taken(z),
                corners_meant(b, meant) ? std::vector<phrase>{part(part_id::where_scene_has, corners_part(meant))}
                                        : no_part());
            return;
        }
        if (s.bracketed && s.components > 3) {
            add(out, p.line, corner_too_many_numbers, std::move(head), s.components, k,
                decimal_comma_if(s.comma_without_blank), values_taken(z));
            return;
        }
    }
    if (z.corner_scan.numbers < 6) {
        std::vector<phrase> names;
        double values[6];
        long from[6];
        for (std::size_t i = 0; i < 6; ++i) {
            names.push_back(part(part_id::corner_name, i));
            values[i] = z.corners_read[i];
            from[i] = z.corner_sources[i];
        }
        add(out, p.line, corners_short, std::move(head), z.corner_scan.numbers,
            stand_ins(names, values, from, static_cast<std::size_t>(z.corner_scan.numbers), 6, set_by_box));
        return;
    }
    std::array<float, 6> meant{};
    if (corners_meant(b, meant))
        add(out, p.line, corners_read_otherwise, std::move(head), corners_part(z.corners_read), corners_part(meant));
    else
        add(out, p.line, corners_unreadable, std::move(head), values_taken(z));
}

// ---- the texture word -------------------------------------------------------

void add_texture_finding(const zandrel_record& z, const box_block& b, texture_reading reading, findings_out& out)
{
    switch (reading) {
    case texture_reading::cut:
        add(out, z.word_line, texture_name_cut, z.word_line, the_object(z), z.word);
        break;
    case texture_reading::other_word:
        add(out, z.word_line, texture_word_otherwise, z.word, z.word_line, the_object(z), b.texture_name);
        break;
    case texture_reading::no_name:
        add(out, z.word_line, texture_names_no_texture, the_object(z), z.word, z.word_line);
        break;
    case texture_reading::right:
    case texture_reading::lost: break;
    }
}

// ---- transform lines --------------------------------------------------------

// The index of a transform's values in the templates: factors, angles, offsets.
int values_choice(transform_kind kind)
{
    return kind == transform_kind::scale ? 0 : kind == transform_kind::rotate ? 1 : 2;
}

// The effect as a transform line writes it: "rotate <0, 0, 90>".
phrase effect_part(const effect& e)
{
    std::array<double, 3> v = e.v;
    if (e.kind == transform_kind::rotate)
        v[1] = -v[1];
    return part(part_id::transform_text, values_choice(e.kind), vector_part(v));
}

std::vector<phrase> scene_means(const effect& meant)
{
    return meant.known ? std::vector<phrase>{part(part_id::scene_means, effect_part(meant))} : no_part();
}

// A translate line that zandrel reads as a one-axis translation without
// finding its axis.
void add_translate_without_axis(const read_piece& p, const written_transform& w, std::string_view word, phrase head,
                                findings_out& out)
{
    const written_value& a = w.argument;
    const std::string_view rest = word.substr(std::min(word.size(), word.find_first_of(" \t")));
    const std::size_t first = rest.find_first_not_of(" \t");
    if (first != std::string_view::npos && first + 1 < rest.size() &&
        (rest[first] == 'x' || rest[first] == 'y' || rest[first] == 'z') && rest[first + 1] == '*')
        add(out, p.line, translate_axis_first, std::move(head));
    else if (a.present && a.value.known && a.value.size == 1 && !a.shape.bracketed)
        add(out, p.line, translate_number_alone, std::move(head),
            vector_part({a.value.v[0], a.value.v[0], a.value.v[0]}));
    else
        add(out, p.line, translate_without_axis, std::move(head));
}

// Why a transform line that zandrel applied nothing from needed more.
void add_why_nothing(const zandrel_record& z, const read_piece& p, const written_transform& w, phrase head,
                     findings_out& out)
{
    std::string_view text = p.text();
    const bool nested = z.kind == opener::nested_box;
    phrase indentation = part(part_id::transform_indentation, nested);
    std::size_t lead = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t'))
        ++lead;
    const std::string_view word = text.substr(lead);
    const bool lower_word = word.starts_with("scale") || word.starts_with("rotate") || word.starts_with("translate");
    const std::size_t bracket = text.find_first_not_of(' ', 13);
    if (w.kind == transform_kind::matrix || w.kind == transform_kind::block)
        add(out, p.line, transform_never_applied, std::move(head), keyword_choice(w.kind));
    else if (text.substr(0, lead).find('\t') != std::string_view::npos)
        add(out, p.line, transform_indented_by_tab, std::move(head), std::move(indentation));
    else if (const std::size_t white = white_run(text, 0); white > lead)
        add(out, p.line, transform_begins_with_space, std::move(head), blanks_named(text.substr(0, white)),
            std::move(indentation));
    else if (lead != (nested ? 4u : 2u))
        add(out, p.line, transform_indented_otherwise, std::move(head), lead, std::move(indentation));
    else if (!lower_word)
        add(out, p.line, transform_in_capitals, std::move(head));
    else if (!nested && text.substr(0, 13) == "  translate <")
        add(out, p.line, translate_one_blank, std::move(head));
    else if (nested && text.starts_with("    translate ") && bracket != std::string_view::npos && text[bracket] == '<')
        add(out, p.line, translate_more_blanks, std::move(head));
    else if (w.kind == transform_kind::translate)
        add_translate_without_axis(p, w, word, std::move(head), out);
    else
        add(out, p.line, transform_not_read, std::move(head));
}

// The operation of a line read in step that stands for its misreading: the
// first of the line's own kind, else the last.
const op_seen* telling_op(const transform_slot& t, transform_kind kind)
{
    const op_seen* op = nullptr;
    for (std::size_t i = 0; i < t.op_count; ++i)
        if (kind_of(t.ops[i].op) == kind || op == nullptr)
            op = &t.ops[i];
    return op;
}

// A vector scale or translation that gives fewer than its three numbers.
void add_short_vector(const read_piece& p, const written_transform& w, const op_seen& op, const effect& meant,
                      phrase head, findings_out& out)
{
    const bool scale = op.op == transform_op::scale_vector;
    const auto first = static_cast<std::size_t>(op.scan.numbers);
    bool flattened = false;
    for (std::size_t i = first; i < 3; ++i)
        flattened = flattened || (scale && op.values[i] == 0);
    std::vector<phrase> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(part(part_id::axis, i));
    const vector_shape& shape = w.argument.shape;
    // A name in the vector, whose value the scene declares.
    const bool named = meant.known && shape.bracketed && shape.components == 3 && !shape.missing_commas;
    add(out, p.line, transform_short, std::move(head), op.scan.numbers, values_choice(w.kind),
        stand_ins(names, op.values.data(), op.sources.data(), first, 3, scale ? set_by_scale : set_by_translation),
        flattened ? std::vector<phrase>{part(part_id::box_flattened)} : no_part(),
        named ? scene_means(meant) : no_part());
}

// A one-axis rotation without its axis letter.
void add_rotate_without_axis(const read_piece& p, const written_transform& w, const op_seen& op, const effect& meant,
                             phrase head, findings_out& out)
{
    phrase what = op.sources[0] != 0
                      ? part(part_id::repeats_turn, vector_part({op.values[0], -op.values[1], op.values[2]}),
                             op.sources[0])
                      : part(part_id::turns_nothing);
    std::vector<phrase> hint;
    const written_value& a = w.argument;
    if (p.text().find('<') != std::string_view::npos)
        hint.push_back(part(part_id::vector_rotate_blank));
    else if (a.present && a.value.known && a.value.size == 1)
        hint.push_back(part(part_id::number_alone_turn, vector_part({a.value.v[0], a.value.v[0], a.value.v[0]})));
    else
        hint = scene_means(meant);
    add(out, p.line, rotate_without_axis, std::move(head), std::move(what), std::move(hint));
}

// A misreading that the operation's own scan tells: too few numbers, no
// factor, no axis. False when it tells none.
bool add_short_scan(const read_piece& p, const written_transform& w, const op_seen& op, const effect& meant,
                    phrase& head, findings_out& out)
{
    switch (op.op) {
    case transform_op::scale_vector:
    case transform_op::translate_vector:
        if (op.scan.numbers >= 3)
            return false;
        add_short_vector(p, w, op, meant, std::move(head), out);
        return true;
    case transform_op::scale_uniform:
        if (op.scan.numbers != 0)
            return false;
        add(out, p.line, scale_without_factor, std::move(head),
            p.text().find('<') != std::string_view::npos ? std::vector<phrase>{part(part_id::vector_scale_blank)}
                                                        : no_part());
        return true;
    case transform_op::rotate_vector: {
        if (op.scan.numbers >= 3)
            return false;
        std::vector<phrase> axes;
        for (int i = op.scan.numbers; i < 3; ++i)
            axes.push_back(part(part_id::axis, i));
        add(out, p.line, rotate_short, std::move(head), op.scan.numbers, std::move(axes));
        return true;
    }
    case transform_op::rotate_axis:
    case transform_op::rotate_axis_nested:
        if (op.took_effect)
            return false;
        add_rotate_without_axis(p, w, op, meant, std::move(head), out);
        return true;
    case transform_op::translate_axis:
    case transform_op::translate_axis_nested: break;
    }
    return false;
}

// A transform line read in step whose effect is not what the scene means.
void add_transform_misread(const zandrel_record& z, const transform_misread& m, findings_out& out)
{
    const transform_slot& t = z.transforms[m.slot];
    const written_transform& w = *m.written;
    const effect& meant = m.meant;
    const read_piece& p = z.pieces[t.piece];
    phrase head = part(part_id::transform_line_head, p.text(), p.transform, the_object(z));
    const bool one_axis_only =
        t.op_count > 0 && std::all_of(t.ops.begin(), t.ops.begin() + static_cast<long>(t.op_count), [](const op_seen& o) {
            return (o.op == transform_op::translate_axis || o.op == transform_op::translate_axis_nested) &&
                   !o.took_effect;
        });
    if (t.op_count == 0 || one_axis_only) {
        add_why_nothing(z, p, w, std::move(head), out);
        return;
    }
    const op_seen& op = *telling_op(t, w.kind);
    const vector_shape& shape = w.argument.shape;
    const bool turn = w.kind == transform_kind::rotate;
    const double second = turn ? -op.values[1] : op.values[1];
    if (shape.bracketed && shape.missing_commas) {
        add(out, p.line, transform_without_commas, std::move(head), values_choice(w.kind), op.values[0], second,
            op.values[2], scene_means(meant));
        return;
    }
    if (shape.bracketed && shape.components > 3) {
        add(out, p.line, transform_too_many_numbers, std::move(head), shape.components, keyword_choice(w.kind),
            decimal_comma_if(shape.comma_without_blank), values_choice(w.kind), op.values[0], second, op.values[2]);
        return;
    }
    if (add_short_scan(p, w, op, meant, head, out))
        return;
    std::vector<effect> done = effects_of(t);
    if (!meant.known && w.argument.present && !w.argument.value.known)
        add(out, p.line, transform_by_name, std::move(head),
            done.empty() ? part(part_id::nothing_from_it) : part(part_id::it_as, effect_part(done.front())));
    else if (done.empty())
        add(out, p.line, transform_changes_nothing, std::move(head), scene_means(meant));
    else
        add(out, p.line, transform_applied_otherwise, std::move(head), effect_part(done.front()), scene_means(meant));
}

// ---- reads out of step ------------------------------------------------------

// What the record read a line as.
phrase role_in_record(const read_piece& p)
{
    switch (p.role) {
    case line_role::corner: return part(part_id::role_corner);
    case line_role::texture_open: return part(part_id::role_texture_open);
    case line_role::texture_name: return part(part_id::role_texture_rest);
    case line_role::texture_close: return part(part_id::role_texture_close);
    case line_role::transform: return part(part_id::role_transform, p.transform);
    default: return part(part_id::role_any);
    }
}

// Everything the box loses by reads out of step, as a list.
std::vector<phrase> consequences(const zandrel_record& z, const box_block& b, const losses& l)
{
    std::vector<phrase> parts;
    if (l.corners) {
        std::array<float, 6> meant{};
        parts.push_back(part(part_id::corners_come_out, corners_part(z.corners_read),
                             corners_meant(b, meant)
                                 ? std::vector<phrase>{part(part_id::where_scene_has, corners_part(meant))}
                                 : no_part()));
    }
    if (l.texture) {
        phrase where = !b.has_texture            ? part(part_id::where_no_texture_block)
                       : !b.name_is_texture_name ? part(part_id::where_names_no_texture)
                                                 : part(part_id::where_scene_has, part(part_id::quoted_text, b.texture_name));
        parts.push_back(part(part_id::texture_name_is, z.word_found ? z.word : z.texture_written,
                             z.word_found ? std::vector<phrase>{part(part_id::from_line, z.word_line)} : no_part(),
                             std::move(where)));
    }
    if (!l.transforms.empty()) {
        std::vector<phrase> lines;
        for (const written_transform* w : l.transforms)
            lines.push_back(on_line(*w));
        const bool several = lines.size() != 1;
        parts.push_back(part(part_id::transforms_not_applied, std::move(lines), several));
    }
    for (long line : l.extra)
        parts.push_back(part(part_id::line_applied, line));
    return parts;
}

std::vector<phrase> so_consequences(const zandrel_record& z, const box_block& b, const losses& l)
{
    return {part(part_id::so_consequences, consequences(z, b, l))};
}

// The one finding of a record read out of step, at its first line out of
// step, or in step but with transforms it does not read.
void add_out_of_step(const zandrel_record& z, const box_block& b, const scene_reading& r, const box_lineup& l,
                     findings_out& out)
{
    const losses& lost = l.lost;
    if (l.misfit && *l.misfit == 2 && (items_on(b, z.pieces[2].line) & item_texture_name)) {
        // The texture block written on its opening line: the name is lost.
        const read_piece& p = z.pieces[2];
        const bool more = lost.corners || !lost.transforms.empty() || !lost.extra.empty();
        add(out, p.line, texture_block_on_one_line, p.text(), the_object(z), z.word, z.word_line,
            more ? so_consequences(z, b, {lost.corners, false, lost.transforms, lost.extra}) : no_part());
    } else if (l.misfit && *l.misfit == 3 && z.word == "{" && b.has_texture && b.texture_open_line < z.word_line &&
               z.word_line < b.name_line) {
        // "texture" alone on its line and its "{" on the next: the brace is the word read.
        add(out, z.word_line, texture_brace_read_as_name, z.word_line, b.texture_open_line, the_object(z),
            consequences(z, b, lost));
    } else if (l.misfit) {
        const read_piece& p = z.pieces[*l.misfit];
        // The rest of the texture word's line is shown as its whole line.
        std::string_view shown = *l.misfit == 3 && !recent_line(r, p.line).empty() ? recent_line(r, p.line) : p.text();
        add(out, p.line, record_out_of_step, shown, l.misfit_line, role_in_record(p), the_object(z),
            consequences(z, b, lost));
    } else if (!lost.transforms.empty()) {
        // In step all through: the box simply has more transforms than zandrel reads.
        const written_transform& w = *lost.transforms.front();
        const long index = static_cast<long>(&w - b.transforms.data()) + 1;
        const bool more = lost.transforms.size() > 1 || lost.corners || lost.texture || !lost.extra.empty();
        add(out, w.line, fourth_transform_line,
            part(part_id::transform_line_head, recent_line(r, w.line), index, the_object(z)),
            more ? so_consequences(z, b, lost) : no_part());
    } else if (lost.texture) {
        add(out, z.word_line, texture_word_lost, z.word, z.word_line, the_object(z), consequences(z, b, lost));
    }
    // Corners and lines applied are lost only by a read out of step.
}

// The brush's own findings, at the box's opening line. Beside a finding of
// values read otherwise, a brush out of range or flat is that finding's
// consequence, and only the slant of a turn, which comes of the cut alone,
// is told.
void add_brush_warnings(zandrel_record& z, findings_out& out, bool slant_only = false)
{
    for (finding& f : z.brush_warnings)
        if (!slant_only || f.id == brush_off_by_square_turn)
            out.push_back(std::move(f));
    z.brush_warnings.clear();
}

void report_cut_off(const zandrel_record& z, findings_out& out)
{
    int lines = static_cast<int>(z.piece_count) - 1;
    long repeats = 0;
    for (std::size_t i = 0; i < z.transform_count; ++i)
        repeats += z.transforms[i].repeated;
    add(out, z.line(), scene_ends_inside, the_object(z), lines, lines + z.failed_reads,
        repeats > 0 ? std::vector<phrase>{part(part_id::last_line_counts_again, z.pieces[z.piece_count - 1].line,
                                               repeats != 1)}
                    : no_part());
}

}  // namespace

bool compare_plain_box(zandrel_record& z, const plain_box& b, const scene_reading& r, findings_out& out)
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
    if (copy_open() && !out.empty())
        z.rewritten = repair_record(out, 0, plain_source(b, r, z));
    return true;
}

namespace {

bool cut_off_to_no_cost(const zandrel_record& z, const box_block& b)
{
    if (z.failed_reads == 0 || !b.complete || b.close_line == 0 || z.piece_count < 5 || z.transform_count != 3)
        return false;
    // The corner line and the texture block read; the lines read again and
    // those not read are checked as any transform lines are.
    const box_lineup l = line_up(z, b);
    return !l.corners_misread && l.texture == texture_reading::right && l.misreads.empty() && !l.lost.any();
}

}  // namespace

bool cut_off_changes_nothing(const zandrel_record& z, const box_block& b, const scene_reading& r)
{
    return cut_off_to_no_cost(z, resolved(b, r));
}

namespace {

void compare_record(zandrel_record& z, const box_block& block, const scene_reading& r, findings_out& out)
{
    if (reads_as_written(z, block)) {
        add_brush_warnings(z, out);
        return;
    }
    const box_block b = resolved(block, r);
    const std::size_t before = out.size();
    if (z.failed_reads > 0) {
        if (cut_off_to_no_cost(z, b))
            add_brush_warnings(z, out);
        else
            report_cut_off(z, out);
        return;
    }
    if (!b.complete || z.piece_count < 8) {
        add_brush_warnings(z, out);
        return;
    }
    const box_lineup l = line_up(z, b);
    if (l.corners_misread)
        add_corner_misread(z, b, out);
    add_texture_finding(z, b, l.texture, out);
    for (const transform_misread& m : l.misreads)
        add_transform_misread(z, m, out);
    if (l.lost.any())
        add_out_of_step(z, b, r, l, out);
    add_brush_warnings(z, out, out.size() != before);
}

}  // namespace

void compare_box(zandrel_record& z, const box_block& block, const scene_reading& r, findings_out& out)
{
    const std::size_t before = out.size();
    compare_record(z, block, r, out);
    // --fix: the record written anew, where it is not what the scene means.
    if (copy_open() && out.size() > before)
        z.rewritten = repair_record(out, before, block_source(block, r, &z));
}

#include "check/compare/box_lineup.h"

#include <algorithm>
#include <span>

#include "check/findings/finding_parts.h"
#include "common/scan_rules.h"

namespace {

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

bool same(const effect& a, const effect& b)
{
    return a.known && b.known && a.kind == b.kind && a.v == b.v;
}

// What the scene has on a line of a piece that holds no items of the block.
phrase what_bare_line_is(const box_block& b, const read_piece& p)
{
    std::string_view text = trimmed(p.text());
    if (text.empty())
        return part(part_id::blank_line);
    if (text.front() == '#')
        return part(part_id::directive_line);
    if (b.close_line != 0 && p.line > b.close_line)
        return part(part_id::line_after_box);
    return part(part_id::comment_line);
}

// What the scene has on a line of the box's block, from the items it holds.
phrase what_line_is(const box_block& b, const read_piece& p, std::uint16_t items)
{
    if (!p.starts_line) {
        // Past a word read, where a piece begins in its line is not known.
        if (p.column == unknown_column)
            return part(part_id::later_line_piece, p.line);
        return part(part_id::line_piece_after, p.line, p.column);
    }
    if (items == 0)
        return what_bare_line_is(b, p);
    if (items & item_left_out)
        return part(part_id::left_out_line);
    if ((items & (item_corner1 | item_corner2)) == (item_corner1 | item_corner2))
        return part(part_id::role_corner);
    if (items & item_corner1)
        return part(part_id::first_corner_alone);
    if (items & item_corner2)
        return part(part_id::second_corner);
    if ((items & item_texture_open) && (items & item_texture_name))
        return part(part_id::texture_open_with_name);
    if (items & item_texture_open)
        return part(part_id::role_texture_open);
    if ((items & item_texture_name) && (items & item_texture_close))
        return part(part_id::name_with_close);
    if (items & item_texture_name)
        return part(part_id::texture_name_line);
    if (items & item_texture_inner)
        return part(part_id::texture_inner_line);
    if (items & item_texture_close)
        return part(part_id::role_texture_close);
    if (items & item_transform) {
        for (const written_transform& w : transforms_of(b))
            if (w.line == p.line)
                return part(part_id::box_transform_line, keyword_choice(w.kind));
    }
    if (items & item_close)
        return part(part_id::box_close_line);
    return part(part_id::other_box_line);
}

// The first read out of step is the one the finding names.
void out_of_step(box_lineup& l, std::size_t piece, phrase what)
{
    if (!l.misfit) {
        l.misfit = piece;
        l.misfit_line = std::move(what);
    }
}

void line_up_corners(const zandrel_record& z, const box_block& b, box_lineup& l)
{
    const read_piece& corner = z.pieces[1];
    std::uint16_t items = items_on(b, corner.line);
    std::array<float, 6> meant{};
    bool corners_right = corners_meant(b, meant) && meant == z.corners_read;
    // A piece that begins its line and holds what the layout has there fits,
    // however long the line: the rest of it is the next read's.
    if (corner.starts_line && items == (item_corner1 | item_corner2)) {
        l.corners_misread = !corners_right;
    } else {
        out_of_step(l, 1, what_line_is(b, corner, items));
        l.lost.corners = !corners_right;
    }
}

texture_reading texture_word(const zandrel_record& z, const box_block& b, bool in_step)
{
    if (z.word_found && b.has_texture && b.name_is_texture_name && b.name_line == z.word_line &&
        b.texture_name == z.word)
        return texture_reading::right;
    const bool same_line = b.has_texture && b.name_line == z.word_line && b.name_is_texture_name;
    // "T}": the block's close against the name; the lines after it are read out of step.
    const bool brace_after = z.word.size() > b.texture_name.size() && z.word.starts_with(b.texture_name) &&
                             z.word[b.texture_name.size()] == '}';
    if (in_step && same_line && z.word.size() >= line_capacity - 1 && b.texture_name.starts_with(z.word))
        return texture_reading::cut;
    if (in_step && same_line && !brace_after)
        return texture_reading::other_word;
    if (in_step && b.has_texture && !b.name_is_texture_name)
        return texture_reading::no_name;
    return texture_reading::lost;
}

// The texture block: its opening, the name, the rest of the name's line, its close.
void line_up_texture(const zandrel_record& z, const box_block& b, box_lineup& l)
{
    const read_piece& open = z.pieces[2];
    std::uint16_t items = items_on(b, open.line);
    if (!(open.starts_line && items == item_texture_open))
        out_of_step(l, 2, what_line_is(b, open, items));
    l.texture = texture_word(z, b, !l.misfit);
    l.lost.texture = l.texture == texture_reading::lost;
    const read_piece& rest = z.pieces[3];
    items = items_on(b, rest.line);
    if ((items & ~item_texture_name) != 0) {
        if ((items & item_texture_close) && (items & item_texture_name)) {
            out_of_step(l, 3, part(part_id::name_with_close));
        } else {
            // The rest of the line the word stands on: what the line holds.
            read_piece whole = rest;
            whole.starts_line = true;
            whole.column = 0;
            out_of_step(l, 3, what_line_is(b, whole, items));
        }
    }
    const read_piece& close = z.pieces[4];
    items = items_on(b, close.line);
    if (!(close.starts_line && items == item_texture_close)) {
        phrase what = what_line_is(b, close, items);
        out_of_step(l, 4, b.has_texture && b.texture_close_line == 0
                              ? part(part_id::without_texture_close, std::move(what))
                              : std::move(what));
    }
}

// Whether zandrel's effects of a transform line read in step are what the
// scene means by its transform.
bool applied_as_meant(const std::vector<effect>& done, const effect& meant)
{
    // A turn by whole turns that zandrel leaves out is the scene's turn too.
    const bool whole_turns = meant.known && meant.kind == transform_kind::rotate &&
                             std::all_of(meant.v.begin(), meant.v.end(), is_whole_turn);
    if (is_identity(meant) || (whole_turns && done.empty()))
        return done.empty();
    return done.size() == 1 && same(done.front(), meant);
}

// The three transform lines, each against the box's transform on its line.
void line_up_transforms(const zandrel_record& z, const box_block& b, box_lineup& l)
{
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
                l.lost.extra.push_back(p.line);
                out_of_step(l, t.piece, what_line_is(b, p, items_on(b, p.line)));
            } else if (!idle) {
                idle = t.piece;
            }
            continue;
        }
        // Zandrel takes the first transform of the line; any other after it is not read.
        const written_transform& w = transforms[here.front()];
        read[here.front()] = true;
        effect meant = meaning_of(w);
        if (!applied_as_meant(done, meant))
            l.misreads.push_back({k, &w, meant});
        for (std::size_t j = 1; j < here.size(); ++j)
            if (!is_identity(meaning_of(transforms[here[j]]))) {
                l.lost.transforms.push_back(&transforms[here[j]]);
                read[here[j]] = true;
                out_of_step(l, t.piece, part(part_id::two_transforms_line));
            }
    }
    for (std::size_t i = 0; i < transforms.size(); ++i)
        if (!read[i] && !is_identity(meaning_of(transforms[i])))
            l.lost.transforms.push_back(&transforms[i]);
    // A read that took a line which changes nothing, when nothing else is out of step.
    if (l.lost.any() && !l.misfit && idle)
        out_of_step(l, *idle, what_line_is(b, z.pieces[*idle], items_on(b, z.pieces[*idle].line)));
}

}  // namespace

std::uint16_t items_on(const box_block& b, long line)
{
    for (std::size_t i = 0; i < b.line_count; ++i)
        if (b.lines[i].line == line)
            return b.lines[i].items;
    return 0;
}

bool is_identity(const effect& e)
{
    if (!e.known)
        return false;
    double unit = e.kind == transform_kind::scale ? 1.0 : 0.0;
    return e.v[0] == unit && e.v[1] == unit && e.v[2] == unit;
}

// What the scene means by a transform statement.
effect meaning_of(const written_transform& w)
{
    effect e;
    e.kind = w.kind;
    const written_value& a = w.argument;
    if (w.kind == transform_kind::matrix || w.kind == transform_kind::block || !vector_meant(a, e.v))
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

bool corners_meant(const box_block& b, std::array<float, 6>& values)
{
    for (std::size_t k = 0; k < 2; ++k) {
        std::array<double, 3> corner{};
        if (!vector_meant(b.corners[k], corner))
            return false;
        for (std::size_t i = 0; i < 3; ++i)
            values[3 * k + i] = static_cast<float>(corner[i]);
    }
    return true;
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

box_lineup line_up(const zandrel_record& z, const box_block& b)
{
    box_lineup l;
    line_up_corners(z, b, l);
    line_up_texture(z, b, l);
    line_up_transforms(z, b, l);
    return l;
}

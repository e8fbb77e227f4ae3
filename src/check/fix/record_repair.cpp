#include "check/fix/record_repair.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "check/findings/finding_parts.h"
#include "check/fix/box_plan.h"
#include "check/fix/record_layout.h"
#include "check/fix/record_meaning.h"
#include "check/fix/record_text.h"
#include "common/map_int.h"
#include "scan/scene_scan.h"

namespace {

bool opens_a_box(std::string_view text)
{
    const std::string line(text);
    return opens_box(line.c_str()) || opens_nested_box(line.c_str());
}

// Within the rounding of a composition of the identity: a texture's
// transform left as it is.
bool near_identity(const affine& t, double offset_scale)
{
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j)
            if (!(std::fabs(t.linear[i][j] - (i == j ? 1.0 : 0.0)) <= composition_tolerance))
                return false;
        if (!(std::fabs(t.offset[i]) <= composition_tolerance * (1 + offset_scale)))
            return false;
    }
    return true;
}

// What the texture must be given so that, with the record's lines after it,
// it lies where the transforms after it in the scene put it: `after` undone
// by none of the record's lines. "" when that is nothing; none when it
// cannot be written.
std::optional<std::string> texture_transform(const affine& after, const zandrel_lines& lines, double offset_scale)
{
    const std::optional<affine> undone = invert_transform(compose_lines(lines));
    if (!undone)
        return std::nullopt;
    const affine x = chain_transforms(after, *undone);
    if (near_identity(x, offset_scale))
        return std::string();
    const decomposition d = decompose_transform(x);
    return d.failure == decompose_failure::none ? transform_words(d.lines) : matrix_words(x);
}

// Why the brush of the record written cannot be the box's: flat, beyond the
// map's range, or slanted or a unit off a square turn.
phrase brush_reason(const std::vector<finding>& brush)
{
    const finding_id id = brush.front().id;
    return part(part_id::record_brush_fails, id == finding_id::brush_flat ? 0 : id == finding_id::brush_out_of_range ? 1 : 2);
}

// Whether zandrel reads, in the scene and in the copy, the same lines
// around the record: none that the record read past its close, and none
// that the scanner reads in the block where the record ends early, opens a
// box. The lines before it no record of its pass reads: the scanner met its
// opening line.
bool reads_alike_around(const record_source& s)
{
    long last_read = s.first;
    if (s.z != nullptr) {
        const zandrel_record& z = *s.z;
        for (std::size_t i = 1; i < z.piece_count; ++i) {
            const read_piece& p = z.pieces[i];
            last_read = std::max(last_read, p.line);
            if (p.line > s.close && opens_a_box(p.text()))
                return false;
        }
        if (z.word_found)
            last_read = std::max(last_read, z.word_line);
    }
    for (long line = std::max(last_read + 1, s.first + 1); line <= s.close; ++line)
        if (opens_a_box(s.lines[static_cast<std::size_t>(line - s.first)]))
            return false;
    return true;
}

std::optional<repair> rewrite_record(const record_source& s, phrase& why)
{
    if (s.block != nullptr) {
        const box_block& b = *s.block;
        const object_opening& o = b.opening;
        if (o.flow != flow_kind::none) {
            why = part(part_id::record_in_flow, o.flow_directive, o.flow_line);
            return std::nullopt;
        }
        if (!o.declared_as.empty()) {
            why = part(part_id::record_declared, o.declared_as, o.declared_at);
            return std::nullopt;
        }
        if (!b.complete || b.close_line != s.close) {
            why = part(part_id::record_not_closed);
            return std::nullopt;
        }
    }
    record_meaning m;
    if (!read_record_meaning(s.lines, s.first, s.keyword_column, s.block, s.texture_named, m, why))
        return std::nullopt;

    const affine t = compose_steps(m.steps);
    const box_plan plan = plan_box(m.corner1, m.corner2, t);
    switch (plan.failure) {
    case decompose_failure::shear: why = part(part_id::record_shear); return std::nullopt;
    case decompose_failure::singular: why = part(part_id::record_flattened); return std::nullopt;
    case decompose_failure::beyond_float_range: why = part(part_id::record_beyond_floats); return std::nullopt;
    case decompose_failure::none: break;
    }
    const std::span<const transform_step> after(m.steps.begin() + static_cast<long>(m.steps_before_texture),
                                                m.steps.end());
    double offset_scale = 0;
    for (double v : t.offset)
        offset_scale = std::max(offset_scale, std::fabs(v));
    std::optional<std::string> turn = std::string();
    if (m.steps_before_texture > 0 || plan.form == box_form::turned_corners)
        turn = texture_transform(compose_steps(after), plan.lines, offset_scale);
    if (!turn) {
        why = part(part_id::record_beyond_floats);
        return std::nullopt;
    }
    std::string extra = m.texture_extra;
    if (!turn->empty())
        extra += (extra.empty() ? "" : " ") + *turn;
    const box_record_fields fields{m.name, plan.corner1, plan.corner2, m.texture_name, extra, plan.lines};
    const record_text text = write_box_record(fields, s.level, "\n");
    if (text.failure != record_text_failure::none) {
        why = text.failure == record_text_failure::line_too_long ? part(part_id::record_written_too_long)
                                                                 : part(part_id::record_cannot_be_written);
        return std::nullopt;
    }
    std::vector<std::string> lines = lines_of_record(text.text);

    // The record as the converter reads it: its lines, the word it takes,
    // and a brush that the map compilers take and that is the box's.
    std::vector<std::string> ended;
    std::vector<std::string_view> after_opener;
    for (std::size_t k = 1; k < lines.size(); ++k)
        ended.push_back(lines[k] + "\n");
    for (const std::string& line : ended)
        after_opener.push_back(line);
    std::string_view word;
    std::array<box_corner, 8> corners{};
    std::vector<finding> brush;
    if (!box_record_read(s.level, lines[0], after_opener, word, corners, brush) || word != m.texture_name) {
        why = part(part_id::record_cannot_be_written);
        return std::nullopt;
    }
    if (!brush.empty()) {
        why = brush_reason(brush);
        return std::nullopt;
    }
    if (is_square_turn(t)) {
        brush_corners written;
        for (std::size_t k = 0; k < 8; ++k)
            written[k] = {to_map_int(corners[k].x), to_map_int(corners[k].y), to_map_int(corners[k].z)};
        // The box the scene means, with its corners numbered as the record numbers them.
        const bool turned = plan.form == box_form::turned_corners;
        if (!same_brush(written, meant_brush(plan.corner1, plan.corner2, turned ? identity_affine : t))) {
            why = part(part_id::record_float_reading);
            return std::nullopt;
        }
    }

    // The lines written: the block's comments above the record, its other
    // statements on a line before its close, and blank lines after it where
    // the block had more lines, so that the lines after it keep their numbers.
    const std::string outer = s.level == record_level::nested ? "  " : "", inner = outer + "  ";
    std::vector<std::string> written;
    for (const std::string& comment : m.comments)
        written.push_back(outer + comment);
    written.insert(written.end(), lines.begin(), lines.end() - 1);
    if (!m.modifiers.empty())
        written.push_back(inner + m.modifiers);
    written.push_back(lines.back());
    for (const std::string& line : written)
        if (line.size() > 254) {
            why = part(part_id::record_written_too_long);
            return std::nullopt;
        }
    while (static_cast<long>(written.size()) < s.close - s.first + 1)
        written.emplace_back();

    repair r;
    scene_edit e;
    e.first = s.first;
    e.last = s.close;
    e.lines = std::move(written);
    r.edits.push_back(std::move(e));
    r.said = part(part_id::fixed_record,
                  s.close == s.first ? part(part_id::record_line, s.first) : part(part_id::record_lines, s.first, s.close),
                  plan.form == box_form::turned_corners
                      ? part(part_id::fixed_turned_corners,
                             part(part_id::corners, vector_part(plan.corner1), vector_part(plan.corner2)))
                      : part(part_id::fixed_as_meant));
    r.verified = reads_alike_around(s);
    // A box zandrel did not convert: the copy's map gets its brush.
    r.record = s.z == nullptr ? record_after::box : record_after::any;
    return r;
}

// The block's lines after `opener` are a record in the modeller's layout
// that zandrel reads as the scene means.
bool lines_read_as_written(const record_source& s, std::string_view opener)
{
    std::vector<std::string> ended;
    for (std::size_t k = 1; k < s.lines.size(); ++k)
        ended.push_back(std::string(s.lines[k]) + "\n");
    std::vector<std::string_view> after(ended.begin(), ended.end());
    return reads_as_written(record_after::box, opener, after);
}

// An opener's own repair holds where the lines after it are the record in
// the modeller's layout: the copy writer checks them again as it applies it.
bool opener_repair_holds(const finding& f, const record_source& s)
{
    if (f.fix.empty() || f.fix.front().record != record_after::box || s.lines.size() != 9)
        return false;
    const scene_edit& e = f.fix.front().edits.front();
    std::string opener(s.lines[0]);
    if (!e.in_line || e.column != 0 || !opener.starts_with(e.was))
        return false;
    opener = e.now + opener.substr(e.was.size());
    return lines_read_as_written(s, opener);
}

}  // namespace

record_source block_source(const box_block& b, const scene_reading& r, const zandrel_record* z)
{
    record_source s;
    s.first = b.opening.line;
    s.close = b.close_line;
    s.keyword_column = b.opening.column;
    s.level = z != nullptr && z->kind == opener::nested_box ? record_level::nested : record_level::top;
    s.block = &b;
    s.texture_named = b.name_is_texture_name;
    s.z = z;
    if (s.close >= s.first && s.close - s.first < 64)
        for (long line = s.first; line <= s.close; ++line)
            s.lines.push_back(line == r.line ? r.text : recent_line(r, line));
    return s;
}

record_source plain_source(const plain_box& b, const scene_reading& r, const zandrel_record& z)
{
    record_source s;
    s.first = b.line;
    s.close = b.line + 8;
    s.keyword_column = b.column;
    s.level = z.kind == opener::nested_box ? record_level::nested : record_level::top;
    s.texture_named = b.name_is_texture_name;
    s.z = &z;
    for (long line = s.first; line <= s.close; ++line)
        s.lines.push_back(recent_line(r, line));
    return s;
}

bool repair_record(findings_out& out, std::size_t from, const record_source& source)
{
    std::vector<std::size_t> warnings;
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i].is_warning())
            warnings.push_back(i);
    if (warnings.empty())
        return false;
    // In the order they are printed: by line, as they came.
    std::stable_sort(warnings.begin(), warnings.end(),
                     [&](std::size_t a, std::size_t b) { return out[a].line < out[b].line; });
    finding& head = out[warnings.front()];
    if (source.z == nullptr && opener_repair_holds(head, source))
        return false;
    phrase why;
    std::optional<repair> r = rewrite_record(source, why);
    for (std::size_t k = 0; k < warnings.size(); ++k) {
        finding& f = out[warnings[k]];
        f.fix.clear();
        f.no_fix.clear();
        if (!r) {
            f.no_fix.push_back(why);
        } else if (k == 0) {
            f.fix.push_back(*r);
        } else {
            repair with;
            with.part_of = source.first;
            with.verified = true;
            with.said = part(part_id::fixed_with_record, source.first);
            f.fix.push_back(std::move(with));
        }
    }
    return r.has_value();
}

void repair_freed_box(findings_out& out, const record_source& source, long reader)
{
    if (source.lines.size() == 9 && lines_read_as_written(source, source.lines[0])) {
        for (finding& f : out)
            if (f.is_warning()) {
                f.fix.clear();
                f.no_fix.clear();
                repair with;
                with.part_of = reader;
                with.verified = true;
                with.said = part(part_id::fixed_with_record, reader);
                f.fix.push_back(std::move(with));
            }
        return;
    }
    repair_record(out, 0, source);
    for (finding& f : out)
        for (repair& r : f.fix)
            if (!r.edits.empty())
                r.needs = reader;
}

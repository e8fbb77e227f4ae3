// A camera's and a light source's record against their blocks in the scene:
// where the player start and the light stand, and how bright the light is,
// against where the scene puts them and how bright it makes them.
#include <algorithm>
#include <cmath>

#include "box/transforms.h"
#include "check/compare/comparisons.h"
#include "check/findings/finding_parts.h"
#include "check/compare/openers.h"
#include "check/fix/entity_repairs.h"
#include "common/map_int.h"
#include "common/scan_rules.h"
#include "entities/light.h"
#include "scan/scene_scan.h"

namespace {

using enum finding_id;

// Where the scene puts the camera or light: its location or position moved by
// the block's own transforms, as zandrel's arithmetic would do it.
struct meant_point {
    bool known = false;
    bool malformed = false;  // its vector has other than three numbers, or no commas, and no meaning known here
    std::array<int, 3> at{};
    std::array<int, 3> written{};  // the point as written, before the block's transforms
    std::array<double, 3> point{};  // and its numbers
    std::vector<const written_transform*> moves;  // transforms that change it
};

// A vector with commas and other than three numbers, or one without commas.
bool shape_off(const written_value& v)
{
    return v.shape.bracketed && (v.shape.components != 3 || v.shape.missing_commas);
}

meant_point point_meant(const entity_block& e)
{
    meant_point m;
    std::array<double, 3> p{0, 0, 0};  // a camera without a location stands at the origin
    if (e.location.present) {
        const written_value& v = e.location;
        // A number alone is no point written out, and not weighed here.
        const bool point = v.shape.bracketed || v.value.size == 3;
        if (!point || !vector_meant(v, p)) {
            m.malformed = shape_off(v);
            return m;
        }
    } else if (!e.camera) {
        return m;
    }
    m.point = p;
    for (std::size_t i = 0; i < 3; ++i)
        m.written[i] = to_map_int(p[i]);
    for (std::size_t k = 0; k < e.transform_count; ++k) {
        const written_transform& w = e.transforms[k];
        const written_value& a = w.argument;
        std::array<double, 3> v{};
        // A value of one number, "<2>" too, stands for all three here.
        if (a.present && a.value.known && a.value.size == 1)
            v = {a.value.v[0], a.value.v[0], a.value.v[0]};
        else if (!vector_meant(a, v))
            return m;
        if (w.kind == transform_kind::matrix || w.kind == transform_kind::block)
            return m;
        std::array<double, 3> before = p;
        if (w.kind == transform_kind::scale) {
            for (std::size_t i = 0; i < 3; ++i)
                p[i] = p[i] * (v[i] == 0 ? 1.0 : v[i]);
        } else if (w.kind == transform_kind::translate) {
            for (std::size_t i = 0; i < 3; ++i)
                p[i] = p[i] + v[i];
        } else {
            box_corner c = rotate_point({p[0], p[1], p[2]}, make_rotation(v[0], -v[1], v[2]));
            p = {c.x, c.y, c.z};
        }
        if (p != before)
            m.moves.push_back(&w);
    }
    m.known = true;
    for (std::size_t i = 0; i < 3; ++i)
        m.at[i] = to_map_int(p[i]);
    return m;
}

// Why the line zandrel read as the location or position gives other numbers
// than the scene's. `light` picks the position's words over the location's.
void add_point_misread(findings_out& out, const zandrel_record& z, const read_piece& p, const written_value& v,
                       const meant_point& m, bool light)
{
    const scan_seen& scan = z.entity_scans[0];
    phrase head = part(part_id::point_line_head, p.text(), light, the_object(z));
    // --fix: the point the scene means written out, where it is known and
    // no transform of the block moves it.
    auto repair = [&](finding& f) {
        if (m.known && m.moves.empty())
            repair_point(f, p, v, m.point, light);
    };
    if (v.shape.bracketed && v.shape.missing_commas) {
        repair(add(out, p.line, point_without_commas, std::move(head), point_part(z.origin),
                   m.known ? std::vector<phrase>{part(part_id::where_scene_puts_it, point_part(m.at))} : no_part()));
    } else if (v.shape.bracketed && v.shape.components > 3) {
        finding& f = add(out, p.line, point_too_many_numbers, std::move(head), v.shape.components,
                         v.shape.comma_without_blank ? std::vector<phrase>{part(part_id::decimal_comma)} : no_part(),
                         point_part(z.origin));
        if (v.shape.comma_without_blank)
            refuse_point(f, v, p.text());
    } else if (!v.shape.bracketed && v.value.known && (v.value.size == 1 || v.value.size == 3)) {
        // "64*x", "5": the scene's point, where zandrel reads characters at
        // the places of "<x, y, z>".
        const std::size_t last = v.value.size == 1 ? 0 : 2;
        repair(add(out, p.line, point_not_a_vector, std::move(head),
                   vector_part({v.value.v[0], v.value.v[std::min<std::size_t>(1, last)], v.value.v[last]}),
                   point_part(z.origin)));
    } else if (scan.numbers < 3 && !scan.stale) {
        std::vector<phrase> axes;
        for (int i = scan.numbers; i < 3; ++i)
            axes.push_back(part(part_id::axis, i));
        repair(add(out, p.line, point_short, std::move(head), scan.numbers, std::move(axes), scan.numbers == 2));
    } else {
        repair(add(out, p.line, point_read_otherwise, std::move(head), point_part(z.origin), written_vector(v)));
    }
}

void report_range(const zandrel_record& z, bool light, findings_out& out)
{
    int farthest = 0;
    for (int v : z.origin)
        if ((v < -32768 || v > 32767) && std::abs(static_cast<long>(v)) > std::abs(static_cast<long>(farthest)))
            farthest = v;
    if (farthest != 0)
        add(out, z.line(), entity_out_of_range, object_named(z), light, point_part(z.origin), farthest,
            part(part_id::map_range));
}

void report_cut_off(const zandrel_record& z, findings_out& out)
{
    int lines = static_cast<int>(z.piece_count) - 1;
    add(out, z.line(), scene_ends_inside, the_object(z), lines, lines + z.failed_reads, no_part());
}

// Where the location or position went wrong: the line read for it, or the
// block's own transforms, which zandrel does not apply.
void compare_point(const zandrel_record& z, const entity_block& e, const meant_point& m, findings_out& out)
{
    const bool light = !e.camera;
    if (!(m.known || m.malformed) || (m.known && m.at == z.origin) || z.piece_count < 2)
        return;
    const read_piece& p = z.pieces[1];
    const written_value& v = e.location;
    bool right_line = v.present && v.line == p.line && p.starts_line &&
                      (!e.camera || e.location_keyword_line == p.line);
    if (right_line) {
        // Without commas, read right where zandrel's numbers come out the scene's.
        bool values_right = v.value.known && (!shape_off(v) || (m.known && m.written == z.origin));
        if (values_right && !m.moves.empty()) {
            std::vector<phrase> moves;
            for (const written_transform* w : m.moves)
                moves.push_back(on_line(*w));
            add(out, m.moves.front()->line, entity_transforms_not_applied, std::move(moves), the_object(z),
                m.moves.size() != 1, light, point_part(z.origin), point_part(m.at));
        } else {
            add_point_misread(out, z, p, v, m, light);
        }
        return;
    }
    phrase where = v.present ? part(part_id::point_on_line, light, written_vector(v), v.line)
                             : part(part_id::no_point_line, light);
    add(out, p.line, first_line_not_point,
        part(part_id::first_line_as_point, p.text(), light, point_part(z.origin), std::move(where)), light);
}

// What zandrel's scan "%s %s %c %f" took from a colour line: its two words
// and the text of the number.
struct colour_read {
    std::string second_word;
    std::string number;
};

colour_read trace_colour(std::string_view text)
{
    std::string line(text);
    const char* in = line.c_str();
    colour_read c;
    for (int word = 0; word < 2; ++word) {
        skip_white(in);
        const char* start = in;
        while (*in != '\0' && !is_white(*in))
            ++in;
        if (word == 1)
            c.second_word.assign(start, in);
    }
    skip_white(in);
    if (*in != '\0')
        ++in;
    skip_white(in);
    const char* start = in;
    float ignored = 0.0f;
    if (scan_number(in, ignored))
        c.number.assign(start, in);
    return c;
}

}  // namespace

void compare_camera(const zandrel_record& z, const entity_block& e, long first_player_start, findings_out& out)
{
    // Of the camera's six lines only the first counts: a camera whose block
    // closes before the scene ends, with that line read, loses nothing.
    if (z.failed_reads > 0 && (z.piece_count < 2 || e.close_line == 0)) {
        report_cut_off(z, out);
    } else {
        compare_point(z, e, point_meant(e), out);
        report_range(z, false, out);
    }
    if (z.player_start >= 2 && first_player_start != 0)
        add(out, z.line(), second_player_start, object_named(z), z.player_start, first_player_start);
}

namespace {

// What the scene's colour gives where zandrel's gives another brightness.
phrase brightness_meant(bool red_known, int meant)
{
    return red_known ? part(part_id::plain, meant) : part(part_id::another_brightness);
}

// The colour line zandrel read, against the scene's colour.
void compare_colour(const zandrel_record& z, const entity_block& e, std::size_t before, const colour_meaning& named,
                    findings_out& out)
{
    bool red_known = e.colour_present && !e.colour_is_name && e.colour.present && e.colour.value.known;
    float red = red_known ? static_cast<float>(e.colour.value.v[0]) : 0.0f;
    int meant = to_map_int(static_cast<double>(brightness_factor) * static_cast<double>(red));
    const read_piece* colour = z.piece_count > 2 ? &z.pieces[2] : nullptr;
    if (colour == nullptr || !e.colour_present || (red_known && meant == z.brightness))
        return;
    bool colour_line = e.colour_line == colour->line && colour->starts_line;
    if (!colour_line) {
        phrase lost = part(part_id::brightness_against_colour, z.brightness, e.colour_line,
                           brightness_meant(red_known, meant));
        finding* position = out.size() > before ? &out[before] : nullptr;
        if (position != nullptr && position->line == z.pieces[1].line && position->id == first_line_not_point) {
            // One line out of step: the position's finding names the colour lost with it.
            position->id = first_lines_not_position_and_colour;
            position->args = args_of(std::move(position->args.front()), colour->line, std::move(lost));
        } else {
            add(out, colour->line, second_line_not_colour, colour->text(), std::move(lost));
        }
        return;
    }
    phrase head = part(part_id::colour_line_head, colour->text(), the_object(z));
    colour_read c = trace_colour(colour->text());
    if (e.colour_is_name) {
        repair_colour(add(out, colour->line, colour_by_name, std::move(head), e.colour_name, z.brightness), *colour, e,
                      named);
    } else if (!e.colour.present) {
        add(out, colour->line, colour_without_vector, std::move(head), z.brightness);
    } else if (!red_known) {
        add(out, colour->line, colour_unreadable, std::move(head), z.brightness);
    } else if (c.second_word.find('<') != std::string::npos) {
        repair_colour(add(out, colour->line, e.colour_has_rgb ? colour_against_rgb : colour_without_rgb,
                          std::move(head),
                          part(part_id::second_word_read_as_red, c.second_word,
                               c.number.empty() ? part(part_id::no_number) : part(part_id::quoted_text, c.number),
                               z.brightness, e.colour.value.v[0], meant)),
                      *colour, e, named);
    } else {
        add(out, colour->line, colour_brightness_otherwise, std::move(head), z.brightness, e.colour.value.v[0], meant);
    }
}

}  // namespace

void compare_light(const zandrel_record& z, const entity_block& e, long comment_line, const colour_meaning& named,
                   findings_out& out)
{
    if (z.failed_reads > 0) {
        report_cut_off(z, out);
        return;
    }
    // "light_source {   /* ...": the lines read are the comment's, and the
    // scene's light has no position, without which it is no light.
    if (comment_line != 0 && !e.location.present) {
        add(out, z.line(), light_lines_in_comment, object_named(z), point_part(z.origin), z.brightness, comment_line);
        return;
    }
    const std::size_t before = out.size();
    compare_point(z, e, point_meant(e), out);
    report_range(z, true, out);
    // The brightness: 500 times the red component.
    compare_colour(z, e, before, named, out);
    if (out.size() == before && z.brightness <= 0)
        add(out, z.line(), light_without_brightness, object_named(z), z.brightness, z.brightness == 0);
}

void report_swallowed_entities(const zandrel_record& z, const scene_reading& r, findings_out& out)
{
    for (std::size_t i = 1; i < z.piece_count; ++i) {
        const read_piece& p = z.pieces[i];
        if (!p.starts_line || comment_around(r, p.line) != 0)
            continue;
        const bool camera = opens_camera(p.chars);
        if (!camera && !opens_light_source(p.chars))
            continue;
        phrase role = p.role == line_role::location   ? part(part_id::role_location)
                      : p.role == line_role::position ? part(part_id::role_position)
                      : p.role == line_role::colour   ? part(part_id::role_colour)
                                                      : part(part_id::role_nth_line, i);
        finding& f = add(out, p.line, opener_read_by_record, p.text(), camera ? choose_camera : choose_light,
                         part(part_id::line_as, std::move(role)), the_object(z));
        f.notes.push_back(make_finding(z.line(), reader_begins_here, choice_of(z.kind)));
    }
}

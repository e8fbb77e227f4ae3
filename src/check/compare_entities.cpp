// A camera's and a light source's record against their blocks in the scene:
// where the player start and the light stand, and how bright the light is,
// against where the scene puts them and how bright it makes them.
#include <algorithm>
#include <cmath>

#include "box/transforms.h"
#include "check/comparisons.h"
#include "check/openers.h"
#include "common/map_int.h"
#include "common/scan_rules.h"
#include "entities/light.h"
#include "scan/scene_scan.h"

namespace {

constexpr const char* axis_names[] = {"x", "y", "z"};

void add(findings_out& out, long line, std::string text)
{
    out.push_back({line, true, std::move(text), {}});
}

std::string point_text(const std::array<int, 3>& p)
{
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

// Where the scene puts the camera or light: its location or position moved by
// the block's own transforms, as zandrel's arithmetic would do it.
struct meant_point {
    bool known = false;
    bool malformed = false;  // its vector has other than three numbers, or no commas
    std::array<int, 3> at{};
    std::vector<const written_transform*> moves;  // transforms that change it
};

meant_point point_meant(const entity_block& e)
{
    meant_point m;
    std::array<double, 3> p{0, 0, 0};  // a camera without a location stands at the origin
    if (e.location.present) {
        const written_value& v = e.location;
        m.malformed = v.shape.bracketed && (v.shape.components != 3 || v.shape.missing_commas);
        if (!v.value.known || v.value.size != 3 || m.malformed)
            return m;
        p = {v.value.v[0], v.value.v[1], v.value.v[2]};
    } else if (!e.camera) {
        return m;
    }
    for (std::size_t k = 0; k < e.transform_count; ++k) {
        const written_transform& w = e.transforms[k];
        const written_value& a = w.argument;
        if (w.kind == transform_kind::matrix || w.kind == transform_kind::block || !a.present || !a.value.known ||
            (a.value.size != 1 && a.value.size != 3))
            return m;
        std::array<double, 3> v = a.value.size == 1 ? std::array<double, 3>{a.value.v[0], a.value.v[0], a.value.v[0]}
                                                    : std::array<double, 3>{a.value.v[0], a.value.v[1], a.value.v[2]};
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

bool shape_off(const written_value& v)
{
    return v.shape.bracketed && (v.shape.components != 3 || v.shape.missing_commas);
}

std::string vector_text(const written_value& v)
{
    if (!v.value.known)
        return "";
    std::string out = "<";
    for (int i = 0; i < v.value.size; ++i)
        out += (i == 0 ? "" : ", ") + number_text(v.value.v[static_cast<std::size_t>(i)]);
    return out + ">";
}

// Why the line zandrel read as the location or position gives other numbers
// than the scene's.
std::string point_misread(const zandrel_record& z, const read_piece& p, const written_value& v, const scan_seen& scan,
                          const char* role)
{
    std::string head = quoted(p.text()) + ", the " + role + " line of " + the_object(z) + ", ";
    if (v.shape.bracketed && v.shape.missing_commas)
        return head + "gives its numbers without commas between them, so zandrel puts it at " + point_text(z.origin) +
               ": write the vector as <x, y, z>";
    if (v.shape.bracketed && v.shape.components > 3)
        return head + "has " + std::to_string(v.shape.components) + " numbers, where a point has 3" +
               (v.shape.comma_without_blank ? " (a decimal comma? the scene's numbers take a point)" : "") +
               ", so zandrel puts it at " + point_text(z.origin);
    if (!v.shape.bracketed && v.value.known && (v.value.size == 1 || v.value.size == 3)) {
        // "64*x", "5": the scene's point, where zandrel reads characters at
        // the places of "<x, y, z>".
        const std::size_t last = v.value.size == 1 ? 0 : 2;
        std::string meant = "<";
        for (std::size_t i = 0; i < 3; ++i)
            meant += (i == 0 ? "" : ", ") + number_text(v.value.v[std::min(i, last)]);
        meant += ">";
        return head + "gives the point as " + meant + " without writing out its vector, while zandrel reads the "
                      "characters in the places of \"<x, y, z>\", so it puts it at " + point_text(z.origin) +
               ": write the vector as <x, y, z>";
    }
    if (scan.numbers < 3 && !scan.stale)
        return head + "gives " + std::to_string(scan.numbers) + " of its 3 numbers, so " +
               joined(std::vector<std::string>(axis_names + scan.numbers, axis_names + 3)) + " " +
               (scan.numbers == 2 ? "is" : "are") + " 0";
    return head + "is read as " + point_text(z.origin) + " where the scene has " + vector_text(v);
}

void report_range(const zandrel_record& z, const char* what, findings_out& out)
{
    int farthest = 0;
    for (int v : z.origin)
        if ((v < -32768 || v > 32767) && std::abs(static_cast<long>(v)) > std::abs(static_cast<long>(farthest)))
            farthest = v;
    if (farthest != 0)
        add(out, z.line(),
            object_named(z) + " becomes " + what + " at " + point_text(z.origin) + ", with a coordinate of " +
                std::to_string(farthest) + " beyond -32768 to 32767, the range the common map formats hold");
}

void report_cut_off(const zandrel_record& z, findings_out& out)
{
    int lines = static_cast<int>(z.piece_count) - 1;
    add(out, z.line(),
        "the scene ends inside " + the_object(z) + ": it has " + std::to_string(lines) + " of the " +
            std::to_string(lines + z.failed_reads) + " lines it reads after its opening line");
}

std::string moves_text(const std::vector<const written_transform*>& moves)
{
    std::vector<std::string> parts;
    for (const written_transform* w : moves)
        parts.push_back(std::string("the ") +
                        (w->kind == transform_kind::scale       ? "scale"
                         : w->kind == transform_kind::rotate    ? "rotate"
                         : w->kind == transform_kind::translate ? "translate"
                         : w->kind == transform_kind::matrix    ? "matrix"
                                                                : "transform") +
                        " on line " + std::to_string(w->line));
    return joined(parts);
}

// Where the location or position went wrong: the line read for it, or the
// block's own transforms, which zandrel does not apply.
void compare_point(const zandrel_record& z, const entity_block& e, const meant_point& m, const char* role,
                   const char* becomes, findings_out& out)
{
    if (!(m.known || m.malformed) || (m.known && m.at == z.origin) || z.piece_count < 2)
        return;
    const read_piece& p = z.pieces[1];
    const written_value& v = e.location;
    bool right_line = v.present && v.line == p.line && p.starts_line &&
                      (!e.camera || e.location_keyword_line == p.line);
    if (right_line) {
        bool values_right = v.value.known && !shape_off(v);
        if (values_right && !m.moves.empty())
            add(out, m.moves.front()->line,
                moves_text(m.moves) + " of " + the_object(z) + " " + (m.moves.size() == 1 ? "is" : "are") +
                    " not applied: zandrel takes the " + role + " as it is written, so " + becomes + " stands at " +
                    point_text(z.origin) + " where the scene puts it at " + point_text(m.at));
        else
            add(out, p.line, point_misread(z, p, v, z.entity_scans[0], role));
        return;
    }
    std::string where = v.present ? "the scene's " + std::string(role) + " " + vector_text(v) + " is on line " +
                                        std::to_string(v.line)
                                  : std::string("the scene's ") + object_kind_name(z.kind) + " has no " + role +
                                        " line, so it stands at 0 0 0";
    std::string what = e.camera ? "the camera's first line" : "the light's first line";
    add(out, p.line,
        quoted(p.text()) + ", " + what + ", is read as its " + role + " line (zandrel takes the first line after the " +
            "opener as the " + role + ", whatever it says), so " + becomes + " stands at " + point_text(z.origin) +
            " where " + where + "; put the " + role + " line first");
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
    if (z.failed_reads > 0) {
        report_cut_off(z, out);
    } else {
        compare_point(z, e, point_meant(e), "location", "the player start", out);
        report_range(z, "a player start", out);
    }
    if (z.player_start >= 2 && first_player_start != 0)
        add(out, z.line(),
            object_named(z) + " gives the map its " + ordinal(z.player_start) +
                " player start: the game starts the player at the first, from the camera at line " +
                std::to_string(first_player_start) +
                ", while the scene is seen from its last camera, and map compilers warn of more than one; keep one "
                "camera");
}

void compare_light(const zandrel_record& z, const entity_block& e, findings_out& out)
{
    if (z.failed_reads > 0) {
        report_cut_off(z, out);
        return;
    }
    const std::size_t before = out.size();
    compare_point(z, e, point_meant(e), "position", "the light", out);
    report_range(z, "a light", out);

    // The brightness: 500 times the red component.
    bool red_known = e.colour_present && !e.colour_is_name && e.colour.present && e.colour.value.known;
    float red = red_known ? static_cast<float>(e.colour.value.v[0]) : 0.0f;
    int meant = to_map_int(static_cast<double>(brightness_factor) * static_cast<double>(red));
    const read_piece* colour = z.piece_count > 2 ? &z.pieces[2] : nullptr;
    bool colour_line = colour != nullptr && e.colour_present && e.colour_line == colour->line && colour->starts_line;
    if (colour != nullptr && e.colour_present && (!red_known || meant != z.brightness)) {
        std::string head = quoted(colour->text()) + ", the colour line of " + the_object(z) + ", ";
        colour_read c = trace_colour(colour->text());
        const std::string first_line_tail = "; put the position line first";
        if (!colour_line && out.size() > before && out[before].line == z.pieces[1].line &&
            out[before].text.ends_with(first_line_tail)) {
            // One line out of step: the position's finding names the colour lost with it.
            std::string& text = out[before].text;
            text.resize(text.size() - first_line_tail.size());
            text += ", and it reads line " + std::to_string(colour->line) +
                    " as its colour line, so the light gets brightness " + std::to_string(z.brightness) +
                    " where the scene's colour on line " + std::to_string(e.colour_line) +
                    (red_known ? " gives " + std::to_string(meant) : std::string(" gives another")) +
                    "; put the position line first and the colour line right after it";
        } else if (!colour_line) {
            add(out, colour->line,
                quoted(colour->text()) + ", the light's second line, is read as its colour line, so the light gets "
                                         "brightness " +
                    std::to_string(z.brightness) + " where the scene's colour on line " + std::to_string(e.colour_line) +
                    (red_known ? " gives " + std::to_string(meant) : std::string(" gives another")) +
                    "; put the colour line right after the position");
        } else if (e.colour_is_name) {
            add(out, colour->line,
                head + "gives its colour by a name, " + quoted(e.colour_name) +
                    ", which zandrel cannot read: the light gets brightness " + std::to_string(z.brightness) +
                    "; write the colour out, as \"color rgb <r, g, b>\"");
        } else if (!e.colour.present) {
            add(out, colour->line,
                head + "gives no vector after its words, so the light gets brightness " + std::to_string(z.brightness));
        } else if (!red_known) {
            add(out, colour->line,
                head + "gives its colour in a form zandrel cannot read, so the light gets brightness " +
                    std::to_string(z.brightness) + "; write it as \"color rgb <r, g, b>\"");
        } else if (c.second_word.find('<') != std::string::npos) {
            std::string number = c.number.empty() ? std::string("no number") : quoted(c.number);
            add(out, colour->line,
                head + (e.colour_has_rgb ? "has its vector against \"rgb\"" : "has no \"rgb\" before its vector") +
                    ": zandrel reads " + quoted(c.second_word) + " as its second word and takes " + number +
                    " as the red component, so the light gets brightness " + std::to_string(z.brightness) +
                    " where its red component " + number_text(e.colour.value.v[0]) + " gives " + std::to_string(meant) +
                    "; write it as \"color rgb <r, g, b>\"");
        } else {
            add(out, colour->line,
                head + "gives the light brightness " + std::to_string(z.brightness) + " where its red component " +
                    number_text(e.colour.value.v[0]) + " gives " + std::to_string(meant));
        }
    }
    if (out.size() == before && z.brightness <= 0)
        add(out, z.line(),
            object_named(z) + " gets brightness " + std::to_string(z.brightness) +
                ": the brightness is 500 times the first (red) component of its colour alone, so " +
                (z.brightness == 0 ? "it lights nothing" : "it darkens") + "; give it a red component above 0");
}

void report_swallowed_entities(const zandrel_record& z, const scene_reading& r, findings_out& out)
{
    for (std::size_t i = 1; i < z.piece_count; ++i) {
        const read_piece& p = z.pieces[i];
        if (!p.starts_line || comment_around(r, p.line) != 0)
            continue;
        const char* kind = opens_camera(p.chars) ? "camera" : opens_light_source(p.chars) ? "light source" : nullptr;
        if (kind == nullptr)
            continue;
        std::string role = p.role == line_role::location   ? "the location line"
                           : p.role == line_role::position ? "the position line"
                           : p.role == line_role::colour   ? "the colour line"
                                                           : "the " + ordinal(static_cast<long>(i)) + " line";
        finding f{p.line, true,
                  quoted(p.text()) + " opens a " + kind + ", but zandrel reads the line as " + role + " of " + the_object(z) +
                      ", so this " + kind + " is not converted",
                  {}};
        f.notes.push_back({z.line(), "the " + std::string(object_kind_name(z.kind)) +
                                         " that reads it begins here; it has fewer lines than it should"});
        out.push_back(std::move(f));
    }
}

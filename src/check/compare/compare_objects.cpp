// The scene's objects against what zandrel converts: objects it leaves out,
// objects it converts that the scene does not show, and the groups and
// declarations whose meaning a brush cannot carry.
#include <optional>

#include "check/compare/comparisons.h"
#include "check/findings/finding_parts.h"
#include "check/findings/report.h"
#include "check/compare/openers.h"
#include "check/fix/object_placement.h"
#include "check/fix/repairs.h"
#include "scan/scene_scan.h"

namespace {

using enum finding_id;

// A shape as its opening line names it: its keyword as written and the name
// after "//".
phrase shape_named(std::string_view line, const object_opening& o)
{
    std::string name = name_after_slashes(line, o.column);
    std::string_view keyword = keyword_of(o, line);
    return name.empty() ? part(part_id::plain, keyword) : part(part_id::keyword_named, keyword, std::move(name));
}

// A camera or light source as its opening line names it.
phrase entity_named(std::string_view line, const object_opening& o, object_choice kind)
{
    std::string name = name_after_slashes(line, o.column);
    return name.empty() ? part(part_id::object_kind, kind) : part(part_id::object_named, kind, std::move(name));
}

// The opener as a message quotes it: up to its "//", or the line.
std::string_view shown_opener(std::string_view line)
{
    std::size_t slashes = line.find("//");
    return slashes != std::string_view::npos && slashes + 2 <= 60 ? line.substr(0, slashes + 2) : line;
}

// The role of a box record's line that holds no transform.
std::optional<phrase> role_of(const read_piece& p)
{
    switch (p.role) {
    case line_role::corner: return part(part_id::role_corner);
    case line_role::texture_open: return part(part_id::role_texture_open);
    case line_role::texture_name: return part(part_id::role_texture_rest);
    case line_role::texture_close: return part(part_id::role_texture_close);
    default: return std::nullopt;
    }
}

phrase role_or_transform(const read_piece& p)
{
    std::optional<phrase> role = role_of(p);
    return part(part_id::line_as, role ? std::move(*role) : part(part_id::role_transform, p.transform));
}

// What the scene has where a piece of a long line begins; a comment where
// that is not known here, as the pieces of long comment lines most often are.
phrase piece_part(piece_start start)
{
    switch (start) {
    case piece_start::string: return part(part_id::piece_in_string);
    case piece_start::word: return part(part_id::piece_in_word);
    case piece_start::other: return part(part_id::piece_elsewhere);
    case piece_start::comment:
    case piece_start::unknown: break;
    }
    return part(part_id::piece_in_comment);
}

}  // namespace

void report_phantom_in_block(const zandrel_record& z, long block_line, findings_out& out)
{
    repair_not_taken(add(out, z.line(), phantom_in_inner_block,
                         part(part_id::phantom_head, object_named(z), choice_of(z.kind)), block_line),
                     z, false);
}

void report_phantom(const zandrel_record& z, const scene_reading& r, findings_out& out)
{
    const object_choice kind = choice_of(z.kind);
    phrase head = part(part_id::phantom_head, object_named(z), kind);
    if (const long comment_line = comment_around(r, z.line()); comment_line != 0)
        repair_not_taken(add(out, z.line(), phantom_in_block_comment, std::move(head), comment_line), z, true);
    else if (!z.first().starts_line)
        repair_not_taken(add(out, z.line(), phantom_in_line_piece, std::move(head), kind,
                             piece_part(piece_start_of(r, z.line(), z.first().column))),
                         z, true);
    else
        add(out, z.line(), phantom_in_comment_or_string, std::move(head))
            .no_fix.push_back(part(part_id::stands_in_what_is_not_known));
}

namespace {

// An object that stands in a directive block: `what` names it.
finding* add_flow_context(findings_out& out, long line, const object_opening& o, phrase what)
{
    finding_id id = in_left_out_branch;
    switch (o.flow) {
    case flow_kind::left_out: id = in_left_out_branch; break;
    case flow_kind::condition: id = in_unknown_branch; break;
    case flow_kind::loop: id = in_loop; break;
    case flow_kind::macro: id = in_macro; break;
    case flow_kind::none: return nullptr;
    }
    return &add(out, line, id, std::move(what), o.flow_directive, o.flow_line);
}

}  // namespace

void report_box_context(const zandrel_record& z, const object_opening& o, findings_out& out)
{
    // A declared box outside any directive block is told where no placement
    // leaves it as declared (scene_findings).
    if (o.flow != flow_kind::none) {
        finding* f = add_flow_context(out, z.line(), o, object_named(z));
        // What a branch the scene leaves out holds, zandrel is kept from taking.
        if (f != nullptr && o.flow == flow_kind::left_out)
            repair_not_taken(*f, z, false);
    } else if (o.hole_of != 0)
        add(out, z.line(), box_in_hole, object_named(z), o.hole_index, o.hole_of);
    else if (o.intersection_of != 0)
        add(out, z.line(), box_in_intersection, object_named(z), o.intersection_of);
}

namespace {

// The line a record read as its texture word, when that line opened a box:
// the word "box" and the rest of its line " { //...".
bool word_opens_box(const zandrel_record& z)
{
    if (!z.word_found || z.word != "box" || z.piece_count < 4)
        return false;
    std::string line = "box" + std::string(z.pieces[3].text());
    return opens_box(line.c_str());
}

void add_swallowed(findings_out& out, const zandrel_record& reader, long line, std::string_view text, phrase role)
{
    finding& f = add(out, line, opener_read_by_record, text, choose_box, std::move(role), the_object(reader));
    f.notes.push_back(make_finding(reader.line(), reader_begins_here, choose_box));
}

}  // namespace

bool swallowed_box_opener(const zandrel_record& z, long line)
{
    for (std::size_t i = 1; i < z.piece_count; ++i) {
        const read_piece& p = z.pieces[i];
        if (p.line == line && p.starts_line && (opens_box(p.chars) || opens_nested_box(p.chars)))
            return true;
    }
    return z.word_line == line && word_opens_box(z);
}

void report_swallowed_boxes(const zandrel_record& z, const scene_reading& r, findings_out& out)
{
    for (std::size_t i = 1; i < z.piece_count; ++i) {
        const read_piece& p = z.pieces[i];
        if (!p.starts_line || !(opens_box(p.chars) || opens_nested_box(p.chars)) || comment_around(r, p.line) != 0)
            continue;
        add_swallowed(out, z, p.line, p.text(), role_or_transform(p));
    }
    if (word_opens_box(z) && comment_around(r, z.word_line) == 0)
        add_swallowed(out, z, z.word_line, "box" + std::string(z.pieces[3].text()),
                      part(part_id::word_as_texture_name, z.word));
}

void report_lost_box(const object_opening& o, std::string_view line, const zandrel_record* reader, bool utf8_mark,
                     findings_out& out)
{
    if (reader != nullptr) {
        if (swallowed_box_opener(*reader, o.line))
            return;  // told of with the record's other lines
        const read_piece* piece = nullptr;
        for (std::size_t i = 1; i < reader->piece_count; ++i)
            if (reader->pieces[i].line == o.line && reader->pieces[i].starts_line)
                piece = &reader->pieces[i];
        add_swallowed(out, *reader, o.line, line,
                      piece == nullptr ? part(part_id::word_as_texture_name, reader->word) : role_or_transform(*piece));
        return;
    }
    if (o.line == 1 && utf8_mark && o.first_on_line) {
        if (auto mark = byte_order_mark("\xEF\xBB\xBF" + std::string(line))) {
            mark->line = o.line;
            if (mark->id == finding_id::utf8_mark)
                repair_mark(*mark, choose_box);
            out.push_back(std::move(*mark));
        }
        return;
    }
    if (o.first_on_line) {
        if (auto miss = near_miss_opener(line, 0, o.line)) {
            repair_near_miss(*miss, line, o, choose_box);
            out.push_back(std::move(*miss));
        }
        else
            add(out, o.line, box_not_an_opener, shown_opener(line));
        return;
    }
    add(out, o.line, box_not_first_on_line, o.line, shown_opener(line));
}

void report_stray(const stray_statement& s, std::string_view line, findings_out& out)
{
    std::vector<phrase> closed;
    if (s.closed_line != 0) {
        phrase kind = s.closed_kind == object_kind::group    ? group_named(s.closed_group)
                      : s.closed_kind == object_kind::box    ? part(part_id::object_kind, choose_box)
                      : s.closed_kind == object_kind::camera ? part(part_id::object_kind, choose_camera)
                      : s.closed_kind == object_kind::light  ? part(part_id::object_kind, choose_light)
                                                             : part(part_id::object_kind, choose_object);
        closed.push_back(part(part_id::closed_before, std::move(kind), s.closed_opening, s.closed_line,
                              s.closing ? no_part() : std::vector<phrase>{part(part_id::too_many_braces)}));
    }
    add(out, s.line, s.closing ? brace_closes_nothing : statement_outside_objects, line, std::move(closed));
}

void report_other_object(const object_opening& o, std::string_view line, findings_out& out)
{
    if (!o.declared_as.empty())
        return;  // shown only where it is placed
    if (o.flow == flow_kind::left_out)
        return;  // the scene has none here either
    if (o.kind == object_kind::placement) {
        phrase name = o.placed.empty() ? part(part_id::an_object) : part(part_id::quoted_text, o.placed);
        if (o.placed_boxes > 0)
            repair_placement(add(out, o.line, placement_of_declared_boxes, o.placed, std::move(name),
                                 o.placed_declared_at, part(part_id::box_count, o.placed_boxes)),
                             o);
        else if (o.placed_declared_at != 0)
            add(out, o.line, placement_of_no_box, o.placed, std::move(name), o.placed_declared_at);
        else
            add(out, o.line, placement_undeclared, o.placed, std::move(name));
        return;
    }
    add(out, o.line, shape_left_out, shape_named(line, o),
        o.hole_of != 0 ? std::vector<phrase>{part(part_id::map_stays_solid, o.hole_of)} : no_part());
}

bool converts_entity(const object_opening& o, std::string_view line)
{
    // Zandrel takes the line, or a piece of a longer one, as an opener.
    std::string text(line.substr(o.column % 255 == 0 ? o.column : 0));
    return o.kind == object_kind::camera ? opens_camera(text.c_str()) : opens_light_source(text.c_str());
}

void report_entity_context(const object_opening& o, std::string_view line, findings_out& out)
{
    const bool camera = o.kind == object_kind::camera;
    const object_choice kind = camera ? choose_camera : choose_light;
    const bool converted = converts_entity(o, line);
    if (o.flow != flow_kind::none && converted) {
        finding* f = add_flow_context(out, o.line, o, entity_named(line, o, kind));
        if (f != nullptr && o.flow == flow_kind::left_out)
            repair_entity_not_taken(*f, o, line);
        return;
    }
    // One that converts where it is declared is told with the scene's
    // findings, unless a use leaves it as declared; one in a branch the scene
    // leaves out that zandrel does not take is what the scene means.
    if (!o.declared_as.empty() || o.flow == flow_kind::left_out)
        return;
    if (o.first_on_line) {
        // A line that begins with it opens it for zandrel only in the exact
        // form: else it is a near miss.
        if (converted)
            return;
        if (auto miss = near_miss_opener(line, 1, o.line)) {
            repair_near_miss(*miss, line, o, kind);
            out.push_back(std::move(*miss));
        }
        else
            add(out, o.line, camera ? camera_not_an_opener : light_not_an_opener, shown_opener(line));
        return;
    }
    add(out, o.line, camera ? camera_not_first_on_line : light_not_first_on_line, o.line, shown_opener(line));
}

void report_group_transform(const group_transform& g, std::string_view line, const group_members& members,
                            findings_out& out)
{
    if (g.in_declaration || (members.boxes == 0 && members.lights == 0))
        return;
    // The modeller's identities, "<0, 0, 0>" and "<1, 1, 1>", known without their values.
    if (moves_nothing(g.transform.kind, g.transform.argument))
        return;
    written_transform w = g.transform;
    if (w.argument.plain) {
        w.argument.value = value_of(w.argument, line);
        w.argument.plain = false;
    }
    if (is_identity(w))
        return;
    const bool several = members.boxes + members.lights > 1;
    std::vector<phrase> names;
    for (std::size_t i = 0; i < members.named; ++i)
        names.push_back(members.names[i].empty() ? part(part_id::the_object, choose_box, members.lines[i])
                        : members.boxes == 1     ? part(part_id::object_named, choose_box, members.names[i])
                                                 : part(part_id::quoted_text, members.names[i]));
    std::vector<phrase> reached;
    if (members.boxes == 1) {
        reached.push_back(std::move(names.front()));
    } else if (members.boxes > 1) {
        if (members.boxes > static_cast<long>(names.size()))
            names.push_back(part(part_id::more_boxes, members.boxes - static_cast<long>(names.size())));
        reached.push_back(part(part_id::the_boxes, std::move(names)));
    }
    if (members.lights > 0)
        reached.push_back(part(part_id::light_source_count, members.lights));
    finding& f = add(out, g.line, group_transform_not_carried, line, group_named(g.group), g.group_line,
                     std::move(reached), several);
    if (members.carried_as != 0) {
        repair r;
        r.announced_as = members.carried_as;
        r.said = members.carried_said;
        f.fix.push_back(std::move(r));
    } else if (!members.not_carried.empty()) {
        f.no_fix.push_back(members.not_carried.front());
    }
}

namespace {

// "2 boxes ("Shelf" and "Crate")", "1 light source": what an included file
// brings in of one kind, with the names of the first few.
phrase placed_part(const placed_objects& p, part_id counted)
{
    phrase count = part(counted, p.count);
    if (p.named == 0)
        return count;
    std::vector<phrase> names;
    for (std::size_t i = 0; i < p.named; ++i)
        names.push_back(part(part_id::quoted_text, p.names[i]));
    if (p.count > static_cast<long>(p.named))
        names.push_back(part(part_id::more_boxes, p.count - static_cast<long>(p.named)));
    return part(part_id::counted_named, std::move(count), std::move(names));
}

// How the scene has what an include places, where the #include stands in a
// directive block, or where some of it stands in one in the file.
std::vector<phrase> include_context(const include_outcome& inc)
{
    switch (inc.flow) {
    case flow_kind::condition: return {part(part_id::include_in_branch, inc.flow_directive, inc.flow_line)};
    case flow_kind::loop: return {part(part_id::include_in_loop, inc.flow_directive, inc.flow_line)};
    case flow_kind::macro: return {part(part_id::include_in_macro, inc.flow_directive, inc.flow_line)};
    case flow_kind::left_out:
    case flow_kind::none: break;
    }
    if (inc.perhaps)
        return {part(part_id::include_perhaps)};
    return no_part();
}

// Where a file was looked for: the choice of include_not_found's places.
int places_looked_in(const include_outcome& inc)
{
    return (inc.installed ? 1 : 0) + (inc.library_paths ? 2 : 0);
}

}  // namespace

void report_include(const include_outcome& inc, long line, findings_out& out)
{
    if (inc.reading == include_reading::not_found) {
        add(out, line, include_not_found, inc.directive, inc.name, no_part(), places_looked_in(inc), no_part());
        return;
    }
    if (inc.reading == include_reading::not_named) {
        add(out, line, include_name_not_read, inc.directive, no_part(), inc.name);
        return;
    }
    finding* told = nullptr;
    if (inc.too_deep) {
        std::vector<phrase> repeated;
        if (!inc.repeated.empty())
            repeated.push_back(part(part_id::include_comes_back, inc.repeated));
        told = &add(out, line, include_nested_too_deep, inc.directive, most_nested_includes, std::move(repeated));
    } else {
        std::vector<phrase> placed;
        constexpr std::array<part_id, 3> counted = {part_id::box_count, part_id::camera_count,
                                                    part_id::light_source_count};
        long all = 0;
        for (std::size_t kind = 0; kind < inc.placed.size(); ++kind)
            if (inc.placed[kind].count > 0) {
                placed.push_back(placed_part(inc.placed[kind], counted[kind]));
                all += inc.placed[kind].count;
            }
        if (all > 0)
            told = &add(out, line, include_places_objects, inc.directive, std::move(placed),
                        shown_file_name(inc.path), include_context(inc), all > 1);
    }
    if (inc.unread == include_reading::read)
        return;
    // The first file it brings in that could not be read, and how many more.
    const std::string in = shown_file_name(inc.unread_in);
    std::vector<phrase> more;
    if (inc.more_unread > 0)
        more.push_back(part(part_id::more_not_found, inc.more_unread));
    finding note =
        inc.unread == include_reading::not_found
            ? make_finding(line, include_not_found, inc.directive, inc.unread_name,
                           std::vector<phrase>{part(part_id::included_by, in, inc.unread_line)}, places_looked_in(inc),
                           std::move(more))
            : make_finding(line, include_name_not_read, inc.directive,
                           std::vector<phrase>{part(part_id::included_file_at, in, inc.unread_line)}, inc.unread_name);
    if (told != nullptr)
        told->notes.push_back(std::move(note));
    else
        out.push_back(std::move(note));
}

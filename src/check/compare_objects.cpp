// The scene's objects against what zandrel converts: objects it leaves out,
// objects it converts that the scene does not show, and the groups and
// declarations whose meaning a brush cannot carry.
#include "check/comparisons.h"
#include "check/openers.h"
#include "scan/scene_scan.h"

namespace {

void add(findings_out& out, long line, std::string text)
{
    out.push_back({line, true, std::move(text), {}});
}

std::string group_name(group_kind g)
{
    switch (g) {
    case group_kind::union_of: return "union";
    case group_kind::merge: return "merge";
    case group_kind::difference: return "difference";
    case group_kind::intersection: return "intersection";
    case group_kind::object_of: return "object";
    case group_kind::none: break;
    }
    return "group";
}

std::string opening_named(std::string_view line, const object_opening& o, std::string_view kind)
{
    std::string name = name_after_slashes(line, o.column);
    return std::string(kind) + (name.empty() ? std::string() : std::string(" ") + quoted(name));
}

// The opener as a message quotes it: up to its "//", or the line.
std::string shown_opener(std::string_view line)
{
    std::size_t slashes = line.find("//");
    return quoted(slashes != std::string_view::npos && slashes + 2 <= 60 ? line.substr(0, slashes + 2) : line);
}


const char* role_text(const read_piece& p)
{
    switch (p.role) {
    case line_role::corner: return "the corner line";
    case line_role::texture_open: return "the opening of the texture block";
    case line_role::texture_name: return "the rest of the texture name's line";
    case line_role::texture_close: return "the close of the texture block";
    default: return nullptr;
    }
}

}  // namespace

void report_phantom(const zandrel_record& z, long comment_line, findings_out& out)
{
    const char* kind = object_kind_name(z.kind);
    std::string what = z.kind == opener::camera ? "a player start" : z.kind == opener::light_source ? "a light" : "a brush";
    const read_piece& p = z.first();
    std::string where = comment_line != 0
                            ? "it stands inside the comment that opens on line " + std::to_string(comment_line)
                        : !p.starts_line
                            ? std::string("zandrel reads a line longer than 255 characters in pieces of 255 and takes "
                                          "each as a line, so a piece of this line opens a ") +
                                  kind + " for it, where the scene has a comment"
                            : "its opening line stands in a comment or a string";
    add(out, z.line(),
        object_named(z) + " becomes " + what + ", but the scene has no " + kind + " here: " + where);
}

std::string flow_context(const object_opening& o, const std::string& what)
{
    const std::string block = "the " + o.flow_directive + " on line " + std::to_string(o.flow_line);
    switch (o.flow) {
    case flow_kind::left_out:
        return what + " stands in " + block + ", which the scene leaves out: zandrel converts it all the same";
    case flow_kind::condition:
        return what + " stands in " + block +
               ", whose condition is not known here: zandrel converts it whatever the condition, where the scene has "
               "it only when the condition holds";
    case flow_kind::loop:
        return what + " stands in the loop of " + block +
               ": zandrel converts it once, as written, where the scene makes it once for every turn of the loop";
    case flow_kind::macro:
        return what + " stands in the macro defined by " + block +
               ": zandrel converts it here, once, where the scene has it only where the macro is called, once for "
               "every call";
    case flow_kind::none: break;
    }
    return "";
}

void report_box_context(const zandrel_record& z, const object_opening& o, findings_out& out)
{
    if (o.flow != flow_kind::none) {
        add(out, z.line(), flow_context(o, object_named(z)));
    } else if (!o.declared_as.empty()) {
        add(out, z.line(),
            object_named(z) + " stands in the declaration of " + quoted(o.declared_as) + " (line " +
                std::to_string(o.declared_at) +
                "): zandrel converts it here, once, as declared, while the scene shows it only where an object { " +
                o.declared_as + " } places it");
    } else if (o.hole_of != 0) {
        add(out, z.line(),
            object_named(z) + " is the " + ordinal(o.hole_index) + " object of the difference on line " +
                std::to_string(o.hole_of) +
                ", which the scene cuts out of the first: zandrel makes it a solid brush, which fills what the scene "
                "leaves open");
    } else if (o.intersection_of != 0) {
        add(out, z.line(),
            object_named(z) + " stands in the intersection on line " + std::to_string(o.intersection_of) +
                ", of which the scene keeps only the space that all its objects share: zandrel makes the whole box "
                "a brush");
    }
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

void add_swallowed(findings_out& out, const zandrel_record& reader, long line, std::string_view text, std::string role)
{
    finding f{line, true,
              quoted(text) + " opens a box, but zandrel reads " + role + " of " + the_object(reader) +
                  ", so this box is not converted",
              {}};
    f.notes.push_back({reader.line(), "the box that reads it begins here; it has fewer lines than it should"});
    out.push_back(std::move(f));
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
        const char* role = role_text(p);
        add_swallowed(out, z, p.line, p.text(),
                      "the line as " + (role != nullptr ? std::string(role) : "the " + ordinal(p.transform) + " transform line"));
    }
    if (word_opens_box(z) && comment_around(r, z.word_line) == 0)
        add_swallowed(out, z, z.word_line, "box" + std::string(z.pieces[3].text()),
                      "its first word, \"box\", as the texture name");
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
        std::string role;
        if (piece == nullptr)
            role = "its first word, " + quoted(reader->word) + ", as the texture name";
        else if (const char* r = role_text(*piece))
            role = std::string("the line as ") + r;
        else
            role = "the line as the " + ordinal(piece->transform) + " transform line";
        add_swallowed(out, *reader, o.line, line, role);
        return;
    }
    if (o.line == 1 && utf8_mark && o.first_on_line) {
        if (auto mark = byte_order_mark("\xEF\xBB\xBF" + std::string(line)))
            add(out, o.line, *mark);
        return;
    }
    if (o.first_on_line) {
        if (auto miss = near_miss_opener(line, 0)) {
            add(out, o.line, *miss);
            return;
        }
        add(out, o.line,
            shown_opener(line) +
                " opens a box that zandrel does not convert: the line must begin \"box { //\", or \"  box { //\" "
                "inside a group, with the box's lines below it");
        return;
    }
    add(out, o.line,
        "the box on line " + std::to_string(o.line) + " (" + shown_opener(line) +
            ") is not converted: zandrel converts a box only when its line begins \"box { //\", or \"  box { //\" "
            "inside a group; put the box on a line of its own");
}

void report_stray(const stray_statement& s, std::string_view line, findings_out& out)
{
    std::string closed;
    if (s.closed_line != 0) {
        const std::string kind = s.closed_kind == object_kind::group  ? group_name(s.closed_group)
                                 : s.closed_kind == object_kind::box    ? "box"
                                 : s.closed_kind == object_kind::camera ? "camera"
                                 : s.closed_kind == object_kind::light  ? "light source"
                                                                        : "object";
        closed = ": the " + kind + " on line " + std::to_string(s.closed_opening) + " closes on line " +
                 std::to_string(s.closed_line) + " before it" +
                 (s.closing ? "" : ", so if the line is that object's, a \"}\" too many ends it early");
    }
    add(out, s.line,
        (s.closing ? quoted(line) + " closes no block" : quoted(line) + " stands outside any object") +
            ", where POV-Ray stops with an error" + closed);
}

void report_other_object(const object_opening& o, std::string_view line, findings_out& out)
{
    if (!o.declared_as.empty())
        return;  // shown only where it is placed
    if (o.flow == flow_kind::left_out)
        return;  // the scene has none here either
    if (o.kind == object_kind::placement) {
        std::string name = o.placed.empty() ? std::string("an object") : quoted(o.placed);
        std::string text = "object { " + o.placed + " } places " + name;
        if (o.placed_boxes > 0)
            text += ", declared on line " + std::to_string(o.placed_declared_at) + " with " +
                    count_of(o.placed_boxes, "box", "boxes") +
                    ": zandrel converts no object { } placement, so this copy is missing from the map";
        else if (o.placed_declared_at != 0)
            text += " (declared on line " + std::to_string(o.placed_declared_at) +
                    "), which is no box: zandrel converts boxes only, so it is left out of the map";
        else
            text += ", which this scene does not declare (an include file?): zandrel converts no object { } "
                    "placement, so it is left out of the map";
        add(out, o.line, text);
        return;
    }
    std::string text = opening_named(line, o, keyword_of(o, line)) + " is left out of the map: zandrel converts boxes only";
    if (o.hole_of != 0)
        text += ", so where the scene cuts it out of the difference on line " + std::to_string(o.hole_of) +
                " the map stays solid";
    add(out, o.line, text);
}

bool converts_entity(const object_opening& o, std::string_view line)
{
    // Zandrel takes the line, or a piece of a longer one, as an opener.
    std::string text(line.substr(o.column % 255 == 0 ? o.column : 0));
    return o.kind == object_kind::camera ? opens_camera(text.c_str()) : opens_light_source(text.c_str());
}

void report_entity_context(const object_opening& o, std::string_view line, findings_out& out)
{
    bool camera = o.kind == object_kind::camera;
    const char* kind = camera ? "camera" : "light source";
    const bool converted = converts_entity(o, line);
    if (o.flow != flow_kind::none && converted) {
        add(out, o.line, flow_context(o, opening_named(line, o, kind)));
        return;
    }
    if (!o.declared_as.empty()) {
        if (converted)
            add(out, o.line,
                opening_named(line, o, kind) + " stands in the declaration of " + quoted(o.declared_as) + " (line " +
                    std::to_string(o.declared_at) + "): zandrel converts it here, as declared, while the scene has "
                                                    "it only where it is used");
        return;
    }
    if (o.first_on_line) {
        // A line that begins with it opens it for zandrel only in the exact
        // form: else it is a near miss.
        if (!converted) {
            if (auto miss = near_miss_opener(line, 1))
                add(out, o.line, *miss);
            else
                add(out, o.line,
                    shown_opener(line) + " opens a " + kind + " that zandrel does not convert: the line must begin " +
                        (camera ? "\"camera {  //\"" : "\"light_source {   //\"") + ", with the " + kind +
                        "'s lines below it");
        }
        return;
    }
    add(out, o.line,
        "the " + std::string(kind) + " on line " + std::to_string(o.line) + " (" + shown_opener(line) +
            ") is not converted: zandrel converts a " + kind + " only when its line begins " +
            (camera ? "\"camera {  //\"" : "\"light_source {   //\"") + "; put it on a line of its own");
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
    std::string reached;
    bool several = members.boxes + members.lights > 1;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < members.named; ++i)
        names.push_back(members.names[i].empty() ? "the box at line " + std::to_string(members.lines[i])
                                                 : (members.boxes == 1 ? "box " : "") + quoted(members.names[i]));
    if (members.boxes == 1) {
        reached = names.front();
    } else if (members.boxes > 1) {
        if (members.boxes > static_cast<long>(names.size()))
            names.push_back(std::to_string(members.boxes - static_cast<long>(names.size())) + " more");
        reached = "the boxes " + joined(names);
    }
    if (members.lights > 0)
        reached += (reached.empty() ? "" : " and ") + count_of(members.lights, "light source", "light sources");
    add(out, g.line,
        quoted(line) + ", the " + group_name(g.group) + "'s own transform (the " + group_name(g.group) + " on line " +
            std::to_string(g.group_line) + "), is applied to nothing: zandrel does not carry a group's transform " +
            "to what stands in it, so " + reached + (several ? " stay where they" : " stays where it") +
            " would be without it; give each box the transform in its own lines");
}

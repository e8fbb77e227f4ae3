#include "check/observer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "box/box_record.h"
#include "box/transforms.h"
#include "check/brush_checks.h"
#include "check/comparisons.h"
#include "check/finding_parts.h"
#include "check/openers.h"
#include "check/records.h"
#include "check/scene_structure.h"
#include "common/observe.h"
#include "common/scan_rules.h"
#include "scan/scene_scan.h"

int observed_pass = 0;
map_counts counts;

namespace {

bool list_objects = false;
// A scene that zandrel cannot read at all: lines that end in a CR alone, or
// UTF-16. One warning says so; the rest would all be its consequences.
bool cr_only = false;
bool utf16 = false;

// A record and what is known of the scene at its line.
struct tracked_record {
    zandrel_record z;
    bool matched = false;  // the scene's reading found its object there
    object_opening opening;
    bool done = false;     // compared, its findings out
    bool openers_told = false;  // the openers it read as its lines told of
    long last_line = 0;    // the last line it read
};

// What the step being read has seen so far, beyond its record.
struct step_state {
    bool last_read_failed = false;
    int roles_after_word = 0;  // lines still to take the texture word's roles
    bool corner_seen = false;
    scan_seen last_scan;
};

// Back to an empty record, its buffers kept: every line of the scene passes
// through one.
void clear_record(tracked_record& t)
{
    zandrel_record& z = t.z;
    z.kind = opener::none;
    z.piece_count = 0;
    z.failed_reads = 0;
    z.word_found = false;
    z.word_line = 0;
    z.word.clear();
    z.word_after = 0;
    z.corner_scan = {};
    z.transform_count = 0;
    z.texture_written.clear();
    z.turned = false;
    z.square_turns = true;
    z.brush = 0;
    z.brush_warnings.clear();
    z.entity_scan_count = 0;
    z.brightness = 0;
    z.entity = z.player_start = z.light = 0;
    z.notes.clear();
    t.matched = false;
    t.done = false;
    t.openers_told = false;
    t.last_line = 0;
}

// Where each value of the run-long box state was last set: a scene line, or
// 0 when nothing has set it yet.
struct box_state_sources {
    std::array<long, 6> corners{};  // the box whose corner line gave it
    std::array<long, 3> scale{};
    std::array<long, 3> offsets{};
    long angles = 0;
};

struct group_entry {
    long line;
    group_members members;
};

struct pass_state {
    long next_line = 1;
    bool at_line_start = true;
    std::uint32_t line_offset = 0;  // where in its line the next piece begins
    std::deque<finding> findings;
    step_state step;
    tracked_record* current = nullptr;  // the record of the step being read
    std::deque<tracked_record*> records;  // waiting for the scene's reading, or kept to look up
    std::vector<std::unique_ptr<tracked_record>> pool;
    std::vector<tracked_record*> spare;
    scene_reading scene;
    long point_entities = 0;
    long first_player_start = 0;  // the line of the camera the game starts the player at
    std::vector<group_entry> groups;  // pass 1: the groups open in the scene's reading
    // Pass 1: the declarations whose boxes, camera or light zandrel converts where they stand.
    // The map's copy is the scene's where a placement leaves it as declared;
    // one never so placed is told with the scene's findings.
    struct declared_object {
        std::string name;  // the declaration's
        long line;         // where it is declared
        phrase object;  // the first object of it zandrel converts, as named
        bool placed_as_declared;
    };
    std::deque<declared_object> declared_objects;
};

std::array<pass_state, 2> passes;
box_state_sources sources;

pass_state& pass()
{
    return passes[static_cast<std::size_t>(observed_pass)];
}

// A whole multiple of 90 degrees, as fmod(angle, 90) == 0 says, without its
// cost for most angles: below 2^40 the quotient is a whole number k exactly
// when the angle is 90 k, and 90 k is then exact.
bool is_square_angle(double angle)
{
    if (!(std::fabs(angle) < 0x1p40))
        return std::fmod(angle, 90.0) == 0;
    const double quotient = angle / 90.0;
    const auto whole = static_cast<double>(static_cast<long long>(quotient));
    return whole == quotient && whole * 90.0 == angle;
}

// ---- findings in line order ---------------------------------------------

void put_finding(pass_state& ps, finding f)
{
    if ((cr_only || utf16) && f.is_warning())
        return;  // the one finding about the file says it all
    auto at = ps.findings.end();
    while (at != ps.findings.begin() && std::prev(at)->line > f.line)
        --at;
    ps.findings.insert(at, std::move(f));
}

void put_findings(pass_state& ps, findings_out& out)
{
    if (out.empty())
        return;
    std::stable_sort(out.begin(), out.end(), [](const finding& a, const finding& b) { return a.line < b.line; });
    for (finding& f : out)
        put_finding(ps, std::move(f));
    out.clear();
}

// ---- records --------------------------------------------------------------

long last_line_of(const zandrel_record& z)
{
    long last = z.line();
    for (std::size_t i = 0; i < z.piece_count; ++i)
        last = std::max(last, z.pieces[i].line);
    if (z.word_found)
        last = std::max(last, z.word_line);
    return last;
}

tracked_record* take_record(pass_state& ps)
{
    if (ps.spare.empty()) {
        ps.pool.push_back(std::make_unique<tracked_record>());
        ps.spare.push_back(ps.pool.back().get());
    }
    tracked_record* t = ps.spare.back();
    ps.spare.pop_back();
    clear_record(*t);
    return t;
}

zandrel_record& current(pass_state& ps)
{
    if (ps.current == nullptr)
        ps.current = take_record(ps);
    return ps.current->z;
}

tracked_record* record_at(pass_state& ps, long line, std::uint32_t column)
{
    for (tracked_record* t : ps.records) {
        const read_piece& p = t->z.first();
        if (!t->done && !t->matched && p.line == line && column >= p.column && column < p.column + 255)
            return t;
    }
    return nullptr;
}

// The record that read this line as one of its own (its opener aside).
const zandrel_record* reader_of(const pass_state& ps, long line)
{
    for (const tracked_record* t : ps.records) {
        const zandrel_record& z = t->z;
        for (std::size_t i = 1; i < z.piece_count; ++i)
            if (z.pieces[i].line == line && z.pieces[i].starts_line)
                return &z;
        if (z.word_found && z.word_line == line)
            return &z;
    }
    return nullptr;
}

void finish_record(pass_state& ps, tracked_record& t, findings_out& out)
{
    for (finding& n : t.z.notes)
        out.push_back(std::move(n));
    t.z.notes.clear();
    t.done = true;
    put_findings(ps, out);
}

// ---- the scene's reading, in step with the pass --------------------------

// A box the groups open around it hold, named as they are reported only if
// a group's transform is: the first few of each.
void count_group_member(pass_state& ps, const zandrel_record& z)
{
    std::string name;
    bool named = false;
    for (group_entry& g : ps.groups) {
        group_members& m = g.members;
        if (m.named < m.names.size()) {
            if (!named)
                name = object_name(z.first().text()), named = true;
            m.names[m.named] = name;
            m.lines[m.named++] = z.line();
        }
        ++m.boxes;
    }
}

constexpr std::size_t most_declared_objects = 4096;

// An object zandrel converts where its declaration stands, `named` as the
// report names it; the first of a declaration of several boxes stands for all.
void note_declared(pass_state& ps, const object_opening& o, phrase named)
{
    for (const auto& d : ps.declared_objects)
        if (d.name == o.declared_as && d.line == o.declared_at)
            return;
    if (ps.declared_objects.size() == most_declared_objects)
        ps.declared_objects.pop_front();
    ps.declared_objects.push_back({o.declared_as, o.declared_at, std::move(named), false});
}

// A use of declared objects that leaves them as declared, "object { NAME }"
// or "camera { NAME }": the copy zandrel converts where they are declared.
// Coincident copies are one solid: one brush stands for all.
bool takes_declared_copy(pass_state& ps, const std::string& name)
{
    for (auto it = ps.declared_objects.rbegin(); it != ps.declared_objects.rend(); ++it)
        if (it->name == name) {
            it->placed_as_declared = true;
            return true;
        }
    return false;
}

void handle_box_event(pass_state& ps, const scene_event& e, findings_out& out)
{
    switch (e.kind) {
    case scene_event::opened: {
        const object_opening& o = *e.opening;
        switch (o.kind) {
        case object_kind::box:
            if (tracked_record* t = record_at(ps, o.line, o.column)) {
                t->matched = true;
                t->opening = o;
                if (!o.declared_as.empty() && o.flow == flow_kind::none) {
                    note_declared(ps, o, object_named(t->z));
                } else {
                    report_box_context(t->z, o, out);
                }
                if (!o.followed) {
                    // A box inside another one's block: its lines are not followed.
                    finish_record(ps, *t, out);
                }
                if (o.declared_as.empty())
                    count_group_member(ps, t->z);
            } else if (const zandrel_record* reader = reader_of(ps, o.line)) {
                report_lost_box(o, e.line_text, reader, ps.scene.utf8_mark, out);
            } else if (o.declared_as.empty()) {
                report_lost_box(o, e.line_text, nullptr, ps.scene.utf8_mark, out);
            }
            break;
        case object_kind::group:
            ps.groups.push_back({o.line, {}});
            break;
        case object_kind::camera:
        case object_kind::light:
            // A light in a group that zandrel converts: one its transform does not reach.
            if (o.kind == object_kind::light && converts_entity(o, e.line_text))
                for (group_entry& g : ps.groups)
                    ++g.members.lights;
            if (!o.placed.empty() && o.placed_declared_at != 0) {
                // A use of a declared camera or light: the copy zandrel converts where it is declared.
                takes_declared_copy(ps, o.placed);
                break;
            }
            if (!o.declared_as.empty() && o.flow == flow_kind::none && converts_entity(o, e.line_text)) {
                const object_choice kind = o.kind == object_kind::camera ? choose_camera : choose_light;
                std::string name = object_name(e.line_text);
                note_declared(ps, o,
                              name.empty() ? part(part_id::object_kind, kind)
                                           : part(part_id::object_named, kind, std::move(name)));
                break;
            }
            report_entity_context(o, e.line_text, out);
            break;
        case object_kind::shape:
        case object_kind::placement:
            // At the top level and nowhere left out or repeated: a group around it may move it.
            if (o.kind == object_kind::placement && o.placed_boxes > 0 && o.placed_as_declared && !o.in_block &&
                o.flow == flow_kind::none && takes_declared_copy(ps, o.placed))
                break;  // the copy zandrel converts where the boxes are declared
            report_other_object(o, e.line_text, out);
            break;
        }
        break;
    }
    case scene_event::group_closed:
        if (!ps.groups.empty() && ps.groups.back().line == e.line)
            ps.groups.pop_back();
        break;
    case scene_event::outside: report_stray(*e.stray, e.line_text, out); break;
    case scene_event::group_moved:
        if (!ps.groups.empty())
            report_group_transform(*e.moved, e.line_text, ps.groups.back().members, out);
        break;
    case scene_event::box_done:
        for (tracked_record* t : ps.records)
            if (t->matched && !t->done && t->opening.line == e.box->opening.line &&
                t->opening.column == e.box->opening.column) {
                compare_box(t->z, *e.box, ps.scene, out);
                finish_record(ps, *t, out);
                break;
            }
        break;
    case scene_event::entity_done: break;
    }
}

void handle_entity_event(pass_state& ps, const scene_event& e, findings_out& out)
{
    if (e.kind != scene_event::entity_done)
        return;
    for (tracked_record* t : ps.records) {
        if (t->done || t->z.line() != e.entity->line)
            continue;
        const entity_block& b = *e.entity;
        if (!b.found) {
            report_phantom(t->z, comment_around(ps.scene, t->z.line()), out);
        } else if (t->z.kind == opener::camera) {
            compare_camera(t->z, b, ps.first_player_start, out);
        } else {
            compare_light(t->z, b, out);
        }
        if (t->z.kind == opener::camera && ps.first_player_start == 0)
            ps.first_player_start = t->z.line();
        finish_record(ps, *t, out);
        break;
    }
}

// A box record the scene's reading took whole: compared at once when zandrel
// read it line for line as written.
bool take_plain_box(const plain_box& b)
{
    pass_state& ps = pass();
    tracked_record* t = record_at(ps, b.line, b.column);
    findings_out out;
    if (t == nullptr || !compare_plain_box(t->z, b, out))
        return false;
    t->matched = true;
    // Each of its lines holds what the layout has there: none opens a box.
    t->openers_told = true;
    count_group_member(ps, t->z);
    finish_record(ps, *t, out);
    return true;
}

// What each pass's reading of the scene finds, as it finds it.
void take_scene_event(const scene_event& e)
{
    pass_state& ps = pass();
    findings_out out;
    if (observed_pass == 0)
        handle_box_event(ps, e, out);
    else
        handle_entity_event(ps, e, out);
    put_findings(ps, out);
}

// Reads the scene's structure on through the lines the pass has finished,
// and compares whatever became known.
void follow_scene(pass_state& ps, bool to_the_end)
{
    if (to_the_end)
        end_scene_reading(ps.scene);
    else if (ps.scene.line < ps.next_line - 1)
        read_scene_through(ps.scene, ps.next_line - 1);
    findings_out out;
    const long read = to_the_end ? 0x7fffffffL : ps.scene.line;
    // Boxes whose line the reading has passed without finding a box there.
    if (observed_pass == 0)
        for (tracked_record* t : ps.records)
            if (!t->done && !t->matched && t->z.line() <= read) {
                report_phantom(t->z, comment_around(ps.scene, t->z.line()), out);
                finish_record(ps, *t, out);
            }
    // A record whose object the reading cannot follow to its end waits no
    // longer than a block is followed: memory stays bounded whatever the scene.
    for (tracked_record* t : ps.records)
        if (!t->done && (to_the_end || t->z.line() < read - 2 * 64))
            finish_record(ps, *t, out);
    // The openers of its own pass a record read as its lines, once the
    // reading has passed them and knows whether they stand in a comment;
    // whether or not the scene's reading found the record's own object.
    for (tracked_record* t : ps.records)
        if (!t->openers_told && t->last_line <= read) {
            t->openers_told = true;
            if (observed_pass == 0)
                report_swallowed_boxes(t->z, ps.scene, out);
            else
                report_swallowed_entities(t->z, ps.scene, out);
            put_findings(ps, out);
        }
    while (!ps.records.empty() && ps.records.front()->done && ps.records.front()->last_line < read) {
        ps.spare.push_back(ps.records.front());
        ps.records.pop_front();
    }
}

// ---- helpers for the hooks -----------------------------------------------

// A note of --list, made only when asked for: `make` makes it.
template <typename Make>
void note(zandrel_record& z, Make make)
{
    if (list_objects)
        z.notes.push_back(make());
}

// The offset and axis letter a one-axis translation takes from its line, by
// the format " %s %f %c %c" its operation scans with.
std::array<double, 3> one_axis_offset(const char* in)
{
    float d = 0.0f;
    char axis = '\0';
    skip_white(in);
    if (*in == '\0')
        return {};
    while (*in != '\0' && !is_white(*in))
        ++in;
    skip_white(in);
    if (!scan_number(in, d))
        return {};
    skip_white(in);
    if (*in == '\0')
        return {};
    ++in;
    skip_white(in);
    axis = *in;
    std::array<double, 3> offset{};
    if (axis >= 'x' && axis <= 'z')
        offset[static_cast<std::size_t>(axis - 'x')] = d;
    return offset;
}

}  // namespace

// ---- the observer's interface ---------------------------------------------

bool reset_observer(const char* path, bool list)
{
    close_observer();
    list_objects = list;
    observed_pass = 0;
    counts = {};
    for (pass_state& ps : passes) {
        close_scene_reading(ps.scene);
        ps.next_line = 1;
        ps.at_line_start = true;
        ps.line_offset = 0;
        ps.findings.clear();
        ps.step = step_state{};
        ps.records.clear();
        ps.spare.clear();
        for (auto& t : ps.pool)
            ps.spare.push_back(t.get());
        ps.current = nullptr;
        ps.point_entities = 0;
        ps.first_player_start = 0;
        ps.groups.clear();
        ps.declared_objects.clear();
    }
    sources = {};
    cr_only = false;
    utf16 = false;
    if (!open_scene_reading(passes[0].scene, path, true, take_scene_event) ||
        !open_scene_reading(passes[1].scene, path, false, take_scene_event))
        return false;
    passes[0].scene.plain_sink = take_plain_box;
    // Lines ended by a CR alone, from the start of the file: zandrel reads it
    // as one long line.
    if (std::FILE* file = std::fopen(path, "rb")) {
        char sample[65536];
        std::size_t got = std::fread(sample, 1, sizeof sample, file);
        std::fclose(file);
        long lone = 0, feeds = 0;
        for (std::size_t i = 0; i < got; ++i) {
            feeds += sample[i] == '\n';
            lone += sample[i] == '\r' && (i + 1 == got || sample[i + 1] != '\n');
        }
        cr_only = lone >= 2 && lone > feeds;
        utf16 = got >= 2 && ((sample[0] == '\xFF' && sample[1] == '\xFE') || (sample[0] == '\xFE' && sample[1] == '\xFF'));
        // A byte-order mark: harmless before a line that opens nothing. A box
        // on line 1 is told of where the scene's reading finds it lost.
        std::string first_line(sample, std::min<std::size_t>(got, 258));
        std::string rest = first_line.rfind("\xEF\xBB\xBF", 0) == 0 ? first_line.substr(3) : std::string();
        if (utf16 || (!rest.empty() && (opens_camera(rest.c_str()) || opens_light_source(rest.c_str()))))
            if (auto mark = byte_order_mark(first_line))
                passes[0].findings.push_back(std::move(*mark));
    }
    return true;
}

void close_observer()
{
    for (pass_state& ps : passes)
        close_scene_reading(ps.scene);
}

long next_line_of(int pass_index)
{
    const pass_state& ps = passes[static_cast<std::size_t>(pass_index)];
    long line = ps.next_line;
    for (const tracked_record* t : ps.records)
        if (!t->done || !t->openers_told)
            line = std::min(line, t->z.line());
    return line;
}

std::deque<finding>& findings_of(int pass_index)
{
    return passes[static_cast<std::size_t>(pass_index)].findings;
}

void finish_pass(int pass_index)
{
    int observed = observed_pass;
    observed_pass = pass_index;
    pass_state& ps = passes[static_cast<std::size_t>(pass_index)];
    follow_scene(ps, true);
    if (pass_index == 0 && ps.scene.ctrl_z_line != 0 && ps.scene.text_after_ctrl_z)
        put_finding(ps, make_finding(ps.scene.ctrl_z_line, finding_id::ctrl_z_ends_scene));
    observed_pass = observed;
}

std::vector<finding> scene_findings()
{
    std::vector<finding> found;
    if (utf16)
        return found;
    if (cr_only) {
        // A piece may still begin with an opener, the file's first above all.
        std::vector<phrase> got;
        if (counts.brushes > 0)
            got.push_back(part(part_id::brush_count, counts.brushes));
        if (counts.player_starts > 0)
            got.push_back(part(part_id::player_start_count, counts.player_starts));
        if (counts.lights > 0)
            got.push_back(part(part_id::light_count, counts.lights));
        add(found, 0, finding_id::cr_only_line_ends,
            got.empty() ? part(part_id::finds_nothing) : part(part_id::map_gets_pieces, std::move(got)));
        return found;
    }
    for (const auto& d : passes[0].declared_objects)
        if (!d.placed_as_declared)
            add(found, 0, finding_id::declared_never_placed, d.object, d.name, d.line);
    if (counts.brushes == 0)
        add(found, 0, finding_id::no_brushes);
    if (counts.player_starts == 0)
        add(found, 0, finding_id::no_player_start);
    return found;
}

namespace {

// The hooks' work on the pass and the record of the step being read, so
// that a hook that stands for several does each with one lookup.
inline void note_line(pass_state& ps, zandrel_record& z, const char* text, std::size_t length)
{
    step_state& s = ps.step;
    if (length == 0) {
        // At the end of the input: the scanner's read ends the pass, a
        // converter's leaves line_buf as it was.
        s.last_read_failed = true;
        if (z.piece_count > 0)
            ++z.failed_reads;
        return;
    }
    s.last_read_failed = false;
    if (z.piece_count == z.pieces.size())
        return;  // a converter reads at most seven lines after the scanner's one
    read_piece& p = z.pieces[z.piece_count++];
    p.line = ps.next_line;
    p.starts_line = ps.at_line_start;
    p.column = ps.at_line_start ? 0 : ps.line_offset;
    p.length = length;
    // The line buffers hold 256 bytes: a copy in whole blocks of 16 stays inside.
    for (std::size_t copied = 0; copied <= length; copied += 16)
        std::memcpy(p.chars + copied, text + copied, 16);
    p.chars[length] = '\0';  // a line read in place has the next line's text after it
    p.transform = 0;
    p.role = line_role::opener;
    if (s.roles_after_word > 0) {
        p.role = s.roles_after_word == 2 ? line_role::texture_name : line_role::texture_close;
        --s.roles_after_word;
    }
    ps.at_line_start = text[length - 1] == '\n';
    if (ps.at_line_start) {
        ++ps.next_line;
        ps.line_offset = 0;
    } else if (ps.line_offset != unknown_column) {
        ps.line_offset += static_cast<std::uint32_t>(length);
    }
}

inline void note_scan(pass_state& ps, zandrel_record& z, int numbers, int wanted)
{
    step_state& s = ps.step;
    scan_seen scan{numbers, wanted, s.last_read_failed};
    s.last_scan = scan;
    if (z.is_box() && !s.corner_seen) {
        s.corner_seen = true;
        if (z.piece_count > 1)
            z.pieces[1].role = line_role::corner;
        z.corner_scan = scan;
        const box_vectors& v = corner_vectors;
        z.corners_read = {v.x1, v.y1, v.z1, v.x2, v.y2, v.z2};
        for (std::size_t i = 0; i < 6; ++i) {
            z.corner_sources[i] = sources.corners[i];
            if (static_cast<int>(i) < numbers)
                sources.corners[i] = z.line();
        }
    } else if (z.kind == opener::camera || z.kind == opener::light_source) {
        if (z.entity_scan_count < z.entity_scans.size())
            z.entity_scans[z.entity_scan_count++] = scan;
    }
}

inline void note_transform_line(pass_state& ps, zandrel_record& z)
{
    step_state& s = ps.step;
    s.roles_after_word = 0;
    if (z.transform_count == z.transforms.size())
        return;
    transform_slot& t = z.transforms[z.transform_count++];
    t.op_count = 0;  // its operations are filled as they run
    t.piece = z.piece_count - 1;
    t.repeated = s.last_read_failed;
    if (!s.last_read_failed) {
        z.pieces[t.piece].role = line_role::transform;
        z.pieces[t.piece].transform = static_cast<int>(z.transform_count);
    }
}

inline void note_transform(pass_state& ps, zandrel_record& z, transform_op op, bool took_effect)
{
    step_state& s = ps.step;
    if (z.transform_count == 0)
        return;
    transform_slot& t = z.transforms[z.transform_count - 1];
    if (t.op_count == t.ops.size())
        return;
    op_seen& seen = t.ops[t.op_count++];
    seen.op = op;
    seen.took_effect = took_effect;
    seen.scan = s.last_scan;
    seen.sources = {};
    const long line = t.repeated ? 0 : z.pieces[t.piece].line;
    const int numbers = s.last_scan.numbers;
    // A vector's values the scan reached come from this line from now on.
    auto take_sources = [&](std::array<long, 3>& set) {
        for (std::size_t i = 0; i < 3; ++i) {
            seen.sources[i] = set[i];
            if (static_cast<int>(i) < numbers)
                set[i] = line;
        }
    };
    switch (op) {
    case transform_op::scale_vector:
        seen.values = {scale_factors[0], scale_factors[1], scale_factors[2]};
        take_sources(sources.scale);
        break;
    case transform_op::scale_uniform:
        seen.values = {scale_factors[0], scale_factors[1], scale_factors[2]};
        sources.scale = {line, line, line};
        break;
    case transform_op::translate_vector:
        seen.values = {translate_offsets[0], translate_offsets[1], translate_offsets[2]};
        take_sources(sources.offsets);
        break;
    case transform_op::rotate_vector:
    case transform_op::rotate_axis:
    case transform_op::rotate_axis_nested:
        seen.values = rotate_angles;
        seen.sources[0] = sources.angles;
        if (op == transform_op::rotate_vector || took_effect)
            sources.angles = line;
        for (double angle : rotate_angles) {
            if (angle == 0)
                continue;  // most turns are by nothing
            z.square_turns = z.square_turns && is_square_angle(angle);
            z.turned = true;
        }
        break;
    case transform_op::translate_axis:
    case transform_op::translate_axis_nested:
        seen.values = took_effect ? one_axis_offset(z.pieces[t.piece].chars) : std::array<double, 3>{};
        break;
    }
}

}  // namespace

// ---- the hooks ------------------------------------------------------------

void observe_line(const char* text, std::size_t length)
{
    pass_state& ps = pass();
    note_line(ps, current(ps), text, length);
}

void observe_scan(int numbers, int wanted)
{
    pass_state& ps = pass();
    note_scan(ps, current(ps), numbers, wanted);
}

void observe_transform_line()
{
    pass_state& ps = pass();
    note_transform_line(ps, current(ps));
}

void observe_transform(transform_op op, bool took_effect)
{
    pass_state& ps = pass();
    note_transform(ps, current(ps), op, took_effect);
}

void observe_corner_line_in_place(const char* text, std::size_t length)
{
    pass_state& ps = pass();
    zandrel_record& z = current(ps);
    note_line(ps, z, text, length);
    note_scan(ps, z, 6, 6);
}

void observe_transform_in_place(const char* text, std::size_t length, int numbers, transform_op op)
{
    pass_state& ps = pass();
    zandrel_record& z = current(ps);
    note_line(ps, z, text, length);
    note_transform_line(ps, z);
    note_scan(ps, z, numbers, numbers);
    note_transform(ps, z, op, true);
}


void observe_skipped(std::size_t line_feeds, bool at_line_start)
{
    pass_state& ps = pass();
    ps.next_line += static_cast<long>(line_feeds);
    ps.at_line_start = at_line_start;
    ps.line_offset = at_line_start ? 0 : unknown_column;
}

void observe_word(std::size_t line_feeds, bool found)
{
    pass_state& ps = pass();
    step_state& s = ps.step;
    zandrel_record& z = current(ps);
    ps.next_line += static_cast<long>(line_feeds);
    if (line_feeds > 0)
        ps.at_line_start = true;
    if (z.piece_count > 1 && z.pieces[z.piece_count - 1].role == line_role::opener)
        z.pieces[z.piece_count - 1].role = line_role::texture_open;
    z.word_after = z.piece_count - 1;
    s.roles_after_word = 2;
    if (!found)
        return;
    ps.at_line_start = false;
    ps.line_offset = unknown_column;
    z.word_found = true;
    z.word_line = ps.next_line;
    z.word = texture_name.data();
}


void observe_opener(opener found)
{
    pass_state& ps = pass();
    zandrel_record& z = current(ps);
    z.kind = found;
    if (found == opener::camera || found == opener::light_source) {
        const read_piece& p = z.first();
        want_entity_block(ps.scene, p.line, p.starts_line ? 0 : p.column, found == opener::camera);
    }
}



void observe_brush()
{
    zandrel_record& z = current(pass());
    ++counts.brushes;
    z.brush = counts.brushes;
    z.corners_written = box_corners;
    z.texture_written = texture_name.data();
    // A box that is not turned keeps its faces square to the axes.
    z.brush_warnings = check_brush(z);
    long first_map_line = 4 + 8 * (counts.brushes - 1);
    note(z, [&] {
        return make_finding(z.line(), finding_id::list_box, object_named(z), z.kind == opener::nested_box,
                            counts.brushes, first_map_line, first_map_line + 7);
    });
}

void observe_player_start(int x, int y, int z_)
{
    pass_state& ps = pass();
    zandrel_record& z = current(ps);
    ++counts.player_starts;
    ++ps.point_entities;
    z.player_start = counts.player_starts;
    z.entity = ps.point_entities + 1;
    z.origin = {x, y, z_};
    if (z.piece_count > 1)
        z.pieces[1].role = line_role::location;
    for (std::size_t i = 2; i < z.piece_count; ++i)
        z.pieces[i].role = line_role::unused;
    note(z, [&] {
        return make_finding(z.line(), finding_id::list_player_start, object_named(z), counts.player_starts, z.entity,
                            point_part({x, y, z_}));
    });
}

void observe_light(int x, int y, int z_, int brightness)
{
    pass_state& ps = pass();
    zandrel_record& z = current(ps);
    ++counts.lights;
    ++ps.point_entities;
    z.light = counts.lights;
    z.entity = ps.point_entities + 1;
    z.origin = {x, y, z_};
    z.brightness = brightness;
    if (z.piece_count > 1)
        z.pieces[1].role = line_role::position;
    if (z.piece_count > 2)
        z.pieces[2].role = line_role::colour;
    note(z, [&] {
        return make_finding(z.line(), finding_id::list_light, object_named(z), counts.lights, z.entity,
                            point_part({x, y, z_}), brightness);
    });
}

void observe_ctrl_z(bool)
{
    // The scene's own reading tells what follows the Ctrl-Z.
}

void observe_step_end()
{
    pass_state& ps = pass();
    zandrel_record& z = current(ps);
    if (z.kind != opener::none) {
        ps.current->last_line = last_line_of(z);
        ps.records.push_back(ps.current);
        ps.current = nullptr;
    } else {
        clear_record(*ps.current);
    }
    follow_scene(ps, false);
    ps.step = step_state{};
}

/*
 * Gathers what the converter reads and sets, step by step, into records that are then matched with
 * the scene's own structure. The hooks work on the pass chosen by observed_pass: a line becomes a
 * piece of the current record, and later hooks give that piece its role, its scan and its
 * transforms. observe_step_end queues a record that has an opener, wipes one that has none, and
 * lets the scene's reading catch up. What the converter carries from box to box is traced in
 * box_sources, which outlives the steps. reset_observer comes before a run, and finish_pass after
 * a pass's last step.
 */
#include "check/observe/observer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "box/box_record.h"
#include "box/transforms.h"
#include "check/compare/brush_checks.h"
#include "check/compare/comparisons.h"
#include "check/findings/finding_parts.h"
#include "check/observe/observer_state.h"
#include "check/compare/openers.h"
#include "check/fix/copy_writer.h"
#include "check/fix/group_carry.h"
#include "check/fix/object_placement.h"
#include "check/fix/repairs.h"
#include "check/observe/records.h"
#include "check/scene/scene_structure.h"
#include "common/observe.h"
#include "common/scan_rules.h"
#include "common/shared_file.h"
#include "scan/scene_scan.h"

int observed_pass = 0;
map_counts counts;
bool list_objects = false;
bool cr_only = false;
bool utf16 = false;
std::array<pass_state, 2> pass_states;
box_state_sources box_sources;

// Back to an empty record, its buffers kept: every line of the scene passes
// through one.
void clear_record(tracked_record& t)
{
    zandrel_record& z = t.z;
    z.kind = opener::none;
    // The count alone is enough for the pieces: note_line fills in a slot's line, column, length,
    // text and role when it takes the slot again.
    z.piece_count = 0;
    z.failed_reads = 0;
    z.word_found = false;
    z.word_line = 0;
    z.word.clear();
    z.word_after = 0;
    z.rewritten = false;
    z.corner_scan = {};
    z.transform_count = 0;
    z.texture_written.clear();
    z.turned = false;
    // Starts true because note_transform only ands into it; turned tells whether there was a turn
    // at all.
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
    t.within_block = false;
}

namespace {

// A whole multiple of 90 degrees, as fmod(angle, 90) == 0 says, without its
// cost for most angles: below 2^40 the quotient is a whole number k exactly
// when the angle is 90 k, and 90 k is then exact.
bool is_square_angle(double angle)
{
    // Written as a negation so that NaN goes this way too; fmod then gives NaN and the answer is
    // false. It also keeps the cast to long long below within its range.
    if (!(std::fabs(angle) < 0x1p40))
        return std::fmod(angle, 90.0) == 0;
    const double quotient = angle / 90.0;
    const auto whole = static_cast<double>(static_cast<long long>(quotient));
    // 270 gives 3, and 3 * 90 is 270 again, so it is square; 100 gives 1.11, whose whole part 1
    // differs. The product catches an angle so close to a multiple that the division rounded to a
    // whole number.
    return whole == quotient && whole * 90.0 == angle;
}

// ---- records --------------------------------------------------------------

long last_line_of(const zandrel_record& z)
{
    long last = z.line();
    for (std::size_t i = 0; i < z.piece_count; ++i)
        last = std::max(last, z.pieces[i].line);
    // The texture word is read without becoming a piece, so its line has to be counted apart.
    if (z.word_found)
        last = std::max(last, z.word_line);
    return last;
}

// The pool owns the records, and spare lends them out as plain pointers, which stay good when the
// pool grows because each record has its own allocation. A new one is made only when none is
// spare.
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
    // The record is taken at the first hook of a step that needs it; observe_step_end clears the
    // pointer once the record is queued.
    if (ps.current == nullptr)
        ps.current = take_record(ps);
    return ps.current->z;
}

// ---- helpers for the hooks -----------------------------------------------

// A note of --list, made only when asked for: `make` makes it.
// Out of the hooks' way: a hook runs for every object, and --list is asked
// for seldom.
template <typename Make>
[[gnu::cold, gnu::noinline]] void push_note(zandrel_record& z, Make make)
{
    z.notes.push_back(make());
}

template <typename Make>
void note(zandrel_record& z, Make make)
{
    if (list_objects)
        push_note(z, make);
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
    // Passes the first %c, whatever character it is. In "translate 5*x" the word is skipped, 5 is
    // read, the star is passed here, and x gives {5, 0, 0}.
    ++in;
    skip_white(in);
    // At the end of the text this is the closing zero, which is no axis letter, so the offset
    // stays zero.
    axis = *in;
    std::array<double, 3> offset{};
    if (axis >= 'x' && axis <= 'z')
        offset[static_cast<std::size_t>(axis - 'x')] = d;
    return offset;
}

}  // namespace

// ---- the observer's interface ---------------------------------------------

void reset_observer(std::FILE* scene, const std::fpos_t& start, bool list)
{
    close_observer();
    list_objects = list;
    observed_pass = 0;
    counts = {};
    for (pass_state& ps : pass_states) {
        close_scene_reading(ps.scene);
        ps.next_line = 1;
        ps.at_line_start = true;
        ps.line_offset = 0;
        ps.findings.clear();
        ps.step = step_state{};
        ps.records.clear();
        // Refilled from the whole pool, so that records still queued or current in the last run
        // come back and none is listed twice. records and current must be emptied with it, or a
        // record could be in use and spare at once.
        ps.spare.clear();
        for (auto& t : ps.pool)
            ps.spare.push_back(t.get());
        ps.current = nullptr;
        ps.point_entities = 0;
        ps.first_player_start = 0;
        ps.camera_before = {};
        ps.groups.clear();
        ps.declared_objects.clear();
        ps.waiting_boxes.clear();
    }
    box_sources = {};
    cr_only = false;
    utf16 = false;
    // Groups and placements are read ahead only for the copy's repairs.
    if (copy_open()) {
        start_group_lookahead(scene, start);
        start_placement_reading(scene, start);
    } else {
        stop_group_lookahead();
        stop_placement_reading();
    }
    open_scene_reading(pass_states[0].scene, scene, start, true, take_scene_event);
    open_scene_reading(pass_states[1].scene, scene, start, false, take_scene_event);
    pass_states[0].scene.plain_sink = take_plain_box;
    // Lines ended by a CR alone, from the start of the file: zandrel reads it
    // as one long line.
    {
        char sample[65536];
        std::fpos_t place = start;
        std::size_t got = 0;
        read_at(scene, place, sample, sizeof sample, got);
        long lone = 0, feeds = 0;
        // A CR as the last byte of the sample counts as lone, since what follows it is not looked
        // at.
        for (std::size_t i = 0; i < got; ++i) {
            feeds += sample[i] == '\n';
            lone += sample[i] == '\r' && (i + 1 == got || sample[i + 1] != '\n');
        }
        // In "a\rb\rc\n" there are two lone CRs and one line feed, so the flag is set; a single
        // stray CR does not set it.
        cr_only = lone >= 2 && lone > feeds;
        utf16 = got >= 2 && ((sample[0] == '\xFF' && sample[1] == '\xFE') || (sample[0] == '\xFE' && sample[1] == '\xFF'));
        // A byte-order mark: harmless before a line that opens nothing. A box
        // on line 1 is told of where the scene's reading finds it lost.
        std::string first_line(sample, std::min<std::size_t>(got, 258));
        // Empty unless the UTF-8 mark is there, so that mark is told of only when a camera or
        // light opener comes right after it. A UTF-16 mark is told of in any case.
        std::string rest = first_line.rfind("\xEF\xBB\xBF", 0) == 0 ? first_line.substr(3) : std::string();
        if (utf16 || (!rest.empty() && (opens_camera(rest.c_str()) || opens_light_source(rest.c_str()))))
            if (auto mark = byte_order_mark(first_line)) {
                if (mark->id == finding_id::utf8_mark)
                    repair_mark(*mark, opens_camera(rest.c_str()) ? choose_camera : choose_light);
                // Added directly, because put_finding drops warnings while utf16 is set, and this
                // one must remain.
                pass_states[0].findings.push_back(std::move(*mark));
            }
    }
}

void close_observer()
{
    stop_group_lookahead();
    stop_placement_reading();
    for (pass_state& ps : pass_states)
        close_scene_reading(ps.scene);
}

long next_line_of(int pass_index)
{
    const pass_state& ps = pass_states[static_cast<std::size_t>(pass_index)];
    long line = ps.next_line;
    for (const tracked_record* t : ps.records)
        if (!t->done || !t->openers_told)
            line = std::min(line, t->z.line());
    for (const waiting_box& w : ps.waiting_boxes)
        line = std::min(line, w.line);
    return line;
}

std::deque<finding>& findings_of(int pass_index)
{
    return pass_states[static_cast<std::size_t>(pass_index)].findings;
}

void finish_pass(int pass_index)
{
    int observed = observed_pass;
    // What the reading finds is handed to functions that pick their pass by observed_pass, so it
    // must name this pass while the end is read; the caller's value is put back after.
    observed_pass = pass_index;
    pass_state& ps = pass_states[static_cast<std::size_t>(pass_index)];
    follow_scene(ps, true);
    // Comes after follow_scene, since comparing the last boxes can still set text_after_ctrl_z.
    // Only pass 1 tells of it, so it is told once.
    if (pass_index == 0 && ps.scene.ctrl_z_line != 0 && ps.scene.text_after_ctrl_z)
        put_finding(ps, make_finding(ps.scene.ctrl_z_line, finding_id::ctrl_z_ends_scene));
    observed_pass = observed;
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
        // Counts only reads that fail after the record has a line; an end met where an opener was
        // looked for leaves the record empty.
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
    // The length must stay below 256. A line of 20 bytes is copied as two blocks, 32 bytes, and
    // one of 255 as sixteen, which is all 256; text must be readable that far as well.
    p.length = length;
    // The line buffers hold 256 bytes: a copy in whole blocks of 16 stays inside.
    for (std::size_t copied = 0; copied <= length; copied += 16)
        std::memcpy(p.chars + copied, text + copied, 16);
    p.chars[length] = '\0';  // a line read in place has the next line's text after it
    p.transform = 0;
    p.role = line_role::opener;
    // observe_word sets the count to 2: the next line takes the name's role, the one after it the
    // closing role, and then lines are openers again until another hook marks them.
    if (s.roles_after_word > 0) {
        p.role = s.roles_after_word == 2 ? line_role::texture_name : line_role::texture_close;
        --s.roles_after_word;
    }
    // A line may come in several pieces: 300 bytes read as 255 and 45 get columns 0 and 255 and
    // the same line number, and only the piece with the line feed moves next_line on.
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
    // The first scan after a box opener is the corner's, so the opener must have been observed
    // before it. Later scans in the step are kept only in last_scan.
    if (z.is_box() && !s.corner_seen) {
        s.corner_seen = true;
        if (z.piece_count > 1)
            z.pieces[1].role = line_role::corner;
        z.corner_scan = scan;
        const box_vectors& v = corner_vectors;
        z.corners_read = {v.x1, v.y1, v.z1, v.x2, v.y2, v.z2};
        for (std::size_t i = 0; i < 6; ++i) {
            // The record keeps the source as it was before this scan. If the scan reached 4
            // numbers, the first four sources then become this box's line, and the last two still
            // name the earlier line their values came from.
            z.corner_sources[i] = box_sources.corners[i];
            if (static_cast<int>(i) < numbers)
                box_sources.corners[i] = z.line();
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
    // After a failed read the newest piece belongs to an earlier line, so its role must not be
    // changed.
    if (!s.last_read_failed) {
        z.pieces[t.piece].role = line_role::transform;
        // Numbered from 1, since note_line writes 0 for a piece that is no transform.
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
    // A repeated line has no place of its own in the scene, so what it sets gets source 0.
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
        take_sources(box_sources.scale);
        break;
    case transform_op::scale_uniform:
        seen.values = {scale_factors[0], scale_factors[1], scale_factors[2]};
        // One number stands for all three factors, so their sources change together.
        box_sources.scale = {line, line, line};
        break;
    case transform_op::translate_vector:
        seen.values = {translate_offsets[0], translate_offsets[1], translate_offsets[2]};
        take_sources(box_sources.offsets);
        break;
    case transform_op::rotate_vector:
    case transform_op::rotate_axis:
    case transform_op::rotate_axis_nested:
        seen.values = rotate_angles;
        seen.sources[0] = box_sources.angles;
        // A one-axis turn without effect keeps the earlier source, so a later record can still
        // tell which line the angles came from.
        if (op == transform_op::rotate_vector || took_effect)
            box_sources.angles = line;
        for (double angle : rotate_angles) {
            if (angle == 0)
                continue;  // most turns are by nothing
            z.square_turns = z.square_turns && is_square_angle(angle);
            // Set by any angle other than 0, so a turn by 90 leaves a record both turned and
            // square.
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

// Stands for observe_line and observe_scan together, for a corner line on which all six numbers
// were found. The line goes first, as it clears last_read_failed, which the scan then stores.
void observe_corner_line_in_place(const char* text, std::size_t length)
{
    pass_state& ps = pass();
    zandrel_record& z = current(ps);
    note_line(ps, z, text, length);
    note_scan(ps, z, 6, 6);
}

// Does the work of four hooks, in an order that matters: the transform line marks the piece just
// added, and the transform copies the scan just noted into the slot just opened.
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
    // How many characters were skipped is not told, so within a line the column is unknown until
    // the next line feed.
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
    // The last line read before the word opened the texture. The first piece is left alone, as it
    // is the record's own opener.
    if (z.piece_count > 1 && z.pieces[z.piece_count - 1].role == line_role::opener)
        z.pieces[z.piece_count - 1].role = line_role::texture_open;
    z.word_after = z.piece_count - 1;
    s.roles_after_word = 2;
    if (!found)
        return;
    // The word ends somewhere inside its line, so the next piece is a later part of that line at
    // an unknown column.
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
        // Asked for now, before observe_step_end lets the scene's reading go on through this line.
        want_entity_block(ps.scene, p.line, p.starts_line ? 0 : p.column, found == opener::camera);
    }
}



void observe_brush()
{
    zandrel_record& z = current(pass());
    ++counts.brushes;
    z.brush = counts.brushes;
    // Copied because the converter's own variables are used again for the next box; check_brush
    // below is given the record, so this must come first.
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
    // Player starts and lights share this count, so the first of either kind is entity 2 and the
    // next is 3.
    z.entity = ps.point_entities + 1;
    z.origin = {x, y, z_};
    if (z.piece_count > 1)
        z.pieces[1].role = line_role::location;
    // Only the opener and the location line matter to a player start; whatever else the step read
    // is marked as unused.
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
    // The piece may be missing when the scene ended early, so each role is given only to a line
    // that was read.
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
        // Must be queued before follow_scene runs, since the matching looks for records in this
        // list. The record goes back to spare there, once it is done and the reading has passed
        // its last line.
        ps.records.push_back(ps.current);
        ps.current = nullptr;
    } else {
        // No opener was found, so the same record serves the next step.
        clear_record(*ps.current);
    }
    follow_scene(ps, false);
    // Only what concerns a single step is forgotten; the line count, the column and box_sources
    // run on into the next.
    ps.step = step_state{};
}

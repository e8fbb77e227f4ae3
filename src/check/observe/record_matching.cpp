// Each pass's records matched with the objects its reading of the scene finds
// at their lines, compared with them as soon as they are known, and their
// findings kept in line order until the report takes them.
#include <algorithm>

#include "check/findings/finding_parts.h"
#include "check/observe/observer_state.h"
#include "check/scene/scene_state.h"
#include "check/compare/openers.h"
#include "check/fix/copy_writer.h"
#include "check/fix/entity_repairs.h"
#include "check/fix/group_carry.h"
#include "check/fix/object_placement.h"
#include "check/fix/record_repair.h"
#include "check/fix/repairs.h"
#include "scan/scene_scan.h"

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

namespace {

void put_findings(pass_state& ps, findings_out& out)
{
    if (out.empty())
        return;
    std::stable_sort(out.begin(), out.end(), [](const finding& a, const finding& b) { return a.line < b.line; });
    for (finding& f : out)
        put_finding(ps, std::move(f));
    out.clear();
}

}  // namespace

tracked_record* record_at(pass_state& ps, long line, std::uint32_t column)
{
    for (tracked_record* t : ps.records) {
        const read_piece& p = t->z.first();
        // A piece whose column is not known is one of its line's later pieces.
        const bool at = p.column == unknown_column ? column >= 255 : column >= p.column && column < p.column + 255;
        if (!t->done && !t->matched && p.line == line && at)
            return t;
    }
    return nullptr;
}

namespace {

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

}  // namespace

namespace {

// A box record that takes a value an earlier record left in the converter's
// run-long state: a scan that stops short, a turn without its axis, a read
// past the scene's end.
bool takes_state_left_before(const zandrel_record& z)
{
    if (z.failed_reads > 0 || (z.piece_count > 1 && z.corner_scan.numbers < 6))
        return true;
    for (std::size_t k = 0; k < z.transform_count; ++k) {
        const transform_slot& t = z.transforms[k];
        for (std::size_t i = 0; i < t.op_count; ++i) {
            const op_seen& op = t.ops[i];
            const bool turn = op.op == transform_op::rotate_axis || op.op == transform_op::rotate_axis_nested;
            if (op.scan.numbers < op.scan.wanted || op.scan.stale || (turn && !op.took_effect))
                return true;
        }
    }
    return false;
}

}  // namespace

void finish_record(pass_state& ps, tracked_record& t, findings_out& out)
{
    if (!t.done) {
        // What the repairs' own checks rest on (copy_writer.h).
        if (t.z.is_box() ? takes_state_left_before(t.z) : !t.within_block)
            t.z.is_box() ? note_state_carried() : note_entity_outside_block();
    }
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

namespace {

constexpr std::size_t most_declared_objects = 4096;

// An object zandrel converts where its declaration stands, `named` as the
// report names it; the first of a declaration of several boxes stands for all.
// `edit` keeps zandrel from taking its opener, where it can be written.
void note_declared(pass_state& ps, const object_opening& o, phrase named, std::optional<scene_edit> edit,
                   const phrase& why)
{
    for (auto& d : ps.declared_objects)
        if (d.name == o.declared_as && d.line == o.declared_at) {
            add_declared_opener(d.openers, std::move(edit), why);
            return;
        }
    if (ps.declared_objects.size() == most_declared_objects)
        ps.declared_objects.pop_front();
    ps.declared_objects.push_back({o.declared_as, o.declared_at, std::move(named), o.line, false, {}});
    add_declared_opener(ps.declared_objects.back().openers, std::move(edit), why);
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

// The first finding an announced group repair answers takes its edits along.
void give_edits(pass_state& ps, finding& f)
{
    if (!ps.groups.empty() && !f.fix.empty() && f.fix.front().announced_as == ps.groups.front().members.carried_as)
        f.fix.front().edits = std::move(ps.groups.front().edits);
}

// A box of the scene's reading: the record zandrel read there, or the box lost.
void take_box_opening(pass_state& ps, const object_opening& o, std::string_view line, findings_out& out)
{
    if (!o.declared_as.empty())
        keep_declared_box(o);  // for --fix, which writes its placements out
    if (tracked_record* t = record_at(ps, o.line, o.column)) {
        t->matched = true;
        t->opening = o;
        if (!o.declared_as.empty() && o.flow == flow_kind::none) {
            const read_piece& p = t->z.first();
            phrase why;
            std::size_t length = 254;
            if (p.starts_line && p.text().ends_with('\n'))
                length = p.length - 1 - (p.length > 1 && p.chars[p.length - 2] == '\r');
            note_declared(ps, o, object_named(t->z),
                          not_taken_edit(p.line, p.starts_line ? 0 : p.column, length, t->z.kind, false, why), why);
        } else
            report_box_context(t->z, o, out);
        if (!o.followed) {
            // A box inside another one's block: its lines are not followed.
            finish_record(ps, *t, out);
        }
        if (o.declared_as.empty())
            count_group_member(ps, t->z);
    } else if (const zandrel_record* reader = reader_of(ps, o.line)) {
        report_lost_box(o, line, reader, ps.scene.utf8_mark, out);
    } else if (o.declared_as.empty() && o.flow != flow_kind::left_out) {
        // One in a branch the scene leaves out is no box of the scene either.
        const std::size_t before = out.size();
        report_lost_box(o, line, nullptr, ps.scene.utf8_mark, out);
        // A box of a group in a group, which the top group's repair takes out of it.
        bool flattened = false;
        if (!ps.groups.empty() && out.size() > before && out.back().line == o.line) {
            const group_entry& top = ps.groups.front();
            if (top.members.carried_as != 0 &&
                std::find(top.flattened.begin(), top.flattened.end(), o.line) != top.flattened.end()) {
                finding& f = out.back();
                f.no_fix.clear();
                repair r;
                r.announced_as = top.members.carried_as;
                r.said = top.inner_said;
                f.fix.push_back(std::move(r));
                give_edits(ps, f);
                flattened = true;
            }
        }
        // --fix: its finding waits for the box's block, which may be written anew.
        if (!flattened && copy_open() && o.followed && o.flow == flow_kind::none && !o.in_block && o.first_on_line &&
            out.size() == before + 1 &&
            (out.back().id == finding_id::box_opener_near_miss || out.back().id == finding_id::box_not_an_opener)) {
            ps.waiting_boxes.push_back({o.line, o.column, {}});
            ps.waiting_boxes.back().found.push_back(std::move(out.back()));
            out.pop_back();
        }
    }
}

// The finding of a box zandrel does not convert, once its block is read.
void take_waiting_box(pass_state& ps, const box_block& b, findings_out& out)
{
    for (auto it = ps.waiting_boxes.begin(); it != ps.waiting_boxes.end(); ++it)
        if (it->line == b.opening.line && it->column == b.opening.column) {
            const object_opening& o = b.opening;
            if (it->freed_by == 0)
                repair_record(it->found, 0, block_source(b, ps.scene, nullptr));
            else if (o.followed && o.first_on_line && !o.in_block)
                repair_freed_box(it->found, block_source(b, ps.scene, nullptr), it->freed_by);
            for (finding& f : it->found)
                out.push_back(std::move(f));
            ps.waiting_boxes.erase(it);
            return;
        }
}

// The boxes among out[from...] whose openers the record `z` read as its
// lines, where its block is written anew: their findings wait for their own
// blocks, which may then be zandrel's records. Top-level boxes only, whose
// blocks are still to come.
void wait_for_freed_boxes(pass_state& ps, const zandrel_record& z, std::size_t from, findings_out& out)
{
    findings_out kept(std::make_move_iterator(out.begin() + static_cast<long>(from)),
                      std::make_move_iterator(out.end()));
    out.resize(from);
    for (finding& f : kept) {
        bool top = false;
        for (std::size_t i = 1; i < z.piece_count; ++i)
            top = top || (z.pieces[i].line == f.line && z.pieces[i].starts_line && opens_box(z.pieces[i].chars));
        if (!top || f.id != finding_id::opener_read_by_record) {
            out.push_back(std::move(f));
            continue;
        }
        auto at = std::find_if(ps.waiting_boxes.begin(), ps.waiting_boxes.end(),
                               [&](const waiting_box& w) { return w.line > f.line; });
        at = ps.waiting_boxes.insert(at, {f.line, 0, {}, z.line()});
        at->found.push_back(std::move(f));
    }
}

// Those whose block will not be handed over whole: as they are.
void flush_waiting_boxes(pass_state& ps, long before, findings_out& out)
{
    while (!ps.waiting_boxes.empty() && ps.waiting_boxes.front().line < before) {
        for (finding& f : ps.waiting_boxes.front().found)
            out.push_back(std::move(f));
        ps.waiting_boxes.pop_front();
    }
}

// A camera or light source as pass 1 sees it.
void take_entity_opening(pass_state& ps, const object_opening& o, std::string_view line, findings_out& out)
{
    // A light in a group that zandrel converts: one its transform does not reach.
    if (o.kind == object_kind::light && converts_entity(o, line))
        for (group_entry& g : ps.groups)
            ++g.members.lights;
    if (!o.placed.empty() && o.placed_declared_at != 0) {
        // A use of a declared camera or light: the copy zandrel converts where it is declared.
        takes_declared_copy(ps, o.placed);
        return;
    }
    if (!o.declared_as.empty() && o.flow == flow_kind::none && converts_entity(o, line)) {
        const object_choice kind = o.kind == object_kind::camera ? choose_camera : choose_light;
        std::string name = object_name(line);
        phrase why;
        note_declared(ps, o,
                      name.empty() ? part(part_id::object_kind, kind) : part(part_id::object_named, kind, std::move(name)),
                      not_taken_edit(o.line, o.column % 255 == 0 ? o.column : 0, line.size(),
                                     o.kind == object_kind::camera ? opener::camera : opener::light_source, false, why),
                      why);
        return;
    }
    report_entity_context(o, line, out);
}

// A group the scene opens: with --fix, at the top level, its transforms'
// repair planned from the lines ahead and announced to the copy; a group in
// it takes the top group's.
void open_group(pass_state& ps, const object_opening& o)
{
    group_entry g{o.line, {}, {}, {}, {}};
    if (!ps.groups.empty()) {
        const group_members& top = ps.groups.front().members;
        g.members.carried_as = top.carried_as;
        g.members.carried_said = top.carried_said;
        g.members.not_carried = top.not_carried;
        g.flattened = ps.groups.front().flattened;
        g.inner_said = ps.groups.front().inner_said;
    } else if (observed_pass == 0 && copy_open() && !o.in_block && o.declared_as.empty() &&
               o.flow == flow_kind::none && o.first_on_line) {
        group_carry c = plan_group_carry(o.line, o.column, o.group);
        phrase why;
        if (c.possible && c.needed && announce_fix(o.line, c.r, why)) {
            g.edits = std::move(c.r.edits);
            g.members.carried_as = o.line;
            g.members.carried_said = c.r.said;
            g.flattened = std::move(c.flattened_boxes);
            g.inner_said = part(part_id::fixed_group_flattened, c.inner_group);
        } else if (c.possible && c.needed) {
            g.members.not_carried.push_back(std::move(why));
        } else if (!c.possible) {
            g.members.not_carried = std::move(c.why);
        }
    }
    ps.groups.push_back(std::move(g));
}

void take_opening(pass_state& ps, const object_opening& o, std::string_view line, findings_out& out)
{
    if (o.inner_block != 0) {
        // No object of the scene: a box zandrel converts there is none of its.
        if (tracked_record* t = o.kind == object_kind::box ? record_at(ps, o.line, o.column) : nullptr) {
            report_phantom_in_block(t->z, o.inner_block, out);
            finish_record(ps, *t, out);
        }
        return;
    }
    switch (o.kind) {
    case object_kind::box: take_box_opening(ps, o, line, out); break;
    case object_kind::group: open_group(ps, o); break;
    case object_kind::camera:
    case object_kind::light: take_entity_opening(ps, o, line, out); break;
    case object_kind::shape:
    case object_kind::placement:
        // At the top level and nowhere left out or repeated: a group around it may move it.
        if (o.kind == object_kind::placement && o.placed_boxes > 0 && o.placed_as_declared && !o.in_block &&
            o.flow == flow_kind::none && takes_declared_copy(ps, o.placed))
            break;  // the copy zandrel converts where the boxes are declared
        report_other_object(o, line, out);
        break;
    }
}

// A box of a group whose own transforms are carried into it: the carry
// writes the box's transform lines anew, composed with the group's, and
// carries only a box that then comes out as the scene means; so that repair,
// not one of the box's own on the same lines, answers its warnings.
void answer_by_carry(pass_state& ps, zandrel_record& z, std::size_t from, findings_out& out)
{
    if (ps.groups.empty() || ps.groups.front().members.carried_as == 0)
        return;
    const group_entry& top = ps.groups.front();
    z.rewritten = false;
    for (std::size_t i = from; i < out.size(); ++i) {
        finding& f = out[i];
        if (!f.is_warning())
            continue;
        f.fix.clear();
        f.no_fix.clear();
        repair r;
        r.announced_as = top.members.carried_as;
        r.said = part(part_id::fixed_by_carry, top.line);
        f.fix.push_back(std::move(r));
        give_edits(ps, f);
    }
}

void handle_box_event(pass_state& ps, const scene_event& e, findings_out& out)
{
    switch (e.kind) {
    case scene_event::opened: take_opening(ps, *e.opening, e.line_text, out); break;
    case scene_event::group_closed:
        if (!ps.groups.empty() && ps.groups.back().line == e.line)
            ps.groups.pop_back();
        break;
    case scene_event::outside: report_stray(*e.stray, e.line_text, out); break;
    case scene_event::group_moved:
        if (!ps.groups.empty()) {
            const std::size_t before = out.size();
            report_group_transform(*e.moved, e.line_text, ps.groups.back().members, out);
            if (out.size() > before)
                give_edits(ps, out.back());
        }
        break;
    case scene_event::box_done:
        take_waiting_box(ps, *e.box, out);
        for (tracked_record* t : ps.records)
            if (t->matched && !t->done && t->opening.line == e.box->opening.line &&
                t->opening.column == e.box->opening.column) {
                const std::size_t before = out.size();
                compare_box(t->z, *e.box, ps.scene, out);
                answer_by_carry(ps, t->z, before, out);
                // The Ctrl-Z is told where what zandrel does not read of the box past it costs the box.
                if (e.box->opening.line == ps.scene.past_ctrl_z_box && t->z.failed_reads > 0 &&
                    !cut_off_changes_nothing(t->z, *e.box, ps.scene))
                    ps.scene.text_after_ctrl_z = true;
                finish_record(ps, *t, out);
                break;
            }
        break;
    case scene_event::entity_done: break;
    case scene_event::included: report_include(*e.include, e.line, out); break;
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
        // Its lines all its block's own, which no repair of a box changes.
        bool within = b.found && b.complete && b.close_line != 0 && t->z.failed_reads == 0;
        for (std::size_t i = 0; within && i < t->z.piece_count; ++i)
            within = t->z.pieces[i].line >= b.line && t->z.pieces[i].line <= b.close_line;
        t->within_block = within;
        if (!b.found) {
            report_phantom(t->z, ps.scene, out);
        } else if (t->z.kind == opener::camera) {
            const std::size_t before = out.size();
            compare_camera(t->z, b, ps.first_player_start, out);
            // The camera before it, which POV-Ray does not render from, taken out.
            for (std::size_t i = before; i < out.size(); ++i)
                if (out[i].id == finding_id::second_player_start)
                    repair_second_camera(out[i], ps.camera_before);
            ps.camera_before = lines_of_camera(t->z, b);
        } else {
            // Pass 1's reading has read the light's opener, and what the scene declares before it.
            const colour_meaning named =
                b.colour_is_name ? colour_meant_at(pass_states[0].scene, b.colour_name, b.line) : colour_meaning{};
            compare_light(t->z, b, t->z.piece_count > 1 ? comment_around(ps.scene, t->z.pieces[1].line) : 0, named,
                          out);
        }
        if (t->z.kind == opener::camera && ps.first_player_start == 0)
            ps.first_player_start = t->z.line();
        finish_record(ps, *t, out);
        break;
    }
}

}  // namespace

// A box record the scene's reading took whole: compared at once when zandrel
// read it line for line as written.
bool take_plain_box(const plain_box& b)
{
    pass_state& ps = pass();
    tracked_record* t = record_at(ps, b.line, b.column);
    findings_out out;
    if (t == nullptr || !compare_plain_box(t->z, b, ps.scene, out))
        return false;
    answer_by_carry(ps, t->z, 0, out);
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
                report_phantom(t->z, ps.scene, out);
                finish_record(ps, *t, out);
            }
    // A record whose object the reading cannot follow to its end waits no
    // longer than a block is followed: memory stays bounded whatever the scene.
    for (tracked_record* t : ps.records)
        if (!t->done && (to_the_end || t->z.line() < read - 2 * 64))
            finish_record(ps, *t, out);
    flush_waiting_boxes(ps, to_the_end ? 0x7fffffffL : read - 2 * 64, out);
    // The openers of its own pass a record read as its lines, once the
    // reading has passed them and knows whether they stand in a comment;
    // whether or not the scene's reading found the record's own object.
    for (tracked_record* t : ps.records)
        if (!t->openers_told && t->last_line <= read) {
            t->openers_told = true;
            if (observed_pass == 0) {
                const std::size_t before = out.size();
                report_swallowed_boxes(t->z, ps.scene, out);
                if (copy_open() && t->z.rewritten)
                    wait_for_freed_boxes(ps, t->z, before, out);
            } else
                report_swallowed_entities(t->z, ps.scene, out);
            put_findings(ps, out);
        }
    while (!ps.records.empty() && ps.records.front()->done && ps.records.front()->last_line < read) {
        ps.spare.push_back(ps.records.front());
        ps.records.pop_front();
    }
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
    // Known only once the scene has ended, since a later use may place them;
    // each at the line its object opens on.
    const auto& declared = pass_states[0].declared_objects;
    for (const auto& d : declared) {
        if (d.placed_as_declared)
            continue;
        finding& f = add(found, d.object_line, finding_id::declared_never_placed, d.object, d.name, d.line);
        // A name declared again: which declaration a use takes is not weighed here.
        if (std::count_if(declared.begin(), declared.end(), [&](const auto& e) { return e.name == d.name; }) > 1)
            f.no_fix.push_back(part(part_id::declared_again, d.name));
        else
            repair_declared(f, d.openers, d.name);
    }
    if (counts.brushes == 0)
        add(found, 0, finding_id::no_brushes);
    if (counts.player_starts == 0)
        add(found, 0, finding_id::no_player_start);
    return found;
}

#include "check/fix/copy_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>

#include "check/fix/copy_file.h"
#include "check/fix/record_layout.h"
#include "common/shared_file.h"

namespace {

constexpr std::size_t buffer_size = 1024 * 1024;

// One reading of a file, line by line, into a file being written: the lines
// it passes are copied byte for byte or skipped, and it looks a few lines
// ahead where a repair must see them.
struct line_copier {
    std::FILE* in = nullptr;
    std::fpos_t place{};
    std::vector<char> buffer;
    std::size_t pos = 0, end = 0;  // buffer[pos, end): read, not yet passed
    bool at_end = false;
    bool read_failed = false;
    std::FILE* out = nullptr;
    bool write_failed = false;
    int error = 0;
    long line = 1;  // the next line to pass
    bool makes_announced = false;  // the first copy, which makes the announced edits
};

// An announced repair: whether the copy makes it, why not, and its edits not
// yet made, in line order.
struct announcement {
    long key = 0;
    bool taken = false;
    phrase why;
    std::deque<scene_edit> edits;
};

struct copy_state {
    bool open = false;
    std::string name;  // the copy's, as given
    std::string made;  // the file being written under a name of its own
    line_copier copier;
    std::string line_end;
    long repaired = 0;
    std::vector<std::pair<long, long>> file_runs;  // lines the file's own repairs changed
    long left = 0;
    // Where a repair first gave the copy's map a brush, a player start, a
    // light, that the scene's map lacks; 0 for none.
    std::array<long, 3> made_at{};
    std::vector<held_back> held;
    long applied = 0;
    long unverified = 0;  // of those applied, the repairs not checked where they were made
    // What the check found that the repairs' own checks do not weigh: a box
    // record that takes a value an earlier record left, a camera's or light's
    // record that reads lines outside its own block.
    bool state_carried = false;
    bool entity_outside_block = false;
    // The repair with edits tried last: its first line, and whether it was applied.
    long last_first = 0;
    bool last_applied = false;
    // Where a repair wrote more lines than it replaced: the copy's lines
    // after scene line `after` are `more` lines further on, as many as kept.
    struct shift {
        long after, more;
    };
    std::vector<shift> shifts;
    bool shifts_lost = false;
    bool complete = false;
    // In the order of their first lines, which is the order they come in.
    std::deque<announcement> announced;
    std::size_t pending = 0;  // of those, the ones with edits not yet made
};

constexpr std::size_t most_shifts = 65536;

copy_state copy;

void start_copier(line_copier& c, std::FILE* in, const std::fpos_t& start, std::FILE* out)
{
    c.in = in;
    c.place = start;
    c.buffer.assign(buffer_size + 1, '\0');
    c.pos = c.end = 0;
    c.at_end = c.read_failed = c.write_failed = false;
    c.error = 0;
    c.out = out;
    c.line = 1;
    c.makes_announced = false;
}

// More of the file after what is held, the held bytes moved to the front;
// false at the end, on a failure, or when the buffer is full.
bool fill(line_copier& c)
{
    if (c.at_end || c.read_failed)
        return false;
    if (c.pos > 0) {
        std::memmove(c.buffer.data(), c.buffer.data() + c.pos, c.end - c.pos);
        c.end -= c.pos;
        c.pos = 0;
    }
    if (c.end == buffer_size)
        return false;
    std::size_t got = 0;
    if (!read_at(c.in, c.place, c.buffer.data() + c.end, buffer_size - c.end, got)) {
        c.read_failed = true;
        c.error = errno;
        return false;
    }
    if (got == 0) {
        c.at_end = true;
        return false;
    }
    c.end += got;
    return true;
}

void put(line_copier& c, const char* bytes, std::size_t count)
{
    if (count == 0 || c.write_failed)
        return;
    if (std::fwrite(bytes, 1, count, c.out) != count) {
        c.write_failed = true;
        c.error = errno;
    }
}

void put(line_copier& c, std::string_view text)
{
    put(c, text.data(), text.size());
}

// Passes the lines before line `target`, copying them when `write`.
void pass_lines_before(line_copier& c, long target, bool write)
{
    while (c.line < target) {
        if (c.pos == c.end && !fill(c))
            return;
        const char* start = c.buffer.data() + c.pos;
        const char* limit = c.buffer.data() + c.end;
        const char* p = start;
        while (c.line < target) {
            const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(limit - p));
            if (feed == nullptr) {
                p = limit;
                break;
            }
            p = static_cast<const char*>(feed) + 1;
            ++c.line;
        }
        if (write)
            put(c, start, static_cast<std::size_t>(p - start));
        c.pos += static_cast<std::size_t>(p - start);
    }
}

void reach(line_copier& c, long target);

void copy_rest(line_copier& c)
{
    reach(c, 0x7fffffffL);
    do {
        put(c, c.buffer.data() + c.pos, c.end - c.pos);
        c.pos = c.end;
    } while (fill(c));
}

// The next `count` lines as they stand in the buffer, each with its line end
// (the last one of the file may have none); fewer when the file ends first
// or they do not fit. Valid until the copier moves.
std::vector<std::string_view> look_ahead(line_copier& c, std::size_t count)
{
    std::vector<std::string_view> lines;
    bool seen_end = false;  // looked once more when the end was found: the last line needs no feed
    for (;;) {
        lines.clear();
        const char* p = c.buffer.data() + c.pos;
        const char* limit = c.buffer.data() + c.end;
        while (lines.size() < count && p < limit) {
            const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(limit - p));
            const char* next = feed != nullptr ? static_cast<const char*>(feed) + 1 : limit;
            if (feed == nullptr && !c.at_end)
                break;  // not whole here yet
            lines.emplace_back(p, static_cast<std::size_t>(next - p));
            p = next;
        }
        if (lines.size() == count || seen_end)
            return lines;
        if (!fill(c)) {
            if (!c.at_end)
                return lines;
            seen_end = true;
        }
    }
}

std::string_view without_line_end(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// The scene's lines it changes; those it puts in where it replaces none.
long lines_of(const scene_edit& e)
{
    if (e.in_line)
        return 1;
    return e.last >= e.first ? e.last - e.first + 1 : static_cast<long>(e.lines.size());
}

// The lines of the scene an edit changes that the file's own repairs did
// not change already.
long lines_counted(const scene_edit& e)
{
    const long lines = lines_of(e);
    if (!e.in_line && e.last < e.first)
        return lines;  // lines added
    const long first = e.first, last = e.first + lines - 1;
    auto run = std::lower_bound(copy.file_runs.begin(), copy.file_runs.end(), first,
                                [](const std::pair<long, long>& r, long line) { return r.second < line; });
    long counted = lines;
    for (; run != copy.file_runs.end() && run->first <= last; ++run)
        counted -= std::min(last, run->second) - std::max(first, run->first) + 1;
    return counted;
}

// Where the lines written after scene line `last` stand: further on by what
// the replacements before wrote beyond the lines they replaced.
void note_shift(const scene_edit& e)
{
    const long more = static_cast<long>(e.lines.size()) - (e.last - e.first + 1);
    if (e.in_line || more == 0)
        return;
    if (copy.shifts.size() == most_shifts) {
        copy.shifts_lost = true;
        return;
    }
    const long before = copy.shifts.empty() ? 0 : copy.shifts.back().more;
    copy.shifts.push_back({e.last, before + more});
}

// The copy's line of scene line `line`, or 0 where that is not known.
long copy_line_of(long line)
{
    if (copy.shifts_lost)
        return 0;
    auto at = std::lower_bound(copy.shifts.begin(), copy.shifts.end(), line,
                               [](const copy_state::shift& s, long l) { return s.after < l; });
    return at == copy.shifts.begin() ? line : line + std::prev(at)->more;
}

// A change inside the copier's current line. False, with why, when the line
// is not as the finding read it or the record after it does not hold.
bool change_in_line(line_copier& c, const scene_edit& e, record_after record, phrase& why)
{
    const std::size_t after = record_lines_after(record);
    std::vector<std::string_view> lines = look_ahead(c, 1 + after);
    if (lines.empty()) {
        why = part(part_id::line_not_as_read, e.first, e.was);
        return false;
    }
    const std::string_view line = lines[0];
    const bool whole = line.ends_with('\n') || c.at_end;
    const std::string_view text = whole ? without_line_end(line) : line;
    std::size_t column = e.column;
    if (column == scene_edit::at_a_piece) {
        for (column = 255; column < text.size() && text.substr(column, e.was.size()) != e.was; column += 255) {
        }
        if (!whole && column >= text.size()) {
            why = part(part_id::piece_too_far, text.size());
            return false;
        }
    }
    if (column + e.was.size() > text.size()) {
        why = whole ? part(part_id::line_not_as_read, e.first, e.was) : part(part_id::piece_too_far, column);
        return false;
    }
    if (text.substr(column, e.was.size()) != e.was) {
        why = part(part_id::line_not_as_read, e.first, e.was);
        return false;
    }
    if (record != record_after::any) {
        std::string opener(text.substr(0, column));
        opener += e.now;
        opener += text.substr(column + e.was.size());
        lines.erase(lines.begin());
        if (!whole || !reads_as_written(record, opener, lines)) {
            why = part(part_id::record_not_in_layout,
                       record == record_after::box ? choose_box : record == record_after::camera ? choose_camera
                                                                                                 : choose_light);
            return false;
        }
    }
    put(c, line.data(), column);
    put(c, e.now);
    c.pos += column + e.was.size();
    // The rest of the line as it is, its line end included.
    pass_lines_before(c, c.line + 1, true);
    return true;
}

long last_line_of(const scene_edit& e)
{
    return e.first + std::max(lines_of(e), 1L) - 1;
}

// One edit made where the copier stands at its line.
bool make_edit(line_copier& c, const scene_edit& e, record_after record, phrase& why)
{
    if (e.in_line)
        return change_in_line(c, e, record, why);
    pass_lines_before(c, e.last + 1, false);
    for (const std::string& text : e.lines) {
        put(c, text);
        put(c, copy.line_end);
    }
    if (&c == &copy.copier)
        note_shift(e);
    return true;
}

// The announced edits before line `target` made, each as the copier reaches
// its line: the first copy's lines in order, whatever repair moves it on.
// The first announcement with edits not yet made: those before it have
// none left, and most often all have none, so that the copy does not look
// through them at every edit.
std::size_t first_pending()
{
    std::size_t i = copy.announced.size();
    for (std::size_t left = copy.pending; left > 0 && i > 0;)
        left -= !copy.announced[--i].edits.empty();
    return i;
}

void reach(line_copier& c, long target)
{
    if (!c.makes_announced)
        return;
    for (std::size_t i = first_pending(); i < copy.announced.size(); ++i) {
        announcement& a = copy.announced[i];
        const bool had_edits = !a.edits.empty();
        while (!a.edits.empty() && a.edits.front().first < target) {
            const scene_edit e = std::move(a.edits.front());
            a.edits.pop_front();
            if (e.first < c.line)
                continue;  // an edit of its own before it took the line: none is so made
            pass_lines_before(c, e.first, true);
            phrase ignored;
            if (c.line == e.first && make_edit(c, e, record_after::any, ignored))
                copy.repaired += lines_counted(e);
        }
        if (had_edits && a.edits.empty())
            --copy.pending;
    }
    while (!copy.announced.empty() && copy.announced.front().edits.empty() && copy.announced.size() > 4096)
        copy.announced.pop_front();
}

// Whether an announced edit not yet made touches lines `first` to `last`.
bool touches_announced(long first, long last)
{
    for (std::size_t i = first_pending(); i < copy.announced.size(); ++i)
        for (const scene_edit& e : copy.announced[i].edits) {
            if (e.first > last)
                break;
            if (last_line_of(e) >= first)
                return true;
        }
    return false;
}

// Applies the repair's edits in order; false, with why, when it cannot be
// applied: then nothing of it is written, unless an edit after the first
// finds its line otherwise (which the finding's own reading rules out).
bool apply(line_copier& c, const repair& r, long& lines, phrase& why)
{
    lines = 0;
    if (c.makes_announced)
        for (const scene_edit& e : r.edits)
            if (touches_announced(e.first, last_line_of(e))) {
                why = part(part_id::overlaps_repair);
                return false;
            }
    for (std::size_t i = 0; i < r.edits.size(); ++i) {
        const scene_edit& e = r.edits[i];
        reach(c, e.first);
        if (e.first < c.line) {
            why = part(part_id::overlaps_repair);
            return false;
        }
        pass_lines_before(c, e.first, true);
        if (c.line != e.first) {
            why = part(part_id::line_not_as_read, e.first, e.in_line ? e.was : std::string());
            return false;
        }
        if (!make_edit(c, e, i == 0 ? r.record : record_after::any, why))
            return false;
        lines += lines_counted(e);
    }
    return true;
}

finding note_of(long line, finding_id id, phrase what)
{
    return make_finding(line, id, std::move(what));
}

long first_line_of(const finding& f)
{
    const repair& r = f.fix.front();
    return r.edits.empty() ? f.line : r.edits.front().first;
}

announcement* announced_as(long key)
{
    // The latest first: the one asked for is mostly the group just read.
    for (auto a = copy.announced.rbegin(); a != copy.announced.rend(); ++a)
        if (a->key == key)
            return &*a;
    return nullptr;
}

// A finding an announced repair answers: its edits up to the finding's line
// made now, so that they are not kept longer than their findings.
finding tell_announced(line_copier& c, const finding& f, const repair& r)
{
    announcement* a = announced_as(r.announced_as);
    if (a == nullptr || !a->taken) {
        ++copy.left;
        return note_of(f.line, finding_id::not_repaired, a != nullptr ? a->why : part(part_id::overlaps_repair));
    }
    reach(c, f.line + 1);
    return note_of(f.line, finding_id::repaired, r.said);
}

// A repair tried on `c`: the note that tells of it.
finding try_fix(line_copier& c, const finding& f)
{
    const repair& r = f.fix.front();
    if (r.announced_as != 0)
        return tell_announced(c, f, r);
    long lines = 0;
    phrase why;
    if (r.part_of != 0) {
        // It stands or falls with the repair it is part of, tried just before.
        if (copy.last_first == r.part_of && copy.last_applied)
            return note_of(f.line, finding_id::repaired, r.said);
        ++copy.left;
        return note_of(f.line, finding_id::not_repaired, part(part_id::record_not_rewritten, r.part_of));
    }
    if (r.needs != 0 && !(copy.last_first == r.needs && copy.last_applied)) {
        ++copy.left;
        return note_of(f.line, finding_id::not_repaired, part(part_id::record_not_rewritten, r.needs));
    }
    if (!r.edits.empty()) {
        copy.last_first = first_line_of(f);
        copy.last_applied = false;
        for (const held_back& h : copy.held)
            if (first_line_of(f) >= h.from && first_line_of(f) <= h.to) {
                ++copy.left;
                return note_of(f.line, finding_id::not_repaired, part(part_id::held_back_for, h.because));
            }
    }
    if (!apply(c, r, lines, why)) {
        ++copy.left;
        return note_of(f.line, finding_id::not_repaired, std::move(why));
    }
    copy.last_applied = !r.edits.empty();
    copy.repaired += lines;
    copy.applied += !r.edits.empty();
    copy.unverified += !r.edits.empty() && !r.verified;
    if (r.record != record_after::any) {
        const std::size_t kind = r.record == record_after::box ? 0 : r.record == record_after::camera ? 1 : 2;
        if (copy.made_at[kind] == 0)
            copy.made_at[kind] = first_line_of(f);
    }
    return note_of(first_line_of(f), finding_id::repaired, r.said);
}

bool failed(const line_copier& c)
{
    return c.read_failed || c.write_failed;
}

std::string reason_of(int error, const char* otherwise)
{
    return error != 0 ? std::strerror(error) : otherwise;
}

}  // namespace

std::string_view majority_line_end(std::string_view sample)
{
    long feeds = 0, crlf = 0;
    for (std::size_t at = 0; at < sample.size(); ++at)
        if (sample[at] == '\n') {
            ++feeds;
            crlf += at > 0 && sample[at - 1] == '\r';
        }
    return feeds - crlf > crlf ? "\n" : "\r\n";
}

bool open_copy(const char* name, std::FILE* scene, const std::fpos_t& start, std::string_view line_end,
               std::FILE* report, std::string& reason)
{
    abandon_copy();
    reason = refuse_copy_name(name, scene, report);
    if (!reason.empty())
        return false;
    copy.name = name;
    errno = 0;
    std::FILE* out = make_file_beside(copy.name, true, copy.made);
    if (out == nullptr) {
        reason = "cannot be made: " + reason_of(errno, "no file can be made in its folder");
        return false;
    }
    start_copier(copy.copier, scene, start, out);
    copy.copier.makes_announced = true;
    copy.announced.clear();
    copy.pending = 0;
    copy.line_end = line_end;
    copy.repaired = copy.left = 0;
    copy.file_runs.clear();
    copy.made_at = {};
    copy.held.clear();
    copy.applied = copy.unverified = 0;
    copy.state_carried = copy.entity_outside_block = false;
    copy.last_first = 0;
    copy.last_applied = false;
    copy.shifts.clear();
    copy.shifts_lost = false;
    copy.complete = false;
    copy.open = true;
    return true;
}

bool copy_open()
{
    return copy.open;
}

bool announce_fix(long key, repair r, phrase& why)
{
    announcement a;
    a.key = key;
    const long first = r.edits.empty() ? key : r.edits.front().first;
    a.taken = copy.open;
    if (!copy.open)
        why = part(part_id::overlaps_repair);
    for (const held_back& h : copy.held)
        if (a.taken && first >= h.from && first <= h.to) {
            a.taken = false;
            why = part(part_id::held_back_for, h.because);
        }
    if (a.taken && (first < copy.copier.line || touches_announced(first, first))) {
        a.taken = false;
        why = part(part_id::overlaps_repair);
    }
    if (a.taken) {
        a.edits.assign(std::make_move_iterator(r.edits.begin()), std::make_move_iterator(r.edits.end()));
        copy.pending += !a.edits.empty() && copy.open;
        ++copy.applied;
        copy.unverified += !r.verified;
    } else {
        a.why = why;
    }
    const bool taken = a.taken;
    if (copy.open)
        copy.announced.push_back(std::move(a));
    return taken;
}

bool apply_fix(finding& f, finding& note)
{
    if (!copy.open || !f.is_warning())
        return false;
    if (f.fix.empty()) {
        ++copy.left;
        if (f.no_fix.empty())
            return false;
        note = note_of(f.line, finding_id::not_repaired, std::move(f.no_fix.front()));
        return true;
    }
    note = try_fix(copy.copier, f);
    return true;
}

void apply_scene_fixes(std::vector<finding>& found, std::vector<finding>& notes)
{
    notes.assign(found.size(), finding());
    for (finding& n : notes)
        n.line = -1;
    if (!copy.open)
        return;
    // In line order; those on lines the copy has passed by a second copy.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!found[i].is_warning())
            continue;
        // A map without brushes or a player start gets one from a repair.
        const std::size_t kind = found[i].id == finding_id::no_brushes ? 0 : 1;
        if ((found[i].id == finding_id::no_brushes || found[i].id == finding_id::no_player_start) &&
            copy.made_at[kind] != 0) {
            notes[i] = note_of(copy.made_at[kind], finding_id::repaired,
                               part(part_id::fixed_by_repair, kind == 0 ? choose_box : choose_camera));
            continue;
        }
        if (found[i].fix.empty() || found[i].fix.front().edits.empty()) {
            if (apply_fix(found[i], notes[i]) == false)
                notes[i].line = -1;
            continue;
        }
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return first_line_of(found[a]) < first_line_of(found[b]); });
    std::vector<std::size_t> late;
    for (std::size_t i : order) {
        if (first_line_of(found[i]) < copy.copier.line)
            late.push_back(i);
        else
            notes[i] = try_fix(copy.copier, found[i]);
    }
    if (late.empty())
        return;
    // The first copy is finished, then copied again with these.
    line_copier& first = copy.copier;
    copy_rest(first);
    std::fpos_t start{};
    if (failed(first) || std::fflush(first.out) != 0 || std::fseek(first.out, 0, SEEK_SET) != 0 ||
        std::fgetpos(first.out, &start) != 0) {
        first.write_failed = true;
        first.error = first.error != 0 ? first.error : errno;
        for (std::size_t i : late) {
            ++copy.left;
            notes[i] = note_of(found[i].line, finding_id::not_repaired, part(part_id::overlaps_repair));
        }
        return;
    }
    std::string second_name;
    errno = 0;
    std::FILE* second = make_file_beside(copy.name, true, second_name);
    if (second == nullptr) {
        first.write_failed = true;
        first.error = errno;
        return;
    }
    line_copier again;
    start_copier(again, first.out, start, second);
    for (std::size_t i : late) {
        // Its lines where the first copy has them.
        finding moved = found[i];
        bool known = true;
        for (scene_edit& e : moved.fix.front().edits) {
            const long first_line = copy_line_of(e.first), last_line = copy_line_of(e.last);
            known = known && first_line != 0 && last_line != 0 && last_line - first_line == e.last - e.first;
            e.last = last_line;
            e.first = first_line;
        }
        if (!known) {
            ++copy.left;
            notes[i] = note_of(found[i].line, finding_id::not_repaired, part(part_id::overlaps_repair));
            continue;
        }
        notes[i] = try_fix(again, moved);
        if (notes[i].id == finding_id::repaired)
            notes[i].line = first_line_of(found[i]);
    }
    copy_rest(again);
    const bool read = !again.read_failed;
    std::fclose(first.out);
    remove_made(copy.made);
    copy.made = second_name;
    first = std::move(again);
    first.in = nullptr;
    if (!read) {
        first.read_failed = true;
    }
    first.at_end = true;
}

bool complete_copy(std::string& made, std::string& reason)
{
    if (!copy.open)
        return true;
    line_copier& c = copy.copier;
    copy_rest(c);
    bool whole = !failed(c);
    int error = c.error;
    if (std::fflush(c.out) != 0 || std::ferror(c.out)) {
        whole = false;
        error = error != 0 ? error : errno;
    }
    if (std::fclose(c.out) != 0 && whole) {
        whole = false;
        error = errno;
    }
    c.out = nullptr;
    copy.open = false;
    if (!whole) {
        remove_made(copy.made);
        reason = c.read_failed ? "the scene could not be read again: " + reason_of(error, "read error")
                               : "cannot be written: " + reason_of(error, "write error");
        return false;
    }
    copy.complete = true;
    made = copy.made;
    return true;
}

bool put_copy_in_place(std::string& reason)
{
    if (!copy.complete)
        return true;
    copy.complete = false;
    errno = 0;
    if (!put_in_place(copy.made, copy.name)) {
        reason = "cannot be put in place: " + reason_of(errno, "the system refused");
        remove_made(copy.made);
        return false;
    }
    return true;
}

void hold_back(const std::vector<held_back>& windows)
{
    copy.held = windows;
}

long edits_applied()
{
    return copy.applied;
}

void note_state_carried()
{
    copy.state_carried = true;
}

void note_entity_outside_block()
{
    copy.entity_outside_block = true;
}

bool needs_check_of_its_own()
{
    return copy.unverified > 0 || (copy.applied > 0 && (copy.state_carried || copy.entity_outside_block));
}

long scene_line_of(long copy_line)
{
    if (copy.shifts_lost)
        return 0;
    // Past the lines the last shift before it wrote.
    long line = copy_line;
    for (const copy_state::shift& s : copy.shifts) {
        if (s.after + s.more >= copy_line)
            break;
        line = copy_line - s.more;
    }
    return line;
}

void abandon_copy()
{
    if (copy.complete) {
        copy.complete = false;
        remove_made(copy.made);
    }
    if (!copy.open)
        return;
    if (copy.copier.out != nullptr)
        std::fclose(copy.copier.out);
    copy.copier.out = nullptr;
    remove_made(copy.made);
    copy.open = false;
}

long lines_repaired()
{
    return copy.repaired;
}

long findings_left()
{
    return copy.left;
}

void add_lines_repaired(long lines, const std::vector<std::pair<long, long>>& runs)
{
    copy.repaired += lines;
    copy.file_runs = runs;
}

#include "check/observer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "box/box_record.h"
#include "box/transforms.h"
#include "check/brush_checks.h"
#include "check/openers.h"
#include "common/observe.h"
#include "scan/scene_scan.h"

int observed_pass = 0;
map_counts counts;

namespace {

bool list_objects = false;

// What a converter took a line as, once known.
enum class line_role : unsigned char {
    unknown,
    corner,
    texture_open,
    texture_name,
    texture_close,
    transform,
    location,
    position,
    colour,
};

// One line read, as the converter stored it.
struct piece {
    long line;
    bool starts_line;  // false for the rest of a line read in parts
    bool after_word;   // the rest of the line the texture name stands on
    line_role role;
    std::size_t transform;  // which of the three, for a transform line
    std::size_t length;
    char chars[line_capacity];  // the text and its NUL

    std::string_view text() const { return {chars, length}; }
};

// "the corner line", "the 2nd transform line"; `index` counts the reads.
std::string role_text(const piece& p, std::size_t index)
{
    switch (p.role) {
    case line_role::corner: return "the corner line";
    case line_role::texture_open: return "the opening of the texture block";
    case line_role::texture_name: return "the line of the texture name";
    case line_role::texture_close: return "the close of the texture block";
    case line_role::transform: return "the " + ordinal(static_cast<long>(p.transform)) + " transform line";
    case line_role::location: return "the location line";
    case line_role::position: return "the position line";
    case line_role::colour: return "the colour line";
    case line_role::unknown: break;
    }
    return "the " + ordinal(static_cast<long>(index)) + " line";
}

struct scan_seen {
    int numbers, wanted;
    bool stale;  // the line read before it found nothing: the scan saw an old line
};

struct op_seen {
    transform_op op;
    bool took_effect;
};

struct transform_line {
    std::size_t piece;  // the line dispatched
    bool repeated;      // the read found nothing: an earlier line again
    std::array<op_seen, 3> ops;  // a nested record's line reaches at most three
    std::size_t op_count;
};

// A converter makes at most seven line reads after the scanner's one.
constexpr std::size_t most_pieces = 8;

// Everything one scanner line brings: the line itself and, when it opens an
// object, the lines its converter reads and what the converter does. Kept
// from step to step with its storage, as every line of the scene passes.
struct step {
    opener kind = opener::none;
    std::array<piece, most_pieces> piece_slots;  // [0] is the scanner's own line
    std::size_t piece_count = 0;
    bool last_read_failed = false;
    int failed_reads = 0;
    std::vector<scan_seen> scans;
    bool corner_seen = false;
    std::optional<std::size_t> texture_open;
    int roles_after_word = 0;  // lines still to take the texture name's roles
    std::optional<long> word_line;
    std::string word;
    std::vector<transform_line> transforms;
    bool square_turns = true;  // every turn of the box by multiples of 90 degrees
    bool turned = false;       // by anything but zero
    std::vector<finding> found;

    const piece& first() const { return piece_slots[0]; }
    piece& last() { return piece_slots[piece_count - 1]; }
    const piece& last() const { return piece_slots[piece_count - 1]; }
};

void clear_step(step& s)
{
    s.kind = opener::none;
    s.piece_count = 0;
    s.last_read_failed = false;
    s.failed_reads = 0;
    s.scans.clear();
    s.corner_seen = false;
    s.texture_open.reset();
    s.roles_after_word = 0;
    s.word_line.reset();
    s.transforms.clear();
    s.square_turns = true;
    s.turned = false;
    s.found.clear();
}

// Where a value of the run-long box state was last set: a scene line, or 0
// when nothing has set it yet.
struct box_state_sources {
    std::array<long, 6> corners{};
    std::array<long, 3> scale{};
    std::array<long, 3> offsets{};
    long angles = 0;
};

struct pass_state {
    long next_line = 1;
    bool at_line_start = true;
    bool first_piece = true;
    std::deque<finding> findings;
    step current;
    long box_before = 0;       // the box whose record the scanner's last lines followed
    int extra_transforms = 0;  // transform lines seen since that record's end
    long skipped_box_until = 0;  // the last line of a box that is not converted
    long point_entities = 0;
    bool ctrl_z_with_more = false;
};

std::array<pass_state, 2> passes;
box_state_sources sources;

pass_state& pass()
{
    return passes[static_cast<std::size_t>(observed_pass)];
}

std::string number_text(double value)
{
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string_view trimmed(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && is_white(text[start]))
        ++start;
    std::size_t end = text.size();
    while (end > start && is_white(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

const char* object_kind(opener kind)
{
    switch (kind) {
    case opener::box:
    case opener::nested_box: return "box";
    case opener::camera: return "camera";
    case opener::light_source: return "light source";
    case opener::none: break;
    }
    return "";
}

// "the box at line 12", "the camera at line 3".
std::string the_object(const step& s)
{
    return std::string("the ") + object_kind(s.kind) + " at line " + std::to_string(s.first().line);
}

std::string named(const step& s)
{
    std::string name = object_name(s.first().text());
    return std::string(object_kind(s.kind)) + (name.empty() ? " without a name" : " " + quoted(name));
}

void add(step& s, long line, std::string text)
{
    s.found.push_back({line, true, std::move(text), {}});
}

std::string_view current_line_text(const step& s)
{
    return s.last().text();
}

// A list of names joined as "x", "x and y", "x, y and z".
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

// The values from `first` on, which a scan did not reach, each with the line
// of the record that last set it (0: none did):
// "it takes from the box at line 3: y2 32 and z2 16".
template <std::size_t N>
std::string values_left(const char* const (&names)[N], const std::array<float, N>& values,
                        const std::array<long, N>& from, std::size_t first, const std::string& setter,
                        const std::string& none)
{
    bool one_source = std::all_of(from.begin() + static_cast<long>(first), from.end(),
                                  [&](long line) { return line == from[first]; });
    std::vector<std::string> parts;
    for (std::size_t i = first; i < N; ++i) {
        std::string part = std::string(names[i]) + " " + number_text(values[i]);
        if (!one_source)
            part += from[i] != 0 ? " from the " + setter + " at line " + std::to_string(from[i]) : ", as " + none;
        parts.push_back(part);
    }
    if (one_source && from[first] != 0)
        return "it takes from the " + setter + " at line " + std::to_string(from[first]) + ": " + joined(parts);
    return "it takes " + joined(parts) + (one_source ? ", as " + none : "");
}

// ---- box records -------------------------------------------------------

void check_corner_line(step& s, const scan_seen& scan)
{
    s.corner_seen = true;
    s.last().role = line_role::corner;
    long line = s.last().line;
    const box_vectors& v = corner_vectors;
    const std::array<float, 6> values{v.x1, v.y1, v.z1, v.x2, v.y2, v.z2};
    constexpr const char* names[] = {"x1", "y1", "z1", "x2", "y2", "z2"};
    if (scan.numbers < scan.wanted && !scan.stale) {
        add(s, line,
            quoted(current_line_text(s)) + ", the corner line of " + the_object(s) + ", gives " +
                std::to_string(scan.numbers) + " of its 6 numbers, so " +
                values_left(names, values, sources.corners, static_cast<std::size_t>(scan.numbers), "box",
                            "no box before gave them"));
    }
    for (int i = 0; i < scan.numbers; ++i)
        sources.corners[static_cast<std::size_t>(i)] = s.first().line;
}

// What a transform line that no transform acts on would need to be.
std::string why_nothing_acts(const step& s, const piece& p, bool translate_reached)
{
    std::string_view text = p.text();
    bool nested = s.kind == opener::nested_box;
    std::string_view line = trimmed(text);
    std::size_t indent = text.find_first_not_of(" \t");
    std::string_view lead = std::string_view(text).substr(0, indent == std::string::npos ? 0 : indent);
    const char* indentation = nested ? "four blanks" : "two blanks";
    if (line.empty())
        return "a blank line still counts as one of the box's three transform lines";
    if (line == "}")
        return "the box has fewer than three transform lines, so it reads its closing line (and, with fewer than "
               "two, the line after it) as transform lines";
    for (const char* word : {"scale", "rotate", "translate"}) {
        if (line.rfind(word, 0) != 0)
            continue;
        if (lead.find('\t') != std::string_view::npos)
            return std::string("it is indented by a tab, where a transform line begins with ") + indentation;
        if (lead.size() != (nested ? 4u : 2u))
            return "it is indented by " + std::to_string(lead.size()) + " blanks, where a transform line begins with " +
                   indentation;
        if (translate_reached && !nested && text.substr(0, 13) == "  translate <")
            return "a vector translation at the top level needs two blanks before \"<\" (\"  translate  <\"); with "
                   "one it is read as a one-axis translation, which finds no number, so the box is not moved";
        if (translate_reached)
            return "a one-axis translation needs a number and an axis letter x, y or z (\"translate 8*x\"), so the "
                   "box is not moved";
    }
    if (opens_camera(p.chars) || opens_light_source(p.chars))
        return "it opens the next object, so the box has fewer lines than it should (the object itself is still "
               "converted in the second pass)";
    std::string word(line.substr(0, line.find_first_of(" \t<{")));
    return "zandrel applies only scale, rotate and translate lines" +
           (word.empty() ? std::string() : ", not " + quoted(word));
}

void finish_transform_line(step& s)
{
    if (s.transforms.empty())
        return;
    const transform_line& t = s.transforms.back();
    if (t.repeated)
        return;
    bool acts = false, translate_reached = false;
    for (std::size_t i = 0; i < t.op_count; ++i) {
        const op_seen& op = t.ops[i];
        bool one_axis_translation = op.op == transform_op::translate_axis || op.op == transform_op::translate_axis_nested;
        translate_reached = translate_reached || one_axis_translation;
        acts = acts || op.took_effect || !one_axis_translation;
    }
    if (acts)
        return;
    const piece& p = s.piece_slots[t.piece];
    if (opens_box(p.chars) || opens_nested_box(p.chars))
        return;  // a box opener read here is reported as swallowed
    add(s, p.line,
        quoted(p.text()) + ", the " + ordinal(static_cast<long>(s.transforms.size())) + " transform line of " +
            the_object(s) + ", changes nothing: " + why_nothing_acts(s, p, translate_reached));
}

std::string axis_list(int from)
{
    constexpr const char* axes[] = {"x", "y", "z"};
    std::vector<std::string> names;
    for (int i = from; i < 3; ++i)
        names.push_back(axes[i]);
    return joined(names);
}

// The turn that rotate_angles hold, as a rotate line writes it.
std::string turn_text()
{
    return "<" + number_text(rotate_angles[0]) + ", " + number_text(rotate_angles[1] == 0 ? 0 : -rotate_angles[1]) +
           ", " + number_text(rotate_angles[2]) + ">";
}

void check_transform(step& s, const op_seen& op)
{
    transform_line& t = s.transforms.back();
    t.ops[t.op_count++] = op;
    const piece& p = s.piece_slots[t.piece];
    const long line = p.line;
    const scan_seen scan = s.scans.empty() ? scan_seen{0, 0, false} : s.scans.back();
    const bool report = !t.repeated;
    auto which = [&] {
        return quoted(p.text()) + ", the " + ordinal(static_cast<long>(s.transforms.size())) + " transform line of " +
               the_object(s) + ",";
    };
    constexpr const char* axes[] = {"x", "y", "z"};

    switch (op.op) {
    case transform_op::scale_vector:
    case transform_op::translate_vector: {
        bool scale = op.op == transform_op::scale_vector;
        auto& from = scale ? sources.scale : sources.offsets;
        const auto& values = scale ? scale_factors : translate_offsets;
        if (report && scan.numbers < 3) {
            std::string kind = scale ? "scale" : "vector translation";
            auto first = static_cast<std::size_t>(scan.numbers);
            bool flattened = scale && std::find(values.begin() + scan.numbers, values.end(), 0.0f) != values.end();
            add(s, line,
                which() + " gives " + std::to_string(scan.numbers) + " of its 3 " + (scale ? "factors" : "offsets") +
                    ", so " + values_left(axes, values, from, first, kind, "no " + kind + " came before") +
                    (flattened ? " (the box is flattened)" : ""));
        }
        for (int i = 0; i < scan.numbers; ++i)
            from[static_cast<std::size_t>(i)] = line;
        break;
    }
    case transform_op::scale_uniform:
        if (report && scan.numbers == 0)
            add(s, line,
                which() + " gives no factor, so the box keeps its size (factor 1)" +
                    (p.text().find('<') != std::string_view::npos ? "; a vector scale has one blank before \"<\"" : ""));
        sources.scale = {line, line, line};
        break;
    case transform_op::rotate_vector:
        if (report && scan.numbers < 3)
            add(s, line,
                which() + " gives " + std::to_string(scan.numbers) + " of its 3 angles, so the turn about " +
                    axis_list(scan.numbers) + " is 0");
        sources.angles = line;
        break;
    case transform_op::rotate_axis:
    case transform_op::rotate_axis_nested:
        if (op.took_effect) {
            sources.angles = line;
        } else if (report) {
            std::string text = which() + " names no axis x, y or z after its angle, so it ";
            text += sources.angles != 0 ? "repeats the turn " + turn_text() + " of the rotate line at line " +
                                              std::to_string(sources.angles)
                                        : "turns nothing, as no rotate line came before";
            if (p.text().find('<') != std::string_view::npos)
                text += "; a vector rotation has one blank before \"<\"";
            add(s, line, text);
        }
        break;
    case transform_op::translate_axis:
    case transform_op::translate_axis_nested: break;
    }

    if (op.op == transform_op::rotate_vector || op.op == transform_op::rotate_axis ||
        op.op == transform_op::rotate_axis_nested)
        for (double angle : rotate_angles) {
            s.square_turns = s.square_turns && std::fmod(angle, 90.0) == 0;
            s.turned = s.turned || angle != 0;
        }
}

void check_texture_block(step& s)
{
    if (!s.texture_open || !s.word_line)
        return;
    const piece& open = s.piece_slots[*s.texture_open];
    std::string_view line = trimmed(open.text());
    bool fits = line.rfind("texture", 0) == 0 && line.back() == '{' &&
                trimmed(line.substr(7, line.size() - 8)).empty();
    if (fits)
        return;
    add(s, open.line,
        quoted(open.text()) + " is read as the opening of the texture block of " + the_object(s) +
            ", so its texture name is the next word, " + quoted(s.word) + " on line " + std::to_string(*s.word_line) +
            "; write the block as \"texture {\", the name and \"}\" on lines of their own");
}

// ---- the end of a scanner line -----------------------------------------

bool is_transform_word(std::string_view line)
{
    for (std::string_view word : {"scale", "rotate", "translate"}) {
        if (line.rfind(word, 0) == 0 &&
            (line.size() == word.size() || !(std::isalnum(static_cast<unsigned char>(line[word.size()])) ||
                                             line[word.size()] == '_')))
            return true;
    }
    return false;
}

// The lines of a box that is not converted are its own, not strays: a box
// takes seven lines after its opening line.
void skip_box_lines(pass_state& ps, long opener_line)
{
    ps.skipped_box_until = std::max(ps.skipped_box_until, opener_line + 7);
}

void check_scanner_line(pass_state& ps, step& s)
{
    const piece& p = s.first();
    if (ps.first_piece && observed_pass == 0)
        if (auto bom = byte_order_mark(p.text())) {
            add(s, p.line, *bom);
            const char* after_mark = p.chars + (p.text().rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0);
            if (after_mark != p.chars && (opens_box(after_mark) || opens_nested_box(after_mark)))
                skip_box_lines(ps, p.line);
        }
    if (!p.starts_line)
        return;
    if (auto miss = near_miss_opener(p.text(), observed_pass)) {
        add(s, p.line, *miss);
        if (observed_pass == 0)
            skip_box_lines(ps, p.line);
        return;
    }
    if (observed_pass != 0)
        return;
    std::string_view line = trimmed(p.text());
    if (!is_transform_word(line) || p.line <= ps.skipped_box_until) {
        ps.box_before = 0;
        return;
    }
    if (ps.box_before != 0) {
        ++ps.extra_transforms;
        add(s, p.line,
            quoted(p.text()) + " is applied to nothing: the box at line " + std::to_string(ps.box_before) +
                " takes only three transform lines, and this is its " + ordinal(3 + ps.extra_transforms));
    } else {
        add(s, p.line,
            quoted(p.text()) + " stands outside any box's record, so it is applied to nothing: the transform of a "
                             "group does not reach the boxes inside it; give each box the transform in its own lines");
    }
}

void check_swallowed(step& s)
{
    for (std::size_t i = 1; i < s.piece_count; ++i) {
        const piece& p = s.piece_slots[i];
        if (!p.starts_line)
            continue;
        const char* line = p.chars;
        const char* kind = observed_pass == 0 ? (opens_box(line) || opens_nested_box(line) ? "box" : nullptr)
                                              : (opens_camera(line)         ? "camera"
                                                 : opens_light_source(line) ? "light source"
                                                                            : nullptr);
        if (kind == nullptr)
            continue;
        if (observed_pass == 0)
            skip_box_lines(pass(), p.line);
        std::string role = role_text(p, i);
        finding f{p.line, true,
                  quoted(p.text()) + " opens a " + kind + ", but it is read as " + role + " of " + the_object(s) +
                      ", so this " + kind + " is not converted",
                  {}};
        f.notes.push_back({s.first().line, "the " + std::string(object_kind(s.kind)) +
                                                 " that reads it begins here; it has fewer lines than it should"});
        s.found.push_back(std::move(f));
    }
}

void check_cut_off(step& s)
{
    if (s.failed_reads == 0)
        return;
    int lines = static_cast<int>(s.piece_count) - 1;
    std::string text = "the scene ends inside " + the_object(s) + ": it has " + std::to_string(lines) + " of the " +
                       std::to_string(lines + s.failed_reads) + " lines it reads after its opening line";
    if (s.kind == opener::box || s.kind == opener::nested_box) {
        long repeats = std::count_if(s.transforms.begin(), s.transforms.end(),
                                     [](const transform_line& t) { return t.repeated; });
        if (repeats > 0)
            text += ", and the line it read last (line " + std::to_string(s.last().line) + ") counts again as " +
                    (repeats == 1 ? "its missing transform line" : "each of its missing transform lines");
    }
    add(s, s.first().line, text);
}

// A line longer than 255 characters is read as pieces of 255, each taken as
// a line: in a record that puts the lines out of step, and a piece after
// the first can open an object.
void check_long_lines(step& s)
{
    if (s.kind != opener::none && !s.first().starts_line)
        add(s, s.first().line,
            "the part of this line after its first 255 characters opens a " + std::string(object_kind(s.kind)) +
                ": zandrel reads a longer line in pieces of 255 and takes each piece as a line");
    long reported = 0;
    for (std::size_t i = 1; i < s.piece_count; ++i) {
        const piece& p = s.piece_slots[i];
        if (p.starts_line || p.after_word || p.line == reported)
            continue;
        reported = p.line;
        add(s, p.line,
            "this line is longer than 255 characters, so zandrel reads it in pieces of 255 and " + the_object(s) +
                " takes each piece as one of its lines");
    }
}

// A note of --list, made only when asked for: `text` gives its words.
template <typename Text>
void note(step& s, Text text)
{
    if (list_objects)
        s.found.push_back({s.first().line, false, text(), {}});
}

std::string point_text(int x, int y, int z)
{
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

std::string scan_shortfall(const scan_seen& scan, const char* what, const char* values)
{
    return std::string(what) + " gives " + std::to_string(scan.numbers) + " of its " + std::to_string(scan.wanted) +
           " numbers, so " + values;
}

}  // namespace

void reset_observer(bool list)
{
    list_objects = list;
    observed_pass = 0;
    counts = {};
    passes = {};
    sources = {};
}

long next_line_of(int pass_index)
{
    return passes[static_cast<std::size_t>(pass_index)].next_line;
}

std::deque<finding>& findings_of(int pass_index)
{
    return passes[static_cast<std::size_t>(pass_index)].findings;
}

// ---- the hooks ---------------------------------------------------------

void observe_line(const char* text, std::size_t length)
{
    pass_state& ps = pass();
    step& s = ps.current;
    if (length == 0) {
        // At the end of the input: the scanner's read ends the pass, a
        // converter's leaves line_buf as it was.
        s.last_read_failed = true;
        if (!(s.piece_count == 0))
            ++s.failed_reads;
        return;
    }
    s.last_read_failed = false;
    piece& p = s.piece_slots[s.piece_count++];
    p.line = ps.next_line;
    p.starts_line = ps.at_line_start;
    p.after_word = s.roles_after_word == 2;
    p.length = length;
    // The line buffers hold 256 bytes: a copy in whole blocks of 16 stays inside.
    for (std::size_t copied = 0; copied <= length; copied += 16)
        std::memcpy(p.chars + copied, text + copied, 16);
    p.role = line_role::unknown;
    if (s.roles_after_word > 0) {
        p.role = s.roles_after_word == 2 ? line_role::texture_name : line_role::texture_close;
        --s.roles_after_word;
    }
    ps.at_line_start = text[length - 1] == '\n';
    if (ps.at_line_start)
        ++ps.next_line;
}

void observe_skipped(std::size_t line_feeds, bool at_line_start)
{
    pass_state& ps = pass();
    ps.next_line += static_cast<long>(line_feeds);
    ps.at_line_start = at_line_start;
}

void observe_word(std::size_t line_feeds, bool found)
{
    pass_state& ps = pass();
    step& s = ps.current;
    ps.next_line += static_cast<long>(line_feeds);
    if (line_feeds > 0)
        ps.at_line_start = true;
    if (s.piece_count > 1 && s.last().role == line_role::unknown) {
        s.texture_open = s.piece_count - 1;
        s.last().role = line_role::texture_open;
    }
    s.roles_after_word = 2;
    if (!found)
        return;
    ps.at_line_start = false;
    s.word_line = ps.next_line;
    s.word = texture_name.data();
}

void observe_scan(int numbers, int wanted)
{
    step& s = pass().current;
    s.scans.push_back({numbers, wanted, s.last_read_failed});
    if ((s.kind == opener::box || s.kind == opener::nested_box) && !s.corner_seen)
        check_corner_line(s, s.scans.back());
}

void observe_opener(opener found)
{
    pass().current.kind = found;
}

void observe_transform_line()
{
    step& s = pass().current;
    finish_transform_line(s);
    if (s.roles_after_word > 0)
        s.roles_after_word = 0;
    s.transforms.push_back({s.piece_count - 1, s.last_read_failed, {}, 0});
    if (!s.last_read_failed) {
        s.last().role = line_role::transform;
        s.last().transform = s.transforms.size();
    }
}

void observe_transform(transform_op op, bool took_effect)
{
    check_transform(pass().current, {op, took_effect});
}

void observe_brush()
{
    step& s = pass().current;
    finish_transform_line(s);
    ++counts.brushes;
    long first_map_line = 4 + 8 * (counts.brushes - 1);
    note(s, [&] {
        return named(s) + (s.kind == opener::nested_box ? " (in a group)" : "") + " becomes brush " +
               std::to_string(counts.brushes) + " (map lines " + std::to_string(first_map_line) + "-" +
               std::to_string(first_map_line + 7) + ")";
    });
    // A box that is not turned keeps its faces square to the axes.
    for (const std::string& warning : check_brush(s.turned, s.square_turns))
        add(s, s.first().line, named(s) + " " + warning);
    check_texture_block(s);
}

void observe_player_start(int x, int y, int z)
{
    pass_state& ps = pass();
    step& s = ps.current;
    ++counts.player_starts;
    ++ps.point_entities;
    note(s, [&] {
        return named(s) + " becomes player start " + std::to_string(counts.player_starts) + ", entity " +
               std::to_string(ps.point_entities + 1) + " of the map, at " + point_text(x, y, z);
    });
    if (!s.scans.empty() && s.piece_count > 1) {
        const scan_seen& location = s.scans[0];
        s.piece_slots[1].role = line_role::location;
        if (location.numbers < 3 && !location.stale)
            add(s, s.piece_slots[1].line,
                scan_shortfall(location, (quoted(s.piece_slots[1].text()) + ", the location line of " + the_object(s) + ",").c_str(),
                               (axis_list(location.numbers) + " " + (location.numbers == 2 ? "is" : "are") + " 0").c_str()));
    }
}

void observe_light(int x, int y, int z, int brightness)
{
    pass_state& ps = pass();
    step& s = ps.current;
    ++counts.lights;
    ++ps.point_entities;
    note(s, [&] {
        return named(s) + " becomes light " + std::to_string(counts.lights) + ", entity " +
               std::to_string(ps.point_entities + 1) + " of the map, at " + point_text(x, y, z) + " with brightness " +
               std::to_string(brightness);
    });
    bool colour_missing = false;
    for (std::size_t i = 0; i < s.scans.size() && i + 1 < s.piece_count; ++i) {
        const scan_seen& scan = s.scans[i];
        piece& p = s.piece_slots[i + 1];
        p.role = i == 0 ? line_role::position : line_role::colour;
        if (scan.numbers == scan.wanted || scan.stale)
            continue;
        std::string which = quoted(p.text()) + ", the " + (i == 0 ? "position" : "colour") + " line of " + the_object(s) + ",";
        if (i == 0) {
            add(s, p.line,
                scan_shortfall(scan, which.c_str(),
                               (axis_list(scan.numbers) + " " + (scan.numbers == 2 ? "is" : "are") + " 0").c_str()));
        } else {
            colour_missing = true;
            add(s, p.line, which + " gives no number after its two words and \"<\", so the light gets brightness 0");
        }
    }
    if (!colour_missing && brightness <= 0 && s.failed_reads == 0)
        add(s, s.first().line,
            named(s) + " gets brightness " + std::to_string(brightness) +
                ": the brightness is 500 times the first (red) component of its colour alone, so " +
                (brightness == 0 ? "it lights nothing" : "it darkens") + "; give it a red component above 0");
}

void observe_ctrl_z(bool more_follows)
{
    pass().ctrl_z_with_more = more_follows;
}

void finish_pass(int pass_index)
{
    pass_state& ps = passes[static_cast<std::size_t>(pass_index)];
    if (pass_index == 0 && ps.ctrl_z_with_more)
        ps.findings.push_back({ps.next_line, true,
                               "a Ctrl-Z character (byte 26) on this line ends the scene for zandrel: nothing after "
                               "it is read",
                               {}});
}

void observe_step_end()
{
    pass_state& ps = pass();
    step& s = ps.current;
    if (s.kind == opener::none) {
        check_scanner_line(ps, s);
    } else {
        check_swallowed(s);
        check_cut_off(s);
        check_long_lines(s);
        if (s.kind == opener::box || s.kind == opener::nested_box) {
            ps.box_before = s.first().line;
            ps.extra_transforms = 0;
        }
    }
    ps.first_piece = false;
    std::stable_sort(s.found.begin(), s.found.end(), [](const finding& a, const finding& b) { return a.line < b.line; });
    for (finding& f : s.found)
        ps.findings.push_back(std::move(f));
    clear_step(s);
}

#include "check/scene_structure.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/fast_readings.h"
#include "common/scan_rules.h"
#include "driver/file_names.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <bit>

using namespace std::string_view_literals;

namespace {

constexpr std::size_t read_chunk = 64 * 1024;
// The buffer holds a NUL just past the bytes read and room beyond it, so that
// a box record's tests stop at the end of what was read and may load a few
// bytes at once without testing where the buffer ends.
constexpr std::size_t read_slack = 16;
// A line is read token by token in parts of this size (a token across the
// edge of two parts is read as two); its first part is kept as its text.
constexpr std::size_t line_part = 4096;
// A block followed item by item ends after this many lines, closed or not.
constexpr long most_block_lines = 64;
constexpr std::size_t most_depth = 256;
constexpr std::size_t most_declarations = 4096;

enum class block_role : std::uint8_t { object, texture, inner };

struct open_block {
    block_role role = block_role::inner;
    object_kind object = object_kind::shape;
    group_kind group = group_kind::none;
    bool followed = false;  // the box block being followed item by item
    bool declared = false;  // it stands in a declaration
    long line = 0;
    int indent = 0;
    int content_indent = -1;  // -1: no line of its own content yet
    int children = 0;
    // What an object opened inside it stands in.
    std::size_t declaration = 0;  // 1 + its index among the declarations
    long hole_of = 0;
    int hole_index = 0;
    long intersection_of = 0;
};

constexpr std::string_view shape_words[] = {
    "sphere", "cylinder", "cone", "plane", "torus", "disc", "blob", "mesh", "mesh2", "polygon", "prism", "sor",
    "lathe", "superellipsoid", "text", "height_field", "isosurface", "parametric", "julia_fractal",
    "bicubic_patch", "triangle", "smooth_triangle", "quadric", "cubic", "quartic", "poly", "polynomial", "ovus",
    "sphere_sweep", "lemon",
};

bool object_word(std::string_view word, object_kind& kind, group_kind& group)
{
    group = group_kind::none;
    if (word.size() < 3 || word.size() > 15)
        return false;
    if (same_word(word, "box"sv))
        kind = object_kind::box;
    else if (same_word(word, "camera"sv))
        kind = object_kind::camera;
    else if (same_word(word, "light_source"sv))
        kind = object_kind::light;
    else if (same_word(word, "object"sv))
        kind = object_kind::placement;
    else if (same_word(word, "union"sv) || same_word(word, "light_group"sv))
        kind = object_kind::group, group = group_kind::union_of;
    else if (same_word(word, "merge"sv))
        kind = object_kind::group, group = group_kind::merge;
    else if (same_word(word, "difference"sv))
        kind = object_kind::group, group = group_kind::difference;
    else if (same_word(word, "intersection"sv))
        kind = object_kind::group, group = group_kind::intersection;
    else if (std::any_of(std::begin(shape_words), std::end(shape_words),
                         [&](std::string_view shape) { return same_word(word, shape); }))
        kind = object_kind::shape;
    else
        return false;
    return true;
}

transform_kind transform_kind_of(std::string_view word)
{
    if (word.size() < 5 || word.size() > 9)
        return transform_kind::none;
    if (same_word(word, "scale"sv))
        return transform_kind::scale;
    if (same_word(word, "rotate"sv))
        return transform_kind::rotate;
    if (same_word(word, "translate"sv))
        return transform_kind::translate;
    if (same_word(word, "matrix"sv))
        return transform_kind::matrix;
    if (same_word(word, "transform"sv))
        return transform_kind::block;
    return transform_kind::none;
}

// A matrix or a transform block, whose argument is not read.
bool takes_no_value(transform_kind kind)
{
    return kind == transform_kind::matrix || kind == transform_kind::block;
}

bool is_symbol(const scene_token& t, char c)
{
    return t.kind == token_kind::symbol && t.symbol == c;
}

struct followed_box {
    box_block box;
    int depth = 1;  // 1: the box's own level
    bool in_texture = false;
    bool texture_name_next = false;
    int corners_taken = 0;
    int vector_depth = 0;  // a corner vector left open at the end of a line
};

struct followed_entity {
    entity_block entity;
    int depth = 1;
    bool position_taken = false;
};

void clear_box(followed_box& f)
{
    box_block& b = f.box;
    b.opening = {};
    b.corners = {};
    b.has_texture = false;
    b.texture_open_line = b.texture_close_line = 0;
    b.texture_name.clear();
    b.name_line = 0;
    b.name_is_texture_name = false;
    b.transform_count = 0;
    b.line_count = 0;
    b.close_line = 0;
    b.complete = true;
    f.depth = 1;
    f.in_texture = f.texture_name_next = false;
    f.corners_taken = 0;
    f.vector_depth = 0;
}

}  // namespace

struct scene_reading::state {
    std::vector<open_block> stack;
    long stack_overflow = 0;  // blocks opened beyond most_depth
    bool box_open = false;
    followed_box box;
    bool entity_open = false;
    followed_entity entity;
    // After "#declare NAME =": the next object opened is that declaration.
    bool declare_directive = false;
    std::string declare_name;
    std::size_t declaring = 0;  // 1 + the index of the declaration being made
    struct declaration {
        std::string name;
        long line;
        int boxes;
    };
    std::deque<declaration> declarations;
    std::size_t declarations_dropped = 0;
    // The directive blocks open, each up to its #end: a branch whose
    // condition is known to hold changes nothing.
    struct directive_block {
        flow_kind flow;  // none: a branch that holds
        long line;
        std::string directive;
        bool known = false;  // a chain of #if branches whose conditions are all known so far
        bool taken = false;  // and one of which held
    };
    std::vector<directive_block> directives;
    bool includes_seen = false;  // an #include came before: it may declare any name
    long directives_dropped = 0;  // opened beyond most_depth
    // The last block closed at the top level, for a statement after it that
    // stands outside any object; told once until another object opens.
    stray_statement stray;
    bool stray_told = true;
    bool ended_by_indent = false;  // a block of the top-level object ended by its indentation
    // An object { ... } whose name is the next word.
    bool placement_open = false;
    object_opening placement;
    group_transform moved;
    object_opening opening;
    // The line being read.
    bool first_part = true;
    bool first_token = true;
    int indent = 0;
    // The word that ended the last line with tokens, when it may open a block
    // whose "{" begins a later line: an object's keyword or "texture".
    struct carried_word {
        bool valid = false;
        std::string word;
        long line = 0;
        std::uint32_t column = 0;
        bool alone = false;  // the only token of its line
        std::string text;    // the first 255 characters of its line
    } carried;
    // A box record's values as its lines are tested, before it is known to fit.
    std::array<written_value, 2> record_corners;
    std::array<written_transform, 3> record_transforms;
};

namespace {

using state = scene_reading::state;

// ---- the file -------------------------------------------------------------

// Whether anything but white space follows a Ctrl-Z: the rest of the chunk
// it stands in, then the rest of the file.
bool text_follows(scene_reading& r, std::size_t after, std::size_t got)
{
    for (std::size_t at = after; at < got; ++at)
        if (!is_white(r.buffer[at]))
            return true;
    char rest[4096];
    for (std::size_t n; (n = std::fread(rest, 1, sizeof rest, r.file)) > 0;)
        for (std::size_t at = 0; at < n; ++at)
            if (!is_white(rest[at]))
                return true;
    return false;
}

bool fill(scene_reading& r)
{
    if (r.at_end || r.failed)
        return false;
    std::size_t got = std::fread(r.buffer.data(), 1, read_chunk, r.file);
    if (std::ferror(r.file)) {
        r.failed = true;
        return false;
    }
    r.pos = 0;
    r.end = got;
    r.buffer[got] = '\0';
    if (got == 0) {
        r.at_end = true;
        return false;
    }
    if (const void* ctrl_z = std::memchr(r.buffer.data(), 26, got)) {
        // The scene ends here, as it does for zandrel.
        std::size_t before = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - r.buffer.data());
        r.ctrl_z = true;
        r.text_after_ctrl_z = text_follows(r, before + 1, got);
        r.end = before;
        r.buffer[before] = '\0';
        r.at_end = true;
        return before != 0;
    }
    return true;
}

bool input_left(scene_reading& r)
{
    return r.pos != r.end || fill(r);
}

// Reads the next part of the current line into `part`, without its line
// feed: up to line_part bytes. `line_ends` says whether the line ends with it.
bool read_part(scene_reading& r, std::string& part, bool& line_ends)
{
    part.clear();
    line_ends = false;
    while (input_left(r)) {
        const char* text = r.buffer.data() + r.pos;
        std::size_t count = std::min(r.end - r.pos, line_part - part.size());
        const void* feed = std::memchr(text, '\n', count);
        std::size_t take = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - text) : count;
        part.append(text, take);
        r.pos += take;
        if (feed) {
            ++r.pos;
            line_ends = true;
            if (!part.empty() && part.back() == '\r')
                part.pop_back();  // CR LF reads as a line end
            return true;
        }
        if (part.size() == line_part)
            return true;
    }
    if (r.ctrl_z && r.ctrl_z_line == 0)
        r.ctrl_z_line = r.line;  // the line the Ctrl-Z stands on
    line_ends = true;
    return !part.empty();
}

// ---- events ---------------------------------------------------------------

void hand_over(scene_reading& r, scene_event e)
{
    if (e.line_text.data() == nullptr)
        e.line_text = r.text;
    if (r.sink != nullptr)
        r.sink(e);
}

void note_box_item(followed_box& f, long line, std::uint16_t item)
{
    box_block& b = f.box;
    if (b.line_count == 0 || b.lines[b.line_count - 1].line != line) {
        if (b.line_count == b.lines.size())
            return;
        b.lines[b.line_count++] = {line, 0};
    }
    b.lines[b.line_count - 1].items |= item;
}

void finish_box(scene_reading& r, long close_line)
{
    state& s = *r.inner;
    s.box.box.close_line = close_line;
    s.box_open = false;
    for (open_block& b : s.stack)
        b.followed = false;
    hand_over(r, {.kind = scene_event::box_done, .line = s.box.box.opening.line, .box = &s.box.box});
}

void finish_entity(scene_reading& r, long close_line)
{
    state& s = *r.inner;
    s.entity.entity.close_line = close_line;
    s.entity_open = false;
    hand_over(r, {.kind = scene_event::entity_done, .line = s.entity.entity.line, .entity = &s.entity.entity});
}

// A statement at the top level that only an object's block may hold.
void note_stray(scene_reading& r, bool closing)
{
    state& s = *r.inner;
    if (!r.full || s.stray_told || !s.directives.empty() || s.declaring != 0 || s.declare_directive)
        return;
    s.stray_told = true;
    s.stray.line = r.line;
    s.stray.closing = closing;
    hand_over(r, {.kind = scene_event::outside, .line = r.line, .stray = &s.stray});
}

void pop_block(scene_reading& r, long close_line, bool closed)
{
    state& s = *r.inner;
    if (s.stack_overflow > 0) {
        --s.stack_overflow;
        return;
    }
    if (s.stack.empty()) {
        if (closed)
            note_stray(r, true);
        return;
    }
    const open_block b = s.stack.back();
    s.stack.pop_back();
    if (s.stack.empty() && closed && b.role == block_role::object && !s.ended_by_indent) {
        s.stray.closed_opening = b.line;
        s.stray.closed_line = close_line;
        s.stray.closed_kind = b.object;
        s.stray.closed_group = b.group;
        s.stray_told = false;
    } else if (s.stack.empty()) {
        s.stray_told = true;
    }
    if (s.box_open) {
        followed_box& f = s.box;
        if (b.followed) {
            if (closed)
                note_box_item(f, r.line, item_close);
            finish_box(r, closed ? close_line : 0);
        } else {
            --f.depth;
            if (b.role == block_role::texture) {
                f.in_texture = false;
                if (closed) {
                    note_box_item(f, r.line, item_texture_close);
                    f.box.texture_close_line = close_line;
                }
            } else if (closed) {
                note_box_item(f, r.line, f.in_texture ? item_texture_inner : item_other);
            }
        }
    }
    if (b.role == block_role::object && b.object == object_kind::group && r.full) {
        hand_over(r, {.kind = scene_event::group_closed, .line = b.line});
    }
}

const std::string* declaration_name(const state& s, std::size_t declaration, long* line)
{
    if (declaration <= s.declarations_dropped)
        return nullptr;
    const auto& d = s.declarations[declaration - 1 - s.declarations_dropped];
    if (line != nullptr)
        *line = d.line;
    return &d.name;
}

std::size_t take_value(const scene_reading& r, std::size_t i, written_value& out);

// From tokens[i] to a "}" on the line, only transforms that move nothing:
// "}", "scale 1 }", "rotate <0, 0, 0> translate <0, 0, 0> }".
bool moves_nothing_to_close(const scene_reading& r, std::size_t i)
{
    while (i < r.tokens.size() && !is_symbol(r.tokens[i], '}')) {
        const scene_token& t = r.tokens[i];
        written_transform w;
        w.kind = t.kind == token_kind::word ? transform_kind_of(token_text(r.text, t)) : transform_kind::none;
        if (w.kind == transform_kind::none || takes_no_value(w.kind))
            return false;
        const std::size_t end = i + 1 < r.tokens.size() ? take_value(r, i + 1, w.argument) : i + 1;
        if (end == i + 1 || !is_identity(w))
            return false;
        i = end;
    }
    return i < r.tokens.size();
}

void name_placement(scene_reading& r, std::string_view name, std::size_t i)
{
    state& s = *r.inner;
    object_opening& o = s.placement;
    s.placement_open = false;
    object_kind kind;
    group_kind group;
    if (!name.empty() && object_word(name, kind, group) && !s.stack.empty() && s.stack_overflow == 0 &&
        s.stack.back().object == object_kind::placement) {
        // "object { box { ... } translate ... }": the object written out in
        // it, moved by what follows as a group moves its objects.
        s.stack.back().object = object_kind::group;
        s.stack.back().group = group_kind::object_of;
        o.kind = object_kind::group;
        o.group = group_kind::object_of;
        hand_over(r, {.kind = scene_event::opened, .line = o.line, .opening = &o});
        return;
    }
    o.placed.assign(name);
    o.placed_as_declared = moves_nothing_to_close(r, i + 1);
    for (const auto& d : s.declarations)
        if (d.name == o.placed) {
            o.placed_declared_at = d.line;
            o.placed_boxes = d.boxes;
        }
    hand_over(r, {.kind = scene_event::opened, .line = o.line, .opening = &o});
}

// Whether the condition of an #if written "(0)", "(1)", "(true)", "(off)"...
// holds: 1 it does, 0 it does not, -1 not known here. `i` is the directive.
int condition_at(const scene_reading& r, std::size_t i)
{
    const std::vector<scene_token>& t = r.tokens;
    // "(-1)", "(+1)": a sign before a number, which changes nothing of whether it is 0.
    std::size_t k = i + 2;
    const bool sign = k < t.size() && (is_symbol(t[k], '-') || is_symbol(t[k], '+'));
    k += sign;
    if (k + 1 >= t.size() || !is_symbol(t[i + 1], '(') || !is_symbol(t[k + 1], ')'))
        return -1;
    const std::string_view v = token_text(r.text, t[k]);
    if (t[k].kind == token_kind::number)
        return number_value(v) == 0 ? 0 : 1;
    if (t[k].kind != token_kind::word || sign)
        return -1;
    if (const double* value = declared_number(v))
        return *value == 0 ? 0 : 1;
    if (same_word(v, "true"sv) || same_word(v, "on"sv) || same_word(v, "yes"sv))
        return 1;
    if (same_word(v, "false"sv) || same_word(v, "off"sv) || same_word(v, "no"sv))
        return 0;
    return -1;
}

// #ifdef (NAME), #ifndef (NAME): whether NAME is declared before in this
// scene; -1 when it is not, for an include file may declare it.
int declared_at(const scene_reading& r, std::size_t i, bool defined)
{
    const state& s = *r.inner;
    const std::vector<scene_token>& t = r.tokens;
    if (i + 3 >= t.size() || !is_symbol(t[i + 1], '(') || t[i + 2].kind != token_kind::word ||
        !is_symbol(t[i + 3], ')'))
        return -1;
    const std::string_view name = token_text(r.text, t[i + 2]);
    for (const auto& d : s.declarations)
        if (d.name == name)
            return defined ? 1 : 0;
    // Not declared here: nor anywhere, unless a file included before may
    // declare it, or a declaration too far back to be kept did.
    if (!s.includes_seen && s.declarations_dropped == 0)
        return defined ? 0 : 1;
    return -1;
}

// The directives that open and close blocks of the scene's text.
void follow_directive(scene_reading& r, std::size_t i, std::string_view d)
{
    state& s = *r.inner;
    auto open = [&](flow_kind flow, int holds = -1) {
        if (s.directives.size() >= most_depth) {
            ++s.directives_dropped;
            return;
        }
        s.directives.push_back({flow, r.line, std::string(d), holds != -1, holds == 1});
    };
    auto branch = [](int holds) { return holds == 1 ? flow_kind::none : holds == 0 ? flow_kind::left_out
                                                                                    : flow_kind::condition; };
    if (same_word(d, "#if"sv)) {
        const int holds = condition_at(r, i);
        open(branch(holds), holds);
    } else if (same_word(d, "#ifdef"sv)) {
        const int holds = declared_at(r, i, true);
        open(branch(holds), holds);
    } else if (same_word(d, "#ifndef"sv)) {
        const int holds = declared_at(r, i, false);
        open(branch(holds), holds);
    } else if (same_word(d, "#switch"sv)) {
        open(flow_kind::condition);
    } else if (same_word(d, "#while"sv) || same_word(d, "#for"sv)) {
        open(flow_kind::loop);
    } else if (same_word(d, "#macro"sv)) {
        open(flow_kind::macro);
    } else if (same_word(d, "#else"sv) || same_word(d, "#elseif"sv)) {
        if (s.directives_dropped == 0 && !s.directives.empty()) {
            auto& b = s.directives.back();
            // A later branch of a chain whose conditions are known: it holds
            // when no branch before it did and its own condition does.
            if (b.flow == flow_kind::loop || b.flow == flow_kind::macro) {
                // not a branch of an #if
            } else if (!b.known) {
                b.flow = flow_kind::condition;
            } else if (b.taken) {
                b.flow = flow_kind::left_out;
            } else {
                const int holds = same_word(d, "#else"sv) ? 1 : condition_at(r, i);
                b.flow = branch(holds);
                b.known = holds != -1;
                b.taken = holds == 1;
            }
            b.line = r.line;
            b.directive.assign(d);
        }
    } else if (same_word(d, "#include"sv)) {
        s.includes_seen = true;
    } else if (same_word(d, "#end"sv)) {
        if (s.directives_dropped > 0)
            --s.directives_dropped;
        else if (!s.directives.empty())
            s.directives.pop_back();
    }
}

// Past the parenthesized condition of #if, #elseif, #ifdef, #ifndef, #switch,
// #case, #range, #while and #for, or the name and parameters of #macro, as
// far as they stand on the line; i + 1 for any other directive.
std::size_t past_directive_arguments(const scene_reading& r, std::size_t i, std::string_view d)
{
    const std::vector<scene_token>& t = r.tokens;
    std::size_t at = i + 1;
    const bool macro = same_word(d, "#macro"sv);
    if (macro && at < t.size() && t[at].kind == token_kind::word)
        ++at;
    else if (!macro && !same_word(d, "#if"sv) && !same_word(d, "#elseif"sv) && !same_word(d, "#ifdef"sv) &&
             !same_word(d, "#ifndef"sv) && !same_word(d, "#switch"sv) && !same_word(d, "#case"sv) &&
             !same_word(d, "#range"sv) && !same_word(d, "#while"sv) && !same_word(d, "#for"sv))
        return i + 1;
    if (at >= t.size() || !is_symbol(t[at], '('))
        return at;
    int depth = 0;
    for (; at < t.size(); ++at) {
        if (is_symbol(t[at], '('))
            ++depth;
        else if (is_symbol(t[at], ')') && --depth == 0)
            return at + 1;
    }
    return at;
}

// Whether a branch that the scene leaves out opened after `line` and is open.
bool left_out_since(const state& s, long line)
{
    for (const auto& d : s.directives)
        if (d.flow == flow_kind::left_out && d.line > line)
            return true;
    return false;
}

// The innermost directive block around the object being opened that
// changes whether or how often the scene has it.
void note_flow(const state& s, object_opening& o)
{
    for (auto it = s.directives.rbegin(); it != s.directives.rend(); ++it)
        if (it->flow != flow_kind::none) {
            o.flow = it->flow;
            o.flow_line = it->line;
            o.flow_directive = it->directive;
            return;
        }
}

// The line just read ends with the word at `begin`, `end` (alone on it or
// not), or with no word at all (end == begin): a "{" first on a later line
// opens what that word names, as POV-Ray reads "union" and "{" on lines of
// their own.
void carry_word(scene_reading& r, std::size_t begin, std::size_t end, bool alone)
{
    state& s = *r.inner;
    const std::string_view word = r.text.substr(begin, end - begin);
    object_kind kind;
    group_kind group;
    if (word.empty() || !(object_word(word, kind, group) || same_word(word, "texture"sv))) {
        s.carried.valid = false;
        return;
    }
    s.carried = {true, std::string(word), r.line, static_cast<std::uint32_t>(begin), alone,
                 std::string(r.text.substr(0, 255))};
}

// The brace at tokens[i]: the object or block its keyword opens.
void open_brace(scene_reading& r, std::size_t i)
{
    state& s = *r.inner;
    if (s.stack.size() >= most_depth) {
        ++s.stack_overflow;
        return;
    }
    open_block b;
    b.line = r.line;
    b.indent = s.indent;
    s.stray_told = true;
    if (s.stack.empty())
        s.ended_by_indent = false;
    open_block* parent = s.stack.empty() ? nullptr : &s.stack.back();
    if (parent != nullptr) {
        b.declaration = parent->declaration;
        b.hole_of = parent->hole_of;
        b.hole_index = parent->hole_index;
        b.intersection_of = parent->intersection_of;
    }
    const scene_token* keyword = i > 0 && r.tokens[i - 1].kind == token_kind::word ? &r.tokens[i - 1] : nullptr;
    std::string_view word = keyword != nullptr ? token_text(r.text, *keyword) : std::string_view();
    // Where the keyword stands: on this line, or alone before a "{" that
    // begins this one.
    long key_line = r.line;
    std::uint32_t key_column = keyword != nullptr ? keyword->begin : 0;
    std::uint32_t key_length = keyword != nullptr ? keyword->end - keyword->begin : 0;
    bool key_first = s.first_part && keyword == &r.tokens.front();
    std::string_view key_text{};
    const bool carried = keyword == nullptr && i == 0 && s.first_part && s.carried.valid;
    if (carried) {
        word = s.carried.word;
        key_line = s.carried.line;
        key_column = s.carried.column;
        key_length = static_cast<std::uint32_t>(word.size());
        key_first = s.carried.alone;
        key_text = s.carried.text;
        b.line = key_line;
    }
    object_kind kind = object_kind::shape;
    group_kind group = group_kind::none;
    if (!word.empty() && object_word(word, kind, group) &&
        (parent == nullptr || parent->role == block_role::object)) {
        b.role = block_role::object;
        b.object = kind;
        b.group = group;
        if (s.declaring != 0)
            b.declaration = s.declaring;
        if (parent != nullptr && parent->object == object_kind::group) {
            int index = ++parent->children;
            if (parent->group == group_kind::difference && index >= 2 && b.hole_of == 0) {
                b.hole_of = parent->line;
                b.hole_index = index;
            }
            if (parent->group == group_kind::intersection && b.intersection_of == 0)
                b.intersection_of = parent->line;
        }
        if (kind == object_kind::box && b.declaration > s.declarations_dropped)
            ++s.declarations[b.declaration - 1 - s.declarations_dropped].boxes;
        if (r.full) {
            object_opening& o = kind == object_kind::placement ? s.placement : s.opening;
            o = {};
            o.line = key_line;
            o.column = key_column;
            o.keyword_length = key_length;
            o.first_on_line = key_first;
            o.kind = kind;
            o.group = group;
            if (const std::string* name = declaration_name(s, b.declaration, &o.declared_at))
                o.declared_as = *name;
            o.hole_of = b.hole_of;
            o.hole_index = b.hole_index;
            o.intersection_of = b.intersection_of;
            note_flow(s, o);
            o.in_block = parent != nullptr;
            // "camera { Cam }": a camera or light that a declaration gives.
            if ((kind == object_kind::camera || kind == object_kind::light) && !carried && i + 1 < r.tokens.size() &&
                r.tokens[i + 1].kind == token_kind::word) {
                const std::string_view name = token_text(r.text, r.tokens[i + 1]);
                for (const auto& d : s.declarations)
                    if (d.name == name) {
                        o.placed.assign(name);
                        o.placed_declared_at = d.line;
                    }
            }
            o.followed = kind == object_kind::box && !s.box_open;
            if (o.followed) {
                clear_box(s.box);
                s.box.box.opening = o;
                note_box_item(s.box, key_line, item_opener);
                b.followed = true;
                s.box_open = true;
            }
            if (kind == object_kind::placement) {
                s.placement_open = true;
            } else {
                hand_over(r, {.kind = scene_event::opened, .line = o.line, .line_text = key_text, .opening = &o});
            }
        }
    } else if (s.box_open && s.box.depth == 1 && same_word(word, "texture"sv) && !s.box.in_texture &&
               s.box.box.texture_close_line == 0) {
        box_block& box = s.box.box;
        if (!carried && box.texture_open_line == r.line) {
            b.role = block_role::texture;
        } else if (carried && key_first && !box.has_texture) {
            // "texture" alone on its line, its "{" on this one: the line of
            // the word opens the block, as "texture {" would.
            box.has_texture = true;
            box.texture_open_line = key_line;
            for (std::size_t k = 0; k < box.line_count; ++k)
                if (box.lines[k].line == key_line)
                    box.lines[k].items = static_cast<std::uint16_t>((box.lines[k].items & ~item_other) |
                                                                    item_texture_open);
            note_box_item(s.box, r.line, item_texture_open);
            b.role = block_role::texture;
        }
    }
    s.declaring = 0;
    if (s.box_open && !b.followed) {
        followed_box& f = s.box;
        ++f.depth;
        if (b.role == block_role::texture) {
            f.in_texture = true;
            f.texture_name_next = true;
        } else {
            note_box_item(f, r.line, f.in_texture ? item_texture_inner : item_other);
        }
    }
    s.stack.push_back(b);
}

// A word and the "{" after it on the line being read, where they stand in
// it: the block opens as the general reading opens it from these two tokens.
void open_word_block(scene_reading& r, std::size_t word_begin, std::size_t word_end, std::size_t brace)
{
    r.tokens.clear();
    r.tokens.push_back({token_kind::word, '\0', static_cast<std::uint32_t>(word_begin),
                        static_cast<std::uint32_t>(word_end)});
    r.tokens.push_back({token_kind::symbol, '{', static_cast<std::uint32_t>(brace),
                        static_cast<std::uint32_t>(brace + 1)});
    open_brace(r, 1);
}

// A line that comes back to the indentation of a block written with its
// content indented deeper ends that block, "}" or not: a block left without
// its "}" would otherwise take in the rest of the scene. A "}" further left
// than a block's opening ends it as left open; so does any other line at its
// indentation or further left, for the blocks inside an object.
void end_blocks_left_open(scene_reading& r, bool closing_brace)
{
    state& s = *r.inner;
    if (s.stack.empty())
        return;
    {
        // Mostly nothing to do: the quick test first.
        const open_block& top = s.stack.back();
        if (top.content_indent >= 0 && !(top.content_indent > top.indent && s.indent <= top.indent))
            return;
    }
    while (!s.stack.empty() && s.stack_overflow == 0) {
        // An object's own lines may stray to the left; an inner block (a
        // texture, say) that a line of the object's level follows was left open.
        const open_block& b = s.stack.back();
        bool indented = b.content_indent > b.indent;
        bool left_open = closing_brace ? s.indent < b.indent : s.indent <= b.indent && b.role != block_role::object;
        if (!(indented && left_open))
            break;
        pop_block(r, 0, false);
        // Its braces no longer counted one by one, the object's close tells
        // nothing of a "}" too many.
        s.ended_by_indent = true;
    }
    if (!closing_brace && !s.stack.empty() && s.stack.back().content_indent < 0 && s.stack.back().line != r.line)
        s.stack.back().content_indent = s.indent;
}

// ---- a box's items ---------------------------------------------------------

// Takes the expression at tokens[i] as a written value; returns the index after it.
std::size_t take_value(const scene_reading& r, std::size_t i, written_value& out)
{
    std::size_t end = i;
    if (read_plain_value(r.text, r.tokens, i, out.value, out.shape, end)) {
        out.present = true;
        out.line = r.line;
        return end;
    }
    end = expression_end(r.text, r.tokens, i, r.tokens.size());
    if (end == i)
        return i;
    out.present = true;
    out.line = r.line;
    out.value = evaluate(r.text, r.tokens, i, end);
    out.shape = shape_of(r.text, r.tokens, i, end);
    return end;
}

int vectors_left_open(const scene_reading& r, std::size_t i, std::size_t end)
{
    int depth = 0;
    for (; i < end; ++i) {
        if (is_symbol(r.tokens[i], '<'))
            ++depth;
        else if (is_symbol(r.tokens[i], '>'))
            depth = std::max(0, depth - 1);
    }
    return depth;
}

// The words a texture block may begin with that name no texture.
bool is_texture_keyword(std::string_view word)
{
    // Looked up by the first letter: most names share it with none of the
    // words, or with words of other lengths.
    if (word.empty())
        return false;
    auto is = [&](std::string_view keyword) { return same_word(word, keyword); };
    switch (word[0] | 0x20) {
    case 'b': return is("bump_map");
    case 'c': return is("color") || is("colour");
    case 'f': return is("finish");
    case 'i': return is("image_map") || is("interior");
    case 'm': return is("material_map") || is("matrix");
    case 'n': return is("normal");
    case 'p': return is("pigment");
    case 'q': return is("quick_color");
    case 'r': return is("rotate") || is("rgb");
    case 's': return is("scale");
    case 't': return is("texture_map") || is("tiles") || is("translate") || is("transform");
    case 'u': return is("uv_mapping");
    case 'w': return is("warp");
    default: return false;
    }
}

bool opens_block(const scene_reading& r, std::size_t i)
{
    return i + 1 < r.tokens.size() && is_symbol(r.tokens[i + 1], '{');
}

// "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>" at tokens[i], all on the line:
// the matrix that moves nothing. Past it, or i.
std::size_t identity_matrix_end(const scene_reading& r, std::size_t i)
{
    constexpr float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const std::vector<scene_token>& t = r.tokens;
    std::size_t at = i;
    if (at >= t.size() || !is_symbol(t[at++], '<'))
        return i;
    for (std::size_t k = 0; k < 12; ++k) {
        if (k > 0 && (at >= t.size() || !is_symbol(t[at++], ',')))
            return i;
        if (at >= t.size() || t[at].kind != token_kind::number || number_value(token_text(r.text, t[at])) != identity[k])
            return i;
        ++at;
    }
    return at < t.size() && is_symbol(t[at], '>') ? at + 1 : i;
}

// An identity matrix is taken as the scale by one it amounts to.
void take_identity_matrix(written_transform& w)
{
    w.kind = transform_kind::scale;
    w.argument.present = true;
    w.argument.value.known = true;
    w.argument.value.size = 1;
    w.argument.value.v[0] = 1;
}

std::size_t take_transform(scene_reading& r, std::size_t i, transform_kind kind, std::array<written_transform, 8>& list,
                           std::size_t& count)
{
    written_transform scratch;
    written_transform& w = count < list.size() ? list[count++] : scratch;
    w = {};
    w.kind = kind;
    w.line = r.line;
    std::size_t end = i + 1;
    if (!takes_no_value(kind) && end < r.tokens.size())
        end = take_value(r, end, w.argument);
    if (kind == transform_kind::matrix && identity_matrix_end(r, end) != end) {
        w.argument.line = r.line;
        take_identity_matrix(w);
    }
    return std::max(end, i + 1);
}

// A token of the box's block other than a brace; returns the next to look at.
std::size_t follow_box_token(scene_reading& r, followed_box& f, std::size_t i)
{
    const scene_token& t = r.tokens[i];
    const long line = r.line;
    if (f.vector_depth > 0) {
        note_box_item(f, line, f.corners_taken == 1 ? item_corner1 : item_corner2);
        if (is_symbol(t, '<'))
            ++f.vector_depth;
        else if (is_symbol(t, '>'))
            --f.vector_depth;
        return i + 1;
    }
    if (f.in_texture) {
        if (f.texture_name_next && f.depth == 2) {
            f.texture_name_next = false;
            if (t.kind == token_kind::word && !opens_block(r, i)) {
                std::string_view name = token_text(r.text, t);
                f.box.texture_name.assign(name);
                f.box.name_line = line;
                f.box.name_is_texture_name = !is_texture_keyword(name);
                note_box_item(f, line, item_texture_name);
                return i + 1;
            }
        }
        note_box_item(f, line, item_texture_inner);
        return i + 1;
    }
    if (f.depth > 1) {
        note_box_item(f, line, item_other);
        return i + 1;
    }
    std::string_view word = t.kind == token_kind::word ? token_text(r.text, t) : std::string_view();
    const transform_kind transform = transform_kind_of(word);
    if (f.corners_taken < 2 && transform == transform_kind::none && !opens_block(r, i)) {
        if (is_symbol(t, ',')) {
            note_box_item(f, line, f.corners_taken == 1 ? item_corner1 : item_other);
            return i + 1;
        }
        written_value& corner = f.box.corners[static_cast<std::size_t>(f.corners_taken++)];
        std::size_t end = take_value(r, i, corner);
        if (end == i)
            end = i + 1;
        note_box_item(f, line, f.corners_taken == 1 ? item_corner1 : item_corner2);
        f.vector_depth = vectors_left_open(r, i, end);
        if (f.vector_depth > 0)
            corner.value.known = false;
        return end;
    }
    if (transform != transform_kind::none) {
        note_box_item(f, line, item_transform);
        return take_transform(r, i, transform, f.box.transforms, f.box.transform_count);
    }
    if (same_word(word, "texture"sv) && opens_block(r, i) && !f.box.has_texture) {
        f.box.has_texture = true;
        f.box.texture_open_line = line;
        note_box_item(f, line, item_texture_open);
        return i + 1;
    }
    note_box_item(f, line, item_other);
    return i + 1;
}

void emit_group_move(scene_reading& r, transform_kind kind, const written_value* argument)
{
    state& s = *r.inner;
    const open_block& g = s.stack.back();
    group_transform& m = s.moved;
    m = {};
    m.line = r.line;
    m.group_line = g.line;
    m.group = g.group;
    m.in_declaration = g.declaration != 0;
    m.transform.kind = kind;
    m.transform.line = r.line;
    if (argument != nullptr)
        m.transform.argument = *argument;
    hand_over(r, {.kind = scene_event::group_moved, .line = r.line, .moved = &m});
}

void move_group(scene_reading& r, std::size_t i)
{
    const transform_kind kind = transform_kind_of(token_text(r.text, r.tokens[i]));
    if (kind == transform_kind::none)
        return;
    written_value argument;
    if (!takes_no_value(kind) && i + 1 < r.tokens.size())
        take_value(r, i + 1, argument);
    if (kind == transform_kind::matrix && identity_matrix_end(r, i + 1) != i + 1)
        return;  // it moves nothing
    emit_group_move(r, kind, &argument);
}

bool in_group(const state& s)
{
    return !s.stack.empty() && s.stack_overflow == 0 && s.stack.back().role == block_role::object &&
           s.stack.back().object == object_kind::group;
}

// "#declare NAME = 64;", its value on the line, the "=" at tokens[i]: a number
// the scene's expressions may use by name. Any other value, or one declared
// where a branch, loop or macro makes it uncertain, leaves the name unknown.
void note_declared_number(scene_reading& r, std::size_t i)
{
    const state& s = *r.inner;
    std::size_t end = i + 1;
    while (end < r.tokens.size() && !is_symbol(r.tokens[end], ';'))
        ++end;
    scene_value value;
    if (end > i + 1 && end < r.tokens.size())
        value = evaluate(r.text, r.tokens, i + 1, end);
    bool certain = true;
    for (const auto& d : s.directives)
        certain = certain && d.flow == flow_kind::none;
    declare_number(s.declare_name, certain && value.known && value.size == 1, value.v[0]);
}

// Pass 1: the whole structure, token by token.
void read_structure(scene_reading& r)
{
    state& s = *r.inner;
    for (std::size_t i = 0; i < r.tokens.size();) {
        const scene_token& t = r.tokens[i];
        if (s.first_token) {
            s.first_token = false;
            s.indent = static_cast<int>(t.begin);
            end_blocks_left_open(r, is_symbol(t, '}'));
        }
        if (s.placement_open)
            name_placement(r, t.kind == token_kind::word ? token_text(r.text, t) : std::string_view(), i);
        if (t.kind == token_kind::directive) {
            std::string_view d = token_text(r.text, t);
            follow_directive(r, i, d);
            if (s.stack.empty())
                s.stray_told = true;
            if (const std::size_t past = past_directive_arguments(r, i, d); past != i + 1) {
                // A condition or a macro's parameters belong to the directive, not to the block it stands in.
                s.declare_directive = false;
                i = past;
                continue;
            }
            s.declare_directive = same_word(d, "#declare"sv) || same_word(d, "#local"sv);
            s.declare_name.clear();
            s.declaring = 0;
            ++i;
            continue;
        }
        if (s.declare_directive) {
            if (t.kind == token_kind::word && s.declare_name.empty()) {
                s.declare_name.assign(token_text(r.text, t));
                ++i;
                continue;
            }
            s.declare_directive = false;
            if (is_symbol(t, '=') && !s.declare_name.empty())
                note_declared_number(r, i);
            if (is_symbol(t, '=') && !s.declare_name.empty()) {
                if (s.declarations.size() == most_declarations) {
                    s.declarations.pop_front();
                    ++s.declarations_dropped;
                }
                s.declarations.push_back({s.declare_name, r.line, 0});
                s.declaring = s.declarations_dropped + s.declarations.size();
                ++i;
                continue;
            }
        } else if (s.declaring != 0 && !is_symbol(t, '{') && !(t.kind == token_kind::word && opens_block(r, i))) {
            s.declaring = 0;  // a declaration of something other than an object
        }

        if (t.kind == token_kind::symbol && t.symbol == '{') {
            open_brace(r, i);
            ++i;
        } else if (t.kind == token_kind::symbol && t.symbol == '}') {
            pop_block(r, r.line, true);
            ++i;
        } else if (s.box_open && left_out_since(s, s.box.box.opening.line)) {
            // A branch inside the box that the scene leaves out: not the box's.
            note_box_item(s.box, r.line, item_left_out);
            ++i;
        } else if (s.box_open) {
            i = follow_box_token(r, s.box, i);
        } else {
            if (t.kind == token_kind::word && in_group(s))
                move_group(r, i);
            else if (s.stack.empty() && s.stack_overflow == 0 && t.kind == token_kind::word &&
                     transform_kind_of(token_text(r.text, t)) != transform_kind::none)
                note_stray(r, false);
            else if (s.stack.empty())
                s.stray_told = true;  // only what comes right after a block's close is its matter
            ++i;
        }
    }
    if (!r.tokens.empty()) {
        const scene_token& last = r.tokens.back();
        if (last.kind == token_kind::word)
            carry_word(r, last.begin, last.end, r.tokens.size() == 1 && s.first_part);
        else
            s.carried.valid = false;
    }
}

// ---- a camera's or light source's items -----------------------------------

void follow_entity_token(scene_reading& r, followed_entity& f, std::size_t& i)
{
    const scene_token& t = r.tokens[i];
    entity_block& e = f.entity;
    if (f.depth > 1) {
        ++i;
        return;
    }
    if (t.kind != token_kind::word) {
        if (!e.camera && !f.position_taken && !is_symbol(t, ',')) {
            f.position_taken = true;
            std::size_t end = take_value(r, i, e.location);
            i = end > i ? end : i + 1;
            return;
        }
        ++i;
        return;
    }
    std::string_view word = token_text(r.text, t);
    if (const transform_kind kind = transform_kind_of(word); kind != transform_kind::none) {
        i = take_transform(r, i, kind, e.transforms, e.transform_count);
        return;
    }
    if (e.camera && same_word(word, "location"sv) && !e.location.present) {
        e.location_keyword_line = r.line;
        ++i;
        if (i < r.tokens.size())
            i = take_value(r, i, e.location);
        return;
    }
    bool colour_word = same_word(word, "color"sv) || same_word(word, "colour"sv);
    bool rgb_word = starts_with_word(word, "rgb"sv) || starts_with_word(word, "srgb"sv);
    if (!e.camera && !e.colour_present && (colour_word || rgb_word)) {
        e.colour_present = true;
        e.colour_line = r.line;
        e.colour_has_rgb = rgb_word;
        ++i;
        if (colour_word && i < r.tokens.size() && r.tokens[i].kind == token_kind::word) {
            std::string_view next = token_text(r.text, r.tokens[i]);
            if (starts_with_word(next, "rgb"sv) || starts_with_word(next, "srgb"sv) || same_word(next, "red"sv)) {
                e.colour_has_rgb = true;
                ++i;
            } else {
                e.colour_is_name = true;
                e.colour_name.assign(next);
                ++i;
                return;
            }
        }
        if (i < r.tokens.size())
            i = take_value(r, i, e.colour);
        return;
    }
    ++i;
}

void follow_entity(scene_reading& r, std::size_t from)
{
    state& s = *r.inner;
    for (std::size_t i = from; i < r.tokens.size() && s.entity_open;) {
        followed_entity& f = s.entity;
        const scene_token& t = r.tokens[i];
        if (is_symbol(t, '{')) {
            ++f.depth;
            ++i;
        } else if (is_symbol(t, '}')) {
            if (--f.depth == 0)
                finish_entity(r, r.line);
            ++i;
        } else {
            follow_entity_token(r, f, i);
        }
    }
}

// Pass 2: the camera or light source asked for opens on this line.
void start_entity(scene_reading& r, std::uint32_t column, bool camera)
{
    state& s = *r.inner;
    followed_entity& f = s.entity;
    f = followed_entity{};
    f.entity.line = r.line;
    f.entity.camera = camera;
    s.entity_open = true;
    const char* keyword = camera ? "camera" : "light_source";
    for (std::size_t i = 0; i + 1 < r.tokens.size(); ++i) {
        // A column not known is that of a piece of a long line: a multiple of 255.
        std::uint32_t at = r.tokens[i].begin;
        bool placed = column == unknown_column ? at > 0 && at % 255 == 0 : at == column;
        if (placed && is_word(r.text, r.tokens[i], keyword) && is_symbol(r.tokens[i + 1], '{')) {
            follow_entity(r, i + 2);
            return;
        }
    }
    // The opener stands in a comment or a string: the scene has no such block.
    f.entity.found = false;
    f.entity.complete = false;
    finish_entity(r, 0);
}

// In pass 2 most lines only carry block comments on; returns true when a
// "//" comment runs to the line's end.
bool track_comments(std::string_view text, int& depth)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (depth > 0) {
            if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
                --depth;
                i += 2;
            } else if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
                ++depth;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        const char* slash = static_cast<const char*>(std::memchr(text.data() + i, '/', n - i));
        const char* quote = static_cast<const char*>(std::memchr(text.data() + i, '"', n - i));
        if (slash == nullptr && quote == nullptr)
            return false;
        if (quote != nullptr && (slash == nullptr || quote < slash)) {
            std::size_t at = static_cast<std::size_t>(quote - text.data()) + 1;
            while (at < n && text[at] != '"')
                at += text[at] == '\\' && at + 1 < n ? 2 : 1;
            i = at + 1;
            continue;
        }
        std::size_t at = static_cast<std::size_t>(slash - text.data());
        if (at + 1 < n && text[at + 1] == '/')
            return true;
        if (at + 1 < n && text[at + 1] == '*') {
            depth = 1;
            i = at + 2;
        } else {
            i = at + 1;
        }
    }
    return false;
}

// ---- the modeller's own lines, read at once -------------------------------

// The characters of words, 1 for those that may begin one and 2 for those
// that may stand in one: names are run through a character at a time.
constexpr auto word_classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool inside = start || (c >= '0' && c <= '9');
        classes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((start ? 1 : 0) | (inside ? 2 : 0));
    }
    return classes;
}();

bool is_word_start(char c)
{
    return (word_classes[static_cast<unsigned char>(c)] & 1) != 0;
}

bool is_word_char(char c)
{
    return (word_classes[static_cast<unsigned char>(c)] & 2) != 0;
}

// A number as the modeller writes it, "-12.5", ended by a blank, a comma, a
// ">", a "*" or the line's end; what it is, 0, 1 or another number, goes
// into `out`'s marks.
bool plain_number(const char*& p, written_value& out)
{
    const char* q = p;
    if (*q == '-')
        ++q;
    if (!is_digit(*q))
        return false;
    bool nonzero = false;
    const char* digits = q;
    for (; is_digit(*q); ++q)
        nonzero |= *q != '0';
    const char* integer_end = q;
    bool fraction_nonzero = false;
    if (*q == '.') {
        ++q;
        for (; is_digit(*q); ++q)
            fraction_nonzero |= *q != '0';
    }
    if (!(*q == ' ' || *q == ',' || *q == '>' || *q == '*' || *q == '\0' || *q == '\r' || *q == '\n'))
        return false;
    bool zero = !nonzero && !fraction_nonzero;
    // 1, 01, 1.0: a one (with no minus sign).
    bool one = *p != '-' && !fraction_nonzero && integer_end > digits && integer_end[-1] == '1' &&
               std::all_of(digits, integer_end - 1, [](char c) { return c == '0'; });
    out.has_zero = out.has_zero || zero;
    out.all_zero = out.all_zero && zero;
    out.zero_or_one = out.zero_or_one && (zero || one);
    p = q;
    return true;
}

void skip_blanks(const char*& p)
{
    while (*p == ' ')
        ++p;
}

// "<a, b, c>", its shape as the general reading gives it.
bool plain_vector(const char*& p, written_value& out)
{
    const char* q = p;
    if (*q != '<')
        return false;
    ++q;
    vector_shape shape;
    for (int i = 0; i < 3; ++i) {
        skip_blanks(q);
        if (!plain_number(q, out))
            return false;
        skip_blanks(q);
        if (*q != (i < 2 ? ',' : '>'))
            return false;
        if (i < 2 && is_digit(q[1]))
            shape.comma_without_blank = true;
        ++q;
    }
    shape.bracketed = true;
    shape.components = 3;
    shape.numbers = 3;
    out.shape = shape;
    out.form = value_form::vector;
    p = q;
    return true;
}

// A transform's argument as the modeller writes it: "<a, b, c>", "a" or
// "a*x". Its value is left to value_of.
bool plain_argument(const char*& p, const char* line_start, written_value& out)
{
    const char* q = p;
    out.all_zero = out.zero_or_one = true;
    if (*q == '<') {
        if (!plain_vector(q, out))
            return false;
    } else {
        if (!plain_number(q, out))
            return false;
        out.form = value_form::number;
        if (*q == '*' && (q[1] == 'x' || q[1] == 'y' || q[1] == 'z') && !is_word_char(q[2]) && !is_digit(q[2])) {
            out.form = value_form::axis;
            out.zero_or_one = false;  // d*x: d and two zeros, left to value_of
            q += 2;
        }
    }
    out.present = true;
    out.plain = true;
    out.begin = static_cast<std::uint16_t>(p - line_start);
    out.end = static_cast<std::uint16_t>(q - line_start);
    p = q;
    return true;
}

// Only blanks from `p` to the line's `end`: a NUL byte before it is text.
bool rest_is_blank(const char* p, const char* end)
{
    skip_blanks(p);
    return p == end;
}

// The lines of a box block in the modeller's layout, and a group's own
// transform lines, without their tokens: each has exactly the effect its
// tokens would have. Returns false, with nothing changed but the line's
// indentation taken, for any other line, which then goes the general way.
bool read_plain_line(scene_reading& r)
{
    state& s = *r.inner;
    if (s.stack_overflow != 0 || s.declare_directive || s.declaring != 0 || s.placement_open ||
        r.comment_depth != 0 || r.text.size() >= line_part)
        return false;
    // The line ends at `end` with a NUL; a NUL before it is no blank, and no
    // form below takes one.
    const char* const text = r.text.data();
    const char* const end = text + r.text.size();
    const char* p = text;
    skip_blanks(p);
    if (p == end)
        return true;  // a blank line: no tokens
    if (!(is_word_start(*p) || *p == '<' || *p == '}'))
        return false;  // a tab, a comment, anything else
    // The forms below end in no word but a word alone, which is carried.
    s.carried.valid = false;
    // The line's first token, as the general reading takes it: each form
    // below ends where only blanks are left, and any other character sends
    // the line the general way.
    s.first_token = false;
    s.indent = static_cast<int>(p - text);
    bool closing = *p == '}';
    end_blocks_left_open(r, closing);
    const long line = r.line;
    if (closing) {
        if (!rest_is_blank(p + 1, end))
            return false;
        pop_block(r, line, true);
        return true;
    }
    if (!s.box_open) {
        const char* q = p;
        while (is_word_char(*q))
            ++q;
        const transform_kind kind = transform_kind_of(std::string_view(p, static_cast<std::size_t>(q - p)));
        if (kind != transform_kind::none && s.stack.empty())
            return false;  // a transform outside any object
        if (s.stack.empty())
            s.stray_told = true;
        const bool group = in_group(s);
        if (q != p && (kind == transform_kind::none || !group)) {
            // A word that moves no group: "union {" or "texture {" opens its
            // block as the general reading opens it, from the same two
            // tokens; a word alone, a texture's name say, does nothing.
            const char* after = q;
            skip_blanks(after);
            const bool opens = *after == '{';
            const char* rest = opens ? after + 1 : after;
            skip_blanks(rest);
            if (!(rest == end || (rest[0] == '/' && rest[1] == '/')))
                return false;
            if (opens) {
                open_word_block(r, static_cast<std::size_t>(p - text), static_cast<std::size_t>(q - text),
                                static_cast<std::size_t>(after - text));
            } else {
                carry_word(r, static_cast<std::size_t>(p - text), static_cast<std::size_t>(q - text), true);
            }
            return true;
        }
        if (!group || kind == transform_kind::none || takes_no_value(kind) || *q != ' ')
            return false;
        skip_blanks(q);
        written_value argument;
        if (!plain_argument(q, text, argument) || !rest_is_blank(q, end))
            return false;
        // A group's transform that moves nothing is no event: nothing comes of it.
        if (moves_nothing(kind, argument))
            return true;
        argument.line = line;
        emit_group_move(r, kind, &argument);
        return true;
    }
    followed_box& f = s.box;
    if (f.vector_depth != 0 || !s.directives.empty())
        return false;
    if (*p == '<') {
        if (f.depth != 1 || f.in_texture || f.corners_taken != 0)
            return false;
        const char* q = p;
        written_value first, second;
        if (!plain_argument(q, text, first) || first.form != value_form::vector)
            return false;
        skip_blanks(q);
        if (*q != ',')
            return false;
        ++q;
        skip_blanks(q);
        if (!plain_argument(q, text, second) || second.form != value_form::vector || !rest_is_blank(q, end))
            return false;
        first.line = second.line = line;
        f.box.corners = {first, second};
        f.corners_taken = 2;
        note_box_item(f, line, item_corner1 | item_corner2);
        return true;
    }
    const char* q = p;
    while (is_word_char(*q))
        ++q;
    std::string_view word(p, static_cast<std::size_t>(q - p));
    if (f.in_texture) {
        if (!f.texture_name_next || f.depth != 2 || !rest_is_blank(q, end))
            return false;
        f.texture_name_next = false;
        f.box.texture_name.assign(word);
        f.box.name_line = line;
        f.box.name_is_texture_name = !is_texture_keyword(word);
        note_box_item(f, line, item_texture_name);
        carry_word(r, static_cast<std::size_t>(p - text), static_cast<std::size_t>(q - text), true);
        return true;
    }
    if (f.depth != 1)
        return false;
    if (word == "texture"sv) {
        skip_blanks(q);
        if (*q != '{' || !rest_is_blank(q + 1, end) || f.box.has_texture || s.stack.size() >= most_depth)
            return false;
        f.box.has_texture = true;
        f.box.texture_open_line = line;
        note_box_item(f, line, item_texture_open);
        // The brace: the texture block, inside the box's.
        open_block b;
        b.role = block_role::texture;
        b.line = line;
        b.indent = s.indent;
        const open_block& parent = s.stack.back();
        b.declaration = parent.declaration;
        b.hole_of = parent.hole_of;
        b.hole_index = parent.hole_index;
        b.intersection_of = parent.intersection_of;
        ++f.depth;
        f.in_texture = true;
        f.texture_name_next = true;
        s.stack.push_back(b);
        return true;
    }
    const transform_kind kind = word == "scale"sv       ? transform_kind::scale
                                : word == "rotate"sv    ? transform_kind::rotate
                                : word == "translate"sv ? transform_kind::translate
                                                        : transform_kind::none;
    if (kind == transform_kind::none || *q != ' ')
        return false;
    skip_blanks(q);
    written_value argument;
    if (!plain_argument(q, text, argument) || !rest_is_blank(q, end))
        return false;
    argument.line = line;
    note_box_item(f, line, item_transform);
    if (f.box.transform_count < f.box.transforms.size()) {
        written_transform& w = f.box.transforms[f.box.transform_count++];
        w.kind = kind;
        w.line = line;
        w.argument = argument;
    }
    return true;
}

// ---- a box record in the modeller's layout, read whole ---------------------

// Eight bytes at `p` as one number, laid out as text8 lays out a text: the
// buffer's slack lets the tests load them anywhere up to its end.
inline std::uint64_t load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

consteval std::uint64_t text8(std::string_view text)
{
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
        const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(text[i]));
        w |= byte << (std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i));
    }
    return w;
}

// The bytes of the first `n` of eight.
consteval std::uint64_t mask8(std::size_t n)
{
    return text8(std::string_view("\xff\xff\xff\xff\xff\xff\xff\xff", n));
}

constexpr std::array<std::uint64_t, 9> first_bytes = {mask8(0), mask8(1), mask8(2), mask8(3), mask8(4),
                                                      mask8(5), mask8(6), mask8(7), mask8(8)};
constexpr std::uint64_t blanks8 = text8("        ");

// The eight bytes `w` begin with the `n` bytes of `text`.
constexpr bool begins_with(std::uint64_t w, std::uint64_t text, std::size_t n)
{
    return (w & first_bytes[n]) == text;
}

// Exactly `indent` blanks, at most 7, at `p`; past them, or null.
inline const char* exact_indent(const char* p, int indent)
{
    const std::uint64_t mask = first_bytes[static_cast<std::size_t>(indent)];
    return (load8(p) & mask) == (blanks8 & mask) && p[indent] != ' ' ? p + indent : nullptr;
}

// Only blanks left on the line, then its end (a CR LF or a LF): past the line
// feed, or null.
inline const char* line_done(const char* p)
{
    while (*p == ' ')
        ++p;
    if (*p == '\r')
        ++p;
    return *p == '\n' ? p + 1 : nullptr;
}

// The digits at `p`, eight at a time; whether every one is a 0 goes into
// `zeros`. Past them.
inline const char* skim_digits(const char* p, bool& zeros)
{
    constexpr std::uint64_t high = 0x8080808080808080u;
    for (;;) {
        // A byte of `x` is 0 to 9 for a digit; adding 0x76 to its low seven
        // bits sets the high bit for any other, as does its own high bit.
        const std::uint64_t x = load8(p) ^ text8("00000000");
        const std::uint64_t others = (((x & ~high) + 0x7676767676767676u) | x) & high;
        const int bits = std::endian::native == std::endian::little ? std::countr_zero(others)
                                                                      : std::countl_zero(others);
        const auto count = static_cast<std::size_t>(bits / 8);
        zeros = zeros && (x & first_bytes[count]) == 0;
        p += count;
        if (count < 8)
            return p;
    }
}

// A plain number at `p`, "-12.5", with what plain_number asks of its end;
// past it, or null. `zero` is set for a number 0.
inline const char* skim_number(const char* p, bool& zero)
{
    p += *p == '-';
    if (!is_digit(*p))
        return nullptr;
    bool zeros = true;
    p = skim_digits(p, zeros);
    if (*p == '.')
        p = skim_digits(p + 1, zeros);
    char c = *p;
    if (!(c == ' ' || c == ',' || c == '>' || c == '*' || c == '\r' || c == '\n'))
        return nullptr;
    zero = zero || zeros;
    return p;
}

// A plain vector "<a, b, c>" at `p`, its shape and where it stands on the
// line that begins at `line`; past it, or null.
inline const char* skim_vector(const char* p, const char* line, written_value& out)
{
    const char* const first = p;
    if (*p++ != '<')
        return nullptr;
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ')
            ++p;
        if (!(p = skim_number(p, out.has_zero)))
            return nullptr;
        while (*p == ' ')
            ++p;
        if (*p != (i < 2 ? ',' : '>'))
            return nullptr;
        if (i < 2 && is_digit(p[1]))
            out.shape.comma_without_blank = true;
        ++p;
    }
    out.present = out.plain = true;
    out.form = value_form::vector;
    out.shape.bracketed = true;
    out.shape.components = out.shape.numbers = 3;
    out.begin = static_cast<std::uint16_t>(first - line);
    out.end = static_cast<std::uint16_t>(p - line);
    return p;
}

// Back to the value it was made as, for the members the skims and the
// record's reading set, the only ones they set: the rest keep their first
// values for good, and the whole is not filled again for every record.
inline void clear_skimmed(written_value& v)
{
    v.present = v.plain = v.has_zero = false;
    v.form = value_form::none;
    v.begin = v.end = 0;
    v.line = 0;
    v.shape = {};
}

// A transform's plain argument: "<a, b, c>", "a" or "a*x".
inline const char* skim_argument(const char* p, const char* line, written_value& out)
{
    if (*p == '<')
        return skim_vector(p, line, out);
    const char* const first = p;
    if (!(p = skim_number(p, out.has_zero)))
        return nullptr;
    out.form = value_form::number;
    if (*p == '*' && (p[1] == 'x' || p[1] == 'y' || p[1] == 'z') && !is_word_char(p[2]) && !is_digit(p[2])) {
        out.form = value_form::axis;
        p += 2;
    }
    out.present = out.plain = true;
    out.begin = static_cast<std::uint16_t>(first - line);
    out.end = static_cast<std::uint16_t>(p - line);
    return p;
}

// The nine lines of a box record in the modeller's layout, from its opener to
// its "}", each holding exactly what the layout has there in the plain forms:
// read at once, with exactly the effects of reading them line by line.
// Pass 1 meets thousands of these for every other line. `target` is the last
// line the pass is done with: the record's last line, its "}", may be the
// one after it.
bool read_plain_record(scene_reading& r, long target)
{
    state& s = *r.inner;
    if (!r.plain_lines || r.comment_depth != 0 || s.declare_directive || s.declaring != 0 || s.placement_open ||
        s.stack_overflow != 0 || s.box_open || r.line + 8 > target || s.stack.size() + 2 >= most_depth)
        return false;
    if (!s.stack.empty() && s.stack.back().role != block_role::object)
        return false;
    char* const buffer = r.buffer.data();
    char* const first = buffer + r.pos;
    const char* const end = buffer + r.end;
    // Every test below stops at the NUL past the bytes read: a record that
    // is not wholly in the buffer does not fit.
    int outer;
    const std::uint64_t opening = load8(first);
    if (begins_with(opening, text8("box { //"), 8))
        outer = 0;
    else if (begins_with(opening, text8("  box { "), 8) && first[8] == '/' && first[9] == '/')
        outer = 2;
    else
        return false;
    // starts[k] is where line k begins, each line found by the test of the
    // one before it but the opener's.
    std::array<const char*, 10> starts;
    starts[0] = first;
    const void* opener_end = std::memchr(first, '\n', static_cast<std::size_t>(end - first));
    if (opener_end == nullptr)
        return false;
    starts[1] = static_cast<const char*>(opener_end) + 1;
    const int inner = outer + 2;
    const char* p;
    std::array<written_value, 2>& corners = s.record_corners;
    std::array<written_transform, 3>& transforms = s.record_transforms;
    for (written_value& v : corners)
        clear_skimmed(v);
    for (written_transform& t : transforms)
        clear_skimmed(t.argument);
    // The corner line.
    if (!(p = exact_indent(starts[1], inner)) || !(p = skim_vector(p, starts[1], corners[0])))
        return false;
    while (*p == ' ')
        ++p;
    if (*p++ != ',')
        return false;
    while (*p == ' ')
        ++p;
    if (!(p = skim_vector(p, starts[1], corners[1])) || !(starts[2] = line_done(p)))
        return false;
    // The texture block: "texture {", the name, "}".
    if (!(p = exact_indent(starts[2], inner)) || !begins_with(load8(p), text8("texture"), 7))
        return false;
    p += 7;
    while (*p == ' ')
        ++p;
    if (*p++ != '{' || !(starts[3] = line_done(p)))
        return false;
    const char* name = exact_indent(starts[3], inner + 2);
    if (name == nullptr || !is_word_start(*name))
        return false;
    p = name;
    while (is_word_char(*p))
        ++p;
    const char* const name_end = p;
    if (!(starts[4] = line_done(p)))
        return false;
    if (!(p = exact_indent(starts[4], inner)) || *p != '}' || !(starts[5] = line_done(p + 1)))
        return false;
    // Three transform lines.
    for (std::size_t k = 0; k < 3; ++k) {
        const char* line = starts[5 + k];
        if (!(p = exact_indent(line, inner)))
            return false;
        const std::uint64_t word = load8(p);
        transform_kind kind;
        if (begins_with(word, text8("scale "), 6))
            kind = transform_kind::scale, p += 6;
        else if (begins_with(word, text8("rotate "), 7))
            kind = transform_kind::rotate, p += 7;
        else if (begins_with(word, text8("translat"), 8) && p[8] == 'e' && p[9] == ' ')
            kind = transform_kind::translate, p += 10;
        else
            return false;
        while (*p == ' ')
            ++p;
        transforms[k].kind = kind;
        if (!(p = skim_argument(p, line, transforms[k].argument)) || !(starts[6 + k] = line_done(p)))
            return false;
    }
    if (!(p = exact_indent(starts[8], outer)) || *p != '}' || !(starts[9] = line_done(p + 1)))
        return false;
    // Each line short enough to be read in one part, as the line by line
    // reading would read it.
    if (starts[9] - first >= static_cast<std::ptrdiff_t>(line_part - 1))
        return false;

    // The record fits: its lines, one after the other, as the line by line
    // reading takes them. The opener first, as its tokens would open it.
    const long opener = r.line + 1;
    r.record_first_line = opener;
    for (std::size_t k = 0; k < 9; ++k) {
        char* const line = buffer + (starts[k] - buffer);
        char* line_end = buffer + (starts[k + 1] - 1 - buffer);  // its line feed
        if (line_end > line && line_end[-1] == '\r')
            --line_end;
        *line_end = '\0';
        r.record_lines[k] = std::string_view(line, static_cast<std::size_t>(line_end - line));
    }
    r.line = opener;
    r.text = r.record_lines[0];
    s.carried.valid = false;
    s.first_part = true;
    s.first_token = false;
    s.indent = outer;
    end_blocks_left_open(r, false);
    corners[0].line = corners[1].line = opener + 1;
    for (std::size_t k = 0; k < 3; ++k)
        transforms[k].line = transforms[k].argument.line = opener + 5 + static_cast<long>(k);
    const std::string_view texture_name(name, static_cast<std::size_t>(name_end - name));
    const bool names_texture = !is_texture_keyword(texture_name);
    // Where nothing around the box changes what it means, the pass may take
    // the record as it is; the box's own block then opens and closes without
    // a trace, but for its place among the group's objects.
    open_block* parent = s.stack.empty() ? nullptr : &s.stack.back();
    const bool plain_place =
        s.directives.empty() && s.directives_dropped == 0 &&
        (parent == nullptr || (parent->object == object_kind::group &&
                              (parent->group == group_kind::union_of || parent->group == group_kind::merge) &&
                              parent->declaration == 0 && parent->hole_of == 0 && parent->intersection_of == 0));
    bool taken = false;
    if (plain_place && r.plain_sink != nullptr) {
        taken = r.plain_sink({opener, static_cast<std::uint32_t>(outer), &corners, texture_name, names_texture,
                              &transforms});
    }
    if (taken) {
        if (parent != nullptr) {
            ++parent->children;
        } else {
            // Closed at the top level, as its "}" would close it.
            s.stray.closed_opening = opener;
            s.stray.closed_line = opener + 8;
            s.stray.closed_kind = object_kind::box;
            s.stray.closed_group = group_kind::none;
            s.stray_told = false;
            s.ended_by_indent = false;
        }
    } else {
        // Opens the box and follows it: no other box is followed.
        open_word_block(r, static_cast<std::size_t>(outer), static_cast<std::size_t>(outer + 3),
                        static_cast<std::size_t>(outer + 4));
        box_block& b = s.box.box;
        s.stack.back().content_indent = inner;
        b.corners = corners;
        b.has_texture = true;
        b.texture_open_line = opener + 2;
        b.texture_name.assign(texture_name);
        b.name_line = opener + 3;
        b.name_is_texture_name = names_texture;
        b.texture_close_line = opener + 4;
        std::copy(transforms.begin(), transforms.end(), b.transforms.begin());
        b.transform_count = 3;
        // Its lines' items: the opener, as open_brace noted it, and the rest.
        constexpr std::uint16_t items[] = {item_corner1 | item_corner2, item_texture_open, item_texture_name,
                                           item_texture_close, item_transform, item_transform, item_transform};
        for (std::size_t k = 0; k < 7; ++k)
            b.lines[b.line_count++] = {opener + 1 + static_cast<long>(k), items[k]};
    }
    r.line = opener + 8;
    r.text = r.record_lines[8];
    r.pos = static_cast<std::size_t>(starts[9] - buffer);
    if (!taken)
        pop_block(r, r.line, true);  // its "}": the box is done and handed over
    r.record_first_line = 0;
    return true;
}

// Reads the tokens of one part of the line in `view` and follows them.
bool read_view(scene_reading& r, std::string_view view, bool wanted, const scene_reading::wanted_entity& which)
{
    state& s = *r.inner;
    if (!r.full && !s.entity_open && !wanted)
        return track_comments(view, r.comment_depth);
    bool line_comment = tokenize_line(view, r.comment_depth, r.tokens);
    if (r.full)
        read_structure(r);
    else if (wanted)
        start_entity(r, which.column, which.camera);
    else
        follow_entity(r, 0);
    return line_comment;
}

// A block comment that opened or closed on the line just read.
void note_comments(scene_reading& r, int depth_before)
{
    if (depth_before == r.comment_depth)
        return;
    if (depth_before == 0 && r.comment_depth > 0) {
        if (r.comments.size() == scene_reading::remembered_comments)
            r.comments.pop_front();
        r.comments.push_back({r.line, 0x7fffffffL});
    } else if (depth_before > 0 && r.comment_depth == 0 && !r.comments.empty()) {
        r.comments.back().second = r.line;
    }
}

// std::popcount, which is a library call where the processor's own count is
// not known to be there.
inline int count_bits(std::uint32_t v)
{
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Pass 2 reads most lines for their comments alone: whole lines that hold
// neither "/" nor '"' are passed over by their line feeds, through line
// `limit` at most. False when not one line was passed.
bool skip_plain_lines(scene_reading& r, long limit)
{
    const char* const text = r.buffer.data();
    std::size_t pos = r.pos;
    const std::size_t end = r.end;
    std::size_t line_start = pos;
    long line = r.line;
    bool stopped = false;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i quote = _mm_set1_epi8('"');
    auto masks = [&](std::size_t at, std::uint32_t& feeds, std::uint32_t& specials) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 16));
        feeds = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, feed))) |
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, feed))) << 16;
        specials = static_cast<std::uint32_t>(
                       _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(low, slash), _mm_cmpeq_epi8(low, quote)))) |
                   static_cast<std::uint32_t>(
                       _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(high, slash), _mm_cmpeq_epi8(high, quote))))
                       << 16;
    };
    while (!stopped && pos + 32 <= end) {
        std::uint32_t feeds, specials;
        masks(pos, feeds, specials);
        if (specials == 0) {
            // Mostly: whole lines without either, counted at once.
            const long lines = count_bits(feeds);
            if (line + lines < limit) {
                if (lines > 0) {
                    line += lines;
                    line_start = pos + 32 - static_cast<std::size_t>(std::countl_zero(feeds));
                }
                pos += 32;
                continue;
            }
        }
        bool resumed = false;
        while (feeds != 0 || specials != 0) {
            std::uint32_t first_feed = feeds & (0u - feeds);
            if (specials != 0 && (feeds == 0 || (specials & (0u - specials)) < first_feed)) {
                // The line being passed holds one. A "//" first makes the
                // rest of the line a comment, and the line passes whole.
                const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(specials));
                const void* next_feed = nullptr;
                if (text[at] == '/' && at + 1 < end && text[at + 1] == '/')
                    next_feed = std::memchr(text + at + 2, '\n', end - at - 2);
                const std::size_t feed_at =
                    next_feed ? static_cast<std::size_t>(static_cast<const char*>(next_feed) - text) : 0;
                if (next_feed == nullptr || feed_at - line_start >= line_part - 1) {
                    stopped = true;
                    break;
                }
                ++line;
                line_start = feed_at + 1;
                pos = line_start;
                resumed = true;
                if (line == limit)
                    stopped = true;
                break;
            }
            ++line;
            line_start = pos + static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
            feeds &= feeds - 1;
            specials &= ~(first_feed | (first_feed - 1));
            if (line == limit) {
                stopped = true;
                break;
            }
        }
        if (!resumed)
            pos += 32;
    }
#endif
    for (; !stopped && pos < end; ++pos) {
        char c = text[pos];
        if (c == '/' || c == '"')
            break;
        if (c == '\n') {
            ++line;
            line_start = pos + 1;
            if (line == limit)
                break;
        }
    }
    bool passed = line != r.line;
    r.pos = line_start;
    r.line = line;
    return passed;
}

void read_line(scene_reading& r)
{
    state& s = *r.inner;
    ++r.line;

    bool wanted = false;
    scene_reading::wanted_entity which{};
    while (!r.wanted_entities.empty() && r.wanted_entities.front().line <= r.line) {
        if (r.wanted_entities.front().line == r.line) {
            wanted = true;
            which = r.wanted_entities.front();
        }
        r.wanted_entities.pop_front();
    }

    bool line_ends = false;
    s.first_part = true;
    s.first_token = true;
    int depth_before = r.comment_depth;
    const bool box_line = s.box_open;
    // A line whole in the buffer is read where it stands, its line feed (or
    // the CR before it) made the NUL that ends it; any other is copied.
    char* const start = r.buffer.data() + r.pos;
    std::size_t count = std::min(r.end - r.pos, line_part - 1);
    if (const void* feed = std::memchr(start, '\n', count)) {
        std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
        r.pos += length + 1;
        if (length > 0 && start[length - 1] == '\r')
            --length;
        start[length] = '\0';
        r.text = std::string_view(start, length);
        line_ends = true;
    } else {
        read_part(r, r.text_storage, line_ends);
        r.text = r.text_storage;
    }
    if (r.line == 1 && r.text.substr(0, 3) == "\xEF\xBB\xBF") {
        r.utf8_mark = true;
        r.text.remove_prefix(3);
    }
    bool line_comment = r.full && line_ends && r.plain_lines && read_plain_line(r)
                            ? false
                            : read_view(r, r.text, wanted, which);
    note_comments(r, depth_before);
    s.first_part = false;
    // The rest of a long line: its tokens still count, its text is not kept.
    const std::string_view first_part = r.text;
    while (!line_ends && read_part(r, r.part, line_ends)) {
        if (line_comment)
            continue;
        r.text = r.part;
        depth_before = r.comment_depth;
        line_comment = read_view(r, r.text, false, which);
        note_comments(r, depth_before);
    }
    r.text = first_part;
    if (r.full && (box_line || s.box_open))
        r.recent_texts[static_cast<std::size_t>(r.line) % r.recent_texts.size()].assign(r.text.substr(0, 255));
    if (s.box_open && r.line - s.box.box.opening.line >= most_block_lines) {
        s.box.box.complete = false;
        finish_box(r, 0);
    }
    if (s.entity_open && r.line - s.entity.entity.line >= most_block_lines) {
        s.entity.entity.complete = false;
        finish_entity(r, 0);
    }
}

}  // namespace

bool open_scene_reading(scene_reading& r, const char* path, bool full, scene_sink sink)
{
    close_scene_reading(r);
    r.file = open_file(path, "rb");
    if (r.file == nullptr)
        return false;
    r.buffer.assign(read_chunk + read_slack, '\0');
    r.pos = r.end = 0;
    r.at_end = r.failed = false;
    r.full = full;
    r.sink = sink;
    r.plain_lines = fast_readings.plain_scene_lines;
    r.line = 0;
    r.text = {};
    r.text_storage.clear();
    r.comment_depth = 0;
    r.wanted_entities.clear();
    r.comments.clear();
    for (std::string& text : r.recent_texts)
        text.clear();
    r.ctrl_z = false;
    r.ctrl_z_line = 0;
    r.text_after_ctrl_z = false;
    r.utf8_mark = false;
    r.inner = new scene_reading::state();
    if (full)
        forget_declared_numbers();
    return true;
}

void close_scene_reading(scene_reading& r)
{
    if (r.file != nullptr)
        std::fclose(r.file);
    r.file = nullptr;
    delete r.inner;
    r.inner = nullptr;
}

void read_scene_through(scene_reading& r, long line)
{
    while (r.line < line && input_left(r)) {
        if (r.full) {
            if (read_plain_record(r, line))
                continue;
        } else if (r.plain_lines && !r.inner->entity_open && r.comment_depth == 0) {
            long limit = line;
            if (!r.wanted_entities.empty())
                limit = std::min(limit, r.wanted_entities.front().line - 1);
            if (r.line < limit && skip_plain_lines(r, limit))
                continue;
        }
        read_line(r);
    }
    if (r.ctrl_z && r.ctrl_z_line == 0 && !input_left(r))
        r.ctrl_z_line = r.line + 1;  // the Ctrl-Z begins a line
}

void end_scene_reading(scene_reading& r)
{
    read_scene_through(r, 0x7fffffffL);
    if (r.inner == nullptr)
        return;
    if (r.inner->box_open)
        finish_box(r, 0);  // all its lines were followed; the scene ends before its "}"
    if (r.inner->entity_open) {
        r.inner->entity.entity.complete = false;
        finish_entity(r, 0);
    }
}

void want_entity_block(scene_reading& r, long line, std::uint32_t column, bool camera)
{
    r.wanted_entities.push_back({line, column, camera});
}

long comment_around(const scene_reading& r, long line)
{
    for (auto it = r.comments.rbegin(); it != r.comments.rend(); ++it) {
        if (it->first < line && line <= it->second)
            return it->first;
        if (it->second < line)
            break;
    }
    return 0;
}

std::string_view recent_line(const scene_reading& r, long line)
{
    if (r.record_first_line != 0 && line >= r.record_first_line && line < r.record_first_line + 9)
        return r.record_lines[static_cast<std::size_t>(line - r.record_first_line)];
    if (line <= 0 || line > r.line || r.line - line >= static_cast<long>(r.recent_texts.size()))
        return {};
    return r.recent_texts[static_cast<std::size_t>(line) % r.recent_texts.size()];
}

std::string name_after_slashes(std::string_view line, std::size_t from)
{
    std::size_t slashes = line.find("//", from);
    if (slashes == std::string_view::npos)
        return "";
    std::string_view name = line.substr(slashes + 2);
    while (!name.empty() && is_white(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && is_white(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

scene_value value_of(const written_value& w, std::string_view line)
{
    if (!w.plain)
        return w.value;
    scene_value v;
    if (w.end > line.size())
        return v;
    // The general reading of the plain text: its tokens and their value.
    std::string text(line.substr(w.begin, w.end - w.begin));
    int depth = 0;
    std::vector<scene_token> tokens;
    tokenize_line(text, depth, tokens);
    return evaluate(text, tokens, 0, tokens.size());
}

bool is_identity(const written_transform& w)
{
    const written_value& a = w.argument;
    if (takes_no_value(w.kind) || !a.present || !a.value.known || (a.value.size != 1 && a.value.size != 3) ||
        (a.shape.bracketed && (a.shape.components != 3 || a.shape.missing_commas)))
        return false;
    double unit = w.kind == transform_kind::scale ? 1.0 : 0.0;
    for (int i = 0; i < a.value.size; ++i) {
        double v = a.value.v[static_cast<std::size_t>(i)];
        if (w.kind == transform_kind::scale && v == 0)
            v = 1;  // a scale by 0 is taken as 1
        if (w.kind == transform_kind::rotate && is_whole_turn(v))
            v = 0;
        if (v != unit)
            return false;
    }
    return true;
}

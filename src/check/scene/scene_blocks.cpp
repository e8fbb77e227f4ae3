// The scene's blocks: braces and the objects they open, the directive blocks
// around them, declarations and placements, a group's own transforms, and
// what stands outside any object. The general reading of a line's tokens.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "check/scene/scene_state.h"

using namespace std::string_view_literals;

namespace {

constexpr std::string_view shape_words[] = {
    "sphere", "cylinder", "cone", "plane", "torus", "disc", "blob", "mesh", "mesh2", "polygon", "prism", "sor",
    "lathe", "superellipsoid", "text", "height_field", "isosurface", "parametric", "julia_fractal",
    "bicubic_patch", "triangle", "smooth_triangle", "quadric", "cubic", "quartic", "poly", "polynomial", "ovus",
    "sphere_sweep", "lemon",
};

// ---- what stands outside any object ---------------------------------------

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

// ---- declarations and placements -------------------------------------------

const std::string* declaration_name(const state& s, std::size_t declaration, long* line)
{
    if (declaration <= s.declarations_dropped)
        return nullptr;
    const auto& d = s.declarations[declaration - 1 - s.declarations_dropped];
    if (line != nullptr)
        *line = d.line;
    return &d.name;
}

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

// "#declare NAME = 64;", its value on the line, the "=" at tokens[i]: a number
// the scene's expressions may use by name. Any other value, or one declared
// where a branch, loop or macro makes it uncertain, leaves the name unknown.
void note_declared_number(scene_reading& r, std::size_t i)
{
    const state& s = *r.inner;
    std::size_t end = i + 1;
    while (end < r.tokens.size() && !is_symbol(r.tokens[end], ';'))
        ++end;
    scene_value value, exact;
    if (end > i + 1 && end < r.tokens.size()) {
        value = evaluate(r.text, r.tokens, i + 1, end);
        exact = evaluate_exact(r.text, r.tokens, i + 1, end);
    }
    bool certain = !s.context_perhaps;
    bool in_macro = false;
    for (const auto& d : s.directives) {
        certain = certain && d.flow == flow_kind::none;
        in_macro = in_macro || d.flow == flow_kind::macro;
    }
    // An included file's macro keeps its locals to itself.
    if (r.including != nullptr && s.declare_local && in_macro)
        return;
    declare_number(s.declare_name, certain && value.known && value.size == 1, value.v[0],
                   exact.known && exact.size == 1 ? exact.v[0] : std::nan(""));
}

// "#declare White = rgb <0.5, 0.5, 0.5>;" in the scene's own file, the "="
// at tokens[i]: the colour of colors.inc the name no longer means there.
// Its value is known when the line gives it whole in numbers, after
// "color rgb" or "rgb" (one number or three) or as a bare vector of three.
void note_declared_colour(scene_reading& r, std::size_t i)
{
    const state& s = *r.inner;
    if (r.including != nullptr)
        return;
    const named_colour* c = colour_of_colours_inc(s.declare_name);
    const state::made_kind made = declaration_made(s);
    if (c == nullptr || made == state::made_kind::not_made)
        return;
    colour_meaning m;
    m.line = r.line;
    m.is = made == state::made_kind::certain ? colour_meaning::kind::unknown : colour_meaning::kind::perhaps;
    std::size_t first = i + 1, end = first;
    while (end < r.tokens.size() && !is_symbol(r.tokens[end], ';'))
        ++end;
    auto word_at = [&](std::size_t k) {
        return k < end && r.tokens[k].kind == token_kind::word ? token_text(r.text, r.tokens[k]) : std::string_view();
    };
    if (word_at(first) == "color" || word_at(first) == "colour")
        ++first;
    const bool rgb = word_at(first) == "rgb";
    first += rgb;
    if (m.is == colour_meaning::kind::unknown && end < r.tokens.size() && first < end) {
        const scene_value v = evaluate_exact(r.text, r.tokens, first, end);
        if (v.known && (v.size == 3 || (rgb && v.size == 1))) {
            m.is = colour_meaning::kind::declared;
            for (std::size_t k = 0; k < 3; ++k)
                m.rgb[k] = v.v[v.size == 3 ? k : 0];
        }
    }
    note_colour_declaration(r, static_cast<std::uint8_t>(c - colours_inc), m);
}

// ---- directives ------------------------------------------------------------

// A condition written as arithmetic, "(0 + 1)", "(-Width)", "(2 * 0.5 - 1)",
// all on the directive's line: whether its value, worked out as the scene's
// other expressions are, is other than 0; -1 when it is not known here.
int worked_out_condition(const scene_reading& r, std::size_t i)
{
    const std::vector<scene_token>& t = r.tokens;
    if (i + 1 >= t.size() || !is_symbol(t[i + 1], '('))
        return -1;
    int depth = 0;
    for (std::size_t at = i + 1; at < t.size(); ++at) {
        if (is_symbol(t[at], '(')) {
            ++depth;
        } else if (is_symbol(t[at], ')') && --depth == 0) {
            const scene_value v = evaluate(r.text, t, i + 2, at);
            return !v.known || v.size != 1 ? -1 : v.v[0] == 0 ? 0 : 1;
        }
    }
    return -1;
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
        return worked_out_condition(r, i);
    const std::string_view v = token_text(r.text, t[k]);
    if (t[k].kind == token_kind::number)
        return number_value(v) == 0 ? 0 : 1;
    if (t[k].kind != token_kind::word || sign)
        return worked_out_condition(r, i);
    if (const double* value = declared_number(v))
        return *value == 0 ? 0 : 1;
    if (same_word(v, "true"sv) || same_word(v, "on"sv) || same_word(v, "yes"sv))
        return 1;
    if (same_word(v, "false"sv) || same_word(v, "off"sv) || same_word(v, "no"sv))
        return 0;
    return -1;
}

// Whether NAME is declared before the line being read: 1 it is, 0 it is
// not, -1 not known here. An included file sees the names of the files that
// include it.
int name_declared(const scene_reading& r, std::string_view name)
{
    bool known = true;
    for (const scene_reading* at = &r; at != nullptr; at = at->including) {
        const state& s = *at->inner;
        for (const auto& d : s.declarations)
            if (d.name == name)
                return 1;
        if (!s.included_names.empty())
            if (auto it = s.included_names.find(std::string(name)); it != s.included_names.end())
                return it->second ? 1 : -1;
        // A file included before that could not be read may declare it, and
        // so may a declaration too far back to be kept.
        known = known && !s.includes_unread && s.declarations_dropped == 0;
    }
    return known ? 0 : -1;
}

// #ifdef (NAME), #ifndef (NAME): whether NAME is declared before.
int declared_at(const scene_reading& r, std::size_t i, bool defined)
{
    const std::vector<scene_token>& t = r.tokens;
    if (i + 3 >= t.size() || !is_symbol(t[i + 1], '(') || t[i + 2].kind != token_kind::word ||
        !is_symbol(t[i + 3], ')'))
        return -1;
    const int declared = name_declared(r, token_text(r.text, t[i + 2]));
    return declared == -1 ? -1 : (declared == 1) == defined ? 1 : 0;
}

flow_kind branch_of(int holds)
{
    return holds == 1 ? flow_kind::none : holds == 0 ? flow_kind::left_out : flow_kind::condition;
}

// #else, #elseif: the next branch of the innermost directive block.
void follow_branch(scene_reading& r, std::size_t i, std::string_view d)
{
    state& s = *r.inner;
    if (s.directives_dropped != 0 || s.directives.empty())
        return;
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
        b.flow = branch_of(holds);
        b.known = holds != -1;
        b.taken = holds == 1;
    }
    b.line = r.line;
    b.directive.assign(d);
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
    auto open_branch = [&](int holds) { open(branch_of(holds), holds); };
    if (same_word(d, "#if"sv)) {
        open_branch(condition_at(r, i));
    } else if (same_word(d, "#ifdef"sv)) {
        open_branch(declared_at(r, i, true));
    } else if (same_word(d, "#ifndef"sv)) {
        open_branch(declared_at(r, i, false));
    } else if (same_word(d, "#switch"sv)) {
        open(flow_kind::condition);
    } else if (same_word(d, "#while"sv) || same_word(d, "#for"sv)) {
        open(flow_kind::loop);
    } else if (same_word(d, "#macro"sv)) {
        if (r.including != nullptr)
            note_included_macro(r, i);
        open(flow_kind::macro);
    } else if (same_word(d, "#else"sv) || same_word(d, "#elseif"sv)) {
        follow_branch(r, i, d);
    } else if (same_word(d, "#include"sv)) {
        read_include(r, i);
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

// ---- braces ----------------------------------------------------------------

// The keyword of a "{": the word before it on the line, or the word alone
// (or last) on an earlier line, carried to a "{" that begins this one.
struct brace_keyword {
    std::string_view word;
    long line = 0;
    std::uint32_t column = 0;
    std::uint32_t length = 0;
    bool first = false;  // the first thing on its line
    std::string_view text{};  // the text of its line, when it is not the line being read
    bool carried = false;
};

brace_keyword keyword_of_brace(const scene_reading& r, std::size_t i)
{
    const state& s = *r.inner;
    brace_keyword key;
    key.line = r.line;
    if (i > 0 && r.tokens[i - 1].kind == token_kind::word) {
        const scene_token& keyword = r.tokens[i - 1];
        key.word = token_text(r.text, keyword);
        key.column = keyword.begin;
        key.length = keyword.end - keyword.begin;
        key.first = s.first_part && i == 1;
    } else if (i == 0 && s.first_part && s.carried.valid) {
        key.carried = true;
        key.word = s.carried.word;
        key.line = s.carried.line;
        key.column = s.carried.column;
        key.length = static_cast<std::uint32_t>(key.word.size());
        key.first = s.carried.alone;
        key.text = s.carried.text;
    }
    return key;
}

// An object opens at block `b`: the pass is told, and a box is followed
// item by item unless another one is.
void open_object(scene_reading& r, std::size_t i, const brace_keyword& key, const open_block* parent,
                 open_block& b)
{
    state& s = *r.inner;
    object_opening& o = b.object == object_kind::placement ? s.placement : s.opening;
    o = {};
    o.line = key.line;
    o.column = key.column;
    o.keyword_length = key.length;
    o.first_on_line = key.first;
    o.kind = b.object;
    o.group = b.group;
    if (const std::string* name = declaration_name(s, b.declaration, &o.declared_at))
        o.declared_as = *name;
    o.hole_of = b.hole_of;
    o.hole_index = b.hole_index;
    o.intersection_of = b.intersection_of;
    note_flow(s, o);
    o.in_block = parent != nullptr;
    // "camera { Cam }": a camera or light that a declaration gives.
    if ((o.kind == object_kind::camera || o.kind == object_kind::light) && !key.carried && i + 1 < r.tokens.size() &&
        r.tokens[i + 1].kind == token_kind::word) {
        const std::string_view name = token_text(r.text, r.tokens[i + 1]);
        for (const auto& d : s.declarations)
            if (d.name == name) {
                o.placed.assign(name);
                o.placed_declared_at = d.line;
            }
    }
    o.followed = o.kind == object_kind::box && !s.box_open;
    if (o.followed) {
        start_box(s.box, o);
        b.followed = true;
        s.box_open = true;
    }
    if (o.kind == object_kind::placement)
        s.placement_open = true;
    else
        hand_over(r, {.kind = scene_event::opened, .line = o.line, .line_text = key.text, .opening = &o});
}

// The opening of an object the reading does not follow into, at its
// keyword, for the pass to be told of.
object_opening& opening_not_followed(scene_reading& r, const brace_keyword& key, object_kind kind)
{
    object_opening& o = r.inner->opening;
    o = {};
    o.line = key.line;
    o.column = key.column;
    o.keyword_length = key.length;
    o.first_on_line = key.first;
    o.kind = kind;
    o.in_block = true;
    return o;
}

// An object's keyword and "{" inside a block that holds no objects, a
// texture's say, where POV-Ray stops with an error: the pass is told, so
// that an opener zandrel converts there is named for what it is.
void tell_object_in_inner_block(scene_reading& r, const brace_keyword& key, object_kind kind, const open_block& parent)
{
    object_opening& o = opening_not_followed(r, key, kind);
    o.inner_block = parent.line;
    hand_over(r, {.kind = scene_event::opened, .line = o.line, .line_text = key.text, .opening = &o});
}

// A box opened deeper than the blocks followed: the pass is told that the
// scene has it, though not what it holds or stands in.
void tell_box_too_deep(scene_reading& r, std::size_t i)
{
    const brace_keyword key = keyword_of_brace(r, i);
    object_kind kind;
    group_kind group;
    if (key.word.empty() || !object_word(key.word, kind, group) || kind != object_kind::box)
        return;
    object_opening& o = opening_not_followed(r, key, kind);
    hand_over(r, {.kind = scene_event::opened, .line = o.line, .line_text = key.text, .opening = &o});
}

}  // namespace

// ---- the words that open objects and move them ----------------------------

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

// ---- blocks opened and closed ---------------------------------------------

void open_brace(scene_reading& r, std::size_t i)
{
    state& s = *r.inner;
    if (s.stack.size() >= most_depth) {
        ++s.stack_overflow;
        if (r.full)
            tell_box_too_deep(r, i);
        return;
    }
    open_block* parent = s.stack.empty() ? nullptr : &s.stack.back();
    const brace_keyword key = keyword_of_brace(r, i);
    open_block b = enter_block(s, parent, key.line);
    object_kind kind = object_kind::shape;
    group_kind group = group_kind::none;
    const bool object = !key.word.empty() && object_word(key.word, kind, group);
    if (object && (parent == nullptr || parent->role == block_role::object)) {
        place_object(s, parent, b, kind, group);
        if (r.full)
            open_object(r, i, key, parent, b);
    } else if (s.box_open && same_word(key.word, "texture"sv) &&
               opens_box_texture(s.box, r.line, key.carried, key.first, key.line)) {
        b.role = block_role::texture;
    } else if (object && r.full) {
        tell_object_in_inner_block(r, key, kind, *parent);
    }
    s.declaring = 0;
    if (s.box_open && !b.followed)
        box_block_opened(s.box, r.line, b.role);
    s.stack.push_back(b);
}

void open_word_block(scene_reading& r, std::size_t word_begin, std::size_t word_end, std::size_t brace)
{
    r.tokens.clear();
    r.tokens.push_back({token_kind::word, '\0', static_cast<std::uint32_t>(word_begin),
                        static_cast<std::uint32_t>(word_end)});
    r.tokens.push_back({token_kind::symbol, '{', static_cast<std::uint32_t>(brace),
                        static_cast<std::uint32_t>(brace + 1)});
    open_brace(r, 1);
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
    leave_block(s, b, close_line, closed);
    if (s.box_open)
        box_block_closed(r, b, close_line, closed);
    if (b.role == block_role::object && b.object == object_kind::group && r.full)
        hand_over(r, {.kind = scene_event::group_closed, .line = b.line});
}

namespace {

// Whether a "}" further left than the opening of the block at `block` of
// the stack may be the close of the block around it: at that one's
// indentation or further left. Further right it can only be the block's
// own, indented otherwise; and a tab (of no known width) or a comment before
// it tells nothing against the count of the braces.
bool may_close_block_around(const scene_reading& r, std::size_t block)
{
    const state& s = *r.inner;
    return block > 0 && s.indent <= s.stack[block - 1].indent && s.first_part &&
           r.text.substr(0, static_cast<std::size_t>(s.indent)).find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

// A line that comes back to the indentation of a block written with its
// content indented deeper ends that block, "}" or not: a block left without
// its "}" would otherwise take in the rest of the scene. A "}" further left
// than a block's opening, where it may close the block around it, ends it as
// left open; so does any other line at its indentation or further left, for
// the blocks inside an object.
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
        bool left_open = closing_brace ? s.indent < b.indent && may_close_block_around(r, s.stack.size() - 1)
                                       : s.indent <= b.indent && b.role != block_role::object;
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

// ---- a group's own transforms ----------------------------------------------

void emit_group_move(scene_reading& r, transform_kind kind, const written_value* argument)
{
    state& s = *r.inner;
    // In a branch the scene leaves out, POV-Ray reads no transform.
    if (declaration_made(s) == state::made_kind::not_made)
        return;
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

bool in_group(const state& s)
{
    return !s.stack.empty() && s.stack_overflow == 0 && s.stack.back().role == block_role::object &&
           s.stack.back().object == object_kind::group;
}

namespace {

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

// ---- the tokens of a line, one by one --------------------------------------

// A directive at tokens[i]; returns the next token to look at.
std::size_t read_directive(scene_reading& r, std::size_t i)
{
    state& s = *r.inner;
    const std::string_view d = token_text(r.text, r.tokens[i]);
    follow_directive(r, i, d);
    if (s.box_open) {
        // Inside a box, only branches whose condition is known leave what it holds known.
        bool known = same_word(d, "#if"sv) || same_word(d, "#ifdef"sv) || same_word(d, "#ifndef"sv) ||
                     same_word(d, "#else"sv) || same_word(d, "#elseif"sv) || same_word(d, "#end"sv);
        for (const auto& open : s.directives)
            known = known && (open.line < s.box.box.opening.line || open.flow == flow_kind::none ||
                              open.flow == flow_kind::left_out);
        s.box.box.directives_known = s.box.box.directives_known && known && s.directives_dropped == 0;
    }
    if (s.stack.empty())
        s.stray_told = true;
    if (const std::size_t past = past_directive_arguments(r, i, d); past != i + 1) {
        // A condition or a macro's parameters belong to the directive, not to the block it stands in.
        s.declare_directive = false;
        return past;
    }
    s.declare_local = same_word(d, "#local"sv);
    s.declare_directive = same_word(d, "#declare"sv) || s.declare_local;
    s.declare_name.clear();
    s.declaring = 0;
    return i + 1;
}

// After "#declare" or "#local": the name and the "=" of a declaration. True
// when tokens[i] was one of them.
bool read_declaration(scene_reading& r, std::size_t i)
{
    state& s = *r.inner;
    const scene_token& t = r.tokens[i];
    if (t.kind == token_kind::word && s.declare_name.empty()) {
        s.declare_name.assign(token_text(r.text, t));
        return true;
    }
    s.declare_directive = false;
    if (!is_symbol(t, '=') || s.declare_name.empty())
        return false;
    note_declared_number(r, i);
    note_declared_colour(r, i);
    if (s.declarations.size() == most_declarations) {
        s.declarations.pop_front();
        ++s.declarations_dropped;
    }
    s.declarations.push_back({s.declare_name, r.line, 0, declaration_made(s), s.declare_local});
    s.declaring = s.declarations_dropped + s.declarations.size();
    return true;
}

// Any other token at tokens[i]; returns the next to look at.
std::size_t read_token(scene_reading& r, std::size_t i)
{
    state& s = *r.inner;
    const scene_token& t = r.tokens[i];
    if (is_symbol(t, '{')) {
        open_brace(r, i);
    } else if (is_symbol(t, '}')) {
        pop_block(r, r.line, true);
    } else if (s.box_open && left_out_since(s, s.box.box.opening.line)) {
        // A branch inside the box that the scene leaves out: not the box's.
        note_box_item(s.box, r.line, item_left_out);
    } else if (s.box_open) {
        return follow_box_token(r, s.box, i);
    } else if (t.kind == token_kind::word && in_group(s)) {
        move_group(r, i);
    } else if (s.stack.empty() && s.stack_overflow == 0 && t.kind == token_kind::word &&
               transform_kind_of(token_text(r.text, t)) != transform_kind::none) {
        note_stray(r, false);
    } else if (s.stack.empty()) {
        s.stray_told = true;  // only what comes right after a block's close is its matter
    }
    return i + 1;
}

}  // namespace

state::made_kind declaration_made(const state& s)
{
    state::made_kind made = s.context_perhaps ? state::made_kind::perhaps : state::made_kind::certain;
    for (const auto& d : s.directives) {
        if (d.flow == flow_kind::left_out)
            return state::made_kind::not_made;
        if (d.flow != flow_kind::none)
            made = state::made_kind::perhaps;
    }
    return made;
}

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
            i = read_directive(r, i);
            continue;
        }
        if (s.declare_directive) {
            if (read_declaration(r, i)) {
                ++i;
                continue;
            }
        } else if (s.declaring != 0 && !is_symbol(t, '{') && !(t.kind == token_kind::word && opens_block(r, i))) {
            s.declaring = 0;  // a declaration of something other than an object
        }
        i = read_token(r, i);
    }
    if (!r.tokens.empty()) {
        const scene_token& last = r.tokens.back();
        if (last.kind == token_kind::word)
            carry_word(r, last.begin, last.end, r.tokens.size() == 1 && s.first_part);
        else
            s.carried.valid = false;
    }
}

void note_colour_declaration(scene_reading& r, std::uint8_t colour, const colour_meaning& m)
{
    if (r.colour_declarations.size() == scene_reading::remembered_colour_declarations) {
        r.colour_declarations.pop_front();
        r.colour_declarations_dropped = true;
    }
    r.colour_declarations.push_back({colour, m});
}

colour_meaning colour_meant_at(const scene_reading& r, std::string_view name, long line)
{
    const named_colour* c = colour_of_colours_inc(name);
    const std::uint8_t colour = c == nullptr ? scene_reading::any_colour : static_cast<std::uint8_t>(c - colours_inc);
    for (auto it = r.colour_declarations.rbegin(); it != r.colour_declarations.rend(); ++it)
        if (it->meaning.line <= line && (it->colour == colour || it->colour == scene_reading::any_colour))
            return it->meaning;
    colour_meaning m;
    if (r.colour_declarations_dropped)
        m.is = colour_meaning::kind::perhaps;
    return m;
}

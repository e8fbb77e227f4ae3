// The scene's reading from the inside: its state (the brace stack, the
// directives, the declarations, the box or entity block being followed) and
// the steps that change it, shared by the reading's files. The general
// reading takes each line's tokens (scene_blocks.cpp, scene_items.cpp); the
// fast readings take the modeller's own lines without them
// (scene_plain.cpp), through the same steps, so that both change the state
// alike.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/scene/scene_structure.h"

// The file is read in chunks into a buffer that holds a NUL just past the
// bytes read and room beyond it, so that a box record's tests stop at the
// end of what was read and may load a few bytes at once without testing
// where the buffer ends.
inline constexpr std::size_t read_chunk = 64 * 1024;
inline constexpr std::size_t read_slack = 16;
// An included file, whose files may nest 31 deep, in smaller ones: it is
// read for its structure only.
inline constexpr std::size_t include_read_chunk = 8 * 1024;
// A line is read token by token in parts of this size (a token across the
// edge of two parts is read as two); its first part is kept as its text.
inline constexpr std::size_t line_part = 4096;
// A block followed item by item ends after this many lines, closed or not.
inline constexpr long most_block_lines = 64;
inline constexpr std::size_t most_depth = 256;
inline constexpr std::size_t most_declarations = 4096;
// The names included files declare that are kept; beyond them any name may
// be declared.
inline constexpr std::size_t most_included_names = 4096;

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

struct scene_reading::state {
    std::vector<open_block> stack;
    long stack_overflow = 0;  // blocks opened beyond most_depth
    bool box_open = false;
    followed_box box;
    bool entity_open = false;
    followed_entity entity;
    // After "#declare NAME =": the next object opened is that declaration.
    bool declare_directive = false;
    bool declare_local = false;  // it is "#local"
    std::string declare_name;
    std::size_t declaring = 0;  // 1 + the index of the declaration being made
    // Whether a declaration takes effect where it stands: for certain, only
    // where a condition not known here decides (a loop, a macro, such a
    // branch), or not (a branch left out).
    enum class made_kind : std::uint8_t { certain, perhaps, not_made };
    struct declaration {
        std::string name;
        long line;
        int boxes;
        made_kind made = made_kind::certain;
        bool local = false;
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
    // The names the files included so far declare, true for those declared
    // for certain; and whether an #include came that could not be read,
    // which may declare any name.
    std::unordered_map<std::string, bool> included_names;
    bool includes_unread = false;
    // In an included file's reading: the #include stands where what the file
    // places is declared, not placed, or where a condition not known here
    // decides; the files it includes in turn inherit both.
    bool context_declared = false;
    bool context_perhaps = false;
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

using state = scene_reading::state;

inline bool is_symbol(const scene_token& t, char c)
{
    return t.kind == token_kind::symbol && t.symbol == c;
}

// The token at tokens[i] is followed by a "{".
inline bool opens_block(const scene_reading& r, std::size_t i)
{
    return i + 1 < r.tokens.size() && is_symbol(r.tokens[i + 1], '{');
}

// A matrix or a transform block, whose argument is not read.
inline bool takes_no_value(transform_kind kind)
{
    return kind == transform_kind::matrix || kind == transform_kind::block;
}

// Hands an event to the pass, with the text of the line being read unless
// the event names another.
inline void hand_over(scene_reading& r, scene_event e)
{
    if (r.past_ctrl_z_box != 0 && e.kind != scene_event::box_done)
        return;  // past a Ctrl-Z only the box read on to its close is the pass's
    if (e.line_text.data() == nullptr)
        e.line_text = r.text;
    if (r.sink != nullptr)
        r.sink(e);
}

// ---- blocks (scene_blocks.cpp) ---------------------------------------------

// A new block opening at `line` inside `parent` (null at the top level), as
// any block begins.
inline open_block enter_block(state& s, const open_block* parent, long line)
{
    open_block b;
    b.line = line;
    b.indent = s.indent;
    s.stray_told = true;
    if (parent == nullptr)
        s.ended_by_indent = false;
    if (parent != nullptr) {
        b.declaration = parent->declaration;
        b.hole_of = parent->hole_of;
        b.hole_index = parent->hole_index;
        b.intersection_of = parent->intersection_of;
    }
    return b;
}

// Its place there as an object of `kind`: among a group's objects, in a
// declaration.
inline void place_object(state& s, open_block* parent, open_block& b, object_kind kind, group_kind group)
{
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
}

// A block just taken off the stack, closed at `close_line` or left open:
// whether a statement after it stands outside any object.
inline void leave_block(state& s, const open_block& b, long close_line, bool closed)
{
    if (s.stack.empty() && closed && b.role == block_role::object && !s.ended_by_indent) {
        s.stray.closed_opening = b.line;
        s.stray.closed_line = close_line;
        s.stray.closed_kind = b.object;
        s.stray.closed_group = b.group;
        s.stray_told = false;
    } else if (s.stack.empty()) {
        s.stray_told = true;
    }
}

// Whether a word opens an object, and which.
bool object_word(std::string_view word, object_kind& kind, group_kind& group);
transform_kind transform_kind_of(std::string_view word);

// The brace at tokens[i]: the object or block its keyword opens.
void open_brace(scene_reading& r, std::size_t i);
// A word and the "{" after it on the line being read, where they stand in
// it: the block opens as the general reading opens it from these two tokens.
void open_word_block(scene_reading& r, std::size_t word_begin, std::size_t word_end, std::size_t brace);
// The innermost block ends: at a "}" (closed) or left open.
void pop_block(scene_reading& r, long close_line, bool closed);

// The line being read begins with its first token at the indentation
// s.indent: the blocks it ends by its indentation end.
void end_blocks_left_open(scene_reading& r, bool closing_brace);
// The line just read ends with the word at `begin`, `end`, or with no word
// (end == begin).
void carry_word(scene_reading& r, std::size_t begin, std::size_t end, bool alone);

// Pass 1: the whole structure of the line's tokens.
void read_structure(scene_reading& r);

// Whether a declaration at the line being read takes effect.
state::made_kind declaration_made(const state& s);

// ---- included files (scene_includes.cpp) ------------------------------------

// The #include at tokens[i] of a pass 1 reading: the file it names is found
// and read for what POV-Ray places from it and the names it declares; the
// scene's own reading hands the pass what it found.
void read_include(scene_reading& r, std::size_t i);
// Pass 1, in the scene's own file: a declaration of one of colors.inc's
// colour names (colours_inc's index, or any_colour), in line order.
void note_colour_declaration(scene_reading& r, std::uint8_t colour, const colour_meaning& m);
// "#macro NAME" at tokens[i] of an included file: a name it declares.
void note_included_macro(scene_reading& r, std::size_t i);

// A group's own transform statement at the line being read.
void emit_group_move(scene_reading& r, transform_kind kind, const written_value* argument);
bool in_group(const state& s);

// ---- items (scene_items.cpp) -----------------------------------------------

// Takes the expression at tokens[i] as a written value; returns the index after it.
std::size_t take_value(const scene_reading& r, std::size_t i, written_value& out);
// "matrix <1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>" with its "<" at tokens[i], all
// on the line: the matrix that moves nothing. Past it, or i.
std::size_t identity_matrix_end(const scene_reading& r, std::size_t i);
// The words a texture block may begin with that name no texture.
bool is_texture_keyword(std::string_view word);

// What a line of the box's block holds, item by item, as every reading notes it.
void note_box_item(followed_box& f, long line, std::uint16_t item);
// The box opened at `o` is followed from its opener on.
void start_box(followed_box& f, const object_opening& o);
// The next corner, its vector as written; the corner as kept.
written_value& take_corner(followed_box& f, long line, const written_value& corner);
// "texture" with its "{", first in the box's own level.
void open_box_texture(followed_box& f, long line);
// A "{" on `line` after the word "texture": whether it opens the box's
// texture block. `carried`: the word stands on `word_line` before, alone on
// it when `word_alone`.
bool opens_box_texture(followed_box& f, long line, bool carried, bool word_alone, long word_line);
// The first word of the texture block.
void take_texture_name(followed_box& f, long line, std::string_view name);
// A transform statement of the box's own level.
void take_box_transform(followed_box& f, const written_transform& w);
// A block opened inside the box's, or one of them closed.
void box_block_opened(followed_box& f, long line, block_role role);
void box_block_closed(scene_reading& r, const open_block& b, long close_line, bool closed);
// The box's block ends: closed at `close_line`, or not (0).
void finish_box(scene_reading& r, long close_line);
// Pass 1: the box's block takes a token other than a brace; returns the next to look at.
std::size_t follow_box_token(scene_reading& r, followed_box& f, std::size_t i);

// Pass 2: the camera or light source asked for opens on this line, or the
// one being followed takes the line's tokens from `from` on.
void start_entity(scene_reading& r, std::uint32_t column, bool camera);
void follow_entity(scene_reading& r, std::size_t from);
void finish_entity(scene_reading& r, long close_line);

// ---- fast readings (scene_plain.cpp) ---------------------------------------

// A line of the modeller's own forms read without its tokens, with exactly
// the effect its tokens would have; false, with nothing changed but the
// line's indentation taken, for any other line, which then goes the general way.
bool read_plain_line(scene_reading& r);
// The nine lines of a box record in the modeller's layout read at once, with
// exactly the effects of reading them line by line; false, with nothing
// changed, for any other. `target` is the last line the pass is done with:
// the record's last line, its "}", may be the one after it.
bool read_plain_record(scene_reading& r, long target);

// Whether a box record read whole may begin at the next line: its first
// bytes are those of an opener, and the reading stands where nothing it has
// open (a comment, a declaration, a placement, a box, a block inside an
// object's) would take the record's lines otherwise. Pass 1 asks at every
// other line.
inline bool may_read_record(const scene_reading& r, long target)
{
    const state& s = *r.inner;
    const char* const next = r.buffer.data() + r.pos;
    if (!(next[0] == 'b' || (next[0] == ' ' && next[1] == ' ' && next[2] == 'b')))
        return false;
    return r.plain_lines && r.comment_depth == 0 && !s.declare_directive && s.declaring == 0 &&
           !s.placement_open && s.stack_overflow == 0 && !s.box_open && r.line + 8 <= target &&
           s.stack.size() + 2 < most_depth && (s.stack.empty() || s.stack.back().role == block_role::object);
}

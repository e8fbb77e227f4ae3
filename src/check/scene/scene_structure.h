// What the scene means: its own reading of the file's structure, kept apart
// from the converter's rules. Comments, braces and the object each brace
// opens, the groups and declarations objects stand in, and for the objects
// zandrel converts the items of their blocks, line by line.
//
// Each pass of the checker has one, reading the scene's one open file at a
// place of its own, through a buffer of its own, in step with the pass: it
// is asked to read on through a line once the pass is past it, and hands
// what it finds to the pass's sink, in line order.
// Its lines and comments are read in scene_lines.cpp, its blocks in
// scene_blocks.cpp, the items of the blocks it follows in scene_items.cpp,
// and the modeller's own lines at once in scene_plain.cpp (scene_state.h).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "check/scene/colours_inc.h"
#include "check/scene/scene_tokens.h"

enum class object_kind : std::uint8_t { box, shape, group, camera, light, placement };
// object_of: "object {" around an object written out in it, which it moves as a group.
enum class group_kind : std::uint8_t { none, union_of, merge, difference, intersection, object_of };

// The language directive blocks an object may stand in, as far as they
// change whether or how often the scene has it.
enum class flow_kind : std::uint8_t {
    none,
    left_out,   // a branch of #if, #ifdef or #ifndef that the scene leaves out
    condition,  // a branch whose condition is not known here: #if (Name), #switch
    loop,       // #while, #for
    macro,      // #macro: the scene has it only where the macro is called
};

// An object as the scene opens it, with where it stands.
struct object_opening {
    long line = 0;
    std::uint32_t column = 0;          // of its keyword
    std::uint32_t keyword_length = 0;  // the keyword as written stands at column
    bool first_on_line = false;        // its keyword is the first thing on the line
    bool followed = false;             // a box whose block is followed item by item
    object_kind kind = object_kind::shape;
    group_kind group = group_kind::none;
    std::string declared_as;  // the #declare it stands in, if any
    long declared_at = 0;
    long hole_of = 0;          // the difference it is cut out of, if any
    int hole_index = 0;        // its place among that difference's objects
    long intersection_of = 0;  // the intersection it stands in, if any
    std::string placed;        // for object { NAME }: the name
    long placed_declared_at = 0;  // where NAME was declared in this scene, 0 if not
    int placed_boxes = 0;         // boxes in that declaration
    bool placed_as_declared = false;  // "object { NAME }": nothing but the name in it
    bool in_block = false;            // it stands inside another object's block
    // Not an object: its keyword and "{" stand inside a block that holds no
    // objects (a texture's, say), which opens on this line.
    long inner_block = 0;
    flow_kind flow = flow_kind::none;  // the innermost directive block that matters
    long flow_line = 0;
    std::string flow_directive;  // as written: "#if", "#while"...
};

// Which items of a box's block a line holds.
enum box_item : std::uint16_t {
    item_opener = 1,
    item_corner1 = 2,
    item_corner2 = 4,
    item_texture_open = 8,
    item_texture_name = 16,
    item_texture_inner = 32,
    item_texture_close = 64,
    item_transform = 128,
    item_other = 256,
    item_close = 512,
    item_left_out = 1024,  // what a branch the scene leaves out holds
};

struct item_line {
    long line;
    std::uint16_t items;
};

// What a transform statement is: a scale, rotate or translate, which
// zandrel applies, or a matrix or a transform block, which it never does.
enum class transform_kind : std::uint8_t { none, scale, rotate, translate, matrix, block };

// The modeller's plain forms of a value: "<a, b, c>", "a" and "a*x".
enum class value_form : std::uint8_t { none, vector, number, axis };

// A vector or number as written, with its value. One in the modeller's
// plain forms ("<a, b, c>", "a", "a*x") read by pass 1 without its tokens
// keeps only where it stands, and its value is worked out from the line's
// text when a comparison asks for it (value_of).
struct written_value {
    bool present = false;
    bool plain = false;  // `value` not worked out: the text at begin, end is a plain form
    bool has_zero = false;  // a plain form with a number 0 in it
    // A group's transform in a plain form whose every number is 0, or 0 or 1;
    // false where not known, as for a box's values.
    bool all_zero = false;
    bool zero_or_one = false;
    value_form form = value_form::none;
    std::uint16_t begin = 0, end = 0;
    long line = 0;
    scene_value value;
    vector_shape shape;
};

// The value of a written value, plain or not; `line` is the text of its line.
scene_value value_of(const written_value& w, std::string_view line);

// The three numbers the scene means by a value where a corner, a point or a
// transform takes a vector: a number alone stands for all three, and a
// vector written without commas is read as POV-Ray reads it, its numbers
// apart and a sign joining two terms ("<64 -8 0>" is <56, 0>), a vector of
// two getting z 0. False where that is not known here, and for a vector with
// commas and other than three components, which is told for what zandrel
// makes of it.
bool vector_meant(const written_value& w, std::array<double, 3>& v);

// A transform statement, and its argument as written.
struct written_transform {
    transform_kind kind = transform_kind::scale;
    long line = 0;
    written_value argument;
};

// A transform of kind `kind` whose plain argument moves nothing, known from
// its numbers alone: a turn or an offset of zeros, a scale of zeros and ones
// (a scale by 0 is taken as 1).
inline bool moves_nothing(transform_kind kind, const written_value& a)
{
    return a.plain && (((kind == transform_kind::rotate || kind == transform_kind::translate) && a.all_zero) ||
                       (kind == transform_kind::scale && a.zero_or_one));
}

// An angle of whole turns, which turns nothing.
inline bool is_whole_turn(double angle)
{
    return std::fmod(angle, 360.0) == 0;
}

// A transform whose value, worked out, moves nothing: a scale by ones (a
// factor 0 is taken as 1), a turn by whole turns, an offset of zeros.
bool is_identity(const written_transform& w);

struct box_block {
    object_opening opening;
    std::array<written_value, 2> corners;
    bool has_texture = false;
    long texture_open_line = 0;
    long texture_close_line = 0;  // 0 when the block has no "}" of its own
    std::string texture_name;     // the first word inside the texture block
    long name_line = 0;
    bool name_is_texture_name = false;  // a word that names a texture, not a keyword
    std::array<written_transform, 8> transforms;
    std::size_t transform_count = 0;  // those kept: the first eight
    std::array<item_line, 64> lines;  // the block's lines, opener first, in order
    std::size_t line_count = 0;
    long close_line = 0;
    bool complete = true;  // all of it was followed (a box of a few dozen lines)
    // Every directive inside it opens or ends a branch of #if, #ifdef or
    // #ifndef whose condition is known, so that what it holds is known.
    bool directives_known = true;
};

// A camera's or light source's block.
struct entity_block {
    long line = 0;
    bool camera = true;
    bool found = true;       // false: the opener stands in a comment or a string
    written_value location;  // the camera's location, the light's position
    long location_keyword_line = 0;
    // The light's colour: the red component, if written out.
    bool colour_present = false;
    long colour_line = 0;
    bool colour_has_rgb = false;  // "rgb" (or rgbf, rgbt...) before the vector
    bool colour_is_name = false;  // a colour given by a name: "color White"
    std::string colour_name;
    written_value colour;
    std::array<written_transform, 8> transforms;
    std::size_t transform_count = 0;
    long close_line = 0;
    bool complete = true;
};

// A group's own transform statement.
struct group_transform {
    long line = 0;
    long group_line = 0;
    group_kind group = group_kind::none;
    written_transform transform;
    bool in_declaration = false;
};

// A statement that stands outside any object where only objects may stand:
// a transform, or a "}" that closes nothing. POV-Ray stops there.
struct stray_statement {
    long line = 0;
    bool closing = false;       // a "}" that closes nothing
    long closed_opening = 0;    // the last block closed at the top level: where it opened
    long closed_line = 0;       // and the line of its "}"
    object_kind closed_kind = object_kind::shape;
    group_kind closed_group = group_kind::none;
};

// How an included file was read: whole, or not, because no file of its name
// is found, its name is not a string written out, or it lies deeper than
// POV-Ray includes files.
enum class include_reading : std::uint8_t { read, not_found, not_named, too_deep };
// POV-Ray's own limit: 31 files included one in another.
inline constexpr std::size_t most_nested_includes = 31;

// Objects of one kind that POV-Ray places from an included file: how many,
// and the names of the first few that have one.
struct placed_objects {
    long count = 0;
    std::array<std::string, 3> names;
    std::size_t named = 0;
};

// An #include of the scene, weighed as POV-Ray reads it: the file found as
// POV-Ray finds it, what POV-Ray places from it and from the files it
// includes in turn, and the first of those that could not be read.
struct include_outcome {
    std::string directive;  // the directive and its argument, as written
    include_reading reading = include_reading::read;
    std::string name;  // the file's name as written, or the argument when it is not a string
    std::string path;  // the file read, as the report shows it
    std::array<placed_objects, 3> placed;  // boxes, cameras, light sources
    bool perhaps = false;  // some stand where a condition not known here decides
    // The directive block the #include stands in, if it matters.
    flow_kind flow = flow_kind::none;
    long flow_line = 0;
    std::string flow_directive;
    // The files it includes in turn: the first not read, where, and how many more.
    include_reading unread = include_reading::read;
    std::string unread_name;
    std::string unread_in;
    long unread_line = 0;
    long more_unread = 0;
    bool too_deep = false;
    std::string repeated;  // too deep: a file the chain opens again, if one
    bool library_paths = false;  // folders were given with -L
    bool installed = false;      // POV-Ray's own include folder was looked in
};

// What the reading hands a pass. The pointers and the line's text are valid
// while the sink runs.
struct scene_event {
    enum kind_of { opened, group_closed, box_done, entity_done, group_moved, outside, included } kind;
    long line = 0;  // what the event is about: the opening line, or the transform's
    std::string_view line_text{};  // the text of the line it was found on
    const object_opening* opening = nullptr;
    const box_block* box = nullptr;
    const entity_block* entity = nullptr;
    const group_transform* moved = nullptr;
    const stray_statement* stray = nullptr;
    const include_outcome* include = nullptr;
};
using scene_sink = void (*)(const scene_event&);

// A box record in the modeller's layout read whole, standing where nothing
// around it changes what it means: at the top level or in a union or merge,
// not declared. Offered to the pass first; when the pass does not take it
// whole, it is handed over as the events of any other box.
struct plain_box {
    long line = 0;
    std::uint32_t column = 0;
    const std::array<written_value, 2>* corners = nullptr;
    std::string_view texture_name;
    bool name_is_texture_name = false;
    const std::array<written_transform, 3>* transforms = nullptr;
};
using plain_box_sink = bool (*)(const plain_box&);

inline constexpr std::uint32_t unknown_column = 0xffffffffu;

// What the scene has where a later piece of a long line begins: zandrel
// reads such a line in pieces of 255 characters, each taken as a line.
enum class piece_start : std::uint8_t {
    unknown,  // not known here: too far along the line, or too far back
    comment,
    string,
    word,   // a word or number that begins in the piece before runs on
    other,  // the piece's first characters stand apart
};
// The pieces' starts known for a line: those in its first part.
inline constexpr std::size_t line_pieces_known = 16;

struct scene_reading {
    // The scene's file, which the checker opened and closes, read at `place`
    // through a buffer of its own.
    std::FILE* file = nullptr;
    // For an included file, the reading of the file that includes it: its
    // names are the included file's too, and the file is read as POV-Ray
    // reads it, not as zandrel does (a Ctrl-Z is a blank, a CR alone ends
    // a line).
    const scene_reading* including = nullptr;
    std::fpos_t place{};
    std::vector<char> buffer;
    std::size_t pos = 0, end = 0;
    bool at_end = false;
    bool failed = false;

    bool full = true;  // pass 1 follows everything; pass 2 comments and the blocks asked for
    scene_sink sink = nullptr;
    plain_box_sink plain_sink = nullptr;  // pass 1 only
    // Pass 1 reads the modeller's own lines of a box block at once, without
    // taking them apart into tokens, and pass 2 passes over lines without
    // comments at once; off, every line goes the general way. Taken from
    // fast_readings::plain_scene_lines when the reading opens.
    bool plain_lines = true;
    long line = 0;           // the last line read
    std::string_view text;   // its text, at most its first few thousand characters, NUL after it
    std::string text_storage;  // where it is kept when it is not whole in the buffer
    std::string part;          // a later part of a long line
    int comment_depth = 0;
    std::vector<scene_token> tokens;

    // What a pass asked to be followed: a camera's or light's block opening
    // at this line and column.
    struct wanted_entity {
        long line;
        std::uint32_t column;
        bool camera;
    };
    std::deque<wanted_entity> wanted_entities;

    // The block comments of recent lines: the line each opens on and the
    // line it closes on (a very large number while it is open).
    static constexpr std::size_t remembered_comments = 4096;
    std::deque<std::pair<long, long>> comments;
    // The first 255 characters of each recent line (pass 1), and the lines of
    // a box record read whole, where they stand in the buffer while its
    // events are handed over.
    std::array<std::string, 256> recent_texts;
    long record_first_line = 0;
    std::array<std::string_view, 9> record_lines;

    // What recent lines longer than 255 characters hold where each later
    // piece of 255 that zandrel reads as a line begins, as far as their first
    // part goes (piece_start_of).
    struct long_line {
        long line;
        std::array<std::uint8_t, line_pieces_known> starts;
    };
    static constexpr std::size_t remembered_long_lines = 256;
    std::deque<long_line> long_lines;

    // The scene ends at a Ctrl-Z: on what line, and whether text follows it.
    bool ctrl_z = false;
    long ctrl_z_line = 0;
    bool text_after_ctrl_z = false;
    // POV-Ray reads a Ctrl-Z as a blank: pass 1 reads a box it stands in on
    // to its close (its opening line), and text follows it only after that.
    // Where the scene goes on: the end of the chunk the Ctrl-Z stands in, and
    // the place in the file after that chunk.
    long past_ctrl_z_box = 0;
    std::size_t ctrl_z_chunk_end = 0;
    std::fpos_t ctrl_z_place{};
    bool utf8_mark = false;

    // Pass 1, in the scene's own file: where colors.inc's colour names are
    // declared, in line order, by the scene's lines and by the files it
    // includes; `colour` indexes colours_inc, any_colour stands for a file
    // not read, which may declare any name. The latest are kept.
    static constexpr std::uint8_t any_colour = 255;
    static constexpr std::size_t remembered_colour_declarations = 1024;
    struct colour_declaration {
        std::uint8_t colour;
        colour_meaning meaning;
    };
    std::deque<colour_declaration> colour_declarations;
    bool colour_declarations_dropped = false;

    struct state;  // the brace stack and the blocks being followed
    state* inner = nullptr;
};

// Starts reading the open scene from `start` on.
void open_scene_reading(scene_reading& r, std::FILE* scene, const std::fpos_t& start, bool full, scene_sink sink);
void close_scene_reading(scene_reading& r);

// What the colour name means at `line`, by what pass 1's reading `r` has read.
colour_meaning colour_meant_at(const scene_reading& r, std::string_view name, long line);

// Reads on through line `line`.
void read_scene_through(scene_reading& r, long line);
// Reads to the end and ends the blocks still being followed.
void end_scene_reading(scene_reading& r);

// Asks for the block of the camera or light source whose keyword stands at
// this line and column (unknown_column: at a multiple of 255), which has not
// been read yet.
void want_entity_block(scene_reading& r, long line, std::uint32_t column, bool camera);

// For a line already read: the line where the block comment it begins inside
// opened, or 0 when it begins outside one (or too far back to be known).
long comment_around(const scene_reading& r, long line);
// The first 255 characters of a line read at most 256 lines back, or "".
std::string_view recent_line(const scene_reading& r, long line);
// What the scene has where the piece of a line read recently begins at
// `column`, a multiple of 255.
piece_start piece_start_of(const scene_reading& r, long line, std::uint32_t column);

// The name an opening line gives its object: the text after its "//".
std::string name_after_slashes(std::string_view line, std::size_t from = 0);
// The keyword of an opening, as written.
inline std::string_view keyword_of(const object_opening& o, std::string_view line)
{
    return o.column < line.size() ? line.substr(o.column, o.keyword_length) : std::string_view();
}

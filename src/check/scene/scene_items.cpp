// The items of the blocks followed line by line: a box's corners, texture
// and transforms, and a camera's or light source's location, colour and
// transforms; and the values they are written with.
#include <algorithm>
#include <string_view>

#include "check/scene/scene_state.h"

using namespace std::string_view_literals;

namespace {

// Counts the "<" that tokens[i, end) leave without their ">", so that a corner broken over lines
// can be followed on: "<1, 2," gives 1, "<1, 2, 3>" gives 0.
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

// An identity matrix is taken as the scale by one it amounts to.
void take_identity_matrix(written_transform& w)
{
    // Rewritten as "scale 1", the matrix passes is_identity by the same path as any other scale,
    // with no case of its own there.
    w.kind = transform_kind::scale;
    w.argument.present = true;
    w.argument.value.known = true;
    w.argument.value.size = 1;
    w.argument.value.v[0] = 1;
}

// The transform statement of kind `kind` at tokens[i], into `w`; returns the
// index after it.
std::size_t read_transform(scene_reading& r, std::size_t i, transform_kind kind, written_transform& w)
{
    w = {};
    w.kind = kind;
    w.line = r.line;
    std::size_t end = i + 1;
    if (!takes_no_value(kind) && end < r.tokens.size())
        end = take_value(r, end, w.argument);
    // identity_matrix_end gives back the index it was passed when there is no match, so a
    // different index means an identity matrix stands here. end itself is not moved past the
    // matrix: the caller meets its tokens next.
    if (kind == transform_kind::matrix && identity_matrix_end(r, end) != end) {
        w.argument.line = r.line;
        take_identity_matrix(w);
    }
    return std::max(end, i + 1);
}

// A block keeps its first eight transforms.
void keep_transform(std::array<written_transform, 8>& list, std::size_t& count, const written_transform& w)
{
    // Further transforms are dropped without a sign, so a count equal to the list's size may stand
    // for more than were kept.
    if (count < list.size())
        list[count++] = w;
}

// Readies the one followed_box record for the next box. The entries of lines and transforms are
// left as they were; only their counts go to 0, so nothing may read past those counts. depth
// starts at 1 because the box's own brace counts as open.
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
    b.directives_known = true;
    f.depth = 1;
    f.in_texture = f.texture_name_next = false;
    f.corners_taken = 0;
    f.vector_depth = 0;
}

}  // namespace

// ---- values ----------------------------------------------------------------

std::size_t take_value(const scene_reading& r, std::size_t i, written_value& out)
{
    std::size_t end = i;
    // Where it stands, for --fix to write it out: within the line's first part.
    auto place = [&] {
        // Offsets are kept in 16 bits, so one beyond 65535 is held at 65535 instead of wrapping
        // round to a small, wrong column. tokens[end - 1] is the value's last token, so end must
        // already be set when this runs.
        out.begin = static_cast<std::uint16_t>(std::min<std::size_t>(r.tokens[i].begin, 0xffff));
        out.end = static_cast<std::uint16_t>(std::min<std::size_t>(r.tokens[end - 1].end, 0xffff));
    };
    // The plain forms are tried first; only what they don't cover goes through expression_end,
    // evaluate and shape_of.
    if (read_plain_value(r.text, r.tokens, i, out.value, out.shape, end)) {
        out.present = true;
        out.line = r.line;
        place();
        return end;
    }
    end = expression_end(r.text, r.tokens, i, r.tokens.size());
    // Nothing that can be read as a value: returning i unchanged is how callers learn it, and they
    // must step on by themselves or they would stay on the same token.
    if (end == i)
        return i;
    out.present = true;
    out.line = r.line;
    place();
    out.value = evaluate(r.text, r.tokens, i, end);
    out.shape = shape_of(r.text, r.tokens, i, end);
    return end;
}

// Matches "<1,0,0, 0,1,0, 0,0,1, 0,0,0>" token by token and returns the index after ">", or i
// itself when anything differs. A full match is 25 tokens (12 numbers, 11 commas, 2 brackets), so
// from i = 4 it returns 29. The whole matrix has to stand in the current line's tokens.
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
        // Only number tokens count: an expression that comes to 1 or 0 ends the match.
        if (at >= t.size() || t[at].kind != token_kind::number || number_value(token_text(r.text, t[at])) != identity[k])
            return i;
        ++at;
    }
    return at < t.size() && is_symbol(t[at], '>') ? at + 1 : i;
}

// The value of w, worked out here when w is marked plain, since w then holds only where its text
// stands. line must be the line w was read from, as begin and end are offsets into it.
scene_value value_of(const written_value& w, std::string_view line)
{
    if (!w.plain)
        return w.value;
    scene_value v;
    // Offsets that reach past the line can't belong to it; the default value is returned and
    // substr is never given a start beyond the end.
    if (w.end > line.size())
        return v;
    // The general reading of the plain text: its tokens and their value.
    std::string text(line.substr(w.begin, w.end - w.begin));
    int depth = 0;
    std::vector<scene_token> tokens;
    tokenize_line(text, depth, tokens);
    return evaluate(text, tokens, 0, tokens.size());
}

// Spreads a written value over three axes: 64 without brackets gives {64, 64, 64}. Returns false,
// leaving v alone, when the value is absent, not known or of a size that doesn't fit how it was
// written.
bool vector_meant(const written_value& w, std::array<double, 3>& v)
{
    const scene_value& a = w.value;
    if (!w.present || !a.known)
        return false;
    bool fits;
    if (!w.shape.bracketed)
        fits = a.size == 1 || a.size == 3;  // "64", "8*x"
    else if (w.shape.missing_commas)
        fits = a.size == 2 || a.size == 3;
    else
        fits = w.shape.components == 3 && a.size == 3;
    if (!fits)
        return false;
    if (a.size == 1)
        v = {a.v[0], a.v[0], a.v[0]};
    else
        v = {a.v[0], a.v[1], a.size == 3 ? a.v[2] : 0.0};
    return true;
}

// True when the transform changes nothing on each of the three axes: "translate 0", "scale <1, 0,
// 1>" (the 0 counts as 1), or a rotation whose angles are 0 or whole turns. An argument whose
// value isn't known gives false, so doubt never counts as identity.
bool is_identity(const written_transform& w)
{
    std::array<double, 3> meant{};
    if (takes_no_value(w.kind) || !vector_meant(w.argument, meant))
        return false;
    double unit = w.kind == transform_kind::scale ? 1.0 : 0.0;
    for (double v : meant) {
        if (w.kind == transform_kind::scale && v == 0)
            v = 1;  // a scale by 0 is taken as 1
        if (w.kind == transform_kind::rotate && is_whole_turn(v))
            v = 0;
        if (v != unit)
            return false;
    }
    return true;
}

// ---- a box's items ---------------------------------------------------------

bool is_texture_keyword(std::string_view word)
{
    // Looked up by the first letter: most names share it with none of the
    // words, or with words of other lengths.
    if (word.empty())
        return false;
    auto is = [&](std::string_view keyword) { return same_word(word, keyword); };
    // Setting bit 0x20 turns an ASCII capital into its small letter: "P" (0x50) and "p" (0x70)
    // reach the same case. A keyword added here must go under its own small first letter, or it is
    // never compared.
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

// Keeps one entry for each source line and gathers what stands on it as bits. Only the last entry
// is compared, so items have to be noted in line order; going back to an earlier line would add a
// second entry for it.
void note_box_item(followed_box& f, long line, std::uint16_t item)
{
    box_block& b = f.box;
    if (b.line_count == 0 || b.lines[b.line_count - 1].line != line) {
        // With the list full, further lines go unrecorded, but the box is still followed to its
        // end.
        if (b.line_count == b.lines.size())
            return;
        b.lines[b.line_count++] = {line, 0};
    }
    b.lines[b.line_count - 1].items |= item;
}

void start_box(followed_box& f, const object_opening& o)
{
    clear_box(f);
    f.box.opening = o;
    note_box_item(f, o.line, item_opener);
}

// Stores the corner in the next free place. The index isn't checked here: follow_box_token calls
// it only while fewer than two are taken. The reference returned lets follow_corner alter the kept
// copy.
written_value& take_corner(followed_box& f, long line, const written_value& corner)
{
    written_value& kept = f.box.corners[static_cast<std::size_t>(f.corners_taken++)];
    kept = corner;
    note_box_item(f, line, f.corners_taken == 1 ? item_corner1 : item_corner2);
    return kept;
}

void open_box_texture(followed_box& f, long line)
{
    f.box.has_texture = true;
    f.box.texture_open_line = line;
    note_box_item(f, line, item_texture_open);
}

// Whether the "{" now met opens the box's texture block. It must stand directly in the box, with
// no texture block closed before it. When the word is on the same line, open_box_texture has
// already recorded that line; a carried word was on an earlier one.
bool opens_box_texture(followed_box& f, long line, bool carried, bool word_alone, long word_line)
{
    box_block& box = f.box;
    if (f.depth != 1 || f.in_texture || box.texture_close_line != 0)
        return false;
    if (!carried)
        return box.texture_open_line == line;
    if (!word_alone || box.has_texture)
        return false;
    // "texture" alone on its line, its "{" on this one: the line of the
    // word opens the block, as "texture {" would.
    box.has_texture = true;
    box.texture_open_line = word_line;
    for (std::size_t k = 0; k < box.line_count; ++k)
        if (box.lines[k].line == word_line)
            box.lines[k].items = static_cast<std::uint16_t>((box.lines[k].items & ~item_other) | item_texture_open);
    note_box_item(f, line, item_texture_open);
    return true;
}

// The word is kept even when it is a keyword such as "scale"; name_is_texture_name tells the two
// apart, so check it before using texture_name as a name.
void take_texture_name(followed_box& f, long line, std::string_view name)
{
    f.texture_name_next = false;
    f.box.texture_name.assign(name);
    f.box.name_line = line;
    f.box.name_is_texture_name = !is_texture_keyword(name);
    note_box_item(f, line, item_texture_name);
}

void take_box_transform(followed_box& f, const written_transform& w)
{
    note_box_item(f, w.line, item_transform);
    keep_transform(f.box.transforms, f.box.transform_count, w);
}

// A texture block's own line gets no item here, because it was noted when the opener was
// recognised. Any other block is noted by whether it lies inside the texture.
void box_block_opened(followed_box& f, long line, block_role role)
{
    ++f.depth;
    if (role == block_role::texture) {
        f.in_texture = true;
        f.texture_name_next = true;
    } else {
        note_box_item(f, line, f.in_texture ? item_texture_inner : item_other);
    }
}

void box_block_closed(scene_reading& r, const open_block& b, long close_line, bool closed)
{
    followed_box& f = r.inner->box;
    // The followed block is the box itself, so its end finishes the box. Without a closing brace
    // the box gets close_line 0 and no item_close.
    if (b.followed) {
        if (closed)
            note_box_item(f, r.line, item_close);
        finish_box(r, closed ? close_line : 0);
        return;
    }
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

void finish_box(scene_reading& r, long close_line)
{
    state& s = *r.inner;
    s.box.box.close_line = close_line;
    s.box_open = false;
    // With the marks gone, a block still on the stack can't finish this box a second time when it
    // closes.
    for (open_block& b : s.stack)
        b.followed = false;
    // The event points into the reading's own record, which start_box clears for the next box: a
    // receiver that needs the data longer has to copy it.
    hand_over(r, {.kind = scene_event::box_done, .line = s.box.box.opening.line, .box = &s.box.box});
}

namespace {

// Inside the texture block: its name, or what else it holds.
std::size_t follow_texture_token(scene_reading& r, followed_box& f, std::size_t i)
{
    const scene_token& t = r.tokens[i];
    // Depth 2 is directly inside the texture: one for the box, one for the texture. Only the first
    // token may be the name, so the flag drops whatever that token is; in "texture { pigment { ...
    // } }" the first word opens a block and no name is taken.
    if (f.texture_name_next && f.depth == 2) {
        f.texture_name_next = false;
        if (t.kind == token_kind::word && !opens_block(r, i)) {
            take_texture_name(f, r.line, token_text(r.text, t));
            return i + 1;
        }
    }
    note_box_item(f, r.line, item_texture_inner);
    return i + 1;
}

// A corner's vector or number at tokens[i]; returns the index after it.
std::size_t follow_corner(scene_reading& r, followed_box& f, std::size_t i)
{
    written_value value;
    std::size_t end = take_value(r, i, value);
    // An unreadable token still uses up a corner's place and is stepped over, so the reading moves
    // on and later values aren't taken for this corner.
    if (end == i)
        end = i + 1;
    written_value& corner = take_corner(f, r.line, value);
    // A vector such as "<1, 2," goes on after this line's tokens. What was read is only part of
    // it, so the value is marked not known, and follow_box_token passes over the rest up to the
    // matching ">".
    f.vector_depth = vectors_left_open(r, i, end);
    if (f.vector_depth > 0)
        corner.value.known = false;
    return end;
}

}  // namespace

// Takes the token by where it stands: a vector still open comes first, then the texture, then any
// other inner block, and only then the box's own items. Returns the next index to look at, which
// is always beyond i. Depth isn't changed here but in box_block_opened and box_block_closed.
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
    if (f.in_texture)
        return follow_texture_token(r, f, i);
    if (f.depth > 1) {
        note_box_item(f, line, item_other);
        return i + 1;
    }
    std::string_view word = t.kind == token_kind::word ? token_text(r.text, t) : std::string_view();
    const transform_kind transform = transform_kind_of(word);
    // The first two values in the box are its corners, and a word that is no transform and opens
    // no block counts as one too, so a declared name can stand for a corner.
    if (f.corners_taken < 2 && transform == transform_kind::none && !opens_block(r, i)) {
        if (is_symbol(t, ',')) {
            note_box_item(f, line, f.corners_taken == 1 ? item_corner1 : item_other);
            return i + 1;
        }
        return follow_corner(r, f, i);
    }
    if (transform != transform_kind::none) {
        written_transform w;
        const std::size_t end = read_transform(r, i, transform, w);
        take_box_transform(f, w);
        return end;
    }
    // Needs the "{" on this line. "texture" alone falls through to item_other below, which
    // opens_box_texture puts right once the brace comes.
    if (same_word(word, "texture"sv) && opens_block(r, i) && !f.box.has_texture) {
        open_box_texture(f, line);
        return i + 1;
    }
    note_box_item(f, line, item_other);
    return i + 1;
}

// ---- a camera's or light source's items -----------------------------------

namespace {

// "color rgb <...>", "rgb <...>", "color Name": the light's colour, the
// colour word at tokens[i]; returns the index after what it took.
std::size_t take_colour(scene_reading& r, entity_block& e, std::size_t i, bool colour_word, bool rgb_word)
{
    // For "color rgb <1, 0, 0>", steps over both words and reads the vector; for "color Red",
    // keeps the name and returns with no value read. If the line ends after the words, e.colour is
    // left as it was.
    e.colour_present = true;
    e.colour_line = r.line;
    e.colour_has_rgb = rgb_word;
    ++i;
    if (colour_word && i < r.tokens.size() && r.tokens[i].kind == token_kind::word) {
        std::string_view next = token_text(r.text, r.tokens[i]);
        // "red" in small letters is POV-Ray's keyword; "Red" is a name, colors.inc's.
        if (starts_with_word(next, "rgb"sv) || starts_with_word(next, "srgb"sv) || next == "red"sv) {
            e.colour_has_rgb = true;
            ++i;
        } else {
            e.colour_is_name = true;
            e.colour_name.assign(next);
            return i + 1;
        }
    }
    if (i < r.tokens.size())
        i = take_value(r, i, e.colour);
    return i;
}

// Moves i on by at least one token on every path, which the loop in follow_entity relies on to
// end. Tokens of inner blocks are passed over, so a colour or transform in one isn't taken for the
// entity's own.
void follow_entity_token(scene_reading& r, followed_entity& f, std::size_t& i)
{
    const scene_token& t = r.tokens[i];
    entity_block& e = f.entity;
    if (f.depth > 1) {
        ++i;
        return;
    }
    if (t.kind != token_kind::word) {
        // The first token of a light source that is neither a word nor a comma starts its
        // position. position_taken is set before reading, so a failed reading isn't tried again on
        // a later token.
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
        written_transform w;
        i = read_transform(r, i, kind, w);
        keep_transform(e.transforms, e.transform_count, w);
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
    // Only the first colour counts; later ones are stepped over word by word.
    if (!e.camera && !e.colour_present && (colour_word || rgb_word)) {
        i = take_colour(r, e, i, colour_word, rgb_word);
        return;
    }
    ++i;
}

}  // namespace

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
            // The entity's own "}" brings depth to 0; finish_entity then clears entity_open, which
            // ends the loop and leaves the rest of the line alone.
            if (--f.depth == 0)
                finish_entity(r, r.line);
            ++i;
        } else {
            follow_entity_token(r, f, i);
        }
    }
}

// Starts a fresh record, finds the opener in the line's tokens by its column, and follows what
// comes after its "{" on the same line. The keyword and the brace must be neighbouring tokens.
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
        // With the column unknown, a token at 255 or 510 may be the opener, one at 0 or 300 may
        // not.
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

void finish_entity(scene_reading& r, long close_line)
{
    state& s = *r.inner;
    s.entity.entity.close_line = close_line;
    s.entity_open = false;
    // The event carries the line the entity opened on, not the one it closed on, and points into
    // the record that start_entity replaces for the next one.
    hand_over(r, {.kind = scene_event::entity_done, .line = s.entity.entity.line, .entity = &s.entity.entity});
}

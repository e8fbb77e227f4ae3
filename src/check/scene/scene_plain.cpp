// The fast readings: the lines of a box block in the modeller's own forms,
// and a group's own transform lines, read without their tokens; and a box
// record in the modeller's layout read whole. Both take the values in one
// scan of the plain forms, and change the state through the same steps as
// the general reading of the same lines' tokens.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "check/scene/decimal_comma.h"
#include "check/scene/scene_state.h"
#include "common/scan_rules.h"

using namespace std::string_view_literals;

namespace {

// ---- bytes, eight at a time ------------------------------------------------

// Eight bytes at `p` as one number, laid out as text8 lays out a text: the
// read buffer's slack, and that of a line copied out of it, let the tests
// load them anywhere up to the text's NUL.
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

// ---- the plain forms of a value ---------------------------------------------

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

const char* past_blanks(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

const char* past_word(const char* p)
{
    while (is_word_char(*p))
        ++p;
    return p;
}

// What the numbers of a value in a plain form are: some 0, all 0, all 0 or 1.
// A box's values need only the first, for a scale by 0; a group's
// transform, which moves nothing when its numbers say so, all three.
struct plain_marks {
    bool has_zero = false;
    bool all_zero = true;
    bool zero_or_one = true;
};

// A number as the modeller writes it, "-12.5", ended by a blank, a comma, a
// ">", a "*" or the line's end: past it, or null. Whether it is 0 goes into
// the marks, and with `all_marks` whether it is 1.
template <bool all_marks>
inline const char* scan_plain_number(const char* p, plain_marks& marks)
{
    const bool minus = *p == '-';
    p += minus;
    if (!is_digit(*p))
        return nullptr;
    const char* const digits = p;
    bool whole_zero = true, fraction_zero = true;
    p = skim_digits(p, whole_zero);
    const char* const whole_end = p;
    if (*p == '.')
        p = skim_digits(p + 1, fraction_zero);
    const char c = *p;
    if (!(c == ' ' || c == ',' || c == '>' || c == '*' || c == '\0' || c == '\r' || c == '\n'))
        return nullptr;
    const bool zero = whole_zero && fraction_zero;
    marks.has_zero = marks.has_zero || zero;
    if constexpr (all_marks) {
        marks.all_zero = marks.all_zero && zero;
        // 1, 01, 1.0: a one (with no minus sign).
        const bool one = !minus && fraction_zero && whole_end[-1] == '1' &&
                         std::all_of(digits, whole_end - 1, [](char d) { return d == '0'; });
        marks.zero_or_one = marks.zero_or_one && (zero || one);
    } else {
        (void)digits, (void)whole_end;
        marks.all_zero = marks.zero_or_one = false;  // not known
    }
    return p;
}

// The value scanned in `form`, from `first` to `p` on the line that begins
// at `line`, its numbers marked as `marks` says. Its value is left to value_of.
inline void end_plain(written_value& out, value_form form, const plain_marks& marks, vector_shape shape,
                      const char* first, const char* p, const char* line)
{
    out.present = out.plain = true;
    out.has_zero = marks.has_zero;
    out.all_zero = marks.all_zero;
    out.zero_or_one = marks.zero_or_one;
    out.form = form;
    out.begin = static_cast<std::uint16_t>(first - line);
    out.end = static_cast<std::uint16_t>(p - line);
    out.shape = shape;
}

// "<a, b, c>" at `p`, with its shape as the general reading gives it and
// where it stands on the line that begins at `line`: past it, or null. Its
// value is left to value_of.
template <bool all_marks = false>
inline const char* scan_plain_vector(const char* p, const char* line, written_value& out)
{
    const char* const first = p;
    if (*p++ != '<')
        return nullptr;
    plain_marks marks;
    vector_shape shape{.bracketed = true, .components = 3, .numbers = 3};
    for (int i = 0; i < 3; ++i) {
        p = past_blanks(p);
        if (!(p = scan_plain_number<all_marks>(p, marks)))
            return nullptr;
        p = past_blanks(p);
        if (*p != (i < 2 ? ',' : '>'))
            return nullptr;
        if (i < 2 && comma_without_blank(p))
            shape.comma_without_blank = true;
        ++p;
    }
    end_plain(out, value_form::vector, marks, shape, first, p, line);
    return p;
}

// A transform's argument as the modeller writes it: "<a, b, c>", "a" or "a*x".
template <bool all_marks = false>
inline const char* scan_plain_argument(const char* p, const char* line, written_value& out)
{
    if (*p == '<')
        return scan_plain_vector<all_marks>(p, line, out);
    const char* const first = p;
    plain_marks marks;
    if (!(p = scan_plain_number<all_marks>(p, marks)))
        return nullptr;
    value_form form = value_form::number;
    if (*p == '*' && (p[1] == 'x' || p[1] == 'y' || p[1] == 'z') && !is_word_char(p[2]) && !is_digit(p[2])) {
        form = value_form::axis;
        marks.zero_or_one = false;  // d*x: d and two zeros, left to value_of
        p += 2;
    }
    end_plain(out, form, marks, {}, first, p, line);
    return p;
}

// ---- the steps of a plain line ------------------------------------------------

// A plain line's first token, at `indent`, as the general reading takes it:
// each form below ends where only blanks are left, and any other character
// sends the line the general way.
void begin_plain_line(scene_reading& r, int indent, bool closing)
{
    state& s = *r.inner;
    // The forms end in no word but a word alone, which is carried.
    s.carried.valid = false;
    s.first_token = false;
    s.indent = indent;
    end_blocks_left_open(r, closing);
}

// The corner line: its two corners.
void take_plain_corners(followed_box& f, long line, written_value first, written_value second)
{
    first.line = second.line = line;
    take_corner(f, line, first);
    take_corner(f, line, second);
}

// "texture {" in the box's own level: the word, then its brace.
void open_plain_texture(scene_reading& r, std::size_t word, std::size_t brace)
{
    open_box_texture(r.inner->box, r.line);
    open_word_block(r, word, word + 7, brace);
}

// The texture's name, alone on its line, which is carried as any word alone is.
void take_plain_texture_name(scene_reading& r, std::size_t begin, std::size_t end)
{
    take_texture_name(r.inner->box, r.line, r.text.substr(begin, end - begin));
    carry_word(r, begin, end, true);
}

// ---- a plain line --------------------------------------------------------------

// Only blanks from `p` to the line's `end`: a NUL byte before it is text.
bool rest_is_blank(const char* p, const char* end)
{
    return past_blanks(p) == end;
}

// A plain line's text: it begins at `start` and ends at `end`, with a NUL.
struct plain_text {
    const char* start;
    const char* end;

    std::size_t at(const char* p) const { return static_cast<std::size_t>(p - start); }
};

// Outside a box's block, a word that moves no group: "union {" or "texture {"
// opens its block as the general reading opens it, from the same two tokens;
// a word alone, a texture's name say, does nothing but be carried.
bool read_word_line(scene_reading& r, const plain_text& t, const char* p, const char* q)
{
    const char* after = past_blanks(q);
    const bool opens = *after == '{';
    const char* rest = past_blanks(opens ? after + 1 : after);
    if (!(rest == t.end || (rest[0] == '/' && rest[1] == '/')))
        return false;
    if (opens)
        open_word_block(r, t.at(p), t.at(q), t.at(after));
    else
        carry_word(r, t.at(p), t.at(q), true);
    return true;
}

bool read_line_outside_box(scene_reading& r, const plain_text& t, const char* p)
{
    state& s = *r.inner;
    const char* q = past_word(p);
    const transform_kind kind = transform_kind_of(std::string_view(p, static_cast<std::size_t>(q - p)));
    if (kind != transform_kind::none && s.stack.empty())
        return false;  // a transform outside any object
    if (s.stack.empty())
        s.stray_told = true;
    const bool group = in_group(s);
    if (q != p && (kind == transform_kind::none || !group))
        return read_word_line(r, t, p, q);
    if (!group || kind == transform_kind::none || takes_no_value(kind) || *q != ' ')
        return false;
    written_value argument;
    q = scan_plain_argument<true>(past_blanks(q), t.start, argument);
    if (q == nullptr || !rest_is_blank(q, t.end))
        return false;
    // A group's transform that moves nothing is no event: nothing comes of it.
    if (moves_nothing(kind, argument))
        return true;
    argument.line = r.line;
    emit_group_move(r, kind, &argument);
    return true;
}

bool read_corner_line(scene_reading& r, const plain_text& t, const char* p)
{
    followed_box& f = r.inner->box;
    if (f.depth != 1 || f.in_texture || f.corners_taken != 0)
        return false;
    written_value first, second;
    const char* q = scan_plain_vector(p, t.start, first);
    if (q == nullptr || *(q = past_blanks(q)) != ',')
        return false;
    q = scan_plain_vector(past_blanks(q + 1), t.start, second);
    if (q == nullptr || !rest_is_blank(q, t.end))
        return false;
    take_plain_corners(f, r.line, first, second);
    return true;
}

bool read_box_line(scene_reading& r, const plain_text& t, const char* p)
{
    state& s = *r.inner;
    followed_box& f = s.box;
    if (f.vector_depth != 0 || !s.directives.empty())
        return false;
    if (*p == '<')
        return read_corner_line(r, t, p);
    const char* q = past_word(p);
    const std::string_view word(p, static_cast<std::size_t>(q - p));
    if (f.in_texture) {
        if (!f.texture_name_next || f.depth != 2 || !rest_is_blank(q, t.end))
            return false;
        take_plain_texture_name(r, t.at(p), t.at(q));
        return true;
    }
    if (f.depth != 1)
        return false;
    if (word == "texture"sv) {
        const char* brace = past_blanks(q);
        if (*brace != '{' || !rest_is_blank(brace + 1, t.end) || f.box.has_texture)
            return false;
        open_plain_texture(r, t.at(p), t.at(brace));
        return true;
    }
    written_transform w;
    w.kind = word == "scale"sv       ? transform_kind::scale
             : word == "rotate"sv    ? transform_kind::rotate
             : word == "translate"sv ? transform_kind::translate
                                     : transform_kind::none;
    if (w.kind == transform_kind::none || *q != ' ')
        return false;
    q = scan_plain_argument(past_blanks(q), t.start, w.argument);
    if (q == nullptr || !rest_is_blank(q, t.end))
        return false;
    w.line = w.argument.line = r.line;
    take_box_transform(f, w);
    return true;
}

}  // namespace

bool read_plain_line(scene_reading& r)
{
    state& s = *r.inner;
    if (s.stack_overflow != 0 || s.declare_directive || s.declaring != 0 || s.placement_open ||
        r.comment_depth != 0 || r.text.size() >= line_part)
        return false;
    // The line ends at `end` with a NUL; a NUL before it is no blank, and no
    // form below takes one.
    const plain_text t{r.text.data(), r.text.data() + r.text.size()};
    const char* p = past_blanks(t.start);
    if (p == t.end)
        return true;  // a blank line: no tokens
    if (!(is_word_start(*p) || *p == '<' || *p == '}'))
        return false;  // a tab, a comment, anything else
    const bool closing = *p == '}';
    begin_plain_line(r, static_cast<int>(t.at(p)), closing);
    if (closing) {
        if (!rest_is_blank(p + 1, t.end))
            return false;
        pop_block(r, r.line, true);
        return true;
    }
    return s.box_open ? read_box_line(r, t, p) : read_line_outside_box(r, t, p);
}

// ---- a box record in the modeller's layout, read whole ---------------------

namespace {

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
    p = past_blanks(p);
    if (*p == '\r')
        ++p;
    return *p == '\n' ? p + 1 : nullptr;
}

// Where the lines of a box record begin in the read buffer, each found by
// the test of the line before it, but the opener's; and where on its lines
// the layout's words stand.
struct plain_record {
    // Each set by the test that finds it, before it is read.
    int outer;  // the indentation of its opener and "}": 0, or 2 in a group
    std::array<const char*, 10> starts;  // starts[9]: past the line of its "}"
    std::size_t brace;  // the column of the texture's "{"
    std::size_t name, name_end;  // the columns of the texture's name
    int inner() const { return outer + 2; }
};

// The opener, "box { //" or "  box { //".
bool fit_opener(const char* first, const char* end, plain_record& rec)
{
    const std::uint64_t opening = load8(first);
    if (begins_with(opening, text8("box { //"), 8))
        rec.outer = 0;
    else if (begins_with(opening, text8("  box { "), 8) && first[8] == '/' && first[9] == '/')
        rec.outer = 2;
    else
        return false;
    rec.starts[0] = first;
    const void* opener_end = std::memchr(first, '\n', static_cast<std::size_t>(end - first));
    if (opener_end == nullptr)
        return false;
    rec.starts[1] = static_cast<const char*>(opener_end) + 1;
    return true;
}

// The corner line, "<a, b, c>, <d, e, f>".
bool fit_corner_line(plain_record& rec, std::array<written_value, 2>& corners)
{
    const char* const line = rec.starts[1];
    const char* p = exact_indent(line, rec.inner());
    if (!p || !(p = scan_plain_vector(p, line, corners[0])))
        return false;
    p = past_blanks(p);
    if (*p++ != ',')
        return false;
    p = past_blanks(p);
    return (p = scan_plain_vector(p, line, corners[1])) && (rec.starts[2] = line_done(p));
}

// The texture block: "texture {", the name, "}".
bool fit_texture_block(plain_record& rec)
{
    const char* p = exact_indent(rec.starts[2], rec.inner());
    if (!p || !begins_with(load8(p), text8("texture"), 7))
        return false;
    p = past_blanks(p + 7);
    rec.brace = static_cast<std::size_t>(p - rec.starts[2]);
    if (*p++ != '{' || !(rec.starts[3] = line_done(p)))
        return false;
    const char* name = exact_indent(rec.starts[3], rec.inner() + 2);
    if (name == nullptr || !is_word_start(*name))
        return false;
    p = past_word(name);
    rec.name = static_cast<std::size_t>(name - rec.starts[3]);
    rec.name_end = static_cast<std::size_t>(p - rec.starts[3]);
    if (!(rec.starts[4] = line_done(p)))
        return false;
    return (p = exact_indent(rec.starts[4], rec.inner())) && *p == '}' && (rec.starts[5] = line_done(p + 1));
}

// Transform line k of three: "scale ...", "rotate ...", "translate ...".
bool fit_transform_line(plain_record& rec, std::size_t k, written_transform& w)
{
    const char* const line = rec.starts[5 + k];
    const char* p = exact_indent(line, rec.inner());
    if (!p)
        return false;
    const std::uint64_t word = load8(p);
    if (begins_with(word, text8("scale "), 6))
        w.kind = transform_kind::scale, p += 6;
    else if (begins_with(word, text8("rotate "), 7))
        w.kind = transform_kind::rotate, p += 7;
    else if (begins_with(word, text8("translat"), 8) && p[8] == 'e' && p[9] == ' ')
        w.kind = transform_kind::translate, p += 10;
    else
        return false;
    p = past_blanks(p);
    return (p = scan_plain_argument(p, line, w.argument)) && (rec.starts[6 + k] = line_done(p));
}

// The nine lines, each holding exactly what the layout has there in the
// plain forms, from the opener at `first`; every test stops at the NUL past
// the bytes read, so a record not wholly in the buffer does not fit.
bool fit_record(state& s, const char* first, const char* end, plain_record& rec)
{
    if (!fit_opener(first, end, rec) || !fit_corner_line(rec, s.record_corners) || !fit_texture_block(rec))
        return false;
    for (std::size_t k = 0; k < 3; ++k)
        if (!fit_transform_line(rec, k, s.record_transforms[k]))
            return false;
    const char* p = exact_indent(rec.starts[8], rec.outer);
    if (!p || *p != '}' || !(rec.starts[9] = line_done(p + 1)))
        return false;
    // Each line short enough to be read in one part, as the line by line
    // reading would read it.
    return rec.starts[9] - first < static_cast<std::ptrdiff_t>(line_part - 1);
}

// The record's lines made the lines of the reading, each ended by a NUL in
// place of its line end, kept while its events are handed over; the reading
// goes on after them.
void take_record_lines(scene_reading& r, const plain_record& rec)
{
    char* const buffer = r.buffer.data();
    r.record_first_line = r.line + 1;
    for (std::size_t k = 0; k < 9; ++k) {
        char* const line = buffer + (rec.starts[k] - buffer);
        char* line_end = buffer + (rec.starts[k + 1] - 1 - buffer);  // its line feed
        if (line_end > line && line_end[-1] == '\r')
            --line_end;
        *line_end = '\0';
        r.record_lines[k] = std::string_view(line, static_cast<std::size_t>(line_end - line));
    }
    r.pos = static_cast<std::size_t>(rec.starts[9] - buffer);
}

// Line k of the record becomes the line being read, as the line by line
// reading takes it: its first token at `indent`.
void begin_record_line(scene_reading& r, std::size_t k, int indent, bool closing)
{
    r.line = r.record_first_line + static_cast<long>(k);
    r.text = r.record_lines[k];
    begin_plain_line(r, indent, closing);
}

// The record read line by line, with the values its test found: the steps
// the plain reading takes for the same lines.
void follow_record_lines(scene_reading& r, const plain_record& rec)
{
    state& s = *r.inner;
    followed_box& f = s.box;
    const std::size_t outer = static_cast<std::size_t>(rec.outer);
    open_word_block(r, outer, outer + 3, outer + 4);  // the opener, its line begun
    begin_record_line(r, 1, rec.inner(), false);
    take_plain_corners(f, r.line, s.record_corners[0], s.record_corners[1]);
    begin_record_line(r, 2, rec.inner(), false);
    open_plain_texture(r, outer + 2, rec.brace);
    begin_record_line(r, 3, rec.inner() + 2, false);
    take_plain_texture_name(r, rec.name, rec.name_end);
    begin_record_line(r, 4, rec.inner(), true);
    pop_block(r, r.line, true);
    for (std::size_t k = 0; k < 3; ++k) {
        begin_record_line(r, 5 + k, rec.inner(), false);
        take_box_transform(f, s.record_transforms[k]);
    }
    begin_record_line(r, 8, rec.outer, true);
    pop_block(r, r.line, true);  // its "}": the box is done and handed over
}

// Where nothing around the box changes what it means (at the top level or
// in a union or merge, not declared, outside any directive block), the pass
// may take the record as it is. The box's own block then opens and closes
// without a trace, but for its place among the objects around it, made as
// the brace and the "}" would make it: its lines inside end no block by
// their indentation, for none is open inside the box's.
bool take_record_whole(scene_reading& r, const plain_record& rec)
{
    state& s = *r.inner;
    open_block* parent = s.stack.empty() ? nullptr : &s.stack.back();
    const bool plain_place =
        s.directives.empty() && s.directives_dropped == 0 &&
        (parent == nullptr || (parent->object == object_kind::group &&
                              (parent->group == group_kind::union_of || parent->group == group_kind::merge) &&
                              parent->declaration == 0 && parent->hole_of == 0 && parent->intersection_of == 0));
    if (!plain_place || r.plain_sink == nullptr)
        return false;
    const long opener = r.record_first_line;
    const std::string_view texture_name = r.record_lines[3].substr(rec.name, rec.name_end - rec.name);
    if (!r.plain_sink({opener, static_cast<std::uint32_t>(rec.outer), &s.record_corners, texture_name,
                       !is_texture_keyword(texture_name), &s.record_transforms}))
        return false;
    open_block b = enter_block(s, parent, opener);
    place_object(s, parent, b, object_kind::box, group_kind::none);
    leave_block(s, b, opener + 8, true);
    r.line = opener + 8;
    r.text = r.record_lines[8];
    return true;
}

}  // namespace

bool read_plain_record(scene_reading& r, long target)
{
    state& s = *r.inner;
    if (!may_read_record(r, target))
        return false;
    plain_record rec;
    if (!fit_record(s, r.buffer.data() + r.pos, r.buffer.data() + r.end, rec))
        return false;
    take_record_lines(r, rec);
    const long opener = r.record_first_line;
    for (written_value& corner : s.record_corners)
        corner.line = opener + 1;
    for (std::size_t k = 0; k < 3; ++k)
        s.record_transforms[k].line = s.record_transforms[k].argument.line = opener + 5 + static_cast<long>(k);
    // The opener first, as its tokens would open it.
    s.first_part = true;
    begin_record_line(r, 0, rec.outer, false);
    if (!take_record_whole(r, rec))
        follow_record_lines(r, rec);
    r.record_first_line = 0;
    return true;
}

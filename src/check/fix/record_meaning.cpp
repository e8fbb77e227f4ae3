#include "check/fix/record_meaning.h"

#include <algorithm>
#include <array>

#include "check/compare/box_lineup.h"
#include "check/findings/finding_parts.h"
#include "check/scene/scene_tokens.h"

namespace {

using namespace std::string_view_literals;

bool is_symbol(const scene_token& t, char c)
{
    return t.kind == token_kind::symbol && t.symbol == c;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (space_at(text, 0) != 0))
        text.remove_prefix(space_at(text, 0));
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r')))
        text.remove_suffix(1);
    // A Unicode space at the end, as editors slip in: its last byte ends it.
    for (std::size_t length = 2; length <= 3 && text.size() >= length; ++length)
        if (space_at(text, text.size() - length) == length) {
            text.remove_suffix(length);
            return trimmed(text);
        }
    return text;
}

// The flags of an object that no transform moves and that mean the same
// wherever they stand in its block.
bool is_flag(std::string_view word)
{
    for (std::string_view flag :
         {"no_shadow"sv, "no_image"sv, "no_reflection"sv, "no_radiosity"sv, "double_illuminate"sv, "hollow"sv})
        if (word == flag)
            return true;
    return false;
}

// The value a flag may take after it: a number or a word for on or off.
bool is_flag_value(std::string_view line, const scene_token& t)
{
    if (t.kind == token_kind::number)
        return true;
    const std::string_view word = t.kind == token_kind::word ? token_text(line, t) : std::string_view();
    for (std::string_view value : {"on"sv, "off"sv, "true"sv, "false"sv, "yes"sv, "no"sv})
        if (word == value)
            return true;
    return false;
}

// What a branch directive inside the box may be: the scene's reading knows
// which of its branches the scene takes.
bool is_branch_directive(std::string_view d)
{
    for (std::string_view b : {"#if"sv, "#ifdef"sv, "#ifndef"sv, "#else"sv, "#elseif"sv, "#end"sv})
        if (same_word(d, b))
            return true;
    return false;
}

// The block's tokens line by line, its comments apart.
struct token_line {
    long number;
    std::string_view text;
    std::vector<scene_token> tokens;
    bool skipped = false;  // a line of a branch left out, or a branch's directive
};

struct reader {
    std::vector<token_line> lines;
    std::size_t li = 0, ti = 0;  // the next token
    record_meaning& m;
    phrase& why;

    bool at_end() const { return li >= lines.size(); }
    const scene_token& token() const { return lines[li].tokens[ti]; }
    std::string_view text() const { return lines[li].text; }
    std::string_view word() const
    {
        return token().kind == token_kind::word ? token_text(text(), token()) : std::string_view();
    }
    long line() const { return lines[li].number; }
    // Past skipped lines and lines without tokens.
    void settle()
    {
        while (li < lines.size() && (lines[li].skipped || ti >= lines[li].tokens.size())) {
            ++li;
            ti = 0;
        }
    }
    void next()
    {
        ++ti;
        settle();
    }
    bool fail(phrase p)
    {
        why = std::move(p);
        return false;
    }
    bool holds_other()
    {
        std::string_view shown = token_text(text(), token());
        return fail(part(part_id::record_holds_other, shown, line()));
    }
};

// A value of the box's own level at the reader's token, all on its line: its
// tokens [first, end) are evaluated as POV-Ray evaluates them, and its shape
// taken as the scene's reading takes it.
bool take_exact_vector(reader& r, vec3& v, int what)
{
    const token_line& l = r.lines[r.li];
    const std::size_t first = r.ti;
    const std::size_t end = expression_end(l.text, l.tokens, first, l.tokens.size());
    if (end == first)
        return r.fail(part(part_id::record_value_not_known, what, l.number));
    written_value w;
    w.present = true;
    w.value = evaluate_exact(l.text, l.tokens, first, end);
    w.shape = shape_of(l.text, l.tokens, first, end);
    if (!vector_meant(w, v)) {
        if (w.shape.bracketed && w.shape.comma_without_blank && w.shape.components > 3)
            return r.fail(part(part_id::record_value_ambiguous, l.number, w.shape.components));
        return r.fail(part(part_id::record_value_not_known, what, l.number));
    }
    r.ti = end;
    r.settle();
    return true;
}

// "<a, b, ... l>": a matrix's twelve numbers, all on its line.
bool take_matrix(reader& r, std::array<double, 12>& numbers)
{
    const token_line& l = r.lines[r.li];
    std::size_t at = r.ti;
    if (at >= l.tokens.size() || !is_symbol(l.tokens[at], '<'))
        return r.fail(part(part_id::record_value_not_known, 4, l.number));
    ++at;
    for (std::size_t k = 0; k < 12; ++k) {
        const std::size_t end = expression_end(l.text, l.tokens, at, l.tokens.size());
        const scene_value v = end > at ? evaluate_exact(l.text, l.tokens, at, end) : scene_value();
        const char expected = k < 11 ? ',' : '>';
        if (!v.known || v.size != 1 || end >= l.tokens.size() || !is_symbol(l.tokens[end], expected))
            return r.fail(part(part_id::record_value_not_known, 4, l.number));
        numbers[k] = v.v[0];
        at = end + 1;
    }
    r.ti = at;
    r.settle();
    return true;
}

// The texture block from its first word to its close: the name, and the
// rest as text on one line, each run of blanks or comments between two
// tokens one blank.
bool take_texture(reader& r, bool texture_named)
{
    if (r.at_end() || r.token().kind != token_kind::word || !texture_named)
        return r.fail(part(part_id::record_texture_unnamed));
    r.m.texture_name = std::string(r.word());
    long last_line = r.line();
    std::size_t last_end = r.token().end;
    r.next();
    int depth = 1;
    std::string& extra = r.m.texture_extra;
    while (!r.at_end()) {
        const scene_token& t = r.token();
        if (t.kind == token_kind::directive)
            return r.fail(part(part_id::record_directive, token_text(r.text(), t), r.line()));
        if (is_symbol(t, '{'))
            ++depth;
        if (is_symbol(t, '}') && --depth == 0) {
            r.next();
            return true;
        }
        if (!extra.empty() && (r.line() != last_line || t.begin != last_end))
            extra += ' ';
        extra += token_text(r.text(), t);
        last_line = r.line();
        last_end = t.end;
        r.next();
    }
    return r.fail(part(part_id::record_not_closed));
}

bool take_transform(reader& r, transform_kind kind)
{
    const long line = r.line();
    r.next();
    if (r.at_end() || r.line() != line)
        return r.fail(part(part_id::record_value_not_known, static_cast<int>(kind), line));
    if (kind == transform_kind::matrix) {
        std::array<double, 12> numbers{};
        if (!take_matrix(r, numbers))
            return false;
        r.m.steps.push_back(matrix_step(numbers));
        return true;
    }
    vec3 v{};
    if (!take_exact_vector(r, v, static_cast<int>(kind)))
        return false;
    r.m.steps.push_back(kind == transform_kind::scale    ? scale_step(v)
                        : kind == transform_kind::rotate ? rotate_step(v)
                                                         : translate_step(v));
    return true;
}

// The box's own level, from its first corner to its closing brace.
bool read_box_level(reader& r, bool texture_named)
{
    int corners = 0;
    bool texture = false;
    while (!r.at_end()) {
        const scene_token& t = r.token();
        if (t.kind == token_kind::directive)
            return r.fail(part(part_id::record_directive, token_text(r.text(), t), r.line()));
        if (is_symbol(t, '}')) {
            if (corners < 2)
                return r.fail(part(part_id::record_value_not_known, 0, r.line()));
            if (!texture)
                return r.fail(part(part_id::record_no_texture));
            // Nothing after the box's close on its line.
            if (r.ti + 1 < r.lines[r.li].tokens.size() || r.li + 1 < r.lines.size())
                return r.fail(part(part_id::record_line_holds_more, r.line()));
            return true;
        }
        if (corners < 2) {
            if (is_symbol(t, ',') && corners == 1) {
                r.next();
                continue;
            }
            if (!take_exact_vector(r, corners == 0 ? r.m.corner1 : r.m.corner2, 0))
                return false;
            ++corners;
            continue;
        }
        const std::string_view word = r.word();
        if (same_word(word, "texture"sv) && !texture) {
            const long line = r.line();
            r.next();
            if (r.at_end() || !is_symbol(r.token(), '{'))
                return r.fail(part(part_id::record_holds_other, "texture"sv, line));
            r.next();
            texture = true;
            r.m.steps_before_texture = r.m.steps.size();
            if (!take_texture(r, texture_named))
                return false;
            continue;
        }
        transform_kind kind = transform_kind::none;
        for (auto [keyword, k] : {std::pair{"scale"sv, transform_kind::scale}, {"rotate"sv, transform_kind::rotate},
                                  {"translate"sv, transform_kind::translate}, {"matrix"sv, transform_kind::matrix}})
            if (same_word(word, keyword))
                kind = k;
        if (kind != transform_kind::none) {
            if (!take_transform(r, kind))
                return false;
            continue;
        }
        if (is_flag(word)) {
            const long line = r.line();
            std::string flag(word);
            r.next();
            if (!r.at_end() && r.line() == line && is_flag_value(r.text(), r.token())) {
                flag += ' ';
                flag += token_text(r.text(), r.token());
                r.next();
            }
            r.m.modifiers += r.m.modifiers.empty() ? flag : " " + flag;
            continue;
        }
        return r.holds_other();
    }
    return r.fail(part(part_id::record_not_closed));
}

// The comments of a line: what stands between its tokens that is not white
// space. False for a comment that runs on into the next line.
bool take_comments(const token_line& l, int depth_after, std::vector<std::string>& comments, std::string& name,
                   bool name_here)
{
    if (depth_after > 0)
        return false;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= l.tokens.size(); ++i) {
        const std::size_t to = i < l.tokens.size() ? l.tokens[i].begin : l.text.size();
        const std::string_view gap = trimmed(l.text.substr(from, to - from));
        if (!gap.empty()) {
            // The "//" after the opener's brace names the object.
            if (name_here && name.empty() && gap.starts_with("//") && i == l.tokens.size() && i > 0 &&
                is_symbol(l.tokens[i - 1], '{'))
                name = std::string(trimmed(gap.substr(2)));
            else
                comments.emplace_back(gap);
        }
        if (i < l.tokens.size())
            from = l.tokens[i].end;
    }
    return true;
}

}  // namespace

bool read_record_meaning(const std::vector<std::string_view>& lines, long first, std::uint32_t keyword_column,
                         const box_block* block, bool texture_named, record_meaning& meaning, phrase& why)
{
    meaning = {};
    reader r{{}, 0, 0, meaning, why};
    if (block != nullptr && !block->directives_known)
        return r.fail(part(part_id::record_branch_not_known));
    int depth = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        token_line l{first + static_cast<long>(k), lines[k], {}};
        if (l.text.size() > 254)
            return r.fail(part(part_id::record_line_too_long, l.number));
        const int depth_before = depth;
        tokenize_line(l.text, depth, l.tokens);
        if (k == 0) {
            // The opening line begins with the box: only blanks before its keyword.
            if (keyword_column >= l.text.size() || !trimmed(l.text.substr(0, keyword_column)).empty() ||
                l.tokens.empty() || l.tokens.front().begin != keyword_column || !same_word(token_text(l.text, l.tokens.front()), "box"sv))
                return r.fail(part(part_id::record_line_holds_more, l.number));
        }
        const std::uint16_t items = block != nullptr ? items_on(*block, l.number) : 0;
        if (items & item_left_out) {
            // What a branch the scene leaves out holds, on lines of its own.
            if (items != item_left_out)
                return r.fail(part(part_id::record_directive, "#if"sv, l.number));
            for (const scene_token& t : l.tokens)
                if (is_symbol(t, '{') || is_symbol(t, '}'))
                    return r.fail(part(part_id::record_directive, "#if"sv, l.number));
            l.skipped = true;
        } else if (!l.tokens.empty() && l.tokens.front().kind == token_kind::directive) {
            const std::string_view d = token_text(l.text, l.tokens.front());
            // A branch's directive, its condition and nothing else on its line.
            if (block == nullptr || !is_branch_directive(d) ||
                std::any_of(l.tokens.begin() + 1, l.tokens.end(), [](const scene_token& t) {
                    return t.kind == token_kind::directive || is_symbol(t, '{') || is_symbol(t, '}');
                }))
                return r.fail(part(part_id::record_directive, d, l.number));
            l.skipped = true;
        }
        if (depth_before > 0 || !take_comments(l, depth, meaning.comments, meaning.name, k <= 1 && !l.skipped))
            return r.fail(part(part_id::record_long_comment, l.number));
        r.lines.push_back(std::move(l));
    }
    r.settle();
    // "box", then its "{".
    r.next();
    if (r.at_end() || !is_symbol(r.token(), '{'))
        return r.fail(part(part_id::record_not_closed));
    r.next();
    if (!read_box_level(r, texture_named))
        return false;
    // The scene's reading of the block tells the same items.
    if (block != nullptr) {
        const std::size_t kept = std::min<std::size_t>(meaning.steps.size(), block->transforms.size());
        bool same = block->texture_name == meaning.texture_name && block->transform_count == kept;
        for (std::size_t k = 0; same && k < kept; ++k) {
            const step_kind s = meaning.steps[k].kind;
            const transform_kind w = block->transforms[k].kind;
            same = (s == step_kind::scale && w == transform_kind::scale) ||
                   (s == step_kind::rotate && w == transform_kind::rotate) ||
                   (s == step_kind::translate && w == transform_kind::translate) ||
                   // An identity matrix is read as the scale by 1 it is.
                   (s == step_kind::matrix && (w == transform_kind::matrix || w == transform_kind::scale));
        }
        if (!same)
            return r.fail(part(part_id::record_read_otherwise));
    }
    return true;
}

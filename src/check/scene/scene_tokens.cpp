/*
 * Takes a scene line apart into tokens and works out the numbers and vectors written among them.
 * tokenize_line leaves only positions into the line, so the later calls need that same line's text
 * beside the tokens, and its caller carries the block comment depth from line to line.
 * expression_end finds where a value stops, evaluate and evaluate_exact work out such a range, and
 * shape_of tells how it is written; read_plain_value does all of this at once for the plain forms.
 * Names in expressions are looked up in one list kept here, so declarations must be entered before
 * the values that use them are evaluated.
 */
#include "check/scene/scene_tokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <array>
#include <cstdlib>
#include <deque>
#include <string>

#include "check/scene/decimal_comma.h"
#include "common/scan_rules.h"

namespace {

// The end of a number literal at `at`: digits, a point and digits, and an
// exponent only where a digit follows the "e" and its sign.
std::size_t number_end(std::string_view line, std::size_t at)
{
    while (at < line.size() && is_digit(line[at]))
        ++at;
    // The point is taken even without a digit after it, so "5." is one number. For ".5" the loop
    // above moves nothing and the literal starts here.
    if (at < line.size() && line[at] == '.') {
        ++at;
        while (at < line.size() && is_digit(line[at]))
            ++at;
    }
    if (at < line.size() && (line[at] == 'e' || line[at] == 'E')) {
        // Looks ahead in `e` and moves `at` only once a digit is found: "2e-3" is one number,
        // while "2em" ends after the 2 and leaves "em" to become a word.
        std::size_t e = at + 1;
        if (e < line.size() && (line[e] == '+' || line[e] == '-'))
            ++e;
        if (e < line.size() && is_digit(line[e])) {
            while (e < line.size() && is_digit(line[e]))
                ++e;
            at = e;
        }
    }
    return at;
}

}  // namespace

// Gives the length in bytes of the blank that stands at `at`, or 0 where there is none, so a
// caller can step over it whole. Blanks beyond ASCII are known by their UTF-8 bytes.
std::size_t space_at(std::string_view text, std::size_t at)
{
    // A byte past the end reads as 0, which fits none of the sequences below, so a character cut
    // short by the end of the text is no blank and nothing is read beyond it.
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    unsigned c = byte(at);
    if (at >= text.size())
        return 0;
    if (is_white(static_cast<char>(c)))
        return 1;
    if (c == 0xC2 && byte(at + 1) == 0xA0)
        return 2;  // U+00A0
    if (c == 0xE2 && byte(at + 1) == 0x80 && ((byte(at + 2) >= 0x80 && byte(at + 2) <= 0x8B) || byte(at + 2) == 0xAF))
        return 3;  // U+2000 to U+200B, U+202F
    if (c == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9F)
        return 3;  // U+205F
    if (c == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80)
        return 3;  // U+3000
    if (c == 0xEF && byte(at + 1) == 0xBB && byte(at + 2) == 0xBF)
        return 3;  // U+FEFF
    return 0;
}

namespace {

// What a byte may begin. c_other covers what has no rule of its own and becomes a symbol; c_high,
// a byte from 0x80 up, can only be judged together with the bytes after it.
enum char_class : std::uint8_t { c_other, c_white, c_word, c_digit, c_dot, c_slash, c_quote, c_hash, c_high };

// Worked out at compile time, so the tokenizer needs one lookup for each character. '\t' to '\r'
// are the codes 9 to 13, which makes line ends blanks too.
constexpr auto char_classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t k = c_other;
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            k = c_white;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
            k = c_word;
        else if (c >= '0' && c <= '9')
            k = c_digit;
        else if (c == '.')
            k = c_dot;
        else if (c == '/')
            k = c_slash;
        else if (c == '"')
            k = c_quote;
        else if (c == '#')
            k = c_hash;
        else if (c >= 0x80)
            k = c_high;
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}();

std::uint8_t class_of(char c)
{
    // The cast matters where char is signed: the byte 0xC2 would be -62 there and index before the
    // table.
    return char_classes[static_cast<unsigned char>(c)];
}

// The end of the letters, digits and underscores of a word from `at` on.
std::size_t word_end(std::string_view line, std::size_t at)
{
    while (at < line.size() && (class_of(line[at]) == c_word || class_of(line[at]) == c_digit))
        ++at;
    return at;
}

// Inside a block comment from `i` on, which only "*/" and "/*" change: past
// where it ends, or the line's end. `depth` is left at the depth there.
std::size_t past_block_comment(std::string_view line, std::size_t i, int& depth)
{
    const char* const text = line.data();
    const std::size_t n = line.size();
    for (; i < n; ++i) {
        if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
            i += 2;
            if (--depth == 0)
                break;
            --i;
        } else if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
            ++depth;
            ++i;
        }
    }
    return i;
}

// The end of the string whose quote stands at `at`: past its closing quote,
// or the line's end.
std::size_t string_end(std::string_view line, std::size_t at)
{
    std::size_t end = at + 1;
    // A backslash takes the character after it along, so \" does not close the string. As the
    // line's last character it counts alone, which keeps `end` within the line.
    while (end < line.size() && line[end] != '"')
        end += line[end] == '\\' && end + 1 < line.size() ? 2 : 1;
    // Without a closing quote `end` is the line's size here, and the extra step is cut back.
    return std::min(end + 1, line.size());
}

}  // namespace

// Replaces what `tokens` held and returns true when a "//" ends the line early. `comment_depth` is
// read and updated: above 0 on entry, the line begins inside a block comment, and what is left in
// it must be passed in with the next line. A string carries nothing over; it ends with its line at
// the latest.
bool tokenize_line(std::string_view line, int& comment_depth, std::vector<scene_token>& tokens)
{
    tokens.clear();
    const char* const text = line.data();
    const std::size_t n = line.size();
    std::size_t i = 0;
    auto push = [&](token_kind kind, std::size_t begin, std::size_t end) {
        // Only a symbol keeps its character; for the other kinds the text has to be taken from the
        // line by begin and end.
        tokens.push_back({kind, kind == token_kind::symbol ? text[begin] : '\0', static_cast<std::uint32_t>(begin),
                          static_cast<std::uint32_t>(end)});
    };
    while (i < n) {
        if (comment_depth > 0) {
            i = past_block_comment(line, i, comment_depth);
            continue;
        }
        switch (class_of(text[i])) {
        case c_white: ++i; break;
        case c_word: {
            // Digits may follow in a word but not begin one: "a64" is one word, "64a" the number
            // 64 and the word "a".
            std::size_t end = word_end(line, i + 1);
            push(token_kind::word, i, end);
            i = end;
            break;
        }
        case c_digit: {
            std::size_t end = number_end(line, i);
            push(token_kind::number, i, end);
            i = end;
            break;
        }
        case c_dot:
            // A point begins a number only with a digit right after it, as in ".5"; elsewhere it
            // is a symbol.
            if (i + 1 < n && class_of(text[i + 1]) == c_digit) {
                std::size_t end = number_end(line, i);
                push(token_kind::number, i, end);
                i = end;
            } else {
                push(token_kind::symbol, i, i + 1);
                ++i;
            }
            break;
        case c_slash:
            // The tokens found before the "//" stay, and the depth is 0 here, so the next line
            // begins outside a comment.
            if (i + 1 < n && text[i + 1] == '/')
                return true;
            if (i + 1 < n && text[i + 1] == '*') {
                comment_depth = 1;
                i += 2;
            } else {
                push(token_kind::symbol, i, i + 1);
                ++i;
            }
            break;
        case c_quote: {
            std::size_t end = string_end(line, i);
            push(token_kind::string, i, end);
            i = end;
            break;
        }
        case c_hash:
            // "#if" is one token with its "#" in it. With a blank between, "# if" gives the symbol
            // "#" and the word "if".
            if (i + 1 < n && class_of(text[i + 1]) == c_word) {
                std::size_t end = word_end(line, i + 2);
                push(token_kind::directive, i, end);
                i = end;
            } else {
                push(token_kind::symbol, i, i + 1);
                ++i;
            }
            break;
        case c_high:
            // A high byte that begins no blank falls through and becomes a symbol by itself, so a
            // letter of two bytes in UTF-8 gives two symbols.
            if (std::size_t space = space_at(line, i)) {
                i += space;
                break;
            }
            [[fallthrough]];
        default:
            push(token_kind::symbol, i, i + 1);
            ++i;
        }
    }
    return false;
}

// The kind is tested as well, so the same letters in a string or a directive do not match.
bool is_word(std::string_view line, const scene_token& t, std::string_view word)
{
    return t.kind == token_kind::word && same_word(token_text(line, t), word);
}

namespace {

struct declared {
    std::string name;
    // False for a name whose value could not be told. It is listed all the same, to hide an
    // earlier value of that name.
    bool known;
    double value;
    double exact;  // in double precision, as POV-Ray holds it
};
// Oldest first. A name declared again gets a further entry and keeps the old one, so lookups
// search from the back.
std::deque<declared> declared_numbers;
constexpr std::size_t most_declared_numbers = 4096;

}  // namespace

// For a value that serves in both precisions.
void declare_number(std::string_view name, bool known, double value)
{
    declare_number(name, known, value, value);
}

void declare_number(std::string_view name, bool known, double value, double exact)
{
    // Drops the oldest entry to make room, so the list stays at 4096 at most. A name whose only
    // entry is dropped is no longer found, and a pointer to that entry's value is no longer valid.
    if (declared_numbers.size() == most_declared_numbers)
        declared_numbers.pop_front();
    declared_numbers.push_back({std::string(name), known, value, exact});
}

// The list lasts as long as the program, so without this call the names of one reading would still
// be found in the next. It also ends the pointers the lookups gave out.
void forget_declared_numbers()
{
    declared_numbers.clear();
}

// The latest declaration decides, even when its value is unknown: a name declared as 5 and later
// as something unknown gives null, not 5. The pointer leads into the list, so take the value
// before declaring more.
const double* declared_number(std::string_view name)
{
    for (auto it = declared_numbers.rbegin(); it != declared_numbers.rend(); ++it)
        if (it->name == name)
            return it->known ? &it->value : nullptr;
    return nullptr;
}

// Searches as declared_number does, but also gives null where the exact value is NaN, which marks
// a number known only in single precision.
const double* declared_exact_number(std::string_view name)
{
    for (auto it = declared_numbers.rbegin(); it != declared_numbers.rend(); ++it)
        if (it->name == name)
            return it->known && !std::isnan(it->exact) ? &it->exact : nullptr;
    return nullptr;
}

// The whole text has to be the number, and one too large for a double, such as "1e999", fails as
// well.
bool exact_number_value(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Gives single precision: 0.1 comes back as the nearest float, about 0.1000000015, and stays that
// when widened to double.
float number_value(std::string_view text)
{
    // The text stands in a line that ends in a NUL, and what follows the
    // number there ends it for the scan just as it ended the token.
    const char* in = text.data();
    float value = 0.0f;
    scan_number(in, value);
    return value;
}

namespace {

bool is_symbol(const scene_token& t, char c)
{
    return t.kind == token_kind::symbol && t.symbol == c;
}

// Recursive descent over the tokens, for the forms transform lines and corner
// vectors are written in; anything else makes the value unknown.
struct evaluator {
    std::string_view line;
    const std::vector<scene_token>& tokens;
    // `at` is the next token to read and `last` one past the range. An expression is read whole
    // only if `at` has reached `last` at the end.
    std::size_t at, last;
    bool exact = false;  // numbers in double precision, as POV-Ray reads them
    // Once false it stays false, and whatever value is returned then means nothing; the callers
    // test it before they use the result.
    bool ok = true;

    bool next_is(char c) const { return at < last && is_symbol(tokens[at], c); }

    // The signs are left out on purpose: inside a vector they join two terms and do not begin a
    // new component.
    static bool begins_operand(const scene_token& t)
    {
        return t.kind == token_kind::number || t.kind == token_kind::word || is_symbol(t, '(') || is_symbol(t, '<');
    }

    static scene_value scalar(double d)
    {
        scene_value v;
        v.known = true;
        v.size = 1;
        v.v[0] = d;
        return v;
    }

    // A single number is spread over the other side's components, so 5*x is 5*<1, 0, 0>, or <5, 0,
    // 0>. Of two vectors, the shorter is filled up with zeros.
    static scene_value combine(const scene_value& a, const scene_value& b, char op)
    {
        scene_value r;
        r.known = a.known && b.known;
        if (!r.known)
            return r;
        r.size = std::max(a.size, b.size);
        for (int i = 0; i < r.size; ++i) {
            double x = a.size == 1 ? a.v[0] : i < a.size ? a.v[static_cast<std::size_t>(i)] : 0.0;
            double y = b.size == 1 ? b.v[0] : i < b.size ? b.v[static_cast<std::size_t>(i)] : 0.0;
            double& out = r.v[static_cast<std::size_t>(i)];
            out = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
        }
        return r;
    }

    scene_value primary()
    {
        // Reached when the range ends where an operand is due, as after "3 +".
        if (at >= last) {
            ok = false;
            return {};
        }
        const scene_token& t = tokens[at];
        if (t.kind == token_kind::number) {
            ++at;
            if (!exact)
                return scalar(number_value(token_text(line, t)));
            double value = 0;
            if (!exact_number_value(token_text(line, t), value))
                ok = false;
            return scalar(value);
        }
        // Tested before the declared names, so a declared "x" cannot take the axis's place. The
        // letter's distance from 'x' picks the component: "z" sets the third.
        if (t.kind == token_kind::word && t.end - t.begin == 1 &&
            (line[t.begin] == 'x' || line[t.begin] == 'y' || line[t.begin] == 'z')) {
            ++at;
            scene_value v;
            v.known = true;
            v.size = 3;
            v.v[static_cast<std::size_t>(line[t.begin] - 'x')] = 1.0;
            return v;
        }
        if (t.kind == token_kind::word) {
            const std::string_view word = token_text(line, t);
            // Declared names come before the built-in words, and the value is taken in the
            // precision being evaluated in. A word that is neither ends in the failure at the
            // bottom.
            if (const double* value = exact ? declared_exact_number(word) : declared_number(word)) {
                ++at;
                return scalar(*value);
            }
            // The scene language's words for 1 and 0.
            if (word == "true" || word == "on" || word == "yes" || word == "false" || word == "off" || word == "no") {
                ++at;
                return scalar(word == "true" || word == "on" || word == "yes" ? 1.0 : 0.0);
            }
        }
        if (is_symbol(t, '(')) {
            ++at;
            scene_value v = sum();
            if (!next_is(')'))
                ok = false;
            else
                ++at;
            return v;
        }
        if (is_symbol(t, '<')) {
            ++at;
            scene_value v;
            v.known = true;
            for (;;) {
                scene_value c = sum();
                // A component must be a single number, so a vector inside a vector fails. The size
                // is tested before a sixth component could be written past the fifth.
                if (!ok || !c.known || c.size != 1 || v.size == 5) {
                    ok = false;
                    return {};
                }
                v.v[static_cast<std::size_t>(v.size++)] = c.v[0];
                if (next_is(',')) {
                    ++at;
                    continue;
                }
                if (next_is('>')) {
                    ++at;
                    return v;
                }
                // POV-Ray takes the commas as it finds them: what may begin
                // an operand after a whole one begins the next component
                // ("<64 0 0>"), while a sign joins the terms ("64 -8" is 56).
                if (at < last && begins_operand(tokens[at]))
                    continue;
                ok = false;
                return {};
            }
        }
        ok = false;
        return {};
    }

    // A sign belongs to the operand after it, ahead of any product, so "2*-3" is read as 2*(-3).
    scene_value unary()
    {
        if (next_is('-')) {
            ++at;
            // Taken as 0 minus the operand, so that combine spreads the sign over a vector: -<1,
            // 2, 3> is <-1, -2, -3>.
            return combine(scalar(0.0), unary(), '-');
        }
        if (next_is('+')) {
            ++at;
            return unary();
        }
        return primary();
    }

    // Works from left to right: "12/4*3" is 3*3, or 9, not 12/12.
    scene_value product()
    {
        scene_value v = unary();
        while (ok && (next_is('*') || next_is('/'))) {
            char op = tokens[at++].symbol;
            v = combine(v, unary(), op);
        }
        return v;
    }

    // The loosest level, where each expression, bracket and component starts. It too goes from
    // left to right: "10 - 4 - 3" is 3.
    scene_value sum()
    {
        scene_value v = product();
        while (ok && (next_is('+') || next_is('-'))) {
            char op = tokens[at++].symbol;
            v = combine(v, product(), op);
        }
        return v;
    }
};

// A token after which the expression is a complete operand.
bool completes_operand(const scene_token& t)
{
    return t.kind == token_kind::number || t.kind == token_kind::word ||
           (t.kind == token_kind::symbol && (t.symbol == ')' || t.symbol == '>'));
}

}  // namespace

namespace {

// A number with its sign, "-12.5", at tokens[at]; moves past it.
bool signed_number(std::string_view line, const std::vector<scene_token>& tokens, std::size_t& at, std::size_t last,
                   double& value)
{
    bool negative = false;
    if (at < last && is_symbol(tokens[at], '-')) {
        negative = true;
        ++at;
    }
    if (at >= last || tokens[at].kind != token_kind::number)
        return false;
    value = number_value(token_text(line, tokens[at++]));
    if (negative)
        value = -value;
    return true;
}

// The forms nearly every line is written in, "<a, b, c>" and "a", without
// the general evaluator.
bool evaluate_plain(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                    std::size_t last, scene_value& v)
{
    std::size_t at = first;
    if (at < last && is_symbol(tokens[at], '<')) {
        ++at;
        for (int i = 0; i < 3; ++i) {
            if (!signed_number(line, tokens, at, last, v.v[static_cast<std::size_t>(i)]))
                return false;
            char expected = i < 2 ? ',' : '>';
            if (at >= last || !is_symbol(tokens[at], expected))
                return false;
            ++at;
        }
        v.size = 3;
    } else {
        if (!signed_number(line, tokens, at, last, v.v[0]))
            return false;
        v.size = 1;
    }
    // Tokens left over mean that it was not a plain form: "64 - 8" reads the 64 and stops at the
    // sign. `v` may be partly filled on any failure, so it counts only when true is returned.
    v.known = at == last;
    return v.known;
}

}  // namespace

// Gives an unknown value unless the expression is well formed and uses up the range to its last
// token.
scene_value evaluate(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                     std::size_t last)
{
    scene_value plain;
    if (evaluate_plain(line, tokens, first, last, plain))
        return plain;
    evaluator e{line, tokens, first, last};
    scene_value v = e.sum();
    if (!e.ok || e.at != last)
        return {};
    for (int i = 0; i < v.size; ++i) {
        double& c = v.v[static_cast<std::size_t>(i)];
        // The evaluator works in double precision; rounding each component to float brings its
        // results to the precision of the plain path, so that the two can be compared.
        c = static_cast<double>(static_cast<float>(c));
    }
    return v;
}

scene_value evaluate_exact(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                           std::size_t last)
{
    // Goes straight to the evaluator, since the plain path reads its numbers in single precision,
    // and leaves the result unrounded.
    evaluator e{line, tokens, first, last, true};
    scene_value v = e.sum();
    if (!e.ok || e.at != last)
        return {};
    return v;
}

// Gives the index of the first token that no longer belongs to the expression. In "-12 rotate"
// that is 2: the sign and the number belong to it, and a word right after a number begins
// something new.
std::size_t expression_end(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                           std::size_t last)
{
    (void)line;
    int depth = 0;
    for (std::size_t i = first; i < last; ++i) {
        const scene_token& t = tokens[i];
        if (t.kind == token_kind::symbol) {
            char c = t.symbol;
            // A brace ends it at any depth, so a vector that lacks its ">" does not run on into
            // the next block.
            if (c == '{' || c == '}')
                return i;
            if (depth == 0 && (c == ',' || c == '>' || c == ')'))
                return i;
            if (c == '<' || c == '(') {
                // Right after a complete operand a bracket begins another value: "5 <1, 2, 3>"
                // ends before the "<".
                if (depth == 0 && i > first && completes_operand(tokens[i - 1]))
                    return i;
                ++depth;
            } else if (c == '>' || c == ')') {
                // The depth cannot fall below 0, as a closing bracket at depth 0 has already ended
                // the expression above.
                --depth;
            }
            continue;
        }
        if (t.kind == token_kind::string || t.kind == token_kind::directive)
            return i;
        // A word or number right after a complete operand begins something new.
        if (depth == 0 && i > first && completes_operand(tokens[i - 1]))
            return i;
    }
    return last;
}

// Looks at how a vector is written, not at its value. "<-144 -144, 0>" gives two components and
// three numbers, with missing_commas set at the second sign.
vector_shape shape_of(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                      std::size_t last)
{
    vector_shape s;
    if (first >= last || !is_symbol(tokens[first], '<'))
        return s;
    s.bracketed = true;
    s.components = 1;
    int depth = 0;
    bool operand = false;  // the component so far ends in a complete operand
    for (std::size_t i = first; i < last; ++i) {
        const scene_token& t = tokens[i];
        if (t.kind == token_kind::symbol) {
            if (t.symbol == '<' || t.symbol == '(') {
                ++depth;
                operand = false;
            } else if (t.symbol == '>' || t.symbol == ')') {
                // The first bracket is closed; what follows it in the range is not counted.
                if (--depth == 0)
                    break;
                operand = true;
            } else if (t.symbol == ',' && depth == 1) {
                // Only commas directly in the vector part its components; those inside inner
                // brackets stand at a greater depth.
                ++s.components;
                operand = false;
                if (comma_without_blank(line, t.begin))
                    s.comma_without_blank = true;
            } else if ((t.symbol == '-' || t.symbol == '+') && operand && i + 1 < last &&
                       tokens[i + 1].kind == token_kind::number && tokens[i + 1].begin == t.end && t.begin > 0 &&
                       is_white(line[t.begin - 1])) {
                // "-144 -144": a sign set against its number after a blank.
                s.missing_commas = true;
                operand = false;
            } else {
                operand = false;
            }
            continue;
        }
        if (t.kind == token_kind::number) {
            ++s.numbers;
            // Two operands with nothing between them: "<64 0 0>" has three numbers but one
            // component.
            if (operand)
                s.missing_commas = true;
        }
        operand = true;
    }
    return s;
}

// Finds the end of the value itself, and sets `value`, `shape` and `end` only when it returns
// true.
bool read_plain_value(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                      scene_value& value, vector_shape& shape, std::size_t& end)
{
    const std::size_t last = tokens.size();
    std::size_t at = first;
    scene_value v;
    vector_shape sh;
    if (at < last && is_symbol(tokens[at], '<')) {
        ++at;
        for (int i = 0; i < 3; ++i) {
            if (!signed_number(line, tokens, at, last, v.v[static_cast<std::size_t>(i)]))
                return false;
            char expected = i < 2 ? ',' : '>';
            if (at >= last || !is_symbol(tokens[at], expected))
                return false;
            if (expected == ',' && comma_without_blank(line, tokens[at].begin))
                sh.comma_without_blank = true;
            ++at;
        }
        v.size = 3;
        sh.bracketed = true;
        sh.components = 3;
        sh.numbers = 3;
    } else {
        if (!signed_number(line, tokens, at, last, v.v[0]))
            return false;
        v.size = 1;
    }
    // Only where nothing after it could carry the expression on.
    if (at < last) {
        const scene_token& next = tokens[at];
        // An operator, a bracket or a further number here might belong to the value, so "64 - 8"
        // and "5*x" are refused rather than read as 64 and 5.
        bool ends = next.kind == token_kind::word ||
                    (next.kind == token_kind::symbol && (next.symbol == ',' || next.symbol == '{' || next.symbol == '}'));
        if (!ends)
            return false;
    }
    v.known = true;
    value = v;
    shape = sh;
    end = at;
    return true;
}

// A scene line as POV-Ray reads it: comments dropped (// to the line end,
// /* ... */ nested and across lines), words, numbers with a decimal point
// only, strings and single symbols; and the values of the vector and number
// expressions that transform lines and corners are written with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class token_kind : std::uint8_t { word, number, symbol, string, directive };

struct scene_token {
    token_kind kind;
    char symbol;  // the character of a symbol
    std::uint32_t begin, end;  // where it stands in the line
};

// Tokens of `line` outside comments. `comment_depth` is the depth of block
// comments open at the line's start and is left at its end's. Returns true
// when a "//" comment runs to the line's end.
bool tokenize_line(std::string_view line, int& comment_depth, std::vector<scene_token>& tokens);

inline std::string_view token_text(std::string_view line, const scene_token& t)
{
    return line.substr(t.begin, t.end - t.begin);
}

// Compares a word of the scene with a keyword in small letters, capitals aside.
inline bool same_word(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i])
            return false;
    }
    return true;
}

// The same for the start of `text`.
inline bool starts_with_word(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && same_word(text.substr(0, prefix.size()), prefix);
}

// True for the word, compared without regard to capitals.
bool is_word(std::string_view line, const scene_token& t, std::string_view word);

// The value of an expression as zandrel would hold it: numbers are taken as
// zandrel reads them (the nearest float to the written text), the
// arithmetic is done in double and every component is then kept as a float.
struct scene_value {
    bool known = false;  // only numbers, x, y, z, vectors and + - * / ( )
    int size = 0;        // 1 for a number, else the components of a vector
    std::array<double, 5> v{};
};

// How a vector written as <...> is made up: its components, and whether
// its numbers stand apart without commas ("<-144 -144 -16>").
struct vector_shape {
    bool bracketed = false;  // written as <...>
    int components = 0;
    int numbers = 0;          // number literals inside the brackets
    bool missing_commas = false;
    bool comma_without_blank = false;  // "64,5": a decimal comma, perhaps
};

// Evaluates tokens[first, last) as one expression.
scene_value evaluate(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                     std::size_t last);

// The same in double precision all through, as POV-Ray works it out: each
// number the double nearest its text, a declared number as the scene's
// declaration gives it. Unknown where a number's text is no number.
scene_value evaluate_exact(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                           std::size_t last);

// Where the expression starting at tokens[first] ends: at a comma or closing
// bracket outside its own brackets, or where a word follows a complete
// operand (the next keyword), or at a brace.
std::size_t expression_end(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                           std::size_t last);

vector_shape shape_of(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                      std::size_t last);

// The forms nearly every line is written in, "<a, b, c>" and "a", read at
// once: their value and shape as evaluate and shape_of give them, and where
// expression_end ends them. False for any other form, left to those three.
bool read_plain_value(std::string_view line, const std::vector<scene_token>& tokens, std::size_t first,
                      scene_value& value, vector_shape& shape, std::size_t& end);

// The numbers the scene declares by name ("#declare Width = 64;"), which an
// expression may use: the latest declaration of a name holds. A name whose
// value is not a plain number, or not known for certain, is declared unknown.
// A bounded number of the latest names is kept.
void declare_number(std::string_view name, bool known, double value);
// With the value as POV-Ray holds it too, in double precision (NaN: not known).
void declare_number(std::string_view name, bool known, double value, double exact);
void forget_declared_numbers();
// The value of a declared number, or null when the name is no number known here.
const double* declared_number(std::string_view name);
const double* declared_exact_number(std::string_view name);

// The float zandrel reads from a number's text, which must stand in a
// NUL-terminated line as a token of it.
float number_value(std::string_view text);

// The length of the space character that text[at] begins: 1 for the blank and
// the C locale's other white space, 2 or 3 for a no-break space and the other
// Unicode spaces in UTF-8, which editors slip in and scenes mean as blanks;
// 0 for anything else.
std::size_t space_at(std::string_view text, std::size_t at);

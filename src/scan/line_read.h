// The shared line read and word read on `pov_in`.
#pragma once

#include "common/scan_rules.h"
#include "driver/input_stream.h"

inline constexpr std::size_t line_capacity = 256;  // 255 characters and the NUL

// Stores up to and including the next line feed, or 255 characters, or what is
// left of the input, then a NUL, and returns how many characters it stored
// (the bytes after the NUL are left unspecified). Fails, returning 0 and
// storing nothing, when the input is at its end or cannot be read; the buffer
// then keeps what it held.
std::size_t read_line(char (&buffer)[line_capacity]);

// Passes over the pieces that line reads would take next, for as long as
// each begins with neither of the two bytes, without storing them; stops at
// the first piece that does, or that is not wholly in the read buffer. The
// scanner uses it for lines it would only compare and reject. Built for the
// checker, it keeps a piece that begins with either byte after blanks, in
// capitals or not, and tells the checker how many line ends it passed.
void skip_pieces_not_starting_with(char first, char second);
// The skips take 64 bytes at a time where the processor has AVX2, and 16
// elsewhere or where fast_readings::wide_skip is off (common/fast_readings.h).

// Pass 1's skip for the converter: as skip_pieces_not_starting_with('b', ' '),
// but a piece that begins with a blank is passed over too unless it begins
// "  b", the one way a blank can begin a box opener.
void skip_pieces_not_opening_boxes();

// Skips white space, line ends included, and takes the next run of non-white
// characters, at most 255 of them; the rest of a longer word stays in the
// input. At the end of the input the word keeps what it held.
void read_word(scan_word& word);

// The next piece in place: what read_line would store next, where it stands
// in the read buffer. The record readers scan such a line where it is
// instead of copying it first. Its text starts at `text`; it is whole in the
// buffer when its line feed stands before `limit`, the buffer's end or 255
// characters on, whichever comes first.
struct piece_in_place {
    const char* text;
    std::size_t length;  // the line feed included
};
struct piece_bounds {
    const char* text;
    const char* limit;
};
inline piece_bounds next_piece_bounds()
{
    const char* text = pov_in.buffer + pov_in.pos;
    std::size_t available = pov_in.end - pov_in.pos;
    return {text, text + (available < line_capacity - 1 ? available : line_capacity - 1)};
}

// Where the line feed at or after `p` lies, if before `limit`: the end of the
// piece, just past it; null otherwise, `p` at or past `limit` included.
const char* find_line_end(const char* p, const char* limit);
inline const char* line_end_in_place(const char* p, const char* limit)
{
    if (p < limit && *p == '\n')  // the common case: the scan ended at the line feed
        return p + 1;
    return find_line_end(p, limit);
}

// The next piece, when it ends in its line feed in the buffer; `text` is null otherwise.
inline piece_in_place find_piece_in_place()
{
    piece_bounds piece = next_piece_bounds();
    const char* end = line_end_in_place(piece.text, piece.limit);
    if (end == nullptr)
        return {nullptr, 0};
    return {piece.text, static_cast<std::size_t>(end - piece.text)};
}

// Moves past the piece, as read_line would, without storing it.
inline void pass_piece(const piece_in_place& piece)
{
    pov_in.pos = static_cast<std::size_t>(piece.text + piece.length - pov_in.buffer);
}

// Stores the piece as read_line would have stored it.
void store_piece(char (&buffer)[line_capacity], const piece_in_place& piece);

// The word read, in place: false, with nothing taken, unless the white space
// before the word and the word itself end within the read buffer and the
// word is shorter than 255 characters; read_word takes every other case.
bool read_word_in_place(scan_word& word);

// The shared line read and word read on `pov_in`.
#pragma once

#include "common/scan_rules.h"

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

// Skips white space, line ends included, and takes the next run of non-white
// characters, at most 255 of them; the rest of a longer word stays in the
// input. At the end of the input the word keeps what it held.
void read_word(scan_word& word);

// A forward reading of the one open scene of its own, line by line, for the
// repairs that must see a group's or a declaration's lines before the
// passes reach them. Its buffer is its own; the scene is read at its own
// position, so the passes' readings are not disturbed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

// A line longer than this is no line a repair reads ahead.
inline constexpr std::size_t longest_lookahead_line = 4096;

struct scene_lookahead {
    std::FILE* file = nullptr;
    std::fpos_t place{};
    std::vector<char> buffer;
    std::size_t pos = 0, end = 0;
    bool at_end = false;
    long line = 1;  // the line that begins at pos
};

// The reading from `start` of the open scene, through a buffer of `size` bytes.
void start_lookahead(scene_lookahead& a, std::FILE* scene, const std::fpos_t& start, std::size_t size);

// The next line without its line end, in the buffer until the next line is
// read; false at the end of the input (the scene's, or a Ctrl-Z, where
// zandrel's input ends), or for a line longer than longest_lookahead_line
// (`too_long`).
bool next_lookahead_line(scene_lookahead& a, std::string_view& text, bool& too_long);

// Passes the lines before `target`.
void skip_lookahead_to(scene_lookahead& a, long target);

// The repairs of the file itself: line ends of a CR alone, which zandrel
// reads as one line, and a Ctrl-Z that ends the scene for zandrel before the
// rest of it. Both change how zandrel reads everything after them, so the
// scene is then checked, and its other lines repaired, as it reads with them
// made: a copy of it, so made, beside the repaired copy, once the check of
// the scene as it is has found that it needs them.
#pragma once

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

struct file_repairs {
    bool line_ends = false;  // each CR alone becomes `line_end`
    bool ctrl_z = false;     // each Ctrl-Z is taken out, or a blank between two characters of a word
    std::string_view line_end = "\r\n";
    // What was done: the lines whose end changed, the Ctrl-Z characters
    // taken out, and the lines changed in all.
    long line_ends_made = 0;
    long ctrl_zs = 0;
    long lines = 0;
    // Those lines as runs of lines, first and last, so that a repair of one
    // of them counts it once; beyond most_runs the last run takes in the rest.
    static constexpr std::size_t most_runs = 65536;
    std::vector<std::pair<long, long>> runs;
};

// Writes the scene, read from `start`, into `into` with the repairs made.
// False when the scene could not be read or `into` written.
bool write_with_file_repairs(std::FILE* scene, const std::fpos_t& start, std::FILE* into, file_repairs& what);

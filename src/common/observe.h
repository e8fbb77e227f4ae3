// What the scene checker learns from the converter's own code as it runs.
//
// The converter is compiled with `observing` false: every hook call stands in
// an `if constexpr (observing)` and is discarded while compiling, so no hook
// is ever defined or called there. zandrel-check compiles the same sources
// with ZANDREL_OBSERVED=1 and defines the hooks (src/check).
#pragma once

#include <cstddef>

#ifndef ZANDREL_OBSERVED
#define ZANDREL_OBSERVED 0
#endif
inline constexpr bool observing = ZANDREL_OBSERVED != 0;

// What the scanner's opener tests found in the line it has just read.
enum class opener { none, box, nested_box, camera, light_source };

enum class transform_op {
    scale_vector,
    scale_uniform,
    rotate_vector,
    rotate_axis,
    rotate_axis_nested,
    translate_vector,
    translate_axis,
    translate_axis_nested,
};

// A line read stored `length` characters; 0 when the input had ended and
// nothing was stored.
void observe_line(const char* text, std::size_t length);
// The scanner passed over lines without reading them, `line_feeds` line ends
// in all; `at_line_start` says whether the last of them ended a line.
void observe_skipped(std::size_t line_feeds, bool at_line_start);
// The word read passed over `line_feeds` line ends and then took a word, or
// found the input at its end.
void observe_word(std::size_t line_feeds, bool found);
// A formatted scan took `numbers` of the `wanted` numbers of its format.
void observe_scan(int numbers, int wanted);
// The scanner's tests on the line it has just read, before any converter runs.
void observe_opener(opener found);
// The scanner is done with the line it read and whatever its converter read.
void observe_step_end();
// The line just read is the box's next transform line.
void observe_transform_line();
// A transform operation ran on that line (past its guard). `took_effect` is
// false for a one-axis rotation or translation without a letter x, y or z.
void observe_transform(transform_op op, bool took_effect);
// A corner line read in place, its six numbers all scanned: observe_line and
// observe_scan(6, 6) at once.
void observe_corner_line_in_place(const char* text, std::size_t length);
// A transform line read in place, its `numbers` all scanned and its
// operation run with effect: observe_line, observe_transform_line,
// observe_scan(numbers, numbers) and observe_transform(op, true) at once.
void observe_transform_in_place(const char* text, std::size_t length, int numbers, transform_op op);
// The brush of box_corners and texture_name is about to be written.
void observe_brush();
void observe_player_start(int x, int y, int z);
void observe_light(int x, int y, int z, int brightness);
// The input ends at a Ctrl-Z; `more_follows` when the file has bytes after it.
void observe_ctrl_z(bool more_follows);

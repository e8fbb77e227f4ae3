// The checker's view of the converter as it runs: the observation hooks,
// defined here, turn what each pass does with each line into findings.
#pragma once

#include <deque>

#include "check/report.h"

// Pass 1 (boxes) is 0, pass 2 (cameras and light sources) is 1. The checker
// runs them side by side, each on a stream of its own: `observed_pass` says
// whose stream is in pov_in, and so whose lines the hooks are seeing.
extern int observed_pass;

struct map_counts {
    long brushes = 0;
    long player_starts = 0;
    long lights = 0;
};
extern map_counts counts;

// Starts afresh; `list` asks for a note on every object that converts.
void reset_observer(bool list);

// The physical line of the scene that the pass reads next: every finding the
// pass still makes is about this line or a later one.
long next_line_of(int pass);

// The pass has read its last line.
void finish_pass(int pass);

// The findings of the pass's finished lines and records, in line order.
std::deque<finding>& findings_of(int pass);

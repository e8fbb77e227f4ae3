// The checker's view of the converter as it runs: the observation hooks,
// defined here, gather what each pass reads into records; each pass's own
// reading of the scene's structure follows it line for line, and the two are
// compared record by record into findings.
#pragma once

#include <cstdio>
#include <deque>
#include <vector>

#include "check/findings/report.h"

// Pass 1 (boxes) is 0, pass 2 (cameras and light sources) is 1. The checker
// runs them side by side, each on a stream of its own: `observed_pass` says
// whose stream is in pov_in, and so whose lines the hooks are seeing.
extern int observed_pass;

extern map_counts counts;

// Starts afresh on the scene, open as `scene` from `start` on, which each
// pass also reads for its structure, at a place of its own; `list` asks for
// a note on every object that converts.
void reset_observer(std::FILE* scene, const std::fpos_t& start, bool list);
void close_observer();

// The first line of the scene whose findings the pass may still add to:
// every finding to come is about this line or a later one.
long next_line_of(int pass);

// The pass has read its last line: its records are compared and its
// findings made.
void finish_pass(int pass);

// The findings of the pass, in line order.
std::deque<finding>& findings_of(int pass);

// Findings about the whole scene, once both passes have finished.
std::vector<finding> scene_findings();

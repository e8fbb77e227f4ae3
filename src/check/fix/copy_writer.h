// --fix: the repaired copy, written as the report is made. It reads the one
// open scene at a place of its own and copies every line that needs no
// repair byte for byte, its line end included; a finding's repair is applied
// when the finding is printed, which is in line order, so the copy is never
// more than the lines before the repair being applied ahead of the report,
// and holds no more of the scene than a buffer and the few lines a repair
// looks at. Repairs of the findings about the whole scene, printed last, are
// applied by a second copy, from the first, when they fall on lines the
// first has passed.
//
// A repair is complete when its finding is printed: the findings of a line
// come when its record is compared, and the report prints a finding only
// once no finding still to come can be about an earlier line. So a repair
// may begin at its finding's line or later, or before it within the lines
// of its own record (none of which a finding printed before it repairs); a
// repair that begins on a line the copy has passed overlaps one before it,
// and is not applied: its warning stays.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/findings/findings.h"

// Starts the copy of the scene open as `scene`, read from `start` on, as
// `name`. The replacement lines end in `line_end`. False, with the reason,
// when the copy's name is refused or no file can be made beside it.
bool open_copy(const char* name, std::FILE* scene, const std::fpos_t& start, std::string_view line_end,
               std::FILE* report, std::string& reason);
bool copy_open();

// For a warning about to be printed: its repair applied if it has one and
// can be, and the note that tells of it (repaired, or not repaired and why)
// put in `note`; false when there is nothing to tell.
bool apply_fix(finding& f, finding& note);

// A repair whose lines come before the findings it answers, known ahead of
// them (a group's transforms, which stand after its members, carried into
// them): the copy makes each of its edits as it reaches the edit's line,
// before any repair after that line, and refuses a later repair that would
// touch its lines; the findings that name `key` (repair::announced_as) tell
// of it as they are printed. False, with why, when it cannot be made: a line
// of it is passed already or held back. The edits are kept until the copy
// has made them.
bool announce_fix(long key, repair r, phrase& why);

// Repairs of findings about the whole scene, once every line finding is
// printed: each finding's note in `notes`, by its place, where it has one
// (notes[i].line < 0: none).
void apply_scene_fixes(std::vector<finding>& found, std::vector<finding>& notes);

// The rest of the scene copied and the copy closed, under the name of its
// own that `made` gives, where it can be checked again. False, with the
// reason, when it could not be written whole: it is then removed.
bool complete_copy(std::string& made, std::string& reason);
// The completed copy put in place under its name; false, with the reason,
// and the copy removed, when the system refuses: nothing is then left under
// the copy's name that was not there before.
bool put_copy_in_place(std::string& reason);
// Leaves the copy unmade, removing what was written of it.
void abandon_copy();

// Repairs whose first line lies from `from` to `to` are not applied: the
// copy checked again with them had a warning of a kind the report has not,
// at line `because`. Set for the copy opened last.
struct held_back {
    long from, to, because;
};
void hold_back(const std::vector<held_back>& windows);
// How many repairs with edits of the scene's text were applied.
long edits_applied();

// What the check tells, as it goes, that the repairs' own checks rest on:
// no box record takes a value that an earlier record left in the
// converter's run-long state (a scan that stops short, a turn without its
// axis), and no camera's or light's record reads lines outside its own
// block. A repair checked where it is made changes only its own record's
// lines and what that record leaves behind.
void note_state_carried();
void note_entity_outside_block();
// Whether the copy must be checked again before it is put in place: a
// repair was applied that was not checked where it was made, or one was
// and the check found what such checks do not weigh.
bool needs_check_of_its_own();
// The scene's line of a line of the copy made last, where repairs wrote
// more lines than they replaced; 0 where that is not known.
long scene_line_of(long copy_line);

// What the copy got: the scene's lines repaired, and the warnings printed
// with no repair applied.
long lines_repaired();
long findings_left();
// Counts lines that the file's own repairs changed before the report began,
// `runs` of them (first, last, in line order): a repair of one of them does
// not count it again.
void add_lines_repaired(long lines, const std::vector<std::pair<long, long>>& runs);

// The line end most of the scene's lines have in these first bytes of it:
// "\r\n" or "\n", and "\r\n" where neither stands.
std::string_view majority_line_end(std::string_view sample);

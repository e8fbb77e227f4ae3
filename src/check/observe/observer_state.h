// The observer's own records, shared by its two halves: what the hooks gather
// from each pass (observer.cpp) and the matching of those records with the
// scene's reading (record_matching.cpp).
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "check/compare/comparisons.h"
#include "check/fix/entity_repairs.h"
#include "check/fix/repairs.h"
#include "check/observe/observer.h"
#include "check/observe/records.h"
#include "check/scene/scene_structure.h"

// --list: a note for every object that converts.
extern bool list_objects;
// A scene that zandrel cannot read at all: lines that end in a CR alone, or
// UTF-16. One warning says so; the rest would all be its consequences.
extern bool cr_only;
extern bool utf16;

// A record and what is known of the scene at its line.
struct tracked_record {
    zandrel_record z;
    bool matched = false;  // the scene's reading found its object there
    object_opening opening;
    bool done = false;     // compared, its findings out
    bool openers_told = false;  // the openers it read as its lines told of
    long last_line = 0;    // the last line it read
    bool within_block = false;  // a camera's or light's: it read only lines of its own block
};

// A box that zandrel does not convert, whose finding waits for the box's
// block to be read whole: --fix may write it anew.
struct waiting_box {
    long line;
    std::uint32_t column;
    std::vector<finding> found;
    // Its opener read as a line of the record of the box at this line,
    // whose block is written anew; 0 for none.
    long freed_by = 0;
};

// What the step being read has seen so far, beyond its record.
struct step_state {
    bool last_read_failed = false;
    int roles_after_word = 0;  // lines still to take the texture word's roles
    bool corner_seen = false;
    scan_seen last_scan;
};

// Where each value of the run-long box state was last set: a scene line, or
// 0 when nothing has set it yet.
struct box_state_sources {
    std::array<long, 6> corners{};  // the box whose corner line gave it
    std::array<long, 3> scale{};
    std::array<long, 3> offsets{};
    long angles = 0;
};

struct group_entry {
    long line;
    group_members members;
    std::vector<long> flattened;  // --fix: boxes of a group in it that its repair takes out
    phrase inner_said;
    // The repair's edits, until the first finding it answers takes them
    // along: the report tells which lines a repair changed by its edits.
    std::vector<scene_edit> edits;
};

struct pass_state {
    long next_line = 1;
    bool at_line_start = true;
    std::uint32_t line_offset = 0;  // where in its line the next piece begins
    std::deque<finding> findings;
    step_state step;
    tracked_record* current = nullptr;  // the record of the step being read
    std::deque<tracked_record*> records;  // waiting for the scene's reading, or kept to look up
    std::vector<std::unique_ptr<tracked_record>> pool;
    std::vector<tracked_record*> spare;
    scene_reading scene;
    long point_entities = 0;
    long first_player_start = 0;  // the line of the camera the game starts the player at
    camera_lines camera_before;   // pass 2: the last camera's lines, for --fix to take out
    std::vector<group_entry> groups;  // pass 1: the groups open in the scene's reading
    // Pass 1: the declarations whose boxes, camera or light zandrel converts where they stand.
    // The map's copy is the scene's where a placement leaves it as declared;
    // one never so placed is told with the scene's findings.
    struct declared_object {
        std::string name;  // the declaration's
        long line;         // where it is declared
        phrase object;  // the first object of it zandrel converts, as named
        long object_line;  // where that object opens
        bool placed_as_declared;
        declared_openers openers;  // the openers of what it converts, for --fix
    };
    std::deque<declared_object> declared_objects;
    std::deque<waiting_box> waiting_boxes;  // pass 1
};

extern std::array<pass_state, 2> pass_states;
extern box_state_sources box_sources;

inline pass_state& pass()
{
    return pass_states[static_cast<std::size_t>(observed_pass)];
}

// Back to an empty record, its buffers kept.
void clear_record(tracked_record& t);

// ---- record_matching.cpp -----------------------------------------------------

// A finding into the pass's findings, in line order.
void put_finding(pass_state& ps, finding f);
// The record not yet matched that a line read at `column` of `line` opened.
tracked_record* record_at(pass_state& ps, long line, std::uint32_t column);
// Its findings and notes out, in line order.
void finish_record(pass_state& ps, tracked_record& t, findings_out& out);
// A box the groups open around it hold.
void count_group_member(pass_state& ps, const zandrel_record& z);
// What each pass's reading of the scene finds, as it finds it.
void take_scene_event(const scene_event& e);
// A box record the scene's reading took whole.
bool take_plain_box(const plain_box& b);
// Reads the scene's structure on through the lines the pass has finished,
// and compares whatever became known.
void follow_scene(pass_state& ps, bool to_the_end);

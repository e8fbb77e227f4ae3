// The repair of a box's own record: the block rewritten whole, from its
// opening line to its closing brace, as one record in the modeller's layout
// that zandrel reads as the scene means the box (record_meaning, box_plan,
// record_text), checked where it is made by the converter's own reading of
// the lines it writes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "box/record_in_place.h"
#include "check/findings/findings.h"
#include "check/observe/records.h"
#include "check/scene/scene_structure.h"

// A box's block as the check found it.
struct record_source {
    long first = 0, close = 0;  // its opening line and the line of its closing brace
    std::uint32_t keyword_column = 0;
    record_level level = record_level::top;
    std::vector<std::string_view> lines;  // their texts, first to close, without line ends
    const box_block* block = nullptr;     // the scene's reading of it; none for a record read whole
    bool texture_named = false;           // its texture block's first word names a texture
    const zandrel_record* z = nullptr;    // what zandrel read from its opening line, if it converts it
};

// A box block the scene's reading hands over, its lines' texts as the
// reading `r` keeps them; `z` what zandrel read from its opening line.
record_source block_source(const box_block& b, const scene_reading& r, const zandrel_record* z);
// A record in the modeller's layout the scene's reading took whole.
record_source plain_source(const plain_box& b, const scene_reading& r, const zandrel_record& z);

// The box's warnings among out[from...]: the first of them to be printed
// gets the repair that rewrites the record, each other one the note that it
// goes with that repair; where the record cannot be rewritten as the scene
// means it, each gets why not. An opener's own repair, where the box's other
// lines are in the modeller's layout, is kept as it is. True when the
// record is written anew.
bool repair_record(findings_out& out, std::size_t from, const record_source& source);

// A box whose opener the record of the box at line `reader` reads as one of
// its lines, where that record is written anew: in the copy zandrel takes
// the box from its own opener. Its warnings in `out` go with that repair
// where the box's lines are a record in the modeller's layout that zandrel
// reads as the scene means; otherwise the box is written anew too, a repair
// applied only with that one.
void repair_freed_box(findings_out& out, const record_source& source, long reader);

// The comparisons of what zandrel read with what the scene means, record by
// record and object by object. Each leaves its findings in `out`; the
// observer puts them in line order.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "check/observe/records.h"
#include "check/scene/scene_structure.h"

// ---- boxes (compare_box.cpp) ----------------------------------------------

// A box zandrel converted, against the box block the scene has on its line.
// The findings of its brush are taken from the record.
void compare_box(zandrel_record& z, const box_block& b, const scene_reading& r, findings_out& out);
// A box record read whole in the modeller's layout: when zandrel read each of
// its lines as what the layout has there, in the plain forms it reads as
// written, the brush is the scene's box and only the brush's own findings
// remain, which this adds; false, and nothing added, otherwise.
bool compare_plain_box(zandrel_record& z, const plain_box& b, const scene_reading& r, findings_out& out);
// A record cut off where zandrel's input ends, while the scene's box goes on
// to its close (past a Ctrl-Z, which the scene reads as a blank, or with
// fewer lines than the record reads): true when the map gets the box all the
// same, the lines read in step, the line read again for the lines missing
// and the box's lines not read changing nothing.
bool cut_off_changes_nothing(const zandrel_record& z, const box_block& b, const scene_reading& r);

// ---- cameras and light sources (compare_entities.cpp) ----------------------

void compare_camera(const zandrel_record& z, const entity_block& e, long first_player_start, findings_out& out);
// `comment_line`: where the block comment the light's first line stands in
// opens, 0 when it stands in none. `named`: what the colour's name means
// there, which --fix may write out.
void compare_light(const zandrel_record& z, const entity_block& e, long comment_line, const colour_meaning& named,
                   findings_out& out);
// Camera and light openers that a camera's or light's record read as one of
// its lines, outside comments.
void report_swallowed_entities(const zandrel_record& z, const scene_reading& r, findings_out& out);

// ---- objects and groups (compare_objects.cpp) -----------------------------

// An object zandrel converted where the scene has none: in a block comment,
// in a piece of a long line, or elsewhere.
void report_phantom(const zandrel_record& z, const scene_reading& r, findings_out& out);
// The same where the opener stands inside a block that holds no objects,
// opening on `block_line`.
void report_phantom_in_block(const zandrel_record& z, long block_line, findings_out& out);
// Where a box zandrel converted stands in the scene: a directive block, a
// hole of a difference, an intersection.
void report_box_context(const zandrel_record& z, const object_opening& o, findings_out& out);
// A box of the scene that zandrel does not convert. `reader` is the record
// that read its line as one of its own, if one did.
// `line` is the text of its line.
void report_lost_box(const object_opening& o, std::string_view line, const zandrel_record* reader, bool utf8_mark,
                     findings_out& out);
// Box openers that a box's record read as one of its lines or as its
// texture word, outside comments: lost, and warned of at their own lines.
// `swallowed_box_opener` tells whether the record read `line` so.
bool swallowed_box_opener(const zandrel_record& z, long line);
void report_swallowed_boxes(const zandrel_record& z, const scene_reading& r, findings_out& out);
// A transform, or a "}" that closes nothing, outside any object.
void report_stray(const stray_statement& s, std::string_view line, findings_out& out);
// A shape other than a box, or an object { } placement.
void report_other_object(const object_opening& o, std::string_view line, findings_out& out);
// An #include at `line`: what POV-Ray places from the files it reads, which
// the map lacks, or why they could not be weighed.
void report_include(const include_outcome& inc, long line, findings_out& out);
// Whether zandrel's second pass takes the camera or light source opened so as one.
bool converts_entity(const object_opening& o, std::string_view line);
// A camera or light source of the scene, as pass 1 sees it: one that does not
// begin its line, or one that stands in a directive block.
void report_entity_context(const object_opening& o, std::string_view line, findings_out& out);

// A group's own transform: `boxes` names the boxes of the group zandrel
// converts (a few, and how many there are in all).
struct group_members {
    std::array<std::string, 3> names;  // the first few, as their opening lines give them
    std::array<long, 3> lines{};       // and the lines they open on
    std::size_t named = 0;
    long boxes = 0;
    long lights = 0;
    // --fix: the repair that carries the top group's transforms into what
    // it holds, announced to the copy under the top group's line; or why
    // there is none.
    long carried_as = 0;
    phrase carried_said;
    std::vector<phrase> not_carried;
};
void report_group_transform(const group_transform& g, std::string_view line, const group_members& members,
                            findings_out& out);

// A box record as zandrel read it lined up against the box block of the
// scene: which line each of its seven reads took, whether that is the line
// the modeller's layout has there, and what the box gets from it. What the
// lining up finds is data; compare_box.cpp chooses the findings from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "check/findings/findings.h"
#include "check/observe/records.h"
#include "check/scene/scene_structure.h"

// A transform's effect in zandrel's own terms: the factors, the angles handed
// to the turn (the y angle negated), or the offsets.
struct effect {
    transform_kind kind = transform_kind::scale;
    bool known = false;
    std::array<double, 3> v{};
};

bool is_identity(const effect& e);
// What the scene means by a transform statement.
effect meaning_of(const written_transform& w);
transform_kind kind_of(transform_op op);
// What zandrel did with a transform line: its effects that change the box.
std::vector<effect> effects_of(const transform_slot& t);

// The items of the box's block on a line.
std::uint16_t items_on(const box_block& b, long line);
// The corners the scene gives, when it gives them as zandrel could read them.
bool corners_meant(const box_block& b, std::array<float, 6>& values);

// The record in the modeller's layout all through, each line holding what
// the layout has there, in the plain forms zandrel reads as written: the box
// is exactly the scene's, and nothing needs working out.
bool reads_as_written(const zandrel_record& z, const box_block& b);
// The same for one transform line in a plain form.
bool reads_as_written(const transform_slot& t, const written_transform& w);
// The block with every plain value worked out from its line's text.
box_block resolved(const box_block& b, const scene_reading& r);

// What the box loses by reads out of step.
struct losses {
    bool corners = false;
    bool texture = false;
    std::vector<const written_transform*> transforms;  // not applied, or not as the scene says
    std::vector<long> extra;                            // lines applied that are not the box's
    bool any() const { return corners || texture || !transforms.empty() || !extra.empty(); }
};

// How the texture word zandrel took stands against the scene's texture name.
enum class texture_reading : std::uint8_t {
    right,
    cut,         // the scene's name, longer than a word zandrel reads
    other_word,  // another word of the name's line, read in step
    no_name,     // the block's first word names no texture
    lost,        // read out of step
};

// A transform line read in step whose effect is not the scene's.
struct transform_misread {
    std::size_t slot;  // in the record's transforms
    const written_transform* written;
    effect meant;
};

struct box_lineup {
    bool corners_misread = false;  // the corner line, read in step, gives other corners
    texture_reading texture = texture_reading::right;
    std::vector<transform_misread> misreads;
    // The first read that took another line than the layout's, and what the
    // scene has on that line.
    std::optional<std::size_t> misfit;
    phrase misfit_line{};
    losses lost;
};

// Lines up a record read in full against its complete block.
box_lineup line_up(const zandrel_record& z, const box_block& b);

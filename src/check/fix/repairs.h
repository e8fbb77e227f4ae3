// The repairs the comparisons attach to their findings, made from what the
// finding itself is made of: objects zandrel would convert where the scene
// has none, openers written otherwise, and the byte-order mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "check/findings/findings.h"
#include "check/observe/records.h"
#include "check/scene/scene_structure.h"

// The edit that keeps zandrel from taking the opener of kind `kind` at
// `column` of line `line` (0, or where a piece of a longer line begins), a
// line of `length` characters without its line end,
// with POV-Ray reading the line as before: the line indented by one blank;
// in a piece of a longer line, which stands in a comment, the keyword's
// first letter as a capital, so that the later pieces stay where they are.
// Nothing when neither can be written (why says so).
std::optional<scene_edit> not_taken_edit(long line, std::uint32_t column, std::size_t length, opener kind,
                                         bool in_comment, phrase& why);

// An object zandrel converts where the scene has none, read by record `z`.
void repair_not_taken(finding& f, const zandrel_record& z, bool in_comment);
// The same for a camera or light source whose opening `o` pass 1 sees on
// `line`.
void repair_entity_not_taken(finding& f, const object_opening& o, std::string_view line);

// The openers of a declaration that zandrel converts, gathered as they come.
struct declared_openers {
    std::vector<scene_edit> edits;
    std::vector<phrase> why_not;  // one that cannot be changed, or too many
};
void add_declared_opener(declared_openers& d, std::optional<scene_edit> edit, const phrase& why);
void repair_declared(finding& f, const declared_openers& d, const std::string& name);

// An opener written otherwise, at the start of `line` (its opening `o`):
// rewritten as zandrel reads it, where the rest of its record is in the
// modeller's layout.
void repair_near_miss(finding& f, std::string_view line, const object_opening& o, object_choice kind);

// A byte-order mark before the opener on line 1 of kind `kind`.
void repair_mark(finding& f, object_choice kind);

// Whether the lines after a repaired opener are a record in the modeller's
// layout that zandrel reads as the scene means, so that the opener alone
// needs writing: its fixed lines, vectors of plain numbers, and, for a box,
// a brush that the map compilers take (the converter's own arithmetic
// tells), for a camera or light a point within the map's range.
#pragma once

#include <string_view>
#include <vector>

#include "check/findings/findings.h"

// How many lines the record has after its opener.
std::size_t record_lines_after(record_after kind);

// `lines` are those lines, each with its line end; `opener` is the opener
// line as repaired. The converter's state is left as it was.
bool reads_as_written(record_after kind, std::string_view opener, const std::vector<std::string_view>& lines);

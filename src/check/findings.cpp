/*
 * Looks up the name, severity and text of a finding or part by using its id, unchecked, as an
 * index into one of two tables expanded from the same .def, so the enumerators must run from 0 in
 * the order of the entries.
 */
#include "check/findings.h"

#include <array>

namespace {

struct finding_kind {
    std::string_view name;
    severity level;
    std::string_view text;
};

struct part_kind {
    std::string_view name;
    std::string_view text;
};

constexpr finding_kind findings[] = {
#define FINDING(id, severity_, text) {#id, severity::severity_, text},
#define PART(id, text)
#include "check/findings.def"
#undef FINDING
#undef PART
};

// FINDING expands to nothing here, so parts are numbered from 0 however the findings stand between
// them.
constexpr part_kind parts[] = {
#define FINDING(id, severity, text)
#define PART(id, text) {#id, text},
#include "check/findings.def"
#undef FINDING
#undef PART
};

const finding_kind& kind(finding_id id)
{
    return findings[static_cast<std::size_t>(id)];
}

}  // namespace

severity severity_of(finding_id id)
{
    return kind(id).level;
}

std::string_view template_of(finding_id id)
{
    return kind(id).text;
}

std::string_view template_of(part_id id)
{
    return parts[static_cast<std::size_t>(id)].text;
}

std::string_view name_of(finding_id id)
{
    return kind(id).name;
}

std::string_view name_of(part_id id)
{
    return parts[static_cast<std::size_t>(id)].name;
}

std::size_t finding_kinds()
{
    return std::size(findings);
}

std::size_t part_kinds()
{
    return std::size(parts);
}

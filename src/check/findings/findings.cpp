/*
 * Holds the tables behind the ids and the functions that build findings. The templates part,
 * make_finding and add turn each value into a finding_arg through the arg_of overloads, gather
 * them in order with args_of, and end in the plain functions here. Arguments are taken by value
 * and moved on, so a finding owns all it refers to and a copy of it copies the whole tree.
 */
#include "check/findings/findings.h"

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

// The macro parameter is severity_ with an underscore because one named severity would also
// replace the type name before the "::".
constexpr finding_kind findings[] = {
#define FINDING(id, severity_, text) {#id, severity::severity_, text},
#define PART(id, text)
#include "check/findings/findings.def"
#undef FINDING
#undef PART
};

constexpr part_kind parts[] = {
#define FINDING(id, severity, text)
#define PART(id, text) {#id, text},
#include "check/findings/findings.def"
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

// Defined here, where finding_arg is complete; where phrase is declared, the element type of its
// vector is not.
phrase::phrase() = default;
phrase::phrase(part_id id_, std::vector<finding_arg> args_) : id(id_), args(std::move(args_)) {}
phrase::phrase(phrase&&) noexcept = default;
phrase::phrase(const phrase&) = default;
phrase& phrase::operator=(phrase&&) noexcept = default;
phrase& phrase::operator=(const phrase&) = default;
phrase::~phrase() = default;

finding_arg::finding_arg(long long n) : value(n) {}
finding_arg::finding_arg(double v) : value(v) {}
finding_arg::finding_arg(std::string text) : value(std::move(text)) {}
finding_arg::finding_arg(phrase part) : value(std::move(part)) {}
finding_arg::finding_arg(std::vector<phrase> parts) : value(std::move(parts)) {}
finding_arg::finding_arg(finding_arg&&) noexcept = default;
finding_arg::finding_arg(const finding_arg&) = default;
finding_arg& finding_arg::operator=(finding_arg&&) noexcept = default;
finding_arg& finding_arg::operator=(const finding_arg&) = default;
finding_arg::~finding_arg() = default;

finding::finding() = default;
finding::finding(finding_id id_, long line_, std::vector<finding_arg> args_)
    : id(id_), line(line_), args(std::move(args_))
{
}
finding::finding(finding&&) noexcept = default;
finding::finding(const finding&) = default;
finding& finding::operator=(finding&&) noexcept = default;
finding& finding::operator=(const finding&) = default;
finding::~finding() = default;

finding_arg whole_number_arg(long long n)
{
    return finding_arg(n);
}

finding_arg arg_of(double v)
{
    return finding_arg(v);
}

// Copies the characters, so that the finding may outlive the buffer the view looks into.
finding_arg arg_of(std::string_view text)
{
    return finding_arg(std::string(text));
}

// Without this overload a string literal would be ambiguous between string_view and std::string.
// The text must not be null.
finding_arg arg_of(const char* text)
{
    return finding_arg(std::string(text));
}

finding_arg arg_of(std::string text)
{
    return finding_arg(std::move(text));
}

finding_arg arg_of(phrase p)
{
    return finding_arg(std::move(p));
}

finding_arg arg_of(std::vector<phrase> list)
{
    return finding_arg(std::move(list));
}

finding_arg arg_of(finding_arg a)
{
    return a;
}

// Empty despite the count, which only reserves room so that args_of appends without reallocating.
std::vector<finding_arg> no_args(std::size_t count)
{
    std::vector<finding_arg> args;
    args.reserve(count);
    return args;
}

void append_arg(std::vector<finding_arg>& args, finding_arg a)
{
    args.push_back(std::move(a));
}

phrase make_phrase(part_id id, std::vector<finding_arg> args)
{
    return phrase(id, std::move(args));
}

// Given as an argument, the empty list prints nothing under a plain directive but still fills its
// index, so the arguments after it keep theirs.
std::vector<phrase> no_part()
{
    return {};
}

// The line comes first here and the id first in the constructor.
finding make_finding_of(long line, finding_id id, std::vector<finding_arg> args)
{
    return finding(id, line, std::move(args));
}

// The reference points into the vector: attach notes or a repair through it before the next
// finding is added, which may reallocate and leave it dangling.
finding& add_finding(findings_out& out, finding f)
{
    out.push_back(std::move(f));
    return out.back();
}

// The checker's findings as data: each kind declared once in findings.def,
// with its severity and the template of its text; a finding is its kind, its
// line and the arguments of its template, and report.cpp alone makes text of
// them. The code that finds a difference says which kind and with what, and
// attaches what belongs to the finding (its notes) to the finding add()
// returns, so that whatever acts on a finding reads data, never a sentence.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

enum class finding_id : std::uint16_t {
#define FINDING(id, severity, text) id,
#define PART(id, text)
#include "check/findings/findings.def"
#undef FINDING
#undef PART
};

// The pieces of text a finding takes as arguments.
enum class part_id : std::uint16_t {
#define FINDING(id, severity, text)
#define PART(id, text) id,
#include "check/findings/findings.def"
#undef FINDING
#undef PART
};

enum class severity : std::uint8_t { warning, note };

severity severity_of(finding_id id);
// The template, and the name the tests and the scenes' expectations use.
std::string_view template_of(finding_id id);
std::string_view template_of(part_id id);
std::string_view name_of(finding_id id);
std::string_view name_of(part_id id);

struct finding_arg;

// A part with its own arguments.
struct phrase {
    part_id id{};
    std::vector<finding_arg> args;

    // Out of line, as for the other two: findings are few, the places that
    // make them many.
    phrase();
    phrase(part_id id, std::vector<finding_arg> args);
    phrase(phrase&&) noexcept;
    phrase(const phrase&);
    phrase& operator=(phrase&&) noexcept;
    phrase& operator=(const phrase&);
    ~phrase();
};

// An argument: a whole number (also what a %select or %plural picks by), a
// scene number, a text, a part, or parts (none, or a list to be joined).
struct finding_arg {
    std::variant<long long, double, std::string, phrase, std::vector<phrase>> value;

    explicit finding_arg(long long n);
    explicit finding_arg(double v);
    explicit finding_arg(std::string text);
    explicit finding_arg(phrase part);
    explicit finding_arg(std::vector<phrase> parts);
    finding_arg(finding_arg&&) noexcept;
    finding_arg(const finding_arg&);
    finding_arg& operator=(finding_arg&&) noexcept;
    finding_arg& operator=(const finding_arg&);
    ~finding_arg();
};

// A change of the scene's text that removes a finding's cause, as a
// compiler's fix-it: lines `first` to `last` replaced by `lines` (each
// without its line end; `last` one before `first` puts them in before line
// `first`), or, `in_line`, the bytes of line `first` from `column` on, which
// must begin with `was`, replaced by `now`, the line's own end kept.
struct scene_edit {
    long first = 0;
    long last = 0;
    std::vector<std::string> lines;
    bool in_line = false;
    std::size_t column = 0;
    std::string was, now;
    // A column not known where the finding is made: the first place after
    // the line's first piece where zandrel begins a piece of it (a multiple
    // of 255) and `was` stands.
    static constexpr std::size_t at_a_piece = static_cast<std::size_t>(-1);
};

// What the lines after an edited opener must be for the repair to hold: a
// record in the modeller's layout, which zandrel then reads as written.
enum class record_after : std::uint8_t { any, box, camera, light };

// A finding's repair: made where the finding is made, applied by --fix in
// one place (check/fix/copy_writer) when the finding is printed.
struct repair {
    std::vector<scene_edit> edits;  // in line order, none on another's lines
    record_after record = record_after::any;
    phrase said;  // what its note "repaired: ..." says
    // Checked where it is made: what zandrel reads of the lines it writes,
    // and of the lines around them, is known to be what the scene means, so
    // that a copy whose repairs are all so checked needs no check of its own.
    bool verified = false;
    // A finding that the repair of another finding removes, the repair whose
    // first edit is at this line: repaired when that one is applied.
    long part_of = 0;
    // Applied only with the repair whose first edit is at this line, tried just before it.
    long needs = 0;
    // Not 0: the edits are those of the repair announced to the copy under
    // this key before its findings came (announce_fix), which the copy makes
    // as it reaches their lines; this finding's note tells of it.
    long announced_as = 0;
};

struct finding {
    finding_id id{};
    long line = 0;  // the scene line it is about; 0 for the whole scene
    std::vector<finding_arg> args;
    std::vector<finding> notes;  // related lines, printed right after it
    // Its repair, if it has one; else, when one was looked for but cannot be
    // written, why not (a phrase).
    std::vector<repair> fix;
    std::vector<phrase> no_fix;

    finding();
    finding(finding_id id, long line, std::vector<finding_arg> args);
    finding(finding&&) noexcept;
    finding(const finding&);
    finding& operator=(finding&&) noexcept;
    finding& operator=(const finding&);
    ~finding();

    bool is_warning() const { return severity_of(id) == severity::warning; }
};

using findings_out = std::vector<finding>;

// The indices the templates' %select of an object's kind takes.
enum object_choice : int { choose_box, choose_camera, choose_light, choose_object };

// ---- making findings --------------------------------------------------------
// Out of line, so that each call site stays a few calls: findings are few,
// call sites many.

finding_arg whole_number_arg(long long n);
finding_arg arg_of(double v);
finding_arg arg_of(std::string_view text);
finding_arg arg_of(const char* text);
finding_arg arg_of(std::string text);
finding_arg arg_of(phrase p);
finding_arg arg_of(std::vector<phrase> list);
finding_arg arg_of(finding_arg a);

// Whole numbers, and the choices a %select takes.
template <typename T>
    requires std::integral<T> || std::is_enum_v<T>
finding_arg arg_of(T n)
{
    return whole_number_arg(static_cast<long long>(n));
}

std::vector<finding_arg> no_args(std::size_t count);
void append_arg(std::vector<finding_arg>& args, finding_arg a);

template <typename... A>
std::vector<finding_arg> args_of(A&&... args)
{
    std::vector<finding_arg> out = no_args(sizeof...(A));
    (append_arg(out, arg_of(std::forward<A>(args))), ...);
    return out;
}

phrase make_phrase(part_id id, std::vector<finding_arg> args);

template <typename... A>
phrase part(part_id id, A&&... args)
{
    return make_phrase(id, args_of(std::forward<A>(args)...));
}

// No part: an optional piece of a text left out.
std::vector<phrase> no_part();

finding make_finding_of(long line, finding_id id, std::vector<finding_arg> args);
finding& add_finding(findings_out& out, finding f);

template <typename... A>
finding make_finding(long line, finding_id id, A&&... args)
{
    return make_finding_of(line, id, args_of(std::forward<A>(args)...));
}

template <typename... A>
finding& add(findings_out& out, long line, finding_id id, A&&... args)
{
    return add_finding(out, make_finding_of(line, id, args_of(std::forward<A>(args)...)));
}

// How many kinds of finding and of part the table declares: the ids run
// from 0 to one below.
std::size_t finding_kinds();
std::size_t part_kinds();

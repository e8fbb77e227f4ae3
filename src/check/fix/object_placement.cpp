/*
 * Replaces the placement of a declared box, "object { NAME transforms }", with a box record
 * written out where the placement puts it. keep_declared_box reads each declaration ahead in the
 * scene; repair_placement later looks it up by name and composes the declaration's transforms with
 * the placement's. Both draw on one reading that only goes forward, so they must be called in the
 * order of the scene's lines, between start_placement_reading and stop_placement_reading. Where
 * something cannot be read or carried over, the finding gets a phrase saying why instead of a fix.
 */
#include "check/fix/object_placement.h"

#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/fix/box_plan.h"
#include "check/fix/compose.h"
#include "check/fix/copy_writer.h"
#include "check/fix/number_text.h"
#include "check/fix/record_text.h"
#include "check/fix/scene_lookahead.h"
#include "check/scene/scene_state.h"
#include "check/scene/scene_tokens.h"

namespace {

// ---- the reading --------------------------------------------------------------

constexpr std::size_t reading_buffer = 64 * 1024;

// A declaration's box as --fix writes it out: its corners, its texture and
// its transforms; or why it cannot be.
struct declared_box {
    std::string name;
    long line = 0;  // of the declaration
    bool again = false;  // the name declared as a box before as well
    bool read = false;
    phrase why;
    vec3 corner1{}, corner2{};
    std::string texture_name, texture_extra;
    std::vector<transform_step> steps;
    std::size_t before_texture = 0;  // the steps written before the texture block
};

scene_lookahead ahead;
// By name, the last declaration of each; the oldest names forgotten first.
std::unordered_map<std::string, declared_box> kept;
// Holds the same names as `kept`, each once, in the order they were entered; a name declared again
// keeps its old place. The two must change together, or the wrong entry is dropped at the limit.
std::deque<std::string> kept_order;

// ---- the lines read and their tokens --------------------------------------------

struct token_at {
    std::size_t line;  // index among the lines read
    scene_token t;
};

// Consecutive scene lines with the tokens of all of them in one list, so that a construct can run
// over line ends. Tokens name their line by index, which stays good while `lines` grows.
struct lines_read {
    long first_line = 0;
    std::vector<std::string> lines;
    std::vector<int> depth_before, depth_after;  // block comments open
    std::vector<token_at> tokens;
    int comments = 0;

    long line_of(std::size_t index) const { return first_line + static_cast<long>(index); }
    // The view points into `lines`: use it up before another line is read, since growing the
    // vector can move the strings and leave it dangling.
    std::string_view text(std::size_t i) const { return token_text(lines[tokens[i].line], tokens[i].t); }
    // Past the last token the answer is false, here and in is_word, so callers can look ahead
    // without checking the range first.
    bool is_sym(std::size_t i, char c) const { return i < tokens.size() && is_symbol(tokens[i].t, c); }
    bool is_word(std::size_t i, std::string_view w) const
    {
        return i < tokens.size() && tokens[i].t.kind == token_kind::word && text(i) == w;
    }
};

// One more line into `g`; false when there is none to read.
bool read_line(lines_read& g)
{
    std::string_view text;
    bool too_long = false;
    if (!next_lookahead_line(ahead, text, too_long))
        return false;
    const std::size_t index = g.lines.size();
    g.lines.emplace_back(text);
    g.depth_before.push_back(g.comments);
    std::vector<scene_token> tokens;
    tokenize_line(g.lines.back(), g.comments, tokens);
    g.depth_after.push_back(g.comments);
    for (const scene_token& t : tokens)
        g.tokens.push_back({index, t});
    return true;
}

// Line `line` read as the first of `g`; false when the reading has passed it.
bool read_from(long line, lines_read& g)
{
    // Lines taken by an earlier call are gone, even when that call gave up, so a construct that
    // starts among them cannot be read any more.
    if (ahead.file == nullptr || line < ahead.line)
        return false;
    skip_lookahead_to(ahead, line);
    g.first_line = line;
    // The line is compared again after the skip, so that a skip that stopped elsewhere gives false
    // and not a wrong first line.
    return ahead.line == line && read_line(g);
}

// The "}" that closes the "{" at tokens[open], lines read on as far as
// `most` lines; tokens.size() when none does.
std::size_t read_to_close(lines_read& g, std::size_t open, long most)
{
    for (;;) {
        // Counts afresh from the open brace in each round, since the line just read may bring the
        // closing one. In "{ a { b } }" the depth goes 1, 2, 1, 0, and the last brace is the
        // answer.
        int depth = 0;
        for (std::size_t i = open; i < g.tokens.size(); ++i) {
            if (g.is_sym(i, '{'))
                ++depth;
            else if (g.is_sym(i, '}') && --depth == 0)
                return i;
        }
        // The limit is on all the lines in `g`, those before the open brace included.
        if (static_cast<long>(g.lines.size()) >= most || !read_line(g))
            return g.tokens.size();
    }
}

// ---- values ----------------------------------------------------------------------

// A number as POV-Ray reads it, with its sign, plain: digits and a point.
bool take_number(const lines_read& g, std::size_t& i, double& value)
{
    // Works on a copy of the index, so that a failed try leaves `i` where it was and the caller
    // can try another form from there.
    std::size_t at = i;
    const bool negative = g.is_sym(at, '-');
    if (negative || g.is_sym(at, '+'))
        ++at;
    if (at >= g.tokens.size() || g.tokens[at].t.kind != token_kind::number)
        return false;
    // Turns down a number with an exponent, such as 1e3, since only digits and a point count as
    // plain.
    const std::optional<double> plain = plain_number_value(g.text(at));
    if (!plain)
        return false;
    value = negative ? -*plain : *plain;
    i = at + 1;
    return true;
}

// "<a, b, ...>" of `count` numbers.
bool take_vector(const lines_read& g, std::size_t& i, std::size_t count, std::array<double, 12>& v)
{
    std::size_t at = i;
    if (!g.is_sym(at++, '<'))
        return false;
    // Each number is taken together with the sign due after it, so a vector of another length
    // fails: with three numbers wanted, "<1, 2>" stops at the ">" where a comma is due. `v` may be
    // partly filled by then, but `i` has not moved.
    for (std::size_t k = 0; k < count; ++k)
        if (!take_number(g, at, v[k]) || !g.is_sym(at++, k + 1 < count ? ',' : '>'))
            return false;
    i = at;
    return true;
}

int axis_of(std::string_view word)
{
    return word == "x" ? 0 : word == "y" ? 1 : word == "z" ? 2 : -1;
}

// A transform at tokens[i] in plain numbers: "<a, b, c>", a number (for all
// three axes, as POV-Ray takes one), "a*x", "x*a", "-x", or a matrix of
// twelve numbers.
bool take_step(const lines_read& g, std::size_t& i, transform_step& step)
{
    const transform_kind kind = transform_kind_of(g.text(i));
    std::size_t at = i + 1;
    std::array<double, 12> v{};
    if (kind == transform_kind::matrix) {
        if (!take_vector(g, at, 12, v))
            return false;
        step = matrix_step(v);
        i = at;
        return true;
    }
    vec3 three{};
    if (take_vector(g, at, 3, v)) {
        three = {v[0], v[1], v[2]};
    } else {
        double n = 1;
        int axis = -1;
        if (take_number(g, at, n)) {
            // A "*" with no axis after it is left standing: "scale 2*3" takes the 2 for all axes,
            // and the caller then meets "*" where a transform is due and refuses.
            if (g.is_sym(at, '*') && at + 1 < g.tokens.size() && (axis = axis_of(g.text(at + 1))) >= 0)
                at += 2;
        } else {
            // take_number left `at` alone, so a minus sign is still there to be read before the
            // axis. "-x*2" starts with n = -1 and ends with n = -2 on the x axis.
            const bool negative = g.is_sym(at, '-');
            at += negative ? 1 : 0;
            if (at >= g.tokens.size() || (axis = axis_of(g.text(at))) < 0)
                return false;
            ++at;
            n = negative ? -1 : 1;
            if (g.is_sym(at, '*')) {
                ++at;
                double factor = 0;
                if (!take_number(g, at, factor))
                    return false;
                n *= factor;
            }
        }
        // Without an axis the number goes to all three, so 2 gives <2, 2, 2>; with one the others
        // are 0, so 2*y gives <0, 2, 0>.
        three = axis < 0 ? vec3{n, n, n} : vec3{0, 0, 0};
        if (axis >= 0)
            three[static_cast<std::size_t>(axis)] = n;
    }
    switch (kind) {
    case transform_kind::scale: step = scale_step(three); break;
    case transform_kind::rotate: step = rotate_step(three); break;
    case transform_kind::translate: step = translate_step(three); break;
    default: return false;
    }
    i = at;
    return true;
}

bool is_step_word(std::string_view word)
{
    return word == "scale" || word == "rotate" || word == "translate" || word == "matrix";
}

// ---- the declaration ----------------------------------------------------------------

// The texture block's content after its name, tokens (name, close): each
// line's part from its first token to its last, joined by a blank.
bool texture_rest(const lines_read& g, std::size_t name, std::size_t close, std::string& rest)
{
    rest.clear();
    for (std::size_t i = name + 1; i < close;) {
        const std::size_t line = g.tokens[i].line;
        // A directive in the rest, or a line of it that ends inside a block comment, makes the
        // whole text refused.
        if (g.depth_after[line] != 0 || g.tokens[i].t.kind == token_kind::directive)
            return false;
        std::size_t last = i;
        while (last + 1 < close && g.tokens[last + 1].line == line) {
            if (g.tokens[++last].t.kind == token_kind::directive)
                return false;
        }
        if (!rest.empty())
            rest += ' ';
        // Cut from the source line, so spacing and comments between two tokens stay as written,
        // while what stands after the last token is left out.
        rest += g.lines[line].substr(g.tokens[i].t.begin, g.tokens[last].t.end - g.tokens[i].t.begin);
        i = last + 1;
    }
    return true;
}

// "#declare NAME = box { corners, texture and transforms }" read from its
// line into `d`; false, with d.why, for anything else.
bool read_declaration(declared_box& d)
{
    lines_read g;
    auto not_read = [&] {
        d.why = part(part_id::declared_box_not_read, d.name, d.line, most_declaration_lines);
        return false;
    };
    if (!read_from(d.line, g))
        return not_read();
    std::size_t key = 0;
    // Only the first line has been read here, so the directive, the name and the "=" must all
    // stand on it, though other tokens may come before them.
    while (key < g.tokens.size() && g.tokens[key].line == 0 &&
           !(g.tokens[key].t.kind == token_kind::directive && (g.text(key) == "#declare" || g.text(key) == "#local") &&
             g.is_word(key + 1, d.name) && g.is_sym(key + 2, '=')))
        ++key;
    if (key >= g.tokens.size() || g.tokens[key].line != 0)
        return not_read();
    // Its box may stand on the lines after it.
    while (g.tokens.size() < key + 5 && static_cast<long>(g.lines.size()) < most_declaration_lines && read_line(g)) {
    }
    if (!g.is_word(key + 3, "box") || !g.is_sym(key + 4, '{'))
        return not_read();
    const std::size_t close = read_to_close(g, key + 4, most_declaration_lines);
    if (close >= g.tokens.size())
        return not_read();
    std::size_t i = key + 5;
    std::array<double, 12> a{}, b{};
    if (!take_vector(g, i, 3, a))
        return not_read();
    // The comma between the corners may be missing.
    if (g.is_sym(i, ','))
        ++i;
    if (!take_vector(g, i, 3, b))
        return not_read();
    d.corner1 = {a[0], a[1], a[2]};
    d.corner2 = {b[0], b[1], b[2]};
    bool textured = false;
    while (i < close) {
        const std::string_view word = g.text(i);
        const long line = g.line_of(g.tokens[i].line);
        if (g.tokens[i].t.kind == token_kind::word && word == "texture" && g.is_sym(i + 1, '{') && !textured) {
            const std::size_t end = read_to_close(g, i + 1, most_declaration_lines);
            const std::size_t name = i + 2;
            // The block must open with a name: a word followed by "{", as in "texture { pigment {
            // ... } }", is a texture written out in place and is not taken.
            if (end >= close || name >= end || g.tokens[name].t.kind != token_kind::word || g.is_sym(name + 1, '{') ||
                !texture_rest(g, name, end, d.texture_extra))
                return not_read();
            d.texture_name = g.text(name);
            // Splits the steps at the texture block: "scale 2 texture { T } rotate 90*y" gives 1.
            // texture_keeping needs this, because a transform moves only what is written before
            // it.
            d.before_texture = d.steps.size();
            textured = true;
            i = end + 1;
            continue;
        }
        transform_step step{};
        if (g.tokens[i].t.kind == token_kind::word && is_step_word(word)) {
            if (!take_step(g, i, step) || d.steps.size() == most_declared_steps)
                return not_read();
            d.steps.push_back(step);
            continue;
        }
        // A second texture block ends here too, since the branch above takes just the first.
        d.why = part(part_id::declared_box_holds, d.name, d.line, std::string(word), line);
        return false;
    }
    if (!textured)
        return not_read();
    return true;
}

// ---- the placement --------------------------------------------------------------------

// The texture text that keeps the pattern where POV-Ray puts it: the
// texture had the box's transforms after its block and the placement's, and
// the record gives it `record`'s; what it needs beyond those. None when it
// cannot be written.
std::optional<std::string> texture_keeping(const declared_box& d, const std::vector<transform_step>& placed,
                                           const box_plan& plan)
{
    // Nothing stood before the texture block, so the texture went through the same transforms as
    // the box, which the record gives it again. Only corners that were turned leave a turn to add;
    // otherwise the empty string says that nothing is needed.
    if (d.before_texture == 0)
        return plan.form == box_form::turned_corners ? transform_words(plan.texture_turn) : std::string();
    std::vector<transform_step> after(d.steps.begin() + static_cast<long>(d.before_texture), d.steps.end());
    after.insert(after.end(), placed.begin(), placed.end());
    // The record's transforms also act on the texture, after its own text, so they are undone in
    // advance. With "scale 2" before the texture, no other transforms and a record that scales by
    // 2, the texture needs a scale of 0.5. A transform without an inverse cannot be undone.
    const std::optional<affine> undo = invert_transform(compose_lines(plan.lines));
    if (!undo)
        return std::nullopt;
    const affine needed = chain_transforms(compose_steps(after), *undo);
    const decomposition parts = decompose_transform(needed);
    // Separate transform words are preferred; a transform that does not split into them is written
    // as a matrix.
    return parts.failure == decompose_failure::none ? transform_words(parts.lines) : matrix_words(needed);
}

}  // namespace

void start_placement_reading(std::FILE* scene, const std::fpos_t& start)
{
    start_lookahead(ahead, scene, start, reading_buffer);
    kept.clear();
    kept_order.clear();
}

void stop_placement_reading()
{
    // With no file in `ahead`, keep_declared_box and repair_placement return at once until a new
    // reading is started.
    ahead = scene_lookahead{};
    kept = {};
    kept_order = {};
}

void keep_declared_box(const object_opening& box)
{
    if (!copy_open() || ahead.file == nullptr || box.declared_as.empty())
        return;
    auto known = kept.find(box.declared_as);
    if (known != kept.end() && known->second.line == box.declared_at)
        return;  // a box more of a declaration read
    if (known == kept.end()) {
        // At the limit the name entered first gives way; a later placement of it is refused as a
        // declaration not read.
        if (kept.size() == most_declared_boxes) {
            kept.erase(kept_order.front());
            kept_order.pop_front();
        }
        kept_order.push_back(box.declared_as);
        known = kept.emplace(box.declared_as, declared_box{}).first;
    } else {
        // Starts from an empty record so that nothing of the earlier declaration remains. `again`
        // then makes repair_placement refuse the name, however well this declaration reads.
        known->second = declared_box{};
        known->second.again = true;
    }
    declared_box& d = known->second;
    d.name = box.declared_as;
    d.line = box.declared_at;
    if (box.flow != flow_kind::none || box.in_block)
        d.why = part(part_id::declared_box_not_read, d.name, d.line, most_declaration_lines);
    else
        d.read = read_declaration(d);
    // A reading given up halfway leaves the steps taken until then; repair_placement checks `read`
    // before it would use them.
    if (!d.read)
        d.steps.clear();
}

void repair_placement(finding& f, const object_opening& o)
{
    if (!copy_open() || ahead.file == nullptr)
        return;
    auto refuse = [&](phrase why) { f.no_fix.push_back(std::move(why)); };
    if (o.in_block || o.flow != flow_kind::none)
        return refuse(part(part_id::placement_where, o.in_block ? 0 : 1));
    const auto known = kept.find(o.placed);
    // The name alone is not enough: the line must match too, or the placement would be repaired
    // from another declaration of the same name.
    if (known == kept.end() || known->second.line != o.placed_declared_at)
        return refuse(part(part_id::declared_box_not_read, o.placed, o.placed_declared_at, most_declaration_lines));
    const declared_box* d = &known->second;
    if (d->again)
        return refuse(part(part_id::declared_again, o.placed));
    if (!d->read)
        return refuse(d->why);

    // "object { NAME transforms }", on lines of its own.
    lines_read g;
    const phrase shares = part(part_id::placement_shares_lines, most_placement_lines);
    // The edit replaces whole lines, so "object" must be the first token of its line and no block
    // comment may be open there; a token before it would be lost with the line.
    if (!read_from(o.line, g) || g.tokens.empty() || g.tokens[0].t.begin != o.column || !g.is_word(0, "object") ||
        !g.is_sym(1, '{') || !g.is_word(2, o.placed) || g.depth_before[0] != 0)
        return refuse(shares);
    const std::size_t close = read_to_close(g, 1, most_placement_lines);
    // The end needs the same care: the closing brace must be the last token read, so "object { B }
    // sphere {" is refused, as is a comment left open after the brace.
    if (close >= g.tokens.size() || close + 1 != g.tokens.size() || g.depth_after[g.tokens[close].line] != 0)
        return refuse(shares);
    std::vector<transform_step> placed;
    // Starts after "object", "{" and the name. A placement without transforms leaves `placed`
    // empty and is still repaired, from the declaration's steps alone.
    for (std::size_t i = 3; i < close;) {
        const std::string_view word = g.text(i);
        const long line = g.line_of(g.tokens[i].line);
        transform_step step{};
        if (g.tokens[i].t.kind != token_kind::word || !is_step_word(word))
            return refuse(part(part_id::placement_holds, std::string(word), line));
        if (!take_step(g, i, step))
            return refuse(part(part_id::placement_value, line));
        placed.push_back(step);
    }

    // The box where the placement puts it.
    std::vector<transform_step> all = d->steps;
    // The declaration's steps must come first: a declared "translate <1, 0, 0>" followed by the
    // placement's "scale 2" moves the box by 2, while the other order would move it by 1.
    all.insert(all.end(), placed.begin(), placed.end());
    const affine t = compose_steps(all);
    const box_plan plan = plan_box(d->corner1, d->corner2, t);
    // A plan that does not give the map as meant is still taken if it is written as lines and the
    // transform is no square turn; the other forms need map_as_meant.
    bool taken =
        plan.form != box_form::none && (plan.map_as_meant || (plan.form == box_form::lines && !is_square_turn(t)));
    // Each coordinate of both transformed corners must lie strictly between -32767 and 32767. The
    // comparison is written so that NaN fails it as well.
    for (const vec3& corner : {d->corner1, d->corner2})
        for (double v : transform_point(t, corner))
            taken = taken && std::fabs(v) < 32767;
    // An empty optional stands for a box not taken as much as for a texture that cannot be
    // written, so one refusal covers both. An empty string is a success: the texture needs nothing
    // more.
    const std::optional<std::string> turn = taken ? texture_keeping(*d, placed, plan) : std::nullopt;
    if (!turn)
        return refuse(part(part_id::placed_box_brush));
    std::string extra = d->texture_extra;
    // Goes after the declared texture's own words, because transforms act in the order written and
    // this one has to move the pattern those words have already placed.
    if (!turn->empty())
        extra += (extra.empty() ? "" : " ") + *turn;
    const box_record_fields fields{d->name, plan.corner1, plan.corner2, d->texture_name, extra, plan.lines};
    const record_text record = write_box_record(fields, record_level::top, "\n");
    if (record.failure != record_text_failure::none)
        return refuse(part(part_id::carry_line_too_long, o.line));

    scene_edit e;
    // Both ends are included, so a placement on one line has `first` equal to `last`; the record
    // may have more or fewer lines than it replaces.
    e.first = o.line;
    e.last = g.line_of(g.tokens[close].line);
    e.lines = lines_of_record(record.text);
    repair r;
    r.edits.push_back(std::move(e));
    r.record = record_after::box;
    r.said = part(part_id::fixed_placement, d->name, d->line, plan.form == box_form::turned_corners ? 1 : 0);
    f.fix.push_back(std::move(r));
}

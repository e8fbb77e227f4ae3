#include "check/fix/group_carry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "box/box_record.h"
#include "check/findings/finding_parts.h"
#include "check/fix/box_plan.h"
#include "check/fix/compose.h"
#include "check/fix/number_text.h"
#include "check/fix/record_layout.h"
#include "check/fix/record_text.h"
#include "check/fix/scene_lookahead.h"
#include "check/scene/scene_state.h"
#include "check/scene/scene_tokens.h"

namespace {

// ---- the reading ahead ------------------------------------------------------

constexpr std::size_t ahead_buffer = 256 * 1024;
// Zandrel reads a line of at most 254 characters and its line feed at once.
constexpr std::size_t longest_written_line = 254;

scene_lookahead ahead;

// ---- the group's tokens -------------------------------------------------------

struct token_at {
    std::size_t line;  // index among the group's lines
    scene_token t;
};

struct group_text {
    long first_line = 0;
    std::string text;                     // the lines one after another, without their ends
    std::vector<std::size_t> ends;        // where each line ends in text
    std::vector<std::string_view> lines;  // into text, once all are read
    std::vector<int> depth_before, depth_after;  // block comments open
    std::vector<token_at> tokens;
};

std::string_view text_of(const group_text& g, const token_at& t)
{
    return token_text(g.lines[t.line], t.t);
}

bool is_sym(const group_text& g, std::size_t i, char c)
{
    return i < g.tokens.size() && is_symbol(g.tokens[i].t, c);
}

bool is_keyword(const group_text& g, std::size_t i, std::string_view word)
{
    return i < g.tokens.size() && g.tokens[i].t.kind == token_kind::word && text_of(g, g.tokens[i]) == word;
}

// The "}" that closes the "{" at tokens[open]; tokens.size() when none does.
std::size_t closing(const group_text& g, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < g.tokens.size(); ++i) {
        if (is_sym(g, i, '{'))
            ++depth;
        else if (is_sym(g, i, '}') && --depth == 0)
            return i;
    }
    return g.tokens.size();
}

// ---- values -------------------------------------------------------------------

// A number as POV-Ray reads it, with its sign, plain: digits and a point.
bool take_number(const group_text& g, std::size_t& i, double& value)
{
    bool negative = false;
    std::size_t at = i;
    if (is_sym(g, at, '-') || is_sym(g, at, '+')) {
        negative = is_sym(g, at, '-');
        ++at;
    }
    if (at >= g.tokens.size() || g.tokens[at].t.kind != token_kind::number)
        return false;
    const std::optional<double> plain = plain_number_value(text_of(g, g.tokens[at]));
    if (!plain)
        return false;
    value = negative ? -*plain : *plain;
    i = at + 1;
    return true;
}

// "<a, b, ...>" of `count` numbers.
bool take_vector(const group_text& g, std::size_t& i, std::size_t count, std::array<double, 12>& v)
{
    std::size_t at = i;
    if (!is_sym(g, at++, '<'))
        return false;
    for (std::size_t k = 0; k < count; ++k) {
        if (!take_number(g, at, v[k]))
            return false;
        if (!is_sym(g, at++, k + 1 < count ? ',' : '>'))
            return false;
    }
    i = at;
    return true;
}

int axis_of(std::string_view word)
{
    return word == "x" ? 0 : word == "y" ? 1 : word == "z" ? 2 : -1;
}

// A transform statement: its step, where its keyword and value stand.
struct statement {
    transform_step step;
    std::size_t line;
    std::size_t begin, end;  // columns: the keyword, past the value
    std::size_t value_begin;
    transform_kind kind;
    bool identity;  // moves nothing, exactly
};

// The statement at tokens[i], in the plain forms: "<a, b, c>", a number, or
// "a*x", "x*a", "-a*x"; false for any other. Its tokens all stand on its line.
bool take_statement(const group_text& g, std::size_t& i, statement& s)
{
    const token_at& key = g.tokens[i];
    s.kind = transform_kind_of(text_of(g, key));
    const std::string_view word = text_of(g, key);
    if (word != "scale" && word != "rotate" && word != "translate" && word != "matrix")
        return false;
    std::size_t at = i + 1;
    std::array<double, 12> v{};
    vec3 three{};
    bool found = false;
    if (s.kind == transform_kind::matrix) {
        found = take_vector(g, at, 12, v);
        s.step = matrix_step(v);
    } else if (take_vector(g, at, 3, v)) {
        found = true;
        three = {v[0], v[1], v[2]};
    } else {
        // A number alone, or a number along an axis.
        double n = 1;
        int axis = -1;
        std::size_t from = at;
        const bool negative = is_sym(g, from, '-');
        if (take_number(g, from, n)) {
            if (is_sym(g, from, '*') && from + 1 < g.tokens.size() &&
                (axis = axis_of(text_of(g, g.tokens[from + 1]))) >= 0)
                from += 2;
            found = true;
        } else {
            from = at + (negative ? 1 : 0);
            if (from < g.tokens.size() && (axis = axis_of(text_of(g, g.tokens[from]))) >= 0) {
                ++from;
                n = negative ? -1 : 1;
                if (is_sym(g, from, '*')) {
                    ++from;
                    double factor = 0;
                    if (!take_number(g, from, factor))
                        return false;
                    n *= factor;
                }
                found = true;
            }
        }
        if (!found || (axis < 0 && s.kind != transform_kind::scale))
            return false;
        three = axis < 0 ? vec3{n, n, n} : vec3{0, 0, 0};
        if (axis >= 0)
            three[static_cast<std::size_t>(axis)] = n;
        at = from;
    }
    if (!found)
        return false;
    for (std::size_t k = i; k < at; ++k)
        if (g.tokens[k].line != key.line)
            return false;
    if (s.kind == transform_kind::scale)
        s.step = scale_step(three);
    else if (s.kind == transform_kind::rotate)
        s.step = rotate_step(three);
    else if (s.kind == transform_kind::translate)
        s.step = translate_step(three);
    s.line = key.line;
    s.begin = key.t.begin;
    s.value_begin = g.tokens[i + 1].t.begin;
    s.end = g.tokens[at - 1].t.end;
    const affine t = make_transform(s.step);
    s.identity = t.linear == identity_affine.linear && t.offset == identity_affine.offset;
    i = at;
    return true;
}

std::string statement_text(const group_text& g, const statement& s)
{
    return std::string(g.lines[s.line].substr(s.begin, s.end - s.begin));
}

// The statement written as the identity, its keyword and spacing kept.
std::string identity_text(const group_text& g, const statement& s)
{
    std::string text(g.lines[s.line].substr(s.begin, s.value_begin - s.begin));
    switch (s.kind) {
    case transform_kind::scale: return text + "<1, 1, 1>";
    case transform_kind::matrix: return text + "<1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>";
    default: return text + "<0, 0, 0>";
    }
}

// ---- the plan -------------------------------------------------------------------


// The transforms carried into the objects of a group: in POV-Ray's order,
// the innermost group's first, and their text, to be appended where an
// object's own statements end.
struct carried {
    std::vector<transform_step> steps;
    std::string words;
    affine t = identity_affine;
};

// A group's own moves, then what the groups around it carry.
carried then(const std::vector<statement>& moves, const carried& outer, const group_text& g)
{
    carried c;
    auto add_words = [&](const std::string& words) {
        if (!c.words.empty())
            c.words += ' ';
        c.words += words;
    };
    for (const statement& s : moves) {
        c.steps.push_back(s.step);
        add_words(statement_text(g, s));
    }
    c.steps.insert(c.steps.end(), outer.steps.begin(), outer.steps.end());
    if (!outer.words.empty())
        add_words(outer.words);
    c.t = compose_steps(c.steps);
    return c;
}

struct planner {
    const group_text& g;
    group_carry& out;
    long members = 0;  // objects the transforms are carried into
    bool converts = false;

    long line_of(std::size_t index) const { return g.first_line + static_cast<long>(index); }

    bool refuse(phrase why)
    {
        if (out.why.empty())
            out.why.push_back(std::move(why));
        return false;
    }

    // An in-line edit of line `index`: from `column`, `was` becomes `now`.
    bool edit(std::size_t index, std::size_t column, std::string was, std::string now)
    {
        scene_edit e;
        e.first = e.last = line_of(index);
        e.in_line = true;
        e.column = column;
        e.was = std::move(was);
        e.now = std::move(now);
        out.r.edits.push_back(std::move(e));
        return true;
    }

    bool whole_line(std::size_t index, std::string now)
    {
        return edit(index, 0, std::string(g.lines[index]), std::move(now));
    }

    // The tokens of line `index` are exactly tokens[from, to).
    bool line_holds(std::size_t index, std::size_t from, std::size_t to) const
    {
        // The tokens stand in the order of their lines, those of a line one run:
        // that run is [from, to) where the tokens beside it are of other lines.
        if (to > g.tokens.size() || from >= to || (from > 0 && g.tokens[from - 1].line == index) ||
            (to < g.tokens.size() && g.tokens[to].line == index))
            return false;
        for (std::size_t i = from; i < to; ++i)
            if (g.tokens[i].line != index)
                return false;
        return g.depth_before[index] == 0 && g.depth_after[index] == 0;
    }

    // A line taken out of the scene for POV-Ray and zandrel alike: "//"
    // before it. It holds nothing but what is taken out.
    bool comment_out(std::size_t index) { return edit(index, 0, "", "//"); }

    // The box at tokens[open - 1]: its record in the modeller's layout,
    // nine lines, each holding its part alone.
    bool box(std::size_t key, std::size_t close, const carried& c, bool flattened)
    {
        const std::size_t m = g.tokens[key].line;
        const long line = line_of(m);
        auto not_layout = [&] { return refuse(part(part_id::carry_member_layout, line)); };
        if (g.tokens[close].line != m + 8 || m + 8 >= g.lines.size())
            return not_layout();
        std::size_t i = key;
        // Opener.
        if (!line_holds(m, i, i + 2))
            return not_layout();
        i += 2;
        // Corners.
        std::array<double, 12> a{}, b{};
        const std::size_t corners = i;
        if (!take_vector(g, i, 3, a) || !is_sym(g, i++, ',') || !take_vector(g, i, 3, b) ||
            !line_holds(m + 1, corners, i))
            return not_layout();
        // The texture block, its name alone on its line or with more after it.
        if (!is_keyword(g, i, "texture") || !is_sym(g, i + 1, '{') || !line_holds(m + 2, i, i + 2))
            return not_layout();
        i += 2;
        const std::size_t name = i;
        while (i < close && g.tokens[i].line == m + 3 && !is_sym(g, i, '{') && !is_sym(g, i, '}'))
            ++i;
        if (name == i || g.tokens[name].t.kind != token_kind::word || !line_holds(m + 3, name, i) ||
            !is_sym(g, i, '}') || !line_holds(m + 4, i, i + 1))
            return not_layout();
        ++i;
        std::vector<transform_step> own;
        for (std::size_t k = 0; k < 3; ++k) {
            statement s{};
            const std::size_t from = i;
            if (!take_statement(g, i, s) || s.kind == transform_kind::matrix || !line_holds(m + 5 + k, from, i))
                return not_layout();
            own.push_back(s.step);
        }
        if (i != close || !line_holds(m + 8, close, close + 1))
            return not_layout();
        const std::string_view opener = g.lines[m];
        if (!flattened && !opener.starts_with("  box { //"))
            return not_layout();

        const vec3 c1{a[0], a[1], a[2]}, c2{b[0], b[1], b[2]};
        const affine t = chain_transforms(compose_steps(own), c.t);
        const box_plan plan = plan_box(c1, c2, t);
        bool taken = plan.form != box_form::none && (plan.map_as_meant || (plan.form == box_form::lines && !is_square_turn(t)));
        for (const vec3& corner : {c1, c2})
            for (double v : transform_point(t, corner))
                taken = taken && std::fabs(v) < 32767;
        if (!taken)
            return refuse(part(part_id::carry_box_brush, line));

        std::string extra;
        const std::string_view name_line = g.lines[m + 3];
        const std::size_t name_end = g.tokens[name].t.end;
        std::size_t extra_end = name_end;
        for (std::size_t k = name; k < g.tokens.size() && g.tokens[k].line == m + 3; ++k)
            extra_end = g.tokens[k].t.end;
        extra = name_line.substr(name_end, extra_end - name_end);
        while (!extra.empty() && extra.front() == ' ')
            extra.erase(extra.begin());
        std::string turn;
        if (plan.form == box_form::turned_corners) {
            std::optional<std::string> words = transform_words(plan.texture_turn);
            if (!words)
                return refuse(part(part_id::carry_box_brush, line));
            turn = *words;
        }
        std::string texture_extra = extra;
        if (!turn.empty())
            texture_extra += (texture_extra.empty() ? "" : " ") + turn;
        const std::string box_name = name_after_slashes(opener);
        box_record_fields fields{box_name, plan.corner1, plan.corner2, text_of(g, g.tokens[name]), texture_extra,
                                 plan.lines};
        const record_text record = write_box_record(fields, record_level::nested, "\n");
        if (record.failure != record_text_failure::none)
            return refuse(part(part_id::carry_line_too_long, line));
        const std::vector<std::string> lines = lines_of_record(record.text);
        converts = true;
        ++members;
        if (flattened) {
            out.flattened_boxes.push_back(line);
            for (std::size_t k = 0; k < 9; ++k)
                if (lines[k] != g.lines[m + k] && !whole_line(m + k, lines[k]))
                    return false;
            return true;
        }
        if (plan.form == box_form::turned_corners) {
            if (!whole_line(m + 1, lines[1]))
                return false;
            if (!turn.empty() && !edit(m + 3, extra_end, "", " " + turn))
                return false;
        }
        for (std::size_t k = 5; k < 8; ++k)
            if (lines[k] != g.lines[m + k] && !whole_line(m + k, lines[k]))
                return false;
        return true;
    }

    // A light source zandrel takes: its position, the line after its opener,
    // moved as the group moves it; nothing else in it moves with it.
    bool light(std::size_t key, std::size_t close, const carried& c)
    {
        const std::size_t m = g.tokens[key].line;
        const long line = line_of(m);
        std::size_t i = key + 2;
        std::array<double, 12> p{};
        const std::size_t from = i;
        if (i >= close || g.tokens[i].line != m + 1 || !take_vector(g, i, 3, p) || !line_holds(m + 1, from, i) ||
            !line_holds(m, key, key + 2))
            return refuse(part(part_id::carry_light, line, std::string("its position")));
        for (std::size_t k = i; k < close; ++k) {
            const std::string_view word = text_of(g, g.tokens[k]);
            static constexpr std::string_view moved[] = {"point_at", "area_light", "looks_like", "projected_through",
                                                         "spotlight", "cylinder", "parallel", "translate", "rotate",
                                                         "scale", "matrix", "transform", "orient"};
            for (std::string_view w : moved)
                if (word == w)
                    return refuse(part(part_id::carry_light, line, std::string(word)));
            if (is_sym(g, k, '{'))
                return refuse(part(part_id::carry_light, line, std::string("{")));
        }
        vec3 at{p[0], p[1], p[2]};
        for (const transform_step& s : c.steps)
            at = transform_point(make_transform(s), at);
        std::string text = std::string(g.lines[m + 1].substr(0, g.tokens[from].t.begin)) + "<";
        for (std::size_t k = 0; k < 3; ++k) {
            if (!(std::fabs(at[k]) < 32767))
                return refuse(part(part_id::carry_light, line, std::string("its position")));
            std::optional<std::string> n = scene_number_text(at[k]);
            if (!n)
                return refuse(part(part_id::carry_light, line, std::string("its position")));
            text += *n + (k < 2 ? ", " : ">");
        }
        converts = true;
        ++members;
        return text == g.lines[m + 1] || whole_line(m + 1, text);
    }

    // Any other object: the transforms appended where its own end, before
    // its closing brace, which POV-Ray applies to it and its texture as the
    // group did.
    bool other(std::size_t close, const carried& c)
    {
        ++members;
        return append_before(close, c.words);
    }

    // `words` put in the block that tokens[close] closes, right after the
    // token before its brace: on that token's line, whose indentation tells
    // the scene's reading which block it stands in.
    bool append_before(std::size_t close, const std::string& words)
    {
        if (words.empty())
            return true;
        const token_at& before = g.tokens[close - 1];
        return edit(before.line, before.t.end, "", " " + words);
    }

    // The items of a group's block, from tokens[from] to its closing brace at
    // tokens[close]; `outer`: what the groups around it carry, `depth` 1 for
    // the top group.
    bool group(std::size_t opener, std::size_t from, std::size_t close, group_kind kind, const carried& outer,
               int depth)
    {
        // Its own transforms first: they stand after its objects.
        std::vector<statement> moves;
        std::vector<std::pair<std::size_t, std::size_t>> objects;  // keyword, closing brace
        std::vector<std::pair<std::size_t, std::size_t>> textures;  // "{", "}"
        std::vector<std::size_t> texture_moves;  // the moves after each texture
        static constexpr std::string_view flags[] = {"no_shadow", "hollow", "no_image", "no_reflection",
                                                     "double_illuminate", "no_radiosity"};
        for (std::size_t i = from; i < close;) {
            const token_at& t = g.tokens[i];
            const std::string_view word = text_of(g, t);
            if (t.t.kind == token_kind::directive)
                return refuse(part(part_id::carry_item, group_named(kind), std::string(word), line_of(t.line)));
            object_kind object{};
            group_kind inner{};
            if (t.t.kind == token_kind::word && is_sym(g, i + 1, '{') && word != "texture" && word != "pigment" &&
                word != "normal" && word != "finish") {
                // POV-Ray's keywords are in small letters, and its objects come first.
                if (!object_word(word, object, inner) || word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
                    std::string_view::npos || !moves.empty() || !textures.empty())
                    return refuse(part(part_id::carry_item, group_named(kind), std::string(word), line_of(t.line)));
                const std::size_t end = closing(g, i + 1);
                if (end >= close)
                    return refuse(part(part_id::carry_stopped, group_named(kind)));
                objects.push_back({i, end});
                i = end + 1;
                continue;
            }
            if (t.t.kind == token_kind::word && is_sym(g, i + 1, '{')) {
                const std::size_t end = closing(g, i + 1);
                if (end >= close)
                    return refuse(part(part_id::carry_stopped, group_named(kind)));
                if (word != "finish") {
                    textures.push_back({i + 1, end});
                    texture_moves.push_back(moves.size());
                }
                i = end + 1;
                continue;
            }
            statement s{};
            if (t.t.kind == token_kind::word && transform_kind_of(word) != transform_kind::none) {
                if (!take_statement(g, i, s))
                    return refuse(part(part_id::carry_value, group_named(kind), line_of(t.line)));
                if (!s.identity)
                    moves.push_back(s);
                continue;
            }
            bool flag = false;
            for (std::string_view f : flags)
                flag = flag || word == f;
            if (t.t.kind != token_kind::word || !flag ||
                (i + 1 < close && g.tokens[i + 1].t.kind != token_kind::word && !is_sym(g, i + 1, '}')))
                return refuse(part(part_id::carry_item, group_named(kind), std::string(word), line_of(t.line)));
            ++i;
        }
        if (depth > 1 && !textures.empty())
            return refuse(part(part_id::carry_nesting, group_named(kind)));
        // A top group that moves nothing and holds no group carries nothing:
        // its members are not worked out (most groups of a scene are so).
        if (depth == 1 && moves.empty() &&
            std::none_of(objects.begin(), objects.end(), [&](const std::pair<std::size_t, std::size_t>& o) {
                object_kind object{};
                group_kind inner{};
                return object_word(text_of(g, g.tokens[o.first]), object, inner) && object == object_kind::group;
            }))
            return true;
        const carried here = then(moves, outer, g);
        // What its objects hold, each in its own way.
        for (auto [key, end] : objects) {
            const std::string_view word = text_of(g, g.tokens[key]);
            object_kind object{};
            group_kind inner{};
            object_word(word, object, inner);
            bool made = true;
            switch (object) {
            case object_kind::box: made = box(key, end, here, depth > 1); break;
            case object_kind::light:
                if (g.lines[g.tokens[key].line].starts_with("light_source {   /") && g.tokens[key].t.begin == 0)
                    made = light(key, end, here);
                else
                    made = other(end, here);
                break;
            case object_kind::shape: made = other(end, here); break;
            case object_kind::group:
                if (depth > 1 || inner != group_kind::union_of || kind != group_kind::union_of)
                    return refuse(part(part_id::carry_nesting, group_named(kind)));
                made = flatten(key, end, here, depth);
                break;
            case object_kind::camera:
            case object_kind::placement:
                return refuse(part(part_id::carry_item, group_named(kind), std::string(word),
                                   line_of(g.tokens[key].line)));
            }
            if (!made)
                return false;
        }
        if (depth > 1)
            return inner_moves_taken_out(moves, opener, close);
        // The group's own textures take the transforms that stood after them.
        for (std::size_t k = 0; k < textures.size(); ++k) {
            std::vector<statement> after(moves.begin() + static_cast<long>(texture_moves[k]), moves.end());
            const carried words = then(after, carried{}, g);
            if (!append_before(textures[k].second, words.words))
                return false;
        }
        (void)opener;
        for (const statement& s : moves)
            if (!edit(s.line, s.begin, statement_text(g, s), identity_text(g, s)))
                return false;
        if (!moves.empty())
            out.needed = true;
        return true;
    }

    // A union in the group taken apart: its objects carry its transforms and
    // stand in the group, its opener, own transforms and brace taken out.
    bool flatten(std::size_t key, std::size_t end, const carried& outer, int depth)
    {
        out.needed = true;
        if (out.inner_group == 0)
            out.inner_group = line_of(g.tokens[key].line);
        if (!line_holds(g.tokens[key].line, key, key + 2))
            return refuse(part(part_id::carry_nesting, group_named(group_kind::union_of)));
        if (!comment_out(g.tokens[key].line))
            return false;
        // Its items are put in line order by the edits below: objects first.
        return group(key, key + 2, end, group_kind::union_of, outer, depth + 1);
    }

    bool inner_moves_taken_out(const std::vector<statement>& moves, std::size_t opener, std::size_t close)
    {
        (void)opener;
        // Every line of its own statements holds nothing else.
        std::size_t last = g.tokens.size();
        for (const statement& s : moves) {
            if (s.line == last)
                continue;
            last = s.line;
            std::size_t first_token = 0, count = 0;
            for (std::size_t i = 0; i < g.tokens.size(); ++i)
                if (g.tokens[i].line == s.line && count++ == 0)
                    first_token = i;
            std::size_t i = first_token;
            while (i < g.tokens.size() && g.tokens[i].line == s.line) {
                statement other_s{};
                if (!take_statement(g, i, other_s))
                    return refuse(part(part_id::carry_nesting, group_named(group_kind::union_of)));
            }
            if (!line_holds(s.line, first_token, i) || !comment_out(s.line))
                return refuse(part(part_id::carry_nesting, group_named(group_kind::union_of)));
        }
        if (!line_holds(g.tokens[close].line, close, close + 1))
            return refuse(part(part_id::carry_nesting, group_named(group_kind::union_of)));
        return comment_out(g.tokens[close].line);
    }
};

// The edits in line order, as the copy takes them, those of one line made
// one; false when two overlap or a line comes out longer than zandrel reads
// at once.
bool order_edits(const group_text& g, std::vector<scene_edit>& edits, phrase& why)
{
    std::stable_sort(edits.begin(), edits.end(), [](const scene_edit& a, const scene_edit& b) {
        return a.first != b.first ? a.first < b.first : a.column < b.column;
    });
    std::vector<scene_edit> joined;
    for (scene_edit& e : edits) {
        if (!joined.empty() && joined.back().first == e.first) {
            scene_edit& before = joined.back();
            const std::string_view text = g.lines[static_cast<std::size_t>(e.first - g.first_line)];
            if (before.column + before.was.size() > e.column) {
                why = part(part_id::carry_line_too_long, e.first);
                return false;
            }
            const std::string between(
                text.substr(before.column + before.was.size(), e.column - before.column - before.was.size()));
            before.was += between + e.was;
            before.now += between + e.now;
            continue;
        }
        joined.push_back(std::move(e));
    }
    for (const scene_edit& e : joined) {
        const std::string_view text = g.lines[static_cast<std::size_t>(e.first - g.first_line)];
        if (e.now.size() > e.was.size() && text.size() - e.was.size() + e.now.size() > longest_written_line) {
            why = part(part_id::carry_line_too_long, e.first);
            return false;
        }
    }
    edits = std::move(joined);
    return true;
}

// ---- a group read as plain lines ------------------------------------------------

// Most groups of a scene move nothing and hold no group, and most of their
// lines hold no string, directive or block comment: then their braces are
// the braces before any "//", and the lines at the group's own level tell
// whether anything is carried without tokens.
struct plain_group {
    int depth = 0;  // of braces, from the group's own
    bool closed = false;
};

bool is_word_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The braces of `rest` at depth g.depth: false where the depth comes back to
// the group's own level with more on the line, or ends the group.
bool take_plain_braces(plain_group& g, std::string_view rest)
{
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '{') {
            ++g.depth;
        } else if (rest[i] == '}' && --g.depth <= 1) {
            if (g.depth == 0 || rest.find_first_not_of(" \t", i + 1) != std::string_view::npos)
                return false;
        }
    }
    return true;
}

// One line of the group; false where it needs tokens to tell.
bool take_plain_group_line(plain_group& g, std::string_view line, bool first, std::uint32_t column)
{
    // One pass: no string, directive or block comment, and the line up to any "//".
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' || c == '#' || (c == '*' && i + 1 < line.size() && line[i + 1] == '/'))
            return false;
        if (c == '/' && i + 1 < line.size() && (line[i + 1] == '*' || line[i + 1] == '/')) {
            if (line[i + 1] == '*')
                return false;
            line = line.substr(0, i);
            break;
        }
    }
    const std::size_t last = line.find_last_not_of(" \t");
    line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    const std::size_t begin = std::min(line.find_first_not_of(" \t"), line.size());
    const std::string_view body = line.substr(begin);
    if (g.depth >= 2)
        return take_plain_braces(g, body);
    if (!first && body.empty())
        return true;
    if (!first && body == "}") {
        g.depth = 0;
        g.closed = true;
        return true;
    }
    static constexpr std::string_view identities[] = {"scale <1, 1, 1>", "rotate <0, 0, 0>", "translate <0, 0, 0>",
                                                      "translate  <0, 0, 0>"};
    if (!first && std::find(std::begin(identities), std::end(identities), body) != std::end(identities))
        return true;
    // A block opens: the group's own, or one at its level that is no group.
    std::size_t end = 0;
    while (end < body.size() && is_word_byte(body[end]))
        ++end;
    const std::string_view word = body.substr(0, end);
    static constexpr std::string_view groups[] = {"union", "merge", "difference", "intersection", "object"};
    const std::size_t brace = std::min(body.find_first_not_of(" \t", end), body.size());
    if (word.empty() || (word[0] >= '0' && word[0] <= '9') || brace == body.size() || body[brace] != '{' ||
        (first && begin != column) || (!first && std::find(std::begin(groups), std::end(groups), word) != std::end(groups)))
        return false;
    if (first) {
        g.depth = 1;
        return brace + 1 == body.size();
    }
    g.depth = 2;
    return take_plain_braces(g, body.substr(brace + 1));
}

}  // namespace

void start_group_lookahead(std::FILE* scene, const std::fpos_t& start)
{
    start_lookahead(ahead, scene, start, ahead_buffer);
}

void stop_group_lookahead()
{
    ahead = scene_lookahead{};
}

group_carry plan_group_carry(long line, std::uint32_t column, group_kind kind)
{
    group_carry out;
    if (ahead.file == nullptr || line < ahead.line)
        return out;
    skip_lookahead_to(ahead, line);
    if (ahead.line != line)
        return out;
    // One group's text at a time, its storage kept from group to group: a
    // scene holds groups by the hundred thousand.
    static group_text g;
    static std::vector<scene_token> tokens;
    g.first_line = line;
    g.text.clear();
    g.ends.clear();
    g.lines.clear();
    g.depth_before.clear();
    g.depth_after.clear();
    g.tokens.clear();
    int depth = 0;   // of braces, from the group's own
    int comments = 0;
    bool closed = false;
    std::string_view text;
    bool too_long = false;
    plain_group plain;
    bool plain_so_far = true;  // no line has needed tokens yet
    auto take_tokens = [&](std::size_t index, std::string_view text) {
        g.depth_before.push_back(comments);
        tokenize_line(text, comments, tokens);
        g.depth_after.push_back(comments);
        for (const scene_token& t : tokens) {
            g.tokens.push_back({index, t});
            if (is_symbol(t, '{'))
                ++depth;
            else if (is_symbol(t, '}') && --depth == 0) {
                closed = true;
                break;
            }
        }
    };
    auto stored = [&](std::size_t k) {
        const std::size_t from = k == 0 ? 0 : g.ends[k - 1];
        return std::string_view(g.text).substr(from, g.ends[k] - from);
    };
    while (!closed && static_cast<long>(g.ends.size()) < most_carried_lines && next_lookahead_line(ahead, text, too_long)) {
        const std::size_t index = g.ends.size();
        g.text += text;
        g.ends.push_back(g.text.size());
        if (plain_so_far && take_plain_group_line(plain, text, index == 0, column)) {
            if (plain.closed) {
                out.possible = true;  // and nothing to carry
                return out;
            }
            continue;
        }
        if (plain_so_far) {
            plain_so_far = false;
            for (std::size_t k = 0; k < index && !closed; ++k)
                take_tokens(k, stored(k));
        }
        if (!closed)
            take_tokens(index, text);
    }
    if (plain_so_far)
        for (std::size_t k = 0; k < g.ends.size() && !closed; ++k)
            take_tokens(k, stored(k));
    for (std::size_t k = 0, from = 0; k < g.ends.size(); from = g.ends[k++])
        g.lines.push_back(std::string_view(g.text).substr(from, g.ends[k] - from));
    planner p{g, out};
    if (!closed) {
        p.refuse(too_long || static_cast<long>(g.lines.size()) >= most_carried_lines
                     ? part(part_id::carry_too_long, group_named(kind), most_carried_lines)
                     : part(part_id::carry_stopped, group_named(kind)));
    } else if (g.tokens.size() < 2 || g.tokens[0].t.kind != token_kind::word || g.tokens[0].t.begin != column ||
               !is_sym(g, 1, '{')) {
        p.refuse(part(part_id::carry_item, group_named(kind), std::string(g.lines[0]), line));
    } else {
        out.possible = p.group(0, 2, g.tokens.size() - 1, kind, carried{}, 1);
    }
    // Needed where zandrel converts something in it that is carried or taken apart.
    out.needed = out.needed && p.converts;
    phrase why;
    if (out.possible && !order_edits(g, out.r.edits, why)) {
        out.possible = false;
        out.why.push_back(std::move(why));
    }
    if (out.possible) {
        out.r.said = part(part_id::fixed_group_carried, group_named(kind), p.members);
        // Its boxes are records in the modeller's layout whose lines keep
        // their places, each checked above to give the brush the scene means;
        // boxes taken out of an inner group are new to zandrel, and the copy
        // is read again for them.
        out.r.verified = out.flattened_boxes.empty();
    } else {
        out.r.edits.clear();
        out.flattened_boxes.clear();
    }
    return out;
}

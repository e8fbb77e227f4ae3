// The scene's lines: the file read through a buffer, each line taken from
// it, block comments followed across lines, and pass 2's skip over the
// lines that hold no comment; and the reading's interface to the passes.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "check/scene/scene_state.h"
#include "common/fast_readings.h"
#include "common/scan_rules.h"
#include "common/shared_file.h"
#include "scan/scene_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ---- the file -------------------------------------------------------------

// Whether anything but white space follows a Ctrl-Z: the rest of the chunk
// it stands in, then the rest of the file from `place` on.
bool text_follows(const scene_reading& r, std::size_t after, std::size_t got, std::fpos_t place)
{
    for (std::size_t at = after; at < got; ++at)
        if (!is_white(r.buffer[at]))
            return true;
    char rest[4096];
    for (std::size_t n; read_at(r.file, place, rest, sizeof rest, n) && n > 0;)
        for (std::size_t at = 0; at < n; ++at)
            if (!is_white(rest[at]))
                return true;
    return false;
}

// An included file is read as POV-Ray reads it: a Ctrl-Z is a blank, and a
// CR alone ends a line as a line feed does (one before a line feed is the
// line end's own; one that ends the chunk read stays a blank).
void read_as_povray(char* text, std::size_t length)
{
    char* const end = text + length;
    for (char* at = text; (at = static_cast<char*>(std::memchr(at, 26, static_cast<std::size_t>(end - at))));)
        *at = ' ';
    for (char* at = text; (at = static_cast<char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at))));)
        if (++at < end && *at != '\n')
            at[-1] = '\n';
}

bool fill(scene_reading& r)
{
    if (r.at_end || r.failed)
        return false;
    std::size_t got = 0;
    if (!read_at(r.file, r.place, r.buffer.data(), r.buffer.size() - read_slack, got)) {
        r.failed = true;
        return false;
    }
    r.pos = 0;
    r.end = got;
    r.buffer[got] = '\0';
    if (got == 0) {
        r.at_end = true;
        return false;
    }
    if (r.including != nullptr) {
        read_as_povray(r.buffer.data(), got);
        return true;
    }
    if (const void* ctrl_z = std::memchr(r.buffer.data(), 26, got)) {
        // The scene ends here, as it does for zandrel.
        std::size_t before = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - r.buffer.data());
        r.ctrl_z = true;
        r.ctrl_z_chunk_end = got;
        r.ctrl_z_place = r.place;
        r.text_after_ctrl_z = text_follows(r, before + 1, got, r.place);
        r.end = before;
        r.buffer[before] = '\0';
        r.at_end = true;
        return before != 0;
    }
    return true;
}

bool input_left(scene_reading& r)
{
    return r.pos != r.end || fill(r);
}

// Reads the next part of the current line into `part`, without its line
// feed: up to line_part bytes. `line_ends` says whether the line ends with it.
bool read_part(scene_reading& r, std::string& part, bool& line_ends)
{
    part.clear();
    line_ends = false;
    while (input_left(r)) {
        const char* text = r.buffer.data() + r.pos;
        std::size_t count = std::min(r.end - r.pos, line_part - part.size());
        const void* feed = std::memchr(text, '\n', count);
        std::size_t take = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - text) : count;
        part.append(text, take);
        r.pos += take;
        if (feed) {
            ++r.pos;
            line_ends = true;
            if (!part.empty() && part.back() == '\r')
                part.pop_back();  // CR LF reads as a line end
            return true;
        }
        if (part.size() == line_part)
            return true;
    }
    if (r.ctrl_z && r.ctrl_z_line == 0)
        r.ctrl_z_line = r.line;  // the line the Ctrl-Z stands on
    line_ends = true;
    return !part.empty();
}

// ---- comments -----------------------------------------------------------

// In pass 2 most lines only carry block comments on; returns true when a
// "//" comment runs to the line's end.
bool track_comments(std::string_view text, int& depth)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (depth > 0) {
            if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
                --depth;
                i += 2;
            } else if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
                ++depth;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        const char* slash = static_cast<const char*>(std::memchr(text.data() + i, '/', n - i));
        const char* quote = static_cast<const char*>(std::memchr(text.data() + i, '"', n - i));
        if (slash == nullptr && quote == nullptr)
            return false;
        if (quote != nullptr && (slash == nullptr || quote < slash)) {
            std::size_t at = static_cast<std::size_t>(quote - text.data()) + 1;
            while (at < n && text[at] != '"')
                at += text[at] == '\\' && at + 1 < n ? 2 : 1;
            i = at + 1;
            continue;
        }
        std::size_t at = static_cast<std::size_t>(slash - text.data());
        if (at + 1 < n && text[at + 1] == '/')
            return true;
        if (at + 1 < n && text[at + 1] == '*') {
            depth = 1;
            i = at + 2;
        } else {
            i = at + 1;
        }
    }
    return false;
}

// A block comment that opened or closed on the line just read.
void note_comments(scene_reading& r, int depth_before)
{
    if (depth_before == r.comment_depth)
        return;
    if (depth_before == 0 && r.comment_depth > 0) {
        if (r.comments.size() == scene_reading::remembered_comments)
            r.comments.pop_front();
        r.comments.push_back({r.line, 0x7fffffffL});
    } else if (depth_before > 0 && r.comment_depth == 0 && !r.comments.empty()) {
        r.comments.back().second = r.line;
    }
}

// ---- long lines -------------------------------------------------------------

// The characters zandrel reads of a line at a time.
constexpr std::size_t piece_length = 255;
// Marks a piece that begins with an opener.
constexpr int opener_bit = 0x80;

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// A line longer than 255 characters: what stands where each of its later
// pieces begins, its comments and strings followed from the depth of block
// comments open at its start.
void note_long_line(scene_reading& r, int depth)
{
    const std::string_view text = r.text;
    scene_reading::long_line noted{r.line, {}};
    bool line_comment = false, in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % piece_length == 0 && i / piece_length < line_pieces_known) {
            piece_start start = line_comment || depth > 0 ? piece_start::comment
                                : in_string                 ? piece_start::string
                                : i > 0 && is_word_char(text[i - 1]) && is_word_char(text[i]) ? piece_start::word
                                                                                             : piece_start::other;
            // Whether the piece opens an object for zandrel, which tells the
            // piece where the scanner's skip leaves its column unknown.
            const char* piece = text.data() + i;
            const bool opens = opens_box(piece) || opens_nested_box(piece) || opens_camera(piece) ||
                               opens_light_source(piece);
            noted.starts[i / piece_length] = static_cast<std::uint8_t>(static_cast<int>(start) | (opens ? opener_bit : 0));
        }
        const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (line_comment) {
            break;
        } else if (depth > 0) {
            if (c == '*' && next == '/')
                --depth, ++i;
            else if (c == '/' && next == '*')
                ++depth, ++i;
        } else if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '/' && next == '/') {
            line_comment = true;
        } else if (c == '/' && next == '*') {
            depth = 1;
            ++i;
        } else if (c == '"') {
            in_string = true;
        }
    }
    // A "//" comment runs to the end: every later start is in it.
    for (std::size_t k = 1; k < line_pieces_known && line_comment; ++k)
        if (noted.starts[k] == static_cast<std::uint8_t>(piece_start::unknown) && k * piece_length < text.size())
            noted.starts[k] = static_cast<std::uint8_t>(piece_start::comment);
    if (r.long_lines.size() == scene_reading::remembered_long_lines)
        r.long_lines.pop_front();
    r.long_lines.push_back(noted);
}

// ---- pass 2's skip ------------------------------------------------------------

// Where the skip stands: the line it is in, where that begins, and the byte
// it looks at next.
struct skip_place {
    std::size_t pos;
    std::size_t line_start;
    long line;
    bool stopped = false;
};

#if defined(__SSE2__)

// std::popcount, which is a library call where the processor's own count is
// not known to be there.
inline int count_bits(std::uint32_t v)
{
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The line feeds of the 32 bytes at `at`, and their slashes and quotes.
void block_masks(const char* text, std::size_t at, std::uint32_t& feeds, std::uint32_t& specials)
{
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i quote = _mm_set1_epi8('"');
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 16));
    feeds = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, feed))) |
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, feed))) << 16;
    specials =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(low, slash), _mm_cmpeq_epi8(low, quote)))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(high, slash), _mm_cmpeq_epi8(high, quote))))
            << 16;
}

// The lines that end in the block at `at.pos`, one by one, up to the first
// that holds a slash or a quote. A "//" first makes the rest of its line a
// comment, and that line passes whole: the skip then resumes after it, and
// true says so.
bool pass_block_lines(const char* text, std::size_t end, long limit, skip_place& at, std::uint32_t feeds,
                      std::uint32_t specials)
{
    while (feeds != 0 || specials != 0) {
        std::uint32_t first_feed = feeds & (0u - feeds);
        if (specials != 0 && (feeds == 0 || (specials & (0u - specials)) < first_feed)) {
            const std::size_t special = at.pos + static_cast<std::size_t>(std::countr_zero(specials));
            const void* next_feed = nullptr;
            if (text[special] == '/' && special + 1 < end && text[special + 1] == '/')
                next_feed = std::memchr(text + special + 2, '\n', end - special - 2);
            const std::size_t feed_at =
                next_feed ? static_cast<std::size_t>(static_cast<const char*>(next_feed) - text) : 0;
            if (next_feed == nullptr || feed_at - at.line_start >= line_part - 1) {
                at.stopped = true;
                return false;
            }
            ++at.line;
            at.line_start = feed_at + 1;
            at.pos = at.line_start;
            if (at.line == limit)
                at.stopped = true;
            return true;
        }
        ++at.line;
        at.line_start = at.pos + static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
        feeds &= feeds - 1;
        specials &= ~(first_feed | (first_feed - 1));
        if (at.line == limit) {
            at.stopped = true;
            return false;
        }
    }
    return false;
}

// 32 bytes at a time.
void skip_blocks(const char* text, std::size_t end, long limit, skip_place& at)
{
    while (!at.stopped && at.pos + 32 <= end) {
        std::uint32_t feeds, specials;
        block_masks(text, at.pos, feeds, specials);
        if (specials == 0) {
            // Mostly: whole lines without either, counted at once.
            const long lines = count_bits(feeds);
            if (at.line + lines < limit) {
                if (lines > 0) {
                    at.line += lines;
                    at.line_start = at.pos + 32 - static_cast<std::size_t>(std::countl_zero(feeds));
                }
                at.pos += 32;
                continue;
            }
        }
        if (!pass_block_lines(text, end, limit, at, feeds, specials))
            at.pos += 32;
    }
}

#endif

// Pass 2 reads most lines for their comments alone: whole lines that hold
// neither "/" nor '"' are passed over by their line feeds, through line
// `limit` at most. False when not one line was passed.
bool skip_plain_lines(scene_reading& r, long limit)
{
    const char* const text = r.buffer.data();
    const std::size_t end = r.end;
    skip_place at{r.pos, r.pos, r.line};
#if defined(__SSE2__)
    skip_blocks(text, end, limit, at);
#endif
    for (std::size_t pos = at.pos; !at.stopped && pos < end; ++pos) {
        char c = text[pos];
        if (c == '/' || c == '"')
            break;
        if (c == '\n') {
            ++at.line;
            at.line_start = pos + 1;
            if (at.line == limit)
                break;
        }
    }
    bool passed = at.line != r.line;
    r.pos = at.line_start;
    r.line = at.line;
    return passed;
}

// ---- a line ---------------------------------------------------------------

// Reads the tokens of one part of the line in `view` and follows them.
bool read_view(scene_reading& r, std::string_view view, bool wanted, const scene_reading::wanted_entity& which)
{
    state& s = *r.inner;
    if (!r.full && !s.entity_open && !wanted)
        return track_comments(view, r.comment_depth);
    bool line_comment = tokenize_line(view, r.comment_depth, r.tokens);
    if (r.full)
        read_structure(r);
    else if (wanted)
        start_entity(r, which.column, which.camera);
    else
        follow_entity(r, 0);
    return line_comment;
}

// Pass 2: whether the camera or light source asked for opens on the line
// being read, and where.
bool wanted_here(scene_reading& r, scene_reading::wanted_entity& which)
{
    bool wanted = false;
    while (!r.wanted_entities.empty() && r.wanted_entities.front().line <= r.line) {
        if (r.wanted_entities.front().line == r.line) {
            wanted = true;
            which = r.wanted_entities.front();
        }
        r.wanted_entities.pop_front();
    }
    return wanted;
}

// The first part of the next line as r.text. A line whole in the buffer is
// read where it stands, its line feed (or the CR before it) made the NUL that
// ends it; any other is copied, with room after its NUL as the buffer has.
// Returns whether the line ends with it.
bool take_line_text(scene_reading& r)
{
    char* const start = r.buffer.data() + r.pos;
    std::size_t count = std::min(r.end - r.pos, line_part - 1);
    if (const void* feed = std::memchr(start, '\n', count)) {
        std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
        r.pos += length + 1;
        if (length > 0 && start[length - 1] == '\r')
            --length;
        start[length] = '\0';
        r.text = std::string_view(start, length);
        return true;
    }
    bool line_ends = false;
    read_part(r, r.text_storage, line_ends);
    const std::size_t length = r.text_storage.size();
    r.text_storage.append(read_slack, '\0');
    r.text = std::string_view(r.text_storage.data(), length);
    return line_ends;
}

void read_line(scene_reading& r)
{
    state& s = *r.inner;
    ++r.line;
    scene_reading::wanted_entity which{};
    const bool wanted = wanted_here(r, which);
    s.first_part = true;
    s.first_token = true;
    int depth_before = r.comment_depth;
    const bool box_line = s.box_open;
    bool line_ends = take_line_text(r);
    if (r.line == 1 && r.text.substr(0, 3) == "\xEF\xBB\xBF") {
        r.utf8_mark = true;
        r.text.remove_prefix(3);
    }
    if (r.text.size() > piece_length && !(r.line == 1 && r.utf8_mark)) [[unlikely]]
        note_long_line(r, depth_before);
    bool line_comment = r.full && line_ends && r.plain_lines && read_plain_line(r)
                            ? false
                            : read_view(r, r.text, wanted, which);
    note_comments(r, depth_before);
    s.first_part = false;
    // The rest of a long line: its tokens still count, its text is not kept.
    const std::string_view first_part = r.text;
    while (!line_ends && read_part(r, r.part, line_ends)) {
        if (line_comment)
            continue;
        r.text = r.part;
        depth_before = r.comment_depth;
        line_comment = read_view(r, r.text, false, which);
        note_comments(r, depth_before);
    }
    r.text = first_part;
    // The lines of a box's block, and one whose last word may open a box on the next.
    if (r.full && (box_line || s.box_open || (s.carried.valid && s.carried.line == r.line)) && r.including == nullptr)
        r.recent_texts[static_cast<std::size_t>(r.line) % r.recent_texts.size()].assign(r.text.substr(0, 255));
    if (s.box_open && r.line - s.box.box.opening.line >= most_block_lines) {
        s.box.box.complete = false;
        finish_box(r, 0);
    }
    if (s.entity_open && r.line - s.entity.entity.line >= most_block_lines) {
        s.entity.entity.complete = false;
        finish_entity(r, 0);
    }
}

// POV-Ray reads a Ctrl-Z as a blank and goes on, where zandrel's input ends:
// the box that pass 1 stands in there is read on to its close, so that what
// its lines past the Ctrl-Z mean is known, and text follows the Ctrl-Z only
// after that close. Only a Ctrl-Z at the start or the end of its line is read
// past (the line numbers go on as they are), and only within its chunk; any
// other leaves the box where zandrel's input ends.
void read_box_past_ctrl_z(scene_reading& r)
{
    char* const text = r.buffer.data();
    const std::size_t at = r.end;
    if (!r.ctrl_z || r.failed || r.pos != at || at == 0 || r.past_ctrl_z_box != 0 ||
        (r.ctrl_z_line != r.line && r.ctrl_z_line != r.line + 1))
        return;
    std::size_t from = at;
    // It begins its line, or the line before it was read without a line end.
    if (r.ctrl_z_line == r.line) {
        // The Ctrl-Z ends its line: only blanks between it and the line feed.
        std::size_t feed = at + 1;
        while (feed < r.ctrl_z_chunk_end && text[feed] != '\n' && is_white(text[feed]))
            ++feed;
        if (feed >= r.ctrl_z_chunk_end || text[feed] != '\n')
            return;
        from = feed + 1;
    }
    for (std::size_t i = at; i < r.ctrl_z_chunk_end; ++i)
        if (text[i] == 26)
            text[i] = ' ';
    r.past_ctrl_z_box = r.inner->box.box.opening.line;
    r.pos = from;
    r.end = r.ctrl_z_chunk_end;
    text[r.end] = '\0';
    r.place = r.ctrl_z_place;
    r.at_end = false;
    // The pass tells, as the box's block ends, whether what zandrel does not read of it costs the box.
    r.text_after_ctrl_z = false;
    while (r.inner->box_open && input_left(r))
        read_line(r);
    // Nothing after the box is read, as zandrel reads nothing after the Ctrl-Z.
    r.text_after_ctrl_z = r.text_after_ctrl_z || text_follows(r, r.pos, r.end, r.place);
    r.end = r.pos;
    r.at_end = true;
}

}  // namespace

// ---- the reading's interface ------------------------------------------------

void open_scene_reading(scene_reading& r, std::FILE* scene, const std::fpos_t& start, bool full, scene_sink sink)
{
    close_scene_reading(r);
    r.file = scene;
    r.place = start;
    r.buffer.assign((r.including != nullptr ? include_read_chunk : read_chunk) + read_slack, '\0');
    r.pos = r.end = 0;
    r.at_end = r.failed = false;
    r.full = full;
    r.sink = sink;
    r.plain_lines = fast_readings::plain_scene_lines;
    r.line = 0;
    r.text = {};
    r.text_storage.clear();
    r.comment_depth = 0;
    r.wanted_entities.clear();
    r.comments.clear();
    r.long_lines.clear();
    for (std::string& text : r.recent_texts)
        text.clear();
    r.ctrl_z = false;
    r.ctrl_z_line = 0;
    r.text_after_ctrl_z = false;
    r.past_ctrl_z_box = 0;
    r.utf8_mark = false;
    r.colour_declarations.clear();
    r.colour_declarations_dropped = false;
    r.inner = new scene_reading::state();
    if (full && r.including == nullptr)
        forget_declared_numbers();
}

void close_scene_reading(scene_reading& r)
{
    r.file = nullptr;
    delete r.inner;
    r.inner = nullptr;
}

void read_scene_through(scene_reading& r, long line)
{
    while (r.line < line && input_left(r)) {
        if (r.full) {
            if (may_read_record(r, line) && read_plain_record(r, line))
                continue;
        } else if (r.plain_lines && !r.inner->entity_open && r.comment_depth == 0) {
            long limit = line;
            if (!r.wanted_entities.empty())
                limit = std::min(limit, r.wanted_entities.front().line - 1);
            if (r.line < limit && skip_plain_lines(r, limit))
                continue;
        }
        read_line(r);
    }
    if (r.ctrl_z && r.ctrl_z_line == 0 && !input_left(r))
        r.ctrl_z_line = r.line + 1;  // the Ctrl-Z begins a line
}

void end_scene_reading(scene_reading& r)
{
    read_scene_through(r, 0x7fffffffL);
    if (r.inner == nullptr)
        return;
    if (r.inner->box_open && r.full)
        read_box_past_ctrl_z(r);
    if (r.inner->box_open)
        finish_box(r, 0);  // all its lines were followed; the scene ends before its "}"
    if (r.inner->entity_open) {
        r.inner->entity.entity.complete = false;
        finish_entity(r, 0);
    }
}

void want_entity_block(scene_reading& r, long line, std::uint32_t column, bool camera)
{
    r.wanted_entities.push_back({line, column, camera});
}

long comment_around(const scene_reading& r, long line)
{
    for (auto it = r.comments.rbegin(); it != r.comments.rend(); ++it) {
        if (it->first < line && line <= it->second)
            return it->first;
        if (it->second < line)
            break;
    }
    return 0;
}

std::string_view recent_line(const scene_reading& r, long line)
{
    if (r.record_first_line != 0 && line >= r.record_first_line && line < r.record_first_line + 9)
        return r.record_lines[static_cast<std::size_t>(line - r.record_first_line)];
    if (line <= 0 || line > r.line || r.line - line >= static_cast<long>(r.recent_texts.size()))
        return {};
    return r.recent_texts[static_cast<std::size_t>(line) % r.recent_texts.size()];
}

piece_start piece_start_of(const scene_reading& r, long line, std::uint32_t column)
{
    for (auto it = r.long_lines.rbegin(); it != r.long_lines.rend(); ++it) {
        if (it->line != line)
            continue;
        std::size_t k = column / piece_length;
        if (column == unknown_column) {
            // The first later piece that opens an object.
            for (k = 1; k < line_pieces_known && !(it->starts[k] & opener_bit); ++k) {
            }
        } else if (column % piece_length != 0) {
            break;
        }
        return k < line_pieces_known ? static_cast<piece_start>(it->starts[k] & ~opener_bit) : piece_start::unknown;
    }
    return piece_start::unknown;
}

std::string name_after_slashes(std::string_view line, std::size_t from)
{
    std::size_t slashes = line.find("//", from);
    if (slashes == std::string_view::npos)
        return "";
    std::string_view name = line.substr(slashes + 2);
    while (!name.empty() && is_white(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && is_white(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

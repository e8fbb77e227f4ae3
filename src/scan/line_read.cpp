#include "scan/line_read.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fast_readings.h"
#include "driver/input_stream.h"

#if defined(ZANDREL_AVX2_SKIP)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t block = 16;

// Where the first line feed among text[0, 16) stands, or 16. Lines are short,
// so one block holds most of them.
std::size_t line_feed_in_block(const char* text)
{
#if defined(__SSE2__)
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    auto line_feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    return line_feeds != 0 ? static_cast<std::size_t>(std::countr_zero(line_feeds)) : block;
#else
    const void* line_feed = std::memchr(text, '\n', block);
    return line_feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(line_feed) - text) : block;
#endif
}

// Where the first line feed among text[0, count) stands, or count.
std::size_t find_line_feed(const char* text, std::size_t count)
{
    std::size_t at = 0;
    for (; at + block <= count; at += block) {
        std::size_t found = line_feed_in_block(text + at);
        if (found != block)
            return at + found;
    }
    while (at < count && text[at] != '\n')
        ++at;
    return at;
}

// Copies text[0, count) to `out` up to and including the first line feed and
// returns how many bytes that is (count when there is none). A block at a
// time while a whole one fits: a block may copy a few bytes past the line
// feed, inside `out`'s count, which the caller's NUL then ends.
std::size_t copy_through_line_feed(char* out, const char* text, std::size_t count)
{
    std::size_t copied = 0;
    for (; copied + block <= count; copied += block) {
        std::memcpy(out + copied, text + copied, block);
        std::size_t found = line_feed_in_block(text + copied);
        if (found != block)
            return copied + found + 1;
    }
    for (; copied < count; ++copied) {
        out[copied] = text[copied];
        if (text[copied] == '\n')
            return copied + 1;
    }
    return count;
}

#if defined(__SSE2__)
// Which of the sixteen bytes at `text` may begin an opener, as a bit mask:
// those equal to `first` or `second`; for pass 1's box openers (`boxes`),
// a blank only where "  b" begins, the one way a blank can begin one. Reads
// two bytes past the block in that case.
template <bool boxes>
[[maybe_unused]] unsigned may_open_in_block(const char* text, char first, char second)
{
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    __m128i wanted = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(first));
    __m128i other = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(second));
    if constexpr (boxes) {
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 1));
        __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 2));
        other = _mm_and_si128(_mm_and_si128(other, _mm_cmpeq_epi8(next, _mm_set1_epi8(' '))),
                              _mm_cmpeq_epi8(after, _mm_set1_epi8('b')));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(wanted, other)));
}

// From `pos`, the start of a piece that cannot open, to the next piece that
// may, sixteen bytes at a time: the byte after a line feed is such a piece's
// first. It goes on only while every piece on the way ends in its line feed
// within 255 characters, and returns where it stopped: the piece found, or a
// piece start where the walk piece by piece takes over (a long line, or the
// end of the buffer).
template <bool boxes>
[[maybe_unused]] std::size_t skip_blocks(const char* text, std::size_t pos, std::size_t end, char first, char second)
{
    constexpr std::size_t read_past = boxes ? 2 : 0;
    const __m128i line_feed = _mm_set1_epi8('\n');
    std::size_t piece = pos;       // where the piece being passed over starts
    unsigned after_feed = 0;       // the block before ended in a line feed
    unsigned blocks_without = 0;   // blocks in a row without a line feed
    for (std::size_t at = pos; at + block + read_past <= end; at += block) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
        unsigned starts = ((feeds << 1) | after_feed) & may_open_in_block<boxes>(text + at, first, second);
        if (starts != 0)
            return at + static_cast<std::size_t>(std::countr_zero(starts));
        if (feeds != 0) {
            piece = at + static_cast<std::size_t>(std::bit_width(feeds));
            blocks_without = 0;
        } else if (++blocks_without == 15) {
            // A piece that began in the block before these fifteen may reach
            // 255 characters in the next: the walk takes it from there.
            return piece;
        }
        after_feed = feeds >> (block - 1);
    }
    return piece;
}
#endif

#if defined(ZANDREL_AVX2_SKIP)
// Which of the 32 bytes at `text` are line feeds, and which may begin an
// opener, as may_open_in_block has it.
[[maybe_unused]] __attribute__((target("avx2"))) inline void wide_masks(const char* text, char first, char second, bool boxes,
                                                       std::uint32_t& feeds, std::uint32_t& may_open)
{
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    feeds = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))));
    __m256i other = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(second));
    if (boxes) {
        __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 1));
        __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 2));
        other = _mm256_and_si256(_mm256_and_si256(other, _mm256_cmpeq_epi8(next, _mm256_set1_epi8(' '))),
                                 _mm256_cmpeq_epi8(after, _mm256_set1_epi8('b')));
    }
    may_open = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(first)), other)));
}

// skip_blocks 64 bytes at a time, for processors with AVX2 only. A piece may
// now begin up to 63 bytes before a run of blocks without a line feed and
// end up to 64 after it, so the walk takes over after two such blocks:
// 63 + 2 * 64 + 64 = 255.
[[maybe_unused]] __attribute__((target("avx2"))) std::size_t skip_wide_blocks(const char* text, std::size_t pos, std::size_t end,
                                                             char first, char second, bool boxes)
{
    constexpr std::size_t wide = 64;
    const std::size_t read_past = boxes ? 2 : 0;
    std::size_t piece = pos;
    std::uint64_t after_feed = 0;
    unsigned blocks_without = 0;
    for (std::size_t at = pos; at + wide + read_past <= end; at += wide) {
        std::uint32_t low_feeds, low_open, high_feeds, high_open;
        wide_masks(text + at, first, second, boxes, low_feeds, low_open);
        wide_masks(text + at + 32, first, second, boxes, high_feeds, high_open);
        std::uint64_t feeds = low_feeds | std::uint64_t{high_feeds} << 32;
        std::uint64_t may_open = low_open | std::uint64_t{high_open} << 32;
        std::uint64_t starts = ((feeds << 1) | after_feed) & may_open;
        if (starts != 0)
            return at + static_cast<std::size_t>(__builtin_ctzll(starts));
        if (feeds != 0) {
            piece = at + wide - static_cast<std::size_t>(__builtin_clzll(feeds));
            blocks_without = 0;
        } else if (++blocks_without == 3) {
            return piece;
        }
        after_feed = feeds >> (wide - 1);
    }
    return piece;
}
#endif

}  // namespace

std::size_t read_line(char (&buffer)[line_capacity])
{
    // Mostly the whole piece is in the read buffer: one copy.
    if (pov_in.end - pov_in.pos >= line_capacity) {
        std::size_t stored = copy_through_line_feed(buffer, pov_in.buffer + pov_in.pos, line_capacity - 1);
        pov_in.pos += stored;
        buffer[stored] = '\0';
        if constexpr (observing)
            observe_line(buffer, stored);
        return stored;
    }
    if (!input_available()) {
        if constexpr (observing)
            observe_line(buffer, 0);
        return 0;
    }
    std::size_t stored = 0;
    while (stored < line_capacity - 1 && input_available()) {
        std::size_t room = line_capacity - 1 - stored;
        std::size_t available = pov_in.end - pov_in.pos;
        std::size_t count = available < room ? available : room;
        std::size_t taken = copy_through_line_feed(buffer + stored, pov_in.buffer + pov_in.pos, count);
        stored += taken;
        pov_in.pos += taken;
        if (buffer[stored - 1] == '\n')
            break;
    }
    buffer[stored] = '\0';
    if constexpr (observing)
        observe_line(buffer, stored);
    return stored;
}

namespace {

// The line feeds among text[0, count): the checker counts the lines a skip
// passes over.
[[maybe_unused]] std::size_t count_line_feeds(const char* text, std::size_t count)
{
    std::size_t feeds = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Each byte of `counts` counts the line feeds in its place of the blocks,
    // up to 255 blocks; the sum of absolute differences adds them up. A
    // baseline x86-64 has no popcount instruction for the blocks' masks.
    const __m128i line_feed = _mm_set1_epi8('\n');
    while (at + block <= count) {
        __m128i counts = _mm_setzero_si128();
        for (int blocks = 0; blocks < 255 && at + block <= count; ++blocks, at += block) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, line_feed));
        }
        __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        feeds += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; at < count; ++at)
        feeds += text[at] == '\n';
    return feeds;
}

}  // namespace

namespace {

// The walk shared by both passes' skips; `may_open` says whether the piece
// at a position may be an opener, and must keep it when unsure.
template <bool boxes, typename May_open>
void skip_pieces(char first, char second, May_open may_open)
{
    const char* const text = pov_in.buffer;
    std::size_t pos = pov_in.pos;
    const std::size_t end = pov_in.end;
    [[maybe_unused]] std::size_t line_feeds = 0;
    [[maybe_unused]] bool at_line_start = true;
    while (pos != end && !may_open(text, pos, end)) {
#if defined(__SSE2__)
        {
#if defined(ZANDREL_AVX2_SKIP)
            std::size_t next = fast_readings::wide_skip ? skip_wide_blocks(text, pos, end, first, second, boxes)
                                         : skip_blocks<boxes>(text, pos, end, first, second);
#else
            std::size_t next = skip_blocks<boxes>(text, pos, end, first, second);
#endif
            if (next != pos) {
                if constexpr (observing) {
                    line_feeds += count_line_feeds(text + pos, next - pos);
                    at_line_start = text[next - 1] == '\n';
                }
                pos = next;
                continue;
            }
        }
#endif
        // The piece is what read_line would store: through the next line feed
        // if it lies within 255 characters, else 255 characters.
        std::size_t limit = end - pos < line_capacity - 1 ? end : pos + (line_capacity - 1);
        std::size_t line_feed = pos + find_line_feed(text + pos, limit - pos);
        if (line_feed != limit) {
            pos = line_feed + 1;
            if constexpr (observing)
                ++line_feeds, at_line_start = true;
        } else if (limit - pos == line_capacity - 1) {
            pos = limit;
            if constexpr (observing)
                at_line_start = false;
        } else {
            break;  // the piece runs on past the buffer: left to read_line
        }
    }
    if constexpr (observing)
        if (pos != pov_in.pos)
            observe_skipped(line_feeds, at_line_start);
    pov_in.pos = pos;
}

}  // namespace

void skip_pieces_not_starting_with(char first, char second)
{
    skip_pieces<false>(first, second, [first, second](const char* text, std::size_t at, std::size_t) {
        return text[at] == first || text[at] == second;
    });
}

void skip_pieces_not_opening_boxes()
{
    skip_pieces<true>('b', ' ', [](const char* text, std::size_t at, std::size_t end) {
        return text[at] == 'b' || (text[at] == ' ' && (end - at < 3 || (text[at + 1] == ' ' && text[at + 2] == 'b')));
    });
}

void read_word(scan_word& word)
{
    // White space, line ends included, up to the word; the buffer is refilled
    // only where it runs out.
    [[maybe_unused]] std::size_t line_feeds = 0;
    for (;;) {
        const char* const text = pov_in.buffer;
        std::size_t pos = pov_in.pos;
        const std::size_t end = pov_in.end;
        while (pos != end && is_white(text[pos])) {
            if constexpr (observing)
                line_feeds += text[pos] == '\n';
            ++pos;
        }
        pov_in.pos = pos;
        if (pos != end)
            break;
        if (!fill_input()) {
            if constexpr (observing)
                observe_word(line_feeds, false);
            return;
        }
    }
    std::size_t stored = 0;
    while (stored < word_capacity - 1 && input_available()) {
        // Take what the buffer holds of the word in one go.
        const char* text = pov_in.buffer + pov_in.pos;
        std::size_t available = pov_in.end - pov_in.pos;
        std::size_t room = word_capacity - 1 - stored;
        std::size_t limit = available < room ? available : room;
        std::size_t length = 0;
        while (length < limit && !is_white(text[length]))
            ++length;
        if (stored == 0 && available >= word_capacity) {
            // A block at a time: the word holds 256 bytes, enough for the last block.
            for (std::size_t copied = 0; copied < length; copied += block)
                std::memcpy(word.data() + copied, text + copied, block);
        } else {
            std::memcpy(word.data() + stored, text, length);
        }
        stored += length;
        pov_in.pos += length;
        if (length < limit)
            break;  // white space ends the word
    }
    word[stored] = '\0';
    if constexpr (observing)
        observe_word(line_feeds, true);
}

const char* find_line_end(const char* p, const char* limit)
{
    if (p >= limit)
        return nullptr;
    std::size_t count = static_cast<std::size_t>(limit - p);
    std::size_t line_feed = find_line_feed(p, count);
    return line_feed == count ? nullptr : p + line_feed + 1;
}

void store_piece(char (&buffer)[line_capacity], const piece_in_place& piece)
{
    std::memcpy(buffer, piece.text, piece.length);
    buffer[piece.length] = '\0';
}

namespace {

#if defined(__SSE2__)
// Which of the sixteen bytes at `text` are white space, as is_white has it:
// the blank, and 9 to 13.
[[maybe_unused]] unsigned white_in_block(const char* text)
{
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    __m128i low = _mm_sub_epi8(bytes, _mm_set1_epi8(9));  // 9 to 13 become 0 to 4
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
}
#endif

// Where the white space at `p` ends, and where the word after it ends, when
// both lie within `end`; the word is at most 254 characters.
bool find_word(const char*& first, const char*& last, const char* p, const char* end)
{
#if defined(__SSE2__)
    // The modeller's indentation and name mostly fit in one block each.
    if (end - p >= 32) {
        unsigned before = ~white_in_block(p) & 0xFFFF;
        if (before != 0) {
            first = p + std::countr_zero(before);
            unsigned after = white_in_block(first);
            if (after != 0 && end - first >= 16) {
                last = first + std::countr_zero(after);
                return true;
            }
        }
    }
#endif
    while (p != end && is_white(*p))
        ++p;
    first = p;
    const char* const limit = end - first < 255 ? end : first + 254;
    while (p != limit && !is_white(*p))
        ++p;
    last = p;
    return p != limit;  // else the word may go on past the buffer, or be cut at 255
}

}  // namespace

bool read_word_in_place(scan_word& word)
{
    const char* const text = pov_in.buffer;
    const char *first, *last;
    if (!find_word(first, last, text + pov_in.pos, text + pov_in.end))
        return false;
    std::size_t length = static_cast<std::size_t>(last - first);
    std::memcpy(word.data(), first, length);
    word[length] = '\0';
    if constexpr (observing) {
        std::size_t line_feeds = 0;
        for (const char* p = text + pov_in.pos; p != first; ++p)
            line_feeds += *p == '\n';
        observe_word(line_feeds, true);
    }
    pov_in.pos = static_cast<std::size_t>(last - text);
    return true;
}

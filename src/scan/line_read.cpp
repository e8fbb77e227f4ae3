#include "scan/line_read.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "driver/input_stream.h"

namespace {

constexpr std::uint64_t ones = 0x0101010101010101u;

// The top bit of each byte of `x` that is zero, and of no other byte.
std::uint64_t zero_bytes(std::uint64_t x)
{
    constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Fu;
    return ~(((x & low_bits) + low_bits) | x | low_bits);
}

// Copies text[0, count) to `out` up to and including the first line feed and
// returns how many bytes that is (count when there is none). Eight bytes at a
// time while a whole word fits: a word may copy a few bytes past the line
// feed, inside `out`'s count, which the caller's NUL then ends.
std::size_t copy_through_line_feed(char* out, const char* text, std::size_t count)
{
    std::size_t copied = 0;
    for (; copied + 8 <= count; copied += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + copied, 8);
        std::memcpy(out + copied, &word, 8);
        std::uint64_t line_feeds = zero_bytes(word ^ (ones * '\n'));
        if (line_feeds != 0) {
            int bit = std::endian::native == std::endian::little ? std::countr_zero(line_feeds)
                                                                   : std::countl_zero(line_feeds);
            return copied + static_cast<std::size_t>(bit / 8) + 1;
        }
    }
    for (; copied < count; ++copied) {
        out[copied] = text[copied];
        if (text[copied] == '\n')
            return copied + 1;
    }
    return count;
}

}  // namespace

std::size_t read_line(char (&buffer)[line_capacity])
{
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

// For the checker a line may be a near miss of an opener too: it is kept when
// its first character after blanks, capitals aside, is either byte. A piece
// whose blanks run past the buffer is kept; read_line takes it.
bool may_begin_near_miss(const char* text, std::size_t at, std::size_t end, char first, char second)
{
    while (at != end && text[at] != '\n' && is_white(text[at]))
        ++at;
    if (at == end)
        return true;
    char c = static_cast<char>(text[at] | 0x20);
    return c == first || c == second;
}

}  // namespace

void skip_pieces_not_starting_with(char first, char second)
{
    const char* const text = pov_in.buffer;
    std::size_t pos = pov_in.pos;
    const std::size_t end = pov_in.end;
    [[maybe_unused]] std::size_t line_feeds = 0;
    [[maybe_unused]] bool at_line_start = true;
    auto may_open = [&](std::size_t at) {
        if constexpr (observing)
            return may_begin_near_miss(text, at, end, first, second);
        else
            return text[at] == first || text[at] == second;
    };
    while (pos != end && !may_open(pos)) {
        // The piece is what read_line would store: through the next line feed
        // if it lies within 255 characters, else 255 characters.
        std::size_t limit = end - pos < line_capacity - 1 ? end : pos + (line_capacity - 1);
        const void* line_feed = std::memchr(text + pos, '\n', limit - pos);
        if (line_feed != nullptr) {
            pos = static_cast<std::size_t>(static_cast<const char*>(line_feed) - text) + 1;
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

void read_word(scan_word& word)
{
    [[maybe_unused]] std::size_t line_feeds = 0;
    for (;;) {
        if (!input_available()) {
            if constexpr (observing)
                observe_word(line_feeds, false);
            return;
        }
        if (!is_white(pov_in.buffer[pov_in.pos]))
            break;
        if constexpr (observing)
            line_feeds += pov_in.buffer[pov_in.pos] == '\n';
        ++pov_in.pos;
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
        std::memcpy(word.data() + stored, text, length);
        stored += length;
        pov_in.pos += length;
        if (length < limit)
            break;  // white space ends the word
    }
    word[stored] = '\0';
    if constexpr (observing)
        observe_word(line_feeds, true);
}

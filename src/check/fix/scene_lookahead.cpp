/*
 * Reads a scene ahead of its other readers, a line at a time, through a buffer of fixed size.
 * Unread bytes lie between pos and end; fill slides them to the front and appends what the file
 * gives next, and the line readers take them off from pos. start_lookahead must come first, since
 * it sets the stream, the place to read from and the buffer's size.
 */
#include "check/fix/scene_lookahead.h"

#include <cstring>

#include "common/shared_file.h"

namespace {

bool fill(scene_lookahead& a)
{
    if (a.at_end || a.file == nullptr)
        return false;
    if (a.pos > 0) {
        std::memmove(a.buffer.data(), a.buffer.data() + a.pos, a.end - a.pos);
        a.end -= a.pos;
        a.pos = 0;
    }
    std::size_t got = 0;
    if (a.end == a.buffer.size() || !read_at(a.file, a.place, a.buffer.data() + a.end, a.buffer.size() - a.end, got) ||
        got == 0) {
        a.at_end = true;
        return false;
    }
    // Zandrel's input ends at a Ctrl-Z, and so does what a repair reads.
    if (const void* z = std::memchr(a.buffer.data() + a.end, 26, got)) {
        // A Ctrl-Z at index 3 of 10 new bytes leaves 3 of them; one at index 0 leaves none, and
        // fill returns false.
        got = static_cast<std::size_t>(static_cast<const char*>(z) - (a.buffer.data() + a.end));
        a.at_end = true;
    }
    a.end += got;
    return got > 0;
}

}  // namespace

void start_lookahead(scene_lookahead& a, std::FILE* scene, const std::fpos_t& start, std::size_t size)
{
    a = scene_lookahead{};
    a.file = scene;
    a.place = start;
    a.buffer.assign(size, '\0');
}

bool next_lookahead_line(scene_lookahead& a, std::string_view& text, bool& too_long)
{
    text = {};
    too_long = false;
    for (;;) {
        const char* start = a.buffer.data() + a.pos;
        const void* feed = std::memchr(start, '\n', a.end - a.pos);
        if (feed != nullptr || (a.at_end && a.pos < a.end)) {
            const std::size_t length =
                feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) : a.end - a.pos;
            text = std::string_view(start, length);
            a.pos += length + (feed != nullptr ? 1 : 0);
            ++a.line;
            // The CR goes before the length is tested, so it does not count towards the limit.
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            too_long = text.size() > longest_lookahead_line;
            return !too_long;
        }
        // No line feed has been seen, so pos stays put and another call gives the same answer; an
        // overlong line whose feed was found is passed instead.
        if (a.end - a.pos > longest_lookahead_line) {
            too_long = true;
            return false;
        }
        if (!fill(a))
            return false;
    }
}

void skip_lookahead_to(scene_lookahead& a, long target)
{
    while (a.line < target) {
        const char* start = a.buffer.data() + a.pos;
        const void* feed = std::memchr(start, '\n', a.end - a.pos);
        if (feed != nullptr) {
            a.pos = static_cast<std::size_t>(static_cast<const char*>(feed) - a.buffer.data()) + 1;
            ++a.line;
            continue;
        }
        // The count rises only at a line feed, so a long line can be dropped piece by piece,
        // whatever its length.
        a.pos = a.end;
        if (!fill(a))
            return;
    }
}

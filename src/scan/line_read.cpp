#include "scan/line_read.h"

#include <cstring>

#include "driver/input_stream.h"

bool read_line(char (&buffer)[line_capacity])
{
    if (!fill_input())
        return false;
    std::size_t stored = 0;
    while (stored < line_capacity - 1 && fill_input()) {
        const char* text = pov_in.buffer + pov_in.pos;
        std::size_t room = line_capacity - 1 - stored;
        std::size_t available = pov_in.end - pov_in.pos;
        std::size_t count = available < room ? available : room;
        const void* line_feed = std::memchr(text, '\n', count);
        if (line_feed != nullptr)
            count = static_cast<std::size_t>(static_cast<const char*>(line_feed) - text) + 1;
        std::memcpy(buffer + stored, text, count);
        stored += count;
        pov_in.pos += count;
        if (line_feed != nullptr)
            break;
    }
    buffer[stored] = '\0';
    return true;
}

void read_word(scan_word& word)
{
    for (;;) {
        if (!fill_input())
            return;
        if (!is_white(pov_in.buffer[pov_in.pos]))
            break;
        ++pov_in.pos;
    }
    std::size_t stored = 0;
    while (stored < word_capacity - 1 && fill_input() && !is_white(pov_in.buffer[pov_in.pos]))
        word[stored++] = pov_in.buffer[pov_in.pos++];
    word[stored] = '\0';
}

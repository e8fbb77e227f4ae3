#include "driver/map_output.h"

#include <charconv>
#include <cstring>

output_stream map_out;

bool open_output(const char* path)
{
    map_out.length = 0;
    map_out.failed = false;
    map_out.file = path == nullptr ? nullptr : std::fopen(path, "wb");
    return map_out.file != nullptr;
}

namespace {

void flush_buffer()
{
    if (map_out.length != 0 && !map_out.failed &&
        std::fwrite(map_out.buffer, 1, map_out.length, map_out.file) != map_out.length)
        map_out.failed = true;
    map_out.length = 0;
}

void put_bytes(const char* bytes, std::size_t count)
{
    if (count > output_chunk_size - map_out.length)
        flush_buffer();
    if (count > output_chunk_size) {
        if (!map_out.failed && std::fwrite(bytes, 1, count, map_out.file) != count)
            map_out.failed = true;
        return;
    }
    std::memcpy(map_out.buffer + map_out.length, bytes, count);
    map_out.length += count;
}

}  // namespace

void close_output()
{
    if (map_out.file == nullptr)
        return;
    flush_buffer();
    if (std::fflush(map_out.file) != 0)
        map_out.failed = true;
    if (std::fclose(map_out.file) != 0)
        map_out.failed = true;
    map_out.file = nullptr;
}

void put_map_text(const char* text, std::size_t length)
{
    const char* const limit = text + length;
    while (const void* found = std::memchr(text, '\n', static_cast<std::size_t>(limit - text))) {
        const char* line_feed = static_cast<const char*>(found);
        put_bytes(text, static_cast<std::size_t>(line_feed - text));
        put_bytes("\r\n", 2);
        text = line_feed + 1;
    }
    put_bytes(text, static_cast<std::size_t>(limit - text));
}

void put_map_int(int value)
{
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    put_bytes(digits, static_cast<std::size_t>(result.ptr - digits));
}

void put_map_value(const char* text)
{
    put_map_text(text, std::strlen(text));
}

const char* put_map_literal(const char* format)
{
    std::size_t length = std::strcspn(format, "%");
    put_map_text(format, length);
    return format + length;
}

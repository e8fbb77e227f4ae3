// The map output, `map_out`: buffered, every line feed written as CR LF, and
// every failure remembered so that the run can report it at the end.
//
//   write_map(" \"origin\" \"%d %d %d\"\n", x, y, z);
//
// "%d" and "%i" take an int, "%s" a NUL-terminated text; everything else in
// the format is written as it stands.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdio>

inline constexpr std::size_t output_chunk_size = 64 * 1024;

struct output_stream {
    std::FILE* file = nullptr;
    char buffer[output_chunk_size];
    std::size_t length = 0;
    bool failed = false;  // a write, the flush or the close failed
};

extern output_stream map_out;

bool open_output(const char* path);
// Writes what is buffered, flushes and closes; failures set `failed`.
void close_output();

void put_map_text(const char* text, std::size_t length);
void put_map_int(int value);
const char* put_map_literal(const char* format);

inline void put_map_value(int value)
{
    put_map_int(value);
}

void put_map_value(const char* text);

template <typename... Values>
void write_map(const char* format, const Values&... values)
{
    ((format = put_map_literal(format), assert(*format == '%'), put_map_value(values), format += 2), ...);
    put_map_literal(format);
}

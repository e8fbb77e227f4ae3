// The scene input, `pov_in`, with the text-mode rules applied in bulk as the
// file is read: a carriage return directly before a line feed is dropped, a
// lone one is kept, and a Ctrl-Z (byte 26) ends the input for good.
#pragma once

#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "common/observe.h"

// The fuzz build reads in small chunks, so that every rule meets the edge of
// the buffer often.
#ifndef ZANDREL_INPUT_CHUNK_SIZE
#define ZANDREL_INPUT_CHUNK_SIZE (64 * 1024)
#endif
inline constexpr std::size_t input_chunk_size = ZANDREL_INPUT_CHUNK_SIZE;
// Room for a carried-over CR and at least one new byte.
static_assert(input_chunk_size >= 2);

// Bytes after the buffer that are never filled and so stay zero: a scan in
// the buffer that runs past the text it was given stops there at the latest,
// and a comparison with a fixed text of up to 16 bytes, a few bytes into a
// line at the buffer's very end, stays inside them.
inline constexpr std::size_t input_read_ahead = 32;

// Where a stream reads its file. The converter's reads on where the file
// stands, and holds no place; the checker's passes share one open file, each
// stream at a place of its own in it (common/shared_file.h).
struct no_place {};
using input_place = std::conditional_t<observing, std::fpos_t, no_place>;

struct input_stream {
    std::FILE* file = nullptr;
    // buffer[pos, end) holds text not yet consumed, already in text form.
    char buffer[input_chunk_size + input_read_ahead];
    std::size_t pos = 0;
    std::size_t end = 0;
    bool pending_cr = false;  // a CR ended the last chunk; the next byte decides its fate
    bool at_end = false;      // the file's end or a Ctrl-Z was reached
    bool failed = false;      // a read or rewind failed; every later read fails too
    bool rewind_failed = false;  // it was the rewind: the input cannot be read a second time
    int error = 0;               // the system's error number of the failure, if it gave one
    [[no_unique_address]] input_place place{};
};

extern input_stream pov_in;

// Opens `path` for reading only; false when it cannot be opened or names a directory.
bool open_input(const char* path);
// Refills the buffer once it is used up; false at the end of the input or on failure.
bool fill_input();

// True when there is text to take, refilling the buffer if it is used up.
inline bool input_available()
{
    return pov_in.pos != pov_in.end || fill_input();
}
// Back to the first byte with the end state cleared; false (and `failed`) if the
// input cannot be read again, as a pipe cannot.
bool rewind_input();
void close_input();

// One open file that several readers read, each at a place of its own in it:
// a reader puts the file at its place before each read and keeps the place
// the read leaves it at. The checker opens the scene once and reads it so,
// through the converter's two passes and its own readings of the scene, so
// that all of them read the same file, whatever happens to its name.
#pragma once

#include <cstddef>
#include <cstdio>

// Reads up to `count` bytes at `place` into `into` and moves the place past
// them; `got` says how many. False when the file cannot be put at the place
// or the read fails. The file's error mark is cleared first: one reader's
// failure is not another's.
inline bool read_at(std::FILE* file, std::fpos_t& place, void* into, std::size_t count, std::size_t& got)
{
    got = 0;
    std::clearerr(file);
    if (std::fsetpos(file, &place) != 0)
        return false;
    got = std::fread(into, 1, count, file);
    return !std::ferror(file) && std::fgetpos(file, &place) == 0;
}

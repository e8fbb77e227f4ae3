// The map file as the system holds it. It is opened for writing without
// being emptied, so that a map path naming the scene can be refused before a
// byte of the scene is lost, and so that re-converting onto a large existing
// map does not wait for the system to throw the old one away: the map is
// written from its first byte and cut to the written length when closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens `name` for writing, created if missing, its content kept for now;
// -1 when it cannot be opened.
int open_map_file(const char* name);

// True when `scene` and the map are one regular file, however each was
// named (another spelling, a link, another drive letter): decided by the
// identities of the two open files, not by their names. A device named
// twice is not one file here.
bool is_same_file(std::FILE* scene, int map);

// True when `path` names the file that `console` writes to, by the
// identity of the two files, unless that is a device that discards what it
// is given (the null device): the map would then be mixed with the console.
bool names_console_file(const char* path, std::FILE* console);

// True for a file on disk, whose length the map's closing sets; pipes and
// devices are written and left alone.
bool is_disk_file(int map);

// Writes all `count` bytes unless the system refuses; returns how many it took.
std::size_t write_map_file(int map, const char* bytes, std::size_t count);

// Sets the file's length; false if the system refuses.
bool cut_map_file(int map, std::uint64_t length);

bool close_map_file(int map);

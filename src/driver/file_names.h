// File names as the program handles them: UTF-8 text on every system, as the
// command line gives them; Windows is asked in its own UTF-16, so that names
// with letters beyond its code page work too.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

std::FILE* open_file(const char* name, const char* mode);
// Opens for writing only, created if missing, nothing emptied: a descriptor, or -1.
int open_for_overwrite(const char* name);
std::filesystem::path file_path(const char* name);

// The command line as UTF-8 words: on Windows taken from the wide command
// line, elsewhere as given. `argv` ends in a null pointer, as main's does.
struct command_line {
    std::vector<std::string> words;
    std::vector<char*> argv;
};
command_line read_command_line(int argc, char* argv[]);

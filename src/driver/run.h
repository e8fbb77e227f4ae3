// One run of the converter, from the command line to the exit status.
#pragma once

#include <cstdio>

// Where the console messages go: standard output and standard error, unless
// a caller running conversions in-process points them elsewhere.
extern std::FILE* console_out;
extern std::FILE* console_err;

// argv[1] is the scene, argv[2] the map; further arguments are ignored.
// Returns 0 after a complete conversion, 1 when a file cannot be opened, read
// or written. Every process-wide record starts from zero on each call.
int run_converter(int argc, char* argv[]);

void print_banner();
void write_world_header();
void close_files();

// Why a file could not be used, in the words of the line that follows the
// run's own message on standard error: "zandrel: NAME: REASON".
#pragma once

#include <cstdio>
#include <string>

// Writes "zandrel: TEXT" as a line of its own on standard error, after what
// is waiting for standard output, so that the two keep their order when
// they go to one place.
void tell(std::FILE* out, std::FILE* err, const std::string& text);

// Why a path could not be opened: "is a directory", or the system's words
// for `error` ("No such file or directory").
std::string open_failure_reason(const char* path, int error);

// Why reading or writing failed part way, from the system's error number.
std::string transfer_failure_reason(int error, const char* unknown);

// A name that ends in ".pov" or ".inc", in any case: the extension as
// written, or "" for any other name.
std::string scene_extension(const char* path);

// The name as a command line takes it: in double quotes when it holds a
// blank or a character a shell would act on.
std::string quoted_for_command(const char* path);

// The repaired copy as a file: made under a name of its own in the copy's
// folder and put in place under the copy's name only once it is whole, so
// that a copy that cannot be written completely leaves nothing half-written
// under that name; and never the scene's own file, however it is named.
#pragma once

#include <cstdio>
#include <string>

// Why `name` cannot be the copy of the open scene: "" when it can. Refused:
// the scene itself by any name (another spelling, a hard or symbolic link,
// another drive letter), the report's own file, anything that exists and is
// no plain file.
std::string refuse_copy_name(const char* name, std::FILE* scene, std::FILE* report);

// A new file of a name no file has yet, beside `name` (in its folder), open
// for writing and, when `readable`, reading too; `made` is its name. Null,
// with errno set, when none can be made.
std::FILE* make_file_beside(const std::string& name, bool readable, std::string& made);

// Puts the file `made` in place under `name`, replacing any file there.
bool put_in_place(const std::string& made, const std::string& name);

void remove_made(const std::string& made);

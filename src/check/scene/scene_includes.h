// Where the files a scene includes are found, as POV-Ray finds them: the
// scene's folder (where POV-Ray is run from), POV-Ray's own library folders,
// then the folders given with -L. Reading them is scene_includes.cpp's.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

struct include_search {
    std::filesystem::path scene_folder;
    std::vector<std::filesystem::path> library_paths;  // -L, in the order given
};
// Set for each run.
extern include_search include_folders;

// The library folders of an installed POV-Ray 3.7, those that are there,
// in the order its own settings list them: looked for when a scene first
// includes a file, and kept. The tests put folders of their own here.
extern std::optional<std::vector<std::filesystem::path>> povray_library_paths;
std::vector<std::filesystem::path> installed_povray_library_paths();

// The file an #include names, as POV-Ray finds it; empty when there is none.
// A name that does not end in ".inc" or ".INC" is tried with each first, in
// every folder, before it is tried as it is.
std::filesystem::path find_included_file(std::string_view name);

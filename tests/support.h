// Helpers shared by the tests: scratch files, in-process conversions and runs
// of the built binary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

// A fresh directory, removed with everything in it when the test ends.
struct scratch_dir {
    std::filesystem::path path;
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    std::string file(std::string_view name) const { return (path / name).string(); }
};

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);

// How many times `piece` stands in `text`, overlaps counted.
std::size_t count(const std::string& text, const std::string& piece);

// Every LF of `text` as CR LF: how the map is laid out on disk.
std::string crlf(std::string_view text);

// Converts `scene` in-process and returns the map file's bytes; throws if the
// run fails or leaves the scene file changed in any byte. (In the converter's
// tests only: the checker's tests link the converter built for observing.)
std::string convert(std::string_view scene);

// The world entity's three opening lines and its closing line, LF ends.
inline constexpr std::string_view world_open = "{\n \"wad\"   \"gfx/base.wad\"\n \"classname\"     \"worldspawn\"\n";
inline constexpr std::string_view world_close = "}\n";

struct run_result {
    int status;
    std::string out;
    std::string err;
};

// Runs the built zandrel binary in `dir` with `arguments` (shell words) and
// an optional prefix command (such as a user switch).
run_result run_binary(const scratch_dir& dir, const std::string& arguments, const std::string& prefix = "");

// The peak resident memory, in KiB, of a built program (zandrel by default)
// run on `scene`.
long peak_memory_kib(const scratch_dir& dir, const std::string& scene, const std::string& program = ZANDREL_BIN,
                     const std::string& output = "out.map");

}  // namespace test

// Helpers shared by the tests: scratch files, in-process conversions and runs
// of the built binary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <functional>
#include <thread>
#endif

namespace test {

// Paths as the tests hold them, UTF-8 text, and as the system takes them.
inline std::filesystem::path to_path(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8(const std::filesystem::path& path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh directory, removed with everything in it when the test ends.
struct scratch_dir {
    std::filesystem::path path;
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    std::string file(std::string_view name) const { return utf8(path / to_path(name)); }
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
    std::string out;  // line ends as "\n", whatever the console's are
    std::string err;
    std::string raw_out;  // as the program wrote it
};

// Runs a built program in `dir` with these arguments, no shell between, and
// catches what it writes on standard output and standard error.
run_result run_program(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& arguments);

// The built zandrel.
inline run_result run_binary(const scratch_dir& dir, const std::vector<std::string>& arguments)
{
    return run_program(dir, ZANDREL_BIN, arguments);
}

#ifdef _WIN32
// A named pipe served by a thread of the test: `serve` gets its end once a
// program has opened the other. Its name is a path the program can open.
struct served_pipe {
    std::string name;
    void* pipe;
    std::thread server;

    served_pipe(unsigned long direction, std::function<void(void*)> serve);
    ~served_pipe();
    served_pipe(const served_pipe&) = delete;
    served_pipe& operator=(const served_pipe&) = delete;
};
#else
// A shell command line run in `dir`, for what only POSIX has: pipes into the
// program, file-size limits, other users.
run_result run_shell(const scratch_dir& dir, const std::string& command);
#endif

// The device that reads as empty and swallows what is written.
#ifdef _WIN32
inline constexpr const char* null_device = "NUL";
#else
inline constexpr const char* null_device = "/dev/null";
#endif

// The peak resident memory, in KiB, of a built program (zandrel by default)
// run on `scene` with `more` arguments after it.
long peak_memory_kib(const scratch_dir& dir, const std::string& scene, const std::string& program = ZANDREL_BIN,
                     const std::vector<std::string>& more = {"out.map"});

}  // namespace test

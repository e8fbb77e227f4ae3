// The whole conversion on arbitrary bytes as the scene: both passes, every
// converter. Every run must succeed, leave the scene as it was, and write a
// map laid out by the file's rules; and the box records read in place must
// give the very map that the general reading gives.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/fast_readings.h"
#include "driver/run.h"

namespace {

// The abort ends the process, which libFuzzer reports as a crash along with the input. As it never
// returns, code after a check may rely on what was checked, such as an index lying within the
// lines.
[[noreturn]] void fail(const char* why, const std::string& line = "")
{
    std::fprintf(stderr, "map rule broken: %s: [%s]\n", why, line.c_str());
    std::abort();
}

// A file that cannot be opened gives an empty string, which check_map then refuses at its first
// expected line.
std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An integer as the map writes it: an optional minus, no leading zeros, no
// "-0", within 32 bits.
bool is_map_int(std::istringstream& fields)
{
    std::string token;
    if (!(fields >> token))
        return false;
    // The index of the first digit. A lone "-" has none and is refused below.
    std::size_t digits = token[0] == '-' ? 1 : 0;
    // At most ten digits get through, so stoll cannot overflow and throw.
    if (digits == token.size() || token.size() - digits > 10)
        return false;
    for (std::size_t i = digits; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9')
            return false;
    // "0" has size 1 and passes; "-0" has its zero at index 1 but size 2, and "007" has size 3, so
    // both fail.
    if (token[digits] == '0' && token.size() != 1)
        return false;
    // Ten digits can still be 9999999999, too large for 32 bits, hence the wider type and the
    // range test.
    long long value = std::stoll(token);
    return value >= INT32_MIN && value <= INT32_MAX;
}

void check_face(const std::string& line)
{
    // "  ( x y z ) ( x y z ) ( x y z ) TEXTURE 0 0 0 1.0 1.0", the texture possibly empty
    if (line.rfind("  ( ", 0) != 0)
        fail("face line", line);
    // Matched from the end of the line, as the texture before it varies in length. It also ensures
    // that text follows the third ")", so tellg below gives a real position.
    std::string tail = " 0 0 0 1.0 1.0";
    if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        fail("face texture fields", line);
    std::istringstream fields(line);
    std::string mark;
    for (int point = 0; point < 3; ++point) {
        if (!(fields >> mark) || mark != "(")
            fail("face point", line);
        for (int i = 0; i < 3; ++i)
            if (!is_map_int(fields))
                fail("face number", line);
        if (!(fields >> mark) || mark != ")")
            fail("face point end", line);
    }
    // The texture stands between the blank after the third point and the
    // fixed fields; it may hold any non-white character, brackets included.
    std::size_t after_points = static_cast<std::size_t>(fields.tellg());
    // With nine one-digit coordinates the points end at index 31. For the texture WALL the line
    // has 50 characters and the tail 14, so texture_end is 36 and the word is the 4 characters
    // from 32. An empty texture leaves two blanks in a row, and texture_end is 32; with only one
    // blank it is 31 and the line is refused.
    std::size_t texture_end = line.size() - tail.size();
    if (after_points >= line.size() || line[after_points] != ' ' || after_points + 1 > texture_end)
        fail("face texture", line);
    std::string texture = line.substr(after_points + 1, texture_end - after_points - 1);
    if (texture.find_first_of(" \t\r\n\v\f") != std::string::npos)
        fail("texture word", line);
}

void check_origin(const std::string& line, const std::string& prefix)
{
    // An empty line fails the prefix test first, so back() is never called on it.
    if (line.rfind(prefix, 0) != 0 || line.back() != '"')
        fail("origin line", line);
    // If the line is just the prefix, the prefix's own quote passes as the closing one and the
    // length wraps to the largest value; substr then gives an empty string, and the first number
    // is refused.
    std::istringstream fields(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    for (int i = 0; i < 3; ++i)
        if (!is_map_int(fields))
            fail("origin number", line);
    std::string rest;
    if (fields >> rest)
        fail("origin has more than three numbers", line);
}

// Splits the map into lines, then walks them once with the index i: the worldspawn header, its
// brushes, then the entities up to the last line.
void check_map(const std::string& map)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < map.size()) {
        std::size_t end = map.find("\r\n", at);
        if (end == std::string::npos)
            fail("line without CR LF");
        std::string line = map.substr(at, end - at);
        // The search stops at the first CR LF pair, so a lone CR or LF before it ends up inside
        // the line, as in "a\r\r\n", which gives "a\r".
        if (line.find_first_of("\r\n") != std::string::npos)
            fail("stray line end", line);
        lines.push_back(line);
        at = end + 2;
    }
    std::size_t i = 0;
    // Moves on only after a match, and may be called past the last line.
    auto expect = [&](const std::string& text) {
        if (i >= lines.size() || lines[i] != text)
            fail(("expected " + text).c_str(), i < lines.size() ? lines[i] : "end of map");
        ++i;
    };
    expect("{");
    expect(" \"wad\"   \"gfx/base.wad\"");
    expect(" \"classname\"     \"worldspawn\"");
    // A map without brushes passes, since the loop may run zero times.
    while (i < lines.size() && lines[i] == " {") {
        ++i;
        // i advances with face and ends on the line after the sixth, so a seventh face fails as a
        // missing " }".
        for (int face = 0; face < 6; ++face, ++i) {
            if (i >= lines.size())
                fail("brush cut short");
            check_face(lines[i]);
        }
        expect(" }");
    }
    expect("}");
    while (i < lines.size()) {
        expect("{");
        // The first line decides the kind: a player start opens with its classname, a light with
        // its brightness. Anything else is reported as a bad light line.
        if (i < lines.size() && lines[i] == " \"classname\"     \"info_player_start\"") {
            ++i;
            if (i >= lines.size())
                fail("player start cut short");
            check_origin(lines[i++], " \"origin\"        \"");
            expect(" \"angle\" \"0\"");
        } else {
            const std::string light = " \"light\" \"";
            if (i >= lines.size() || lines[i].rfind(light, 0) != 0 || lines[i].back() != '"')
                fail("light line", i < lines.size() ? lines[i] : "");
            std::istringstream brightness(lines[i].substr(light.size(), lines[i].size() - light.size() - 1));
            std::string rest;
            if (!is_map_int(brightness) || brightness >> rest)
                fail("brightness", lines[i]);
            ++i;
            if (i >= lines.size())
                fail("light cut short");
            check_origin(lines[i++], " \"origin\" \"");
            expect(" \"classname\" \"light\"");
        }
        expect("}");
    }
}

}  // namespace

// Converts the same scene twice to the same map path, first by the general reading, then with the
// settings as they stood, and compares the two maps before checking the layout.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The names are made once per process and reused for each input; the process id keeps fuzzers
    // running side by side off each other's files.
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static const std::string scene_path = dir + "/zandrel-fuzz-" + std::to_string(getpid()) + ".pov";
    static const std::string map_path = dir + "/zandrel-fuzz-" + std::to_string(getpid()) + ".map";
    static std::FILE* quiet = std::fopen("/dev/null", "w");

    std::string scene(reinterpret_cast<const char*>(data), size);
    {
        // The block closes the file, so its bytes are flushed before the converter opens it.
        std::ofstream file(scene_path, std::ios::binary | std::ios::trunc);
        file.write(scene.data(), static_cast<std::streamsize>(scene.size()));
    }
    console_out = console_err = quiet;
    // argv needs writable characters, which the const paths cannot give, so each input gets fresh
    // copies.
    std::string scene_arg = scene_path, map_arg = map_path;
    char program[] = "zandrel";
    char* argv[] = {program, scene_arg.data(), map_arg.data(), nullptr};
    {
        // The block ends the life of override before the second conversion; the two runs differ
        // only if the setting made here is undone by then.
        const fast_readings_override override;
        fast_readings::records_in_place = false;
        if (run_converter(3, argv) != 0)
            fail("conversion of a readable scene failed");
    }
    // Must be read now, as the next run writes to the same path.
    std::string general = read_file(map_path);
    if (run_converter(3, argv) != 0)
        fail("conversion of a readable scene failed");
    // Tested after both runs, so a change made by either is caught.
    if (read_file(scene_path) != scene)
        fail("the scene file changed");
    std::string map = read_file(map_path);
    if (map != general)
        fail("the records read in place gave another map than the general reading");
    // The maps are equal by now, so checking one covers both readings.
    check_map(map);
    return 0;
}

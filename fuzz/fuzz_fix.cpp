// zandrel-check --fix on arbitrary bytes. It never fails on a scene it can
// read, never changes the scene, and makes the copy; every line of the copy
// that no repair changed is the scene's; and the copy, checked again, has no
// kind of warning the report of the scene did not have, but that the map
// lacks a brush or a player start, where the scene's only ones were objects
// the scene does not have.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_run.h"

namespace {

[[noreturn]] void fail(const char* why, const std::string& detail = "")
{
    std::fprintf(stderr, "--fix rule broken: %s: [%s]\n", why, detail.c_str());
    std::abort();
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string read_all(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, got);
    return text;
}

struct run {
    int status;
    std::string out, err;
    std::vector<finding> findings;
};

run check(std::vector<std::string> words)
{
    words.insert(words.begin(), "zandrel-check");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    run r;
    r.status = run_checker(static_cast<int>(words.size()), argv.data(), out, err, &r.findings);
    r.out = read_all(out);
    r.err = read_all(err);
    std::fclose(out);
    std::fclose(err);
    return r;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t feed = text.find('\n', at);
        std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

bool applied(const finding& f)
{
    for (const finding& note : f.notes)
        if (note.id == finding_id::repaired)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static const std::string base = dir + "/zandrel-fuzz-fix-" + std::to_string(getpid());
    static const std::string scene_path = base + ".pov", copy_path = base + "-fixed.pov";

    const std::string scene(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream file(scene_path, std::ios::binary | std::ios::trunc);
        file.write(scene.data(), static_cast<std::streamsize>(scene.size()));
    }
    std::remove(copy_path.c_str());
    run fixed = check({"--fix", copy_path, scene_path});
    if (!fixed.err.empty() || fixed.status == 2)
        fail("a readable scene gave an error", fixed.err);
    if (read_file(scene_path) != scene)
        fail("the scene was changed");
    std::ifstream made(copy_path, std::ios::binary);
    if (!made)
        fail("no copy was made", fixed.out);
    const std::string copy = read_file(copy_path);

    std::set<finding_id> had;
    std::vector<scene_edit> edits;
    bool file_repaired = false;
    long left = 0;
    for (const finding& f : fixed.findings) {
        if (!f.is_warning())
            continue;
        had.insert(f.id);
        if (!applied(f)) {
            ++left;
            continue;
        }
        if (f.id == finding_id::cr_only_line_ends || f.id == finding_id::ctrl_z_ends_scene)
            file_repaired = true;
        if (!f.fix.empty())
            edits.insert(edits.end(), f.fix.front().edits.begin(), f.fix.front().edits.end());
    }
    if (fixed.status != (left == 0 ? 0 : 1))
        fail("the exit status does not say whether warnings are left", fixed.out);
    if (!file_repaired) {
        // The copy is the scene with the edits made: a line changed in
        // itself, lines replaced by the edit's own (perhaps more of them),
        // and every other line the scene's, byte for byte.
        std::stable_sort(edits.begin(), edits.end(),
                         [](const scene_edit& x, const scene_edit& y) { return x.first < y.first; });
        const std::vector<std::string> a = lines_of(scene), b = lines_of(copy);
        std::size_t in_copy = 0;
        long line = 1;
        auto copied_to = [&](long last) {
            for (; line <= last && line <= static_cast<long>(a.size()); ++line, ++in_copy)
                if (in_copy >= b.size() || a[static_cast<std::size_t>(line - 1)] != b[in_copy])
                    fail("a line no repair changed differs", std::to_string(line) + "\n" + fixed.out);
        };
        for (const scene_edit& e : edits) {
            copied_to(e.first - 1);
            if (e.in_line) {
                ++line;
                ++in_copy;
                continue;
            }
            for (const std::string& text : e.lines) {
                std::string written = in_copy < b.size() ? b[in_copy] : std::string();
                while (!written.empty() && (written.back() == '\n' || written.back() == '\r'))
                    written.pop_back();
                if (in_copy++ >= b.size() || written != text)
                    fail("a line a repair wrote is not in the copy", std::to_string(e.first) + "\n" + fixed.out);
            }
            line = e.last + 1;
        }
        copied_to(static_cast<long>(a.size()));
        if (in_copy != b.size())
            fail("the copy has other lines than the scene", fixed.out);
    }

    run again = check({copy_path});
    for (const finding& f : again.findings)
        if (f.is_warning() && had.count(f.id) == 0 && f.id != finding_id::no_brushes &&
            f.id != finding_id::no_player_start)
            fail("the copy has a kind of warning the scene's report did not", fixed.out + "|" + again.out);
    return 0;
}

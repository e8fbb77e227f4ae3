// The scene checker on arbitrary bytes. Every report must be laid out by its
// rules: one finding a line, the line findings in scene order (but for the
// declarations that no use placed as declared, known only at the end, which
// follow in line order), the whole-scene findings after them, the summary last, counts that agree with the notes of
// --list and with the warnings printed, and an exit status that says the same.
// The scene's plain lines, read at once, must give the report the general
// reading gives.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "common/fast_readings.h"

namespace {

[[noreturn]] void fail(const char* why, const std::string& line = "")
{
    std::fprintf(stderr, "report rule broken: %s: [%s]\n", why, line.c_str());
    std::abort();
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

long count_of(const std::string& text, const std::string& piece)
{
    long n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// A note of --list reads KIND "NAME" becomes WHAT N..., the name quoted with
// its quotes and backslashes escaped, or KIND without a name becomes ...;
// a note about a related line reads otherwise. Gives WHAT, or "".
std::string what_it_becomes(const std::string& note)
{
    std::size_t at = std::string::npos;
    for (const char* kind : {"box ", "camera ", "light source "}) {
        std::string prefix = kind;
        if (note.rfind(prefix, 0) == 0)
            at = prefix.size();
    }
    if (at == std::string::npos)
        return "";
    if (note.compare(at, 14, "without a name") == 0) {
        at += 14;
    } else if (at < note.size() && note[at] == '"') {
        for (++at; at < note.size() && note[at] != '"'; ++at)
            if (note[at] == '\\')
                ++at;
        if (at >= note.size())
            fail("note with an unclosed name", note);
        ++at;
    } else {
        return "";
    }
    std::string rest = note.substr(at);
    if (rest.rfind(" (in a group)", 0) == 0)
        rest = rest.substr(13);
    for (const char* what : {"brush", "player start", "light"})
        if (rest.rfind(std::string(" becomes ") + what + " ", 0) == 0)
            return what;
    fail("note that says nothing it becomes", note);
}

void check_report(const std::string& report, const std::string& path, int status, long scene_lines)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty())
        fail("empty report");
    long warnings = 0, last_line = 0, brushes = 0, starts = 0, lights = 0;
    bool whole_scene = false;
    bool deferred = false;  // among the declarations told at the end
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind(path + ":", 0) != 0)
            fail("finding without the file's name", line);
        std::string rest = line.substr(path.size() + 1);
        if (rest.rfind(" warning: ", 0) == 0) {
            whole_scene = true;
            ++warnings;
            continue;
        }
        std::size_t colon = rest.find(':');
        if (colon == 0 || colon == std::string::npos || rest.find_first_not_of("0123456789") != colon)
            fail("finding without a line number", line);
        long number = std::atol(rest.substr(0, colon).c_str());
        if (number < 1 || number > scene_lines)
            fail("line number outside the scene", line);
        std::string kind = rest.substr(colon + 1);
        if (whole_scene)
            fail("line finding after a whole-scene finding", line);
        if (kind.rfind(" warning: ", 0) == 0) {
            ++warnings;
            const bool declared = kind.find(" stands in the declaration of ") != std::string::npos;
            if (deferred && !declared)
                fail("line finding after the declarations told at the end", line);
            if (number < last_line) {
                if (!declared || deferred)
                    fail("warnings out of line order", line);
                deferred = true;
            }
            last_line = number;
        } else if (kind.rfind(" note: ", 0) != 0) {
            fail("finding that is neither warning nor note", line);
        }
        if (kind.rfind(" note: ", 0) == 0) {
            std::string becomes = what_it_becomes(kind.substr(7));
            brushes += becomes == "brush";
            starts += becomes == "player start";
            lights += becomes == "light";
        }
        if (kind.find('\n') != std::string::npos || kind.find('\r') != std::string::npos)
            fail("line end inside a finding", line);
    }
    auto plural = [](long n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string summary = path + ": " + plural(brushes, "brush", "brushes") + ", " +
                          plural(starts, "player start", "player starts") + ", " + plural(lights, "light", "lights") +
                          "; " + plural(warnings, "warning", "warnings");
    if (lines.back() != summary)
        fail(("summary, expected " + summary).c_str(), lines.back());
    if (status != (warnings == 0 ? 0 : 1))
        fail("exit status", std::to_string(status));
}

// For each line of the scene before its first Ctrl-Z: whether it begins
// inside a block comment, as the scene's own reading follows them (nested,
// not inside a "//" comment or a string).
std::vector<bool> lines_in_comments(const std::string& scene)
{
    std::vector<bool> inside{false};
    int depth = 0;
    bool line_comment = false, string = false;
    for (std::size_t i = 0; i < scene.size() && scene[i] != 26; ++i) {
        char c = scene[i];
        char next = i + 1 < scene.size() ? scene[i + 1] : '\0';
        if (c == '\n') {
            line_comment = string = false;
            inside.push_back(depth > 0);
            continue;
        }
        if (line_comment)
            continue;
        if (depth > 0) {
            if (c == '*' && next == '/')
                --depth, ++i;
            else if (c == '/' && next == '*')
                ++depth, ++i;
        } else if (string) {
            if (c == '\\' && next != '\n')
                ++i;
            else if (c == '"')
                string = false;
        } else if (c == '"') {
            string = true;
        } else if (c == '/' && next == '/') {
            line_comment = true;
        } else if (c == '/' && next == '*') {
            depth = 1, ++i;
        }
    }
    return inside;
}

// The rule the checker keeps whatever the scene means: every line that
// begins with an exact opener, outside block comments, gets a note that it
// becomes a brush or an entity of its kind, or a warning at that very line.
void check_openers_accounted(const std::string& scene, const std::string& report, const std::string& path)
{
    // A scene zandrel cannot read at all gets one warning for the file.
    if (scene.rfind("\xFF\xFE", 0) == 0 || scene.rfind("\xFE\xFF", 0) == 0)
        return;
    long lone_cr = 0, feeds = 0;
    for (std::size_t i = 0; i < scene.size() && i < 65536; ++i) {
        feeds += scene[i] == '\n';
        lone_cr += scene[i] == '\r' && (i + 1 == scene.size() || i + 1 == 65536 || scene[i + 1] != '\n');
    }
    if (lone_cr >= 2 && lone_cr > feeds)
        return;
    std::vector<bool> in_comment = lines_in_comments(scene);
    long line = 1;
    for (std::size_t start = 0; start < scene.size(); ++line) {
        std::size_t end = scene.find('\n', start);
        std::string text = scene.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::size_t ctrl_z = text.find('\x1a');
        bool last = ctrl_z != std::string::npos;
        if (last)
            text.resize(ctrl_z);
        const char* kind = text.rfind("box { //", 0) == 0 || text.rfind("  box { //", 0) == 0 ? "brush"
                           : text.rfind("camera {  //", 0) == 0                              ? "player start"
                           : text.rfind("light_source {   /", 0) == 0                        ? "light"
                                                                                              : nullptr;
        if (kind != nullptr && !(static_cast<std::size_t>(line - 1) < in_comment.size() && in_comment[static_cast<std::size_t>(line - 1)])) {
            std::string at = path + ":" + std::to_string(line) + ": ";
            bool warned = report.find(at + "warning: ") != std::string::npos;
            bool noted = false;
            for (std::size_t found = report.find(at + "note: "); found != std::string::npos && !noted;
                 found = report.find(at + "note: ", found + 1)) {
                std::size_t end_of = report.find('\n', found);
                std::string note = report.substr(found + at.size() + 6, end_of - found - at.size() - 6);
                noted = what_it_becomes(note) == kind;
            }
            if (!warned && !noted)
                fail("an opener neither converted nor warned of at its line", text);
        }
        if (last || end == std::string::npos)
            break;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static const std::string scene_path = dir + "/zandrel-fuzz-check-" + std::to_string(getpid()) + ".pov";

    std::string scene(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream file(scene_path, std::ios::binary | std::ios::trunc);
        file.write(scene.data(), static_cast<std::streamsize>(scene.size()));
    }
    std::string path = scene_path;
    char program[] = "zandrel-check";
    char list[] = "--list";
    char* argv[] = {program, list, path.data(), nullptr};
    std::string reports[2];
    int status = 0;
    for (int way = 0; way < 2; ++way) {
        const fast_readings_override override;
        fast_readings::plain_scene_lines = way == 0;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        status = run_checker(3, argv, out, err);
        reports[way] = read_all(out);
        std::string errors = read_all(err);
        std::fclose(out);
        std::fclose(err);
        if (!errors.empty())
            fail("a readable scene gave an error", errors);
    }
    if (reports[0] != reports[1])
        fail("the plain lines read at once report otherwise than the general reading", reports[0] + "|" + reports[1]);
    const std::string& report = reports[0];
    check_report(report, path, status, count_of(scene, "\n") + 1);
    check_openers_accounted(scene, report, path);
    return 0;
}

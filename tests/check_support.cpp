/*
 * Runs the checker in-process on scene text and turns its report into values a test can compare. A
 * scene passes through check, which puts it in a scratch folder, to run_with, which builds the
 * argument list, sets the process-wide library paths for the call and collects status, text and
 * findings. Expected results come from expectation marks in the scene itself: read_annotations
 * cuts them out into sorted "line id" strings, the form finding_places gives to the findings. The
 * remaining helpers read warnings back out of the printed text or build sample scenes.
 */
#include "check_support.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "check/check_run.h"
#include "check/scene/scene_includes.h"
#include "support.h"

namespace test {

namespace {

// The folders povray_include_folders names, while one lives.
std::optional<std::vector<std::filesystem::path>> include_folders_given;

// Takes over the file: it is closed here, so the caller's pointer is dead afterwards. The rewind
// is needed because the writes left the position at the end, and a stream open for update must be
// repositioned between writing and reading.
std::string read_all(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

}  // namespace

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty: it would match at every position and the loop would not
    // end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Keeps the value it replaces, so these objects can nest, provided they are destroyed in the
// reverse order of their construction.
povray_include_folders::povray_include_folders(std::vector<std::filesystem::path> folders)
    : before(include_folders_given)
{
    include_folders_given = std::move(folders);
}

povray_include_folders::~povray_include_folders()
{
    include_folders_given = before;
}

report run_with(std::vector<std::string> words)
{
    const std::optional<std::vector<std::filesystem::path>> installed = povray_library_paths;
    povray_library_paths = include_folders_given ? *include_folders_given
                                                 : std::vector{to_path(ZANDREL_SOURCE "/tests/povray_include")};
    // The program name goes in before any pointer is taken: argv points into these strings, so
    // `words` must not change from the loop on.
    words.insert(words.begin(), "zandrel-check");
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    // Ends the array with a null as main's argv does; the count passed comes from `words` and
    // leaves it out.
    argv.push_back(nullptr);
    // The report goes to files of a scratch folder of its own: std::tmpfile
    // on Windows makes its files in the drive's root, from one sequence of
    // names for every program, and fails when tests run side by side.
    scratch_dir dir;
    std::FILE* out = std::fopen(dir.file("out.txt").c_str(), "w+b");
    std::FILE* err = std::fopen(dir.file("err.txt").c_str(), "w+b");
    if (out == nullptr || err == nullptr)
        throw std::runtime_error("cannot make the report files");
    std::vector<finding> findings;
    int status = run_checker(static_cast<int>(words.size()), argv.data(), out, err, &findings);
    povray_library_paths = installed;
    // A braced list is evaluated left to right, and both files are read and closed before `dir`
    // goes out of scope.
    return {status, read_all(out), read_all(err), std::move(findings)};
}

report check(const std::string& scene, const std::vector<std::string>& options, const std::filesystem::path& beside)
{
    scratch_dir dir;
    if (!beside.empty())
        for (const auto& entry : std::filesystem::directory_iterator(beside))
            std::filesystem::copy(entry.path(), dir.path / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
    std::string path = dir.file("scene.pov");
    write_file(path, scene);
    std::vector<std::string> words = options;
    words.push_back(path);
    report r = run_with(words);
    replace_all(r.out, path, "scene.pov");
    replace_all(r.err, path, "scene.pov");
    // Its includes as they are named from the scene's folder.
    const std::string folder = utf8(dir.path / "");
    // Joining an empty name made the folder end in a separator, so what remains of an include's
    // path is relative to the scene. Only the standard output is treated this way.
    replace_all(r.out, folder, "");
    return r;
}

void expect_report(const std::string& scene, const std::string& expected, int status,
                   const std::vector<std::string>& options, const std::filesystem::path& beside)
{
    report r = check(scene, options, beside);
    EXPECT_EQ(r.out, expected) << scene;
    EXPECT_EQ(r.status, status) << scene;
    EXPECT_EQ(r.err, "");
}

// One entry for each warning, repeats kept, with 0 for a warning about the scene as a whole. That
// form is tested first, as the numbered branch would drop it.
std::vector<long> warned_lines(const std::string& out)
{
    std::vector<long> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("scene.pov: warning: ", 0) == 0) {
            lines.push_back(0);
        } else if (line.rfind("scene.pov:", 0) == 0) {
            std::size_t colon = line.find(':', 10);
            if (colon != std::string::npos && line.compare(colon, 11, ": warning: ") == 0)
                lines.push_back(std::stol(line.substr(10, colon - 10)));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string warning_at(const std::string& out, long line)
{
    std::string prefix = "scene.pov:" + std::to_string(line) + ": warning: ";
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);)
        if (text.rfind(prefix, 0) == 0)
            return text.substr(prefix.size());
    return "";
}

std::vector<finding_id> ids_at(const report& r, long line)
{
    std::vector<finding_id> ids;
    for (const finding& f : r.findings) {
        if (f.line == line)
            ids.push_back(f.id);
        // Notes are compared by their own line, so one counts even when its finding stands
        // elsewhere.
        for (const finding& note : f.notes)
            if (note.line == line)
                ids.push_back(note.id);
    }
    return ids;
}

std::vector<std::string> finding_places(const report& r)
{
    std::vector<std::string> places;
    for (const finding& f : r.findings) {
        places.push_back(std::to_string(f.line) + " " + std::string(name_of(f.id)));
        for (const finding& note : f.notes)
            places.push_back(std::to_string(note.line) + " " + std::string(name_of(note.id)));
    }
    // Sorted as text, so "10 a" comes before "2 b"; read_annotations sorts the same way.
    std::sort(places.begin(), places.end());
    return places;
}

std::string lines(std::initializer_list<const char*> texts)
{
    std::string out;
    for (const char* text : texts)
        out += std::string(text) + "\n";
    return out;
}

const std::string good_camera =
    "camera {  // Camera01\n  location  <0, -96, 40>\n  direction <0, 1.5, 0>\n  up <0, 0, 1>\n"
    "  right <1.33333, 0, 0>\n  look_at <0, 0, 32>\n}\n";
const std::string good_box = "box { // Floor\n  <-64, -64, -16>, <64, 64, 0>\n  texture {\n    FLOOR_1\n  }\n"
                             "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
const std::string good = good_camera + good_box;
const std::string lamp = "light_source {   // Lamp\n  <0, 0, 64>\n  color rgb <1, 1, 1>\n}\n";

// `transforms` must bring its own line feeds or be empty; `opener` and `corners` get theirs here.
std::string box_with(const std::string& opener, const std::string& corners, const std::string& transforms)
{
    return opener + "\n" + corners + "\n  texture {\n    T\n  }\n" + transforms + "}\n";
}

std::string top_box(const std::string& name, const std::string& corners, const std::string& texture,
                    const std::string& transforms)
{
    return "box { // " + name + "\n  " + corners + "\n" + texture + transforms + "}\n";
}

// The two leading blanks belong to the nested opener; without them the line would open a top-level
// box.
std::string nested_box(const std::string& name, const std::string& transforms)
{
    return "  box { // " + name + "\n    <0, 0, 0>, <8, 8, 8>\n    texture {\n      T\n    }\n" + transforms + "  }\n";
}

namespace {

constexpr std::string_view expect_mark = "// expect";

bool is_id_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The ids of an expectation, "// expect: a, b" or "// expect scene: a", that
// runs from `at` to the end of `line`; false when that is no expectation.
bool read_expectation(std::string_view line, std::size_t at, bool& scene, std::vector<std::string>& ids)
{
    std::string_view rest = line.substr(at + expect_mark.size());
    scene = rest.starts_with(" scene");
    if (scene)
        rest.remove_prefix(6);
    if (!rest.starts_with(": "))
        return false;
    rest.remove_prefix(2);
    ids.clear();
    // For "a, b" the first turn takes "a" and the separator, the second takes "b" and finds
    // nothing left. A trailing comma or blank makes the whole text no expectation.
    for (;;) {
        std::size_t end = 0;
        while (end < rest.size() && is_id_char(rest[end]))
            ++end;
        if (end == 0)
            return false;
        ids.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
        if (rest.empty())
            return true;
        if (!rest.starts_with(", "))
            return false;
        rest.remove_prefix(2);
    }
}

}  // namespace

annotated_scene read_annotations(std::string_view text)
{
    annotated_scene a;
    long number = 0;
    while (!text.empty()) {
        // Counts line feeds only. Cutting marks never removes a line, so the numbers hold for the
        // stripped scene too.
        ++number;
        std::size_t feed = text.find('\n');
        std::string_view whole = text.substr(0, feed == std::string_view::npos ? text.size() : feed + 1);
        text.remove_prefix(whole.size());
        std::string_view line_end = whole.ends_with("\r\n") ? "\r\n" : whole.ends_with("\n") ? "\n" : "";
        std::string_view line = whole.substr(0, whole.size() - line_end.size());
        if (line_end.empty() && line.ends_with("\r")) {
            line.remove_suffix(1);  // lines ended by a CR alone: the scene is one line
            line_end = "\r";
        }
        bool scene = false;
        std::vector<std::string> ids;
        for (std::size_t at; (at = line.rfind(expect_mark)) != std::string_view::npos &&
                             (at == 0 || line[at - 1] == ' ') && read_expectation(line, at, scene, ids);) {
            line = line.substr(0, at == 0 ? 0 : at - 1);
            for (const std::string& id : ids)
                a.expected.push_back((scene ? "0" : std::to_string(number)) + " " + id);
        }
        (a.scene += line) += line_end;
    }
    std::sort(a.expected.begin(), a.expected.end());
    return a;
}

}  // namespace test

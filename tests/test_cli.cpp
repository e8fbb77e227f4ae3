// The command line run as a user runs it: messages, exit status and files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <list>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include "windows_command_line.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support.h"

namespace {

const std::string banner =
    "Zandrel version 0.9 - 08\\19\\96\n"
    "Written by the Zandrel developers for level designers who model in Moray.\n"
    "Converts Moray .POV output to Quake .MAP input.\n\n";
const std::string syntax = "Syntax: ZANDREL <input.pov> <output.map>\n";
const std::string input_ok = "Input File opened successfully.           \n";
const std::string output_ok = "Output File opened successfully.\n";
const std::string completed = "Conversion completed.\n";
const std::string empty_world = test::crlf(std::string(test::world_open) + std::string(test::world_close));

// The line that follows the completion when the map lacks brushes or a player start.
std::string lacks(const std::string& what, const std::string& scene)
{
    return "zandrel: the map has " + what + "; zandrel-check " + scene + " tells which lines of the scene zandrel skipped\n";
}
const std::string no_start = lacks("no player start", "scene.pov");

const std::string one_box_scene =
    "box { // Box01\n  <0, 0, 0>, <64, 32, 16>\n  texture {\n    WALL_A\n  }\n"
    "  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n}\n";
const std::string one_box_brush = test::crlf(
    " {\n"
    "  ( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 0 0 ) ( 0 0 16 ) ( 64 0 0 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 ) WALL_A 0 0 0 1.0 1.0\n"
    "  ( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) WALL_A 0 0 0 1.0 1.0\n"
    " }\n");

struct cli_case {
    const char* name;
    std::function<void(const test::scratch_dir&)> setup;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    std::function<void(const test::scratch_dir&)> check;
};

void expect_only_files(const test::scratch_dir& dir, std::initializer_list<std::string> names)
{
    std::set<std::string> present, expected(names);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        present.insert(test::utf8(entry.path().filename()));
    EXPECT_EQ(present, expected);
}

// Which file a path names, as the system tells files apart.
std::pair<unsigned long long, unsigned long long> file_identity(const std::string& path)
{
#ifdef _WIN32
    HANDLE file = CreateFileW(windows::widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!known)
        return {0, 0};
    return {info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return {0, 0};
    return {info.st_dev, info.st_ino};
#endif
}

void write_scene(const test::scratch_dir& dir)
{
    test::write_file(dir.file("scene.pov"), one_box_scene);
}

const std::string one_box_map = test::crlf(std::string(test::world_open)) + one_box_brush + test::crlf("}\n");

// A scene of `boxes` boxes, whose map is far larger than a pipe holds.
std::string many_boxes(int boxes)
{
    std::string scene;
    for (int i = 0; i < boxes; ++i)
        scene += one_box_scene;
    return scene;
}

// A scene that is a pipe is read once; its rewind fails, and the map keeps
// what was written up to then: the open world and its brush.
void expect_read_once(const test::run_result& result, const std::string& name, const test::scratch_dir& dir)
{
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner + input_ok + output_ok);
    EXPECT_EQ(result.err, "Error reading input file " + name + ".\nzandrel: " + name +
                              ": cannot be read a second time (a pipe?), and zandrel reads the scene twice\n");
    EXPECT_EQ(test::read_file(dir.file("out.map")), test::crlf(std::string(test::world_open)) + one_box_brush);
}

// The system's words for the failure follow the map's name; where they are
// not known ahead, any words on that one line.
void expect_write_failure(const test::run_result& result, const std::string& map, const std::string& reason = "")
{
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner + input_ok + output_ok);
    std::string said = "Error writing output file.\nzandrel: " + map + ": ";
    if (!reason.empty()) {
        EXPECT_EQ(result.err, said + reason + "\n");
    } else {
        EXPECT_EQ(result.err.compare(0, said.size(), said), 0) << result.err;
        EXPECT_EQ(result.err.find('\n', said.size()), result.err.size() - 1) << result.err;
    }
}

void run_cases(const std::vector<cli_case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        c.setup(dir);
        test::run_result result = test::run_binary(dir, c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        if (c.check)
            c.check(dir);
    }
}

}  // namespace

TEST(command_line, every_path_gives_its_messages_status_and_files)
{
    run_cases({
        {"no arguments", [](auto&) {}, {}, 1, banner + syntax,
         "Error opening input file (null).                  \nzandrel: no scene was given\n",
         [](const auto& dir) { expect_only_files(dir, {}); }},
        {"missing input, existing output untouched", [](const auto& dir) { test::write_file(dir.file("old.map"), "keep me"); },
         {"missing.pov", "old.map"}, 1, banner + syntax,
         "Error opening input file missing.pov.                  \nzandrel: missing.pov: No such file or directory\n",
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("old.map")), "keep me"); }},
        {"directory as input", [](const auto& dir) {
             std::filesystem::create_directory(dir.path / "scenes");
             test::write_file(dir.file("old.map"), "keep me");
         },
         {"scenes", "old.map"}, 1, banner + syntax,
         "Error opening input file scenes.                  \nzandrel: scenes: is a directory\n",
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("old.map")), "keep me"); }},
        {"only an input", write_scene, {"scene.pov"}, 1, banner + input_ok + "Error opening output file.\n" + syntax,
         "zandrel: no map was given\n",
         [](const auto& dir) { expect_only_files(dir, {"scene.pov"}); }},
        {"output in a missing directory", write_scene, {"scene.pov", "nowhere/out.map"}, 1,
         banner + input_ok + "Error opening output file.\n" + syntax,
         "zandrel: nowhere/out.map: No such file or directory\n",
         [](const auto& dir) { expect_only_files(dir, {"scene.pov"}); }},
        {"a directory as the map", [](const auto& dir) {
             write_scene(dir);
             std::filesystem::create_directory(dir.path / "maps");
         },
         {"scene.pov", "maps"}, 1, banner + input_ok + "Error opening output file.\n" + syntax,
         "zandrel: maps: is a directory\n", nullptr},
        {"a third argument is ignored", write_scene, {"scene.pov", "out.map", "extra.map"}, 0,
         banner + input_ok + output_ok + completed, no_start,
         [](const auto& dir) {
             EXPECT_EQ(test::read_file(dir.file("out.map")), one_box_map);
             expect_only_files(dir, {"scene.pov", "out.map"});
         }},
        {"empty input", [](const auto& dir) { test::write_file(dir.file("empty.pov"), ""); }, {"empty.pov", "out.map"}, 0,
         banner + input_ok + output_ok + completed, lacks("no brush and no player start", "empty.pov"),
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("out.map")), empty_world); }},
        {"the null device as input", [](auto&) {}, {test::null_device, "out.map"}, 0,
         banner + input_ok + output_ok + completed, lacks("no brush and no player start", test::null_device),
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("out.map")), empty_world); }},
        // One device, but no file that writing could lose.
        {"the null device as input and map", [](auto&) {}, {test::null_device, test::null_device}, 0,
         banner + input_ok + output_ok + completed, lacks("no brush and no player start", test::null_device), nullptr},
        {"input ending in Ctrl-Z is left as it was",
         [](const auto& dir) { test::write_file(dir.file("z.pov"), one_box_scene + "\x1a"); }, {"z.pov", "out.map"}, 0,
         banner + input_ok + output_ok + completed, lacks("no player start", "z.pov"),
         [](const auto& dir) {
             EXPECT_EQ(test::read_file(dir.file("z.pov")), one_box_scene + "\x1a");
             EXPECT_EQ(test::read_file(dir.file("out.map")), one_box_map);
         }},
    });
}

// A map that exists is written over from its first byte and cut to the new
// length at the end: it holds exactly the new map, whatever it held, and
// stays the same file with its permissions.
TEST(command_line, an_existing_map_is_replaced_by_exactly_the_new_map)
{
    struct {
        const char* name;
        std::string old;
    } cases[] = {
        {"a longer map", std::string(200000, 'x')},
        {"a shorter map", "old"},
        {"an empty map", ""},
        {"the same map", one_box_map},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        write_scene(dir);
        std::string map = dir.file("out.map");
        test::write_file(map, c.old);
        std::filesystem::permissions(test::to_path(map), std::filesystem::perms(0640));
        auto identity = file_identity(map);
        auto permissions = std::filesystem::status(test::to_path(map)).permissions();
        test::run_result result = test::run_binary(dir, {"scene.pov", "out.map"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, banner + input_ok + output_ok + completed);
        EXPECT_EQ(test::read_file(map), one_box_map);
        EXPECT_EQ(file_identity(map), identity);
        EXPECT_NE(identity, std::make_pair(0ull, 0ull));
        EXPECT_EQ(std::filesystem::status(test::to_path(map)).permissions(), permissions);
    }
}

// A map never replaces a scene: an existing file named .pov or .inc, in any
// case, is refused as a map that cannot be opened, with the reason; the
// usual slips are arguments given the wrong way round and a shell pattern
// that names two scenes. A new file of such a name may still be made.
TEST(command_line, an_existing_scene_is_never_replaced_by_a_map)
{
    const std::string refused = banner + input_ok + "Error opening output file.\n" + syntax;
    struct {
        const char* name;
        std::vector<std::string> files;  // made first, each holding one_box_scene
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
        std::vector<std::string> after;  // every file the folder then holds
    } cases[] = {
        {"the arguments swapped", {"keep.pov", "keep.map"}, {"keep.map", "keep.pov"}, 1, refused,
         "zandrel: keep.pov: is a scene (.pov): the map is not written over it\n", {"keep.pov", "keep.map"}},
        {"a pattern that names two scenes", {"a.pov", "b.pov"}, {"a.pov", "b.pov", "out.map"}, 1, refused,
         "zandrel: b.pov: is a scene (.pov): the map is not written over it\n", {"a.pov", "b.pov"}},
        {"capitals", {"a.pov", "B.POV"}, {"a.pov", "B.POV"}, 1, refused,
         "zandrel: B.POV: is a scene (.POV): the map is not written over it\n", {"a.pov", "B.POV"}},
        {"an include file", {"a.pov", "Part.Inc"}, {"a.pov", "Part.Inc"}, 1, refused,
         "zandrel: Part.Inc: is a scene's include file (.Inc): the map is not written over it\n", {"a.pov", "Part.Inc"}},
        {"a new file of a scene's name is made", {"a.pov"}, {"a.pov", "new.pov"}, 0,
         banner + input_ok + output_ok + completed, lacks("no player start", "a.pov"), {"a.pov", "new.pov"}},
        {"only the last extension counts", {"a.pov", "old.pov.map"}, {"a.pov", "old.pov.map"}, 0,
         banner + input_ok + output_ok + completed, lacks("no player start", "a.pov"), {"a.pov", "old.pov.map"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        for (const std::string& file : c.files)
            test::write_file(dir.file(file), one_box_scene);
        test::run_result result = test::run_binary(dir, c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        for (const std::string& file : c.files) {
            bool is_the_new_map = c.status == 0 && file == c.arguments[1];
            EXPECT_EQ(test::read_file(dir.file(file)), is_the_new_map ? one_box_map : one_box_scene) << file;
        }
        if (c.status == 0) {
            EXPECT_EQ(test::read_file(dir.file(c.arguments[1])), one_box_map);
        }
        std::set<std::string> present;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            present.insert(test::utf8(entry.path().filename()));
        EXPECT_EQ(present, std::set<std::string>(c.after.begin(), c.after.end()));
    }
}

// Options stand anywhere until "--"; an unknown one makes no file, and a lone
// "-" is a file name.
TEST(command_line, options_help_version_and_file_names_that_begin_with_a_dash)
{
    run_cases({
        {"--version", write_scene, {"--version"}, 0, "zandrel 0.9\n", "",
         [](const auto& dir) { expect_only_files(dir, {"scene.pov"}); }},
        {"an unknown option", write_scene, {"scene.pov", "-o", "out.map"}, 1, syntax, "zandrel: unknown option -o\n",
         [](const auto& dir) { expect_only_files(dir, {"scene.pov"}); }},
        {"an unknown option beside --help", write_scene, {"--help", "--list", "scene.pov"}, 1, syntax,
         "zandrel: unknown option --list\n", [](const auto& dir) { expect_only_files(dir, {"scene.pov"}); }},
        {"-- ends the options", [](const auto& dir) { test::write_file(dir.file("-x.pov"), one_box_scene); },
         {"--", "-x.pov", "-x.map"}, 0, banner + input_ok + output_ok + completed,
         lacks("no player start", "-x.pov"),
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("-x.map")), one_box_map); }},
        {"a lone - is a file", [](const auto& dir) { test::write_file(dir.file("-"), one_box_scene); }, {"-", "out.map"},
         0, banner + input_ok + output_ok + completed, lacks("no player start", "-"),
         [](const auto& dir) { EXPECT_EQ(test::read_file(dir.file("out.map")), one_box_map); }},
    });
    // The help says what the program does, beyond its syntax line, and
    // makes no file, wherever it stands.
    for (std::vector<std::string> asked : {std::vector<std::string>{"--help"}, {"-h"}, {"scene.pov", "--help"}}) {
        SCOPED_TRACE(asked.back());
        test::scratch_dir dir;
        write_scene(dir);
        test::run_result result = test::run_binary(dir, asked);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.rfind(syntax, 0), 0u);
        EXPECT_NE(result.out.find("zandrel-check SCENE"), std::string::npos);
        EXPECT_NE(result.out.find("--version"), std::string::npos);
        expect_only_files(dir, {"scene.pov"});
    }
}

// A map without brushes or without a player start is no error, but one line
// on standard error says so and names the checker, the scene quoted when
// its name has a blank.
TEST(command_line, a_map_without_brushes_or_player_start_is_told)
{
    const std::string camera = "camera {  // Camera01\n  location  <0, 0, 0>\n  direction <0, 1.5, 0>\n"
                               "  up <0, 0, 1>\n  right <1.33333, 0, 0>\n  look_at <0, 1, 0>\n}\n";
    struct {
        const char* name;
        std::string scene;
        std::string file;
        std::string err;
    } cases[] = {
        {"a box and a camera", one_box_scene + camera, "scene.pov", ""},
        {"a camera only", camera, "scene.pov", lacks("no brush", "scene.pov")},
        {"a box only", one_box_scene, "my scene.pov", lacks("no player start", "\"my scene.pov\"")},
        {"nothing converts", "sphere { <0, 0, 0>, 1 }\n", "scene.pov", lacks("no brush and no player start", "scene.pov")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        test::write_file(dir.file(c.file), c.scene);
        test::run_result result = test::run_binary(dir, {c.file, "out.map"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, banner + input_ok + output_ok + completed);
        EXPECT_EQ(result.err, c.err);
    }
}

// A map that is the program's own standard output gets the map alone: the
// console's lines go to standard error for that run.
TEST(command_line, a_map_on_standard_output_is_not_mixed_with_the_console)
{
    test::scratch_dir dir;
    write_scene(dir);
    // The harness catches standard output in this file.
    test::run_result result = test::run_binary(dir, {"scene.pov", "stdout.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.raw_out, one_box_map);
    EXPECT_EQ(result.err, banner + input_ok + output_ok + completed + no_start);
}

#ifdef _WIN32
// The scene's folder through a drive letter of its own (DefineDosDeviceW),
// or under Wine through Z:, its letter for the root of the Unix file system.
struct other_drive_letter {
    std::wstring drive;  // the letter made here, removed again at the end
    std::wstring folder;
    std::string path;    // the scene's path through the other letter; empty if there is none

    other_drive_letter(const test::scratch_dir& dir, const std::string& name)
    {
        folder = std::filesystem::absolute(dir.path).make_preferred().wstring();
        for (wchar_t letter = L'Y'; letter >= L'M' && path.empty(); --letter) {
            std::wstring root = {letter, L':', L'\\'};
            if (GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR)
                continue;  // a letter in use
            if (!DefineDosDeviceW(0, root.substr(0, 2).c_str(), folder.c_str()))
                break;
            drive = root.substr(0, 2);
            use(test::utf8(std::filesystem::path(root) / test::to_path(name)));
        }
        using unix_name_of = char*(__stdcall*)(const wchar_t*);
        auto unix_name = reinterpret_cast<unix_name_of>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (path.empty() && unix_name != nullptr) {
            if (char* unix_folder = unix_name(folder.c_str())) {
                std::string z = "Z:" + std::string(unix_folder) + "/" + name;
                HeapFree(GetProcessHeap(), 0, unix_folder);
                for (char& c : z)
                    c = c == '/' ? '\\' : c;
                use(z);
            }
        }
    }
    void use(const std::string& candidate)
    {
        if (std::filesystem::exists(test::to_path(candidate)))
            path = candidate;
    }
    ~other_drive_letter()
    {
        if (!drive.empty())
            DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive.c_str(), folder.c_str());
    }
};
#endif

// Every way of naming the file scene.pov of a scratch folder that a map, or
// the checker's repaired copy, must not take; each makes what it needs in
// the folder and gives the name, or "" where this system has no such name.
struct name_of_the_scene {
    const char* name;
    std::function<std::string(const test::scratch_dir&)> path;
    bool must_be_had = false;  // else the row is left out, saying why
};

#ifdef _WIN32
std::vector<name_of_the_scene> names_of_the_scene(std::list<other_drive_letter>& letters)
#else
std::vector<name_of_the_scene> names_of_the_scene()
#endif
{
    return {
        {"the same path", [](auto&) { return "scene.pov"; }},
        {"the same path through ./", [](auto&) { return "./scene.pov"; }},
        {"another spelling",
         [](const auto& dir) { return std::filesystem::create_directory(dir.path / "sub") ? "sub/../scene.pov" : ""; }},
        {"a hard link",
         [](const auto& dir) {
             std::error_code failed;
             std::filesystem::create_hard_link(dir.path / "scene.pov", dir.path / "hard.map", failed);
             return failed ? "" : "hard.map";
         }},
        {"a symbolic link",
         [](const auto& dir) {
             std::error_code failed;
             std::filesystem::create_symlink("scene.pov", dir.path / "soft.map", failed);
             return failed ? "" : "soft.map";
         }},
#ifdef _WIN32
        {"another case and backslashes", [](auto&) { return ".\\SCENE.POV"; }},
        {"the same file through another drive letter",
         [&letters](const auto& dir) { return letters.emplace_back(dir, "scene.pov").path; }, true},
#endif
    };
}

// Runs `attempt` with each name of the scene that this system has, in a
// folder of its own holding the scene.
void for_each_name_of_the_scene(const std::function<void(const test::scratch_dir&, const std::string&)>& attempt)
{
#ifdef _WIN32
    std::list<other_drive_letter> letters;  // made by a row, removed when the test ends
    const std::vector<name_of_the_scene> cases = names_of_the_scene(letters);
#else
    const std::vector<name_of_the_scene> cases = names_of_the_scene();
#endif
    std::string not_here;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        write_scene(dir);
        std::string name = c.path(dir);
        if (name.empty()) {
            if (c.must_be_had)
                not_here += std::string(not_here.empty() ? "" : "; ") + c.name;
            else
                std::cout << "not on this system: " << c.name << "\n";
            continue;
        }
        attempt(dir, name);
    }
    if (!not_here.empty())
        GTEST_SKIP() << "no other drive letter for the scene's folder (DefineDosDeviceW failed, and this is not Wine "
                        "with Z: for the Unix root): "
                     << not_here;
}

// The map path naming the scene itself would empty the scene before it is
// read: it is refused like a map that cannot be opened, and the scene stays.
// The scene and the map are compared as the open files they are, so every
// way of reaching one file counts.
TEST(command_line, a_map_path_that_names_the_scene_is_refused_and_the_scene_kept)
{
    for_each_name_of_the_scene([](const test::scratch_dir& dir, const std::string& map) {
        test::run_result result = test::run_binary(dir, {"scene.pov", map});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, banner + input_ok + "Error opening output file.\n" + syntax);
        EXPECT_EQ(result.err, "zandrel: " + map + ": is the scene itself\n");
        EXPECT_EQ(test::read_file(dir.file("scene.pov")), one_box_scene);
    });
}

// The checker's repaired copy is never the scene either, by the same rule:
// refused before anything is written, no file made beside it, the scene as
// it was.
TEST(command_line, a_repaired_copy_that_names_the_scene_is_refused_and_the_scene_kept)
{
    for_each_name_of_the_scene([](const test::scratch_dir& dir, const std::string& copy) {
        std::set<std::filesystem::path> before;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            before.insert(entry.path().filename());
        test::run_result result = test::run_program(dir, CHECK_BIN, {"--fix", copy, "scene.pov"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "zandrel-check: " + copy + ": is the scene itself\n");
        EXPECT_EQ(test::read_file(dir.file("scene.pov")), one_box_scene);
        std::set<std::filesystem::path> after;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            after.insert(entry.path().filename());
        EXPECT_EQ(after, before);
    });
}

// Scenes and maps in folders with blanks and letters beyond ASCII, as
// Windows users name them: converted, and named in the messages as given.
TEST(command_line, paths_with_blanks_and_letters_beyond_ascii)
{
    test::scratch_dir dir;
    std::filesystem::create_directory(dir.path / test::to_path("Mes scènes"));
    test::write_file(dir.file("Mes scènes/Maison ü ß.pov"), one_box_scene);
    test::run_result result = test::run_binary(dir, {"Mes scènes/Maison ü ß.pov", "Mes scènes/Maison ü ß.map"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::read_file(dir.file("Mes scènes/Maison ü ß.map")), one_box_map);
    result = test::run_binary(dir, {"Mes scènes/Ärger.pov", "out.map"});
    EXPECT_EQ(result.err, "Error opening input file Mes scènes/Ärger.pov.                  \n"
                          "zandrel: Mes scènes/Ärger.pov: No such file or directory\n");
}

#ifndef _WIN32

TEST(command_line, paths_only_posix_has)
{
    run_cases({
        {"output that cannot be written", write_scene, {"scene.pov", "/dev/full"}, 1, banner + input_ok + output_ok,
         "Error writing output file.\nzandrel: /dev/full: No space left on device\n", nullptr},
        {"input that fails while being read", [](auto&) {}, {"/proc/self/mem", "out.map"}, 1,
         banner + input_ok + output_ok,
         "Error reading input file /proc/self/mem.\nzandrel: /proc/self/mem: Input/output error\n",
         [](const auto& dir) {
             EXPECT_EQ(test::read_file(dir.file("out.map")), test::crlf(std::string(test::world_open)));
         }},
    });
}

// Standard output named as the map, as a file or a pipe, streams the map
// whole; the null device swallows the console's lines as it swallows the map.
// Standard output is flushed before each line on standard error, so that one
// place given both keeps their order.
TEST(command_line, standard_output_as_the_map_and_the_order_of_the_console_lines)
{
    test::scratch_dir dir;
    write_scene(dir);
    const std::string console = banner + input_ok + output_ok + completed + no_start;
    test::run_result result = test::run_shell(dir, "( '" ZANDREL_BIN "' scene.pov /dev/stdout > o.map )");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, console);
    EXPECT_EQ(test::read_file(dir.file("o.map")), one_box_map);
    result = test::run_shell(dir, "( '" ZANDREL_BIN "' scene.pov /dev/stdout | cat > p.map )");
    EXPECT_EQ(result.err, console);
    EXPECT_EQ(test::read_file(dir.file("p.map")), one_box_map);
    result = test::run_shell(dir, "( '" ZANDREL_BIN "' scene.pov /dev/null > /dev/null )");
    EXPECT_EQ(result.err, no_start);

    result = test::run_shell(dir, "( '" ZANDREL_BIN "' missing.pov x.map 2>&1 )");
    EXPECT_EQ(result.out, banner + "Error opening input file missing.pov.                  \n"
                                   "zandrel: missing.pov: No such file or directory\n" + syntax);
    result = test::run_shell(dir, "( '" ZANDREL_BIN "' scene.pov nowhere/x.map 2>&1 )");
    EXPECT_EQ(result.out, banner + input_ok + "Error opening output file.\n"
                                   "zandrel: nowhere/x.map: No such file or directory\n" + syntax);
    result = test::run_shell(dir, "( '" ZANDREL_BIN "' scene.pov /dev/full 2>&1 )");
    EXPECT_EQ(result.out, banner + input_ok + output_ok +
                              "Error writing output file.\nzandrel: /dev/full: No space left on device\n");
}

TEST(command_line, a_pipe_as_input_is_converted_once_and_then_reported_as_unreadable)
{
    test::scratch_dir dir;
    write_scene(dir);
    test::write_file(dir.file("out.map"), std::string(100000, 'x'));  // an old map, longer than what is written
    expect_read_once(test::run_shell(dir, "cat scene.pov | '" ZANDREL_BIN "' /dev/stdin out.map"), "/dev/stdin", dir);
}

TEST(command_line, a_write_that_fails_part_way_is_reported)
{
    // A file-size limit of some tens of KiB stops a map of about 500 KiB part
    // way, written as a new file or over an old one that is longer still.
    std::string scene = many_boxes(1000);
    std::string whole = test::convert(scene);
    for (const std::string& old : {std::string(), std::string(1000000, 'x')}) {
        SCOPED_TRACE(old.empty() ? "a new map" : "over a longer map");
        test::scratch_dir dir;
        test::write_file(dir.file("scene.pov"), scene);
        if (!old.empty())
            test::write_file(dir.file("out.map"), old);
        expect_write_failure(test::run_shell(dir, "ulimit -f 64; '" ZANDREL_BIN "' scene.pov out.map"), "out.map",
                             "File too large");
        // What was written before the failure, the start of the whole map, and nothing else.
        std::string written = test::read_file(dir.file("out.map"));
        EXPECT_GT(written.size(), 0u);
        EXPECT_LT(written.size(), whole.size());
        EXPECT_EQ(whole.compare(0, written.size(), written), 0);
        EXPECT_EQ(test::read_file(dir.file("scene.pov")), scene);
    }
    // A limit of one block (512 bytes or 1 KiB, as the shell counts them)
    // takes part of the one write of a small map: a write that the file takes
    // only in part is a failure too.
    test::scratch_dir dir;
    std::string small = many_boxes(10);
    test::write_file(dir.file("scene.pov"), small);
    expect_write_failure(test::run_shell(dir, "ulimit -f 1; '" ZANDREL_BIN "' scene.pov out.map"), "out.map",
                         "File too large");
    std::string written = test::read_file(dir.file("out.map"));
    EXPECT_TRUE(written.size() == 512 || written.size() == 1024) << written.size();
    EXPECT_EQ(written, test::convert(small).substr(0, written.size()));
}

// A read-only scene converts and stays as it was. As root, permission bits
// stop no open, so the file is made immutable, or the run is made as nobody.
TEST(command_line, a_read_only_input_converts_normally)
{
    test::scratch_dir dir;
    write_scene(dir);
    std::filesystem::permissions(dir.file("scene.pov"), std::filesystem::perms(0444));
    std::string prefix;
    bool immutable = false;
    if (geteuid() == 0) {
        immutable = std::system(("chattr +i '" + dir.file("scene.pov") + "' 2>/dev/null").c_str()) == 0;
        if (!immutable) {
            if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "as root without chattr or setpriv a read-only file cannot be made";
            prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
            std::filesystem::permissions(dir.path, std::filesystem::perms(0777));
        }
    }
    test::run_result result = test::run_shell(dir, prefix + "'" ZANDREL_BIN "' scene.pov out.map");
    if (immutable)
        std::system(("chattr -i '" + dir.file("scene.pov") + "'").c_str());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + input_ok + output_ok + completed);
    EXPECT_EQ(result.err, no_start);
    EXPECT_EQ(test::read_file(dir.file("scene.pov")), one_box_scene);
    EXPECT_EQ(test::read_file(dir.file("out.map")), one_box_map);
}

// A reader that goes away part way: the writes fail and the run says so,
// rather than dying of the broken pipe without a word.
TEST(command_line, a_map_reader_that_closes_early_is_a_write_failure)
{
    test::scratch_dir dir;
    test::write_file(dir.file("big.pov"), many_boxes(3000));
    ASSERT_EQ(mkfifo(dir.file("f.map").c_str(), 0600), 0);
    expect_write_failure(test::run_shell(dir, "(head -c1 f.map >/dev/null &); '" ZANDREL_BIN "' big.pov f.map"), "f.map",
                         "Broken pipe");
}

#else


// The console takes its lines with CR LF, as Windows programs write them.
TEST(command_line, console_lines_end_as_windows_ends_them)
{
    test::scratch_dir dir;
    write_scene(dir);
    test::run_result result = test::run_binary(dir, {"scene.pov", "out.map"});
    EXPECT_EQ(result.raw_out, test::crlf(banner + input_ok + output_ok + completed));
    EXPECT_EQ(test::read_file(dir.file("out.map")), one_box_map);  // CR LF once, not twice
}

// Drive letters and backslashes, as a Command Prompt gives paths.
TEST(command_line, drive_letter_and_backslash_paths)
{
    test::scratch_dir dir;
    write_scene(dir);
    std::filesystem::path windows_path = std::filesystem::absolute(dir.path).make_preferred();
    std::string scene = test::utf8(windows_path / "scene.pov"), map = test::utf8(windows_path / "out.map");
    ASSERT_EQ(scene[1], ':');
    test::run_result result = test::run_binary(dir, {scene, map});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::read_file(map), one_box_map);
}

// A scene marked read-only by its attribute converts normally.
TEST(command_line, a_read_only_input_converts_normally)
{
    test::scratch_dir dir;
    write_scene(dir);
    std::filesystem::permissions(dir.path / "scene.pov", std::filesystem::perms::owner_read);
    test::run_result result = test::run_binary(dir, {"scene.pov", "out.map"});
    std::filesystem::permissions(dir.path / "scene.pov", std::filesystem::perms::owner_all);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, banner + input_ok + output_ok + completed);
    EXPECT_EQ(test::read_file(dir.file("out.map")), one_box_map);
}

// A map that another program holds open without sharing cannot be opened.
TEST(command_line, a_map_another_handle_holds_cannot_be_opened)
{
    test::scratch_dir dir;
    write_scene(dir);
    HANDLE held = CreateFileW(windows::widen(dir.file("held.map")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    test::run_result result = test::run_binary(dir, {"scene.pov", "held.map"});
    CloseHandle(held);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, banner + input_ok + "Error opening output file.\n" + syntax);
}

// A pipe as the scene is read once and cannot be read again.
TEST(command_line, a_pipe_as_input_is_converted_once_and_then_reported_as_unreadable)
{
    test::scratch_dir dir;
    test::write_file(dir.file("out.map"), std::string(100000, 'x'));  // an old map, longer than what is written
    test::run_result result;
    std::string name;
    {
        test::served_pipe scene(PIPE_ACCESS_OUTBOUND, [](HANDLE pipe) {
            DWORD written = 0;
            WriteFile(pipe, one_box_scene.data(), static_cast<DWORD>(one_box_scene.size()), &written, nullptr);
            FlushFileBuffers(pipe);
        });
        name = scene.name;
        result = test::run_binary(dir, {scene.name, "out.map"});
    }
    expect_read_once(result, name, dir);
}

// A reader that goes away part way: the writes fail and the run says so.
TEST(command_line, a_map_reader_that_closes_early_is_a_write_failure)
{
    test::scratch_dir dir;
    test::write_file(dir.file("big.pov"), many_boxes(3000));
    test::run_result result;
    std::string name;
    {
        test::served_pipe map(PIPE_ACCESS_INBOUND, [](HANDLE pipe) {
            char byte;
            DWORD got = 0;
            ReadFile(pipe, &byte, 1, &got, nullptr);
        });
        result = test::run_binary(dir, {"big.pov", map.name});
        name = map.name;
    }
    expect_write_failure(result, name);
}

#endif

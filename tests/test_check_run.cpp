// zandrel-check as a program: its command line, scenes it cannot check, its
// agreement with the maps the converter writes and with the README, and its
// memory.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "box/box_record.h"
#include "check/scene/scene_structure.h"
#include "check_support.h"
#include "common/fast_readings.h"
#include "support.h"

using namespace test;

// The parts share one scratch folder: the table of refusals comes first, then files with awkward
// names, then scene.pov, which the later shell runs read by its relative name.
TEST(check, the_command_line_and_scenes_that_cannot_be_checked)
{
    test::scratch_dir dir;
    // The scratch folder's path differs from run to run, so it is put down as DIR in what went to
    // standard error, and the expected messages can be compared whole.
    auto run = [&](const std::vector<std::string>& words) {
        report r = run_with(words);
        replace_all(r.err, test::utf8(dir.path), "DIR");
        return r;
    };
    // Only the folder's part of a path becomes DIR; the separator between it and the file name
    // stays as the platform writes it. On Windows preferred_separator is a wide character, hence
    // the cast.
    const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    // Compared word for word, both as the whole output of --help and as the tail of the errors
    // below, so a change to the program's wording has to be made here as well.
    const std::string usage =
        "usage: zandrel-check [--list] [-L DIR]... [--fix COPY.pov] [--] SCENE.pov\n"
        "Reports, line by line, where the map zandrel writes differs from what the scene means:\n"
        "what it skips, what it reads out of step, what it converts that the scene does not show,\n"
        "and what the map compilers will not like. --list also names every object that converts\n"
        "and the brush or entity of the map it becomes. A file the scene includes is looked for in\n"
        "the scene's folder, POV-Ray's include folder, then each -L DIR (--library-path DIR).\n"
        "--fix also writes COPY.pov, the scene with every finding repaired that can be, each told\n"
        "of by a note; the scene is never changed.\n";
    // Help that is asked for goes to standard output with status 0; the same text after a refused
    // command line goes to standard error with status 2.
    report help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);
    report version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zandrel-check 0.9\n");

    // Each row gives the words of a command line and the whole of standard error expected for it.
    // No words at all, or "-Lfolder" with no scene after it, gets the usage alone, with no
    // complaint before it: the folder may be joined to -L. An empty folder name counts as a
    // missing one, in "-L" followed by "" as in "--library-path=".
    struct {
        std::vector<std::string> words;
        std::string err;
    } refused[] = {
        {{}, usage},
        {{"--fast", "scene.pov"}, "zandrel-check: unknown option --fast\n" + usage},
        {{"-x.pov"}, "zandrel-check: unknown option -x.pov\n" + usage},
        {{"a.pov", "b.pov"}, "zandrel-check: one scene at a time\n" + usage},
        {{"scene.pov", "--fix"}, "zandrel-check: --fix needs the name of the copy to write\n" + usage},
        {{"--fix", "a.pov", "--fix", "b.pov", "scene.pov"}, "zandrel-check: one copy at a time\n" + usage},
        {{"scene.pov", "-L"}, "zandrel-check: -L needs a folder\n" + usage},
        {{"-L", "", "scene.pov"}, "zandrel-check: -L needs a folder\n" + usage},
        {{"--library-path="}, "zandrel-check: --library-path needs a folder\n" + usage},
        {{"scene.pov", "--library-path"}, "zandrel-check: --library-path needs a folder\n" + usage},
        {{"-Lfolder"}, usage},
        {{dir.file("missing.pov")}, "zandrel-check: cannot open DIR" + separator + "missing.pov: No such file or directory\n"},
        {{test::utf8(dir.path)}, "zandrel-check: cannot open DIR: it is a directory\n"},
#ifndef _WIN32
        {{"/proc/self/mem"}, "zandrel-check: cannot read /proc/self/mem: Input/output error\n"},
#endif
    };
    // All rows go through the same assertions, so the expected message is printed with a failure
    // to tell which row it was. A refusal leaves standard output empty.
    for (const auto& c : refused) {
        report r = run(c.words);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, c.err);
    }

    // "--" ends the options; "-" and names that begin with "-" after it are
    // file names, as zandrel takes them.
    test::write_file(dir.file("-"), good);
    test::write_file(dir.file("-x.pov"), good);
    // In every row the last word is the scene's name, which is why words.back() serves below both
    // to choose the file and to begin the expected summary. After "--" even "--list" is a name,
    // though it is a real option elsewhere.
    for (const auto& words : {std::vector<std::string>{"-"}, std::vector<std::string>{"--", "-"},
                              std::vector<std::string>{"--", "-x.pov"}, std::vector<std::string>{"--", "--list"}}) {
        if (words.back() == "--list")
            test::write_file(dir.file("--list"), good);
        // The names are relative ones, as the files were written in dir, and the summary repeats
        // them just as they were given, with no folder in front.
        test::run_result r = test::run_program(dir, CHECK_BIN, words);
        EXPECT_EQ(r.status, 0) << words.back() << r.err;
        EXPECT_EQ(r.out, words.back() + ": 1 brush, 1 player start, 0 lights; 0 warnings\n") << words.back();
    }

    // A pipe cannot be read twice, as the converter reads a scene.
    test::write_file(dir.file("scene.pov"), good);
#ifdef _WIN32
    // Declared outside the block because the assertions that follow are shared with the other
    // platforms, while the pipe itself lasts only as long as the block.
    test::run_result piped;
    std::string name;
    {
        // The callback hands the scene's bytes to whoever reads the pipe. The program must run
        // inside this block, while the pipe is still there to be opened.
        test::served_pipe scene(PIPE_ACCESS_OUTBOUND, [](void* pipe) {
            DWORD written = 0;
            WriteFile(pipe, good.data(), static_cast<DWORD>(good.size()), &written, nullptr);
        });
        name = scene.name;
        piped = test::run_program(dir, CHECK_BIN, {scene.name});
    }
#else
    // The scene comes through cat because a redirect from scene.pov would make standard input an
    // ordinary file, which can be read again. The quotes round CHECK_BIN keep a path with blanks
    // in it one word for the shell.
    std::string name = "/dev/stdin";
    test::run_result piped = test::run_shell(dir, "cat scene.pov | '" CHECK_BIN "' /dev/stdin");
#endif
    // Both platforms expect the same message and differ only in the name of the pipe. Status 2 is
    // the one given for the refused command lines too: no report could be made.
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err, "zandrel-check: cannot read " + name +
                             " twice, as zandrel does: it is not a file that can be read again (a pipe?)\n");
    // The scene is only read.
    EXPECT_EQ(check(good).status, 0);
    EXPECT_EQ(test::read_file(dir.file("scene.pov")), good);

#ifndef _WIN32
    // A report that cannot be written is a failure, said on standard error.
    for (const char* redirect : {">/dev/full", ">&-"}) {
        // /dev/full fails each write for want of space, and ">&-" starts the program with its
        // standard output closed. The parentheses tie the redirect to the checker alone, whatever
        // stands outside them.
        test::run_result full = test::run_shell(dir, std::string("('" CHECK_BIN "' scene.pov ") + redirect + ")");
        EXPECT_EQ(full.status, 2) << redirect;
        // rfind with position 0 asks whether the text begins so. The rest of the line is the
        // system's reason, which is not the same for a full device and a closed output.
        EXPECT_EQ(full.err.rfind("zandrel-check: cannot write the report: ", 0), 0u) << redirect << full.err;
    }
    // A file name with a line feed stays on one line of the report.
    test::write_file(dir.file("two\nlines.pov"), good);
    // The line feed comes out as the four characters \x0A, so whoever reads the report line by
    // line still finds one line for one message.
    test::run_result named = test::run_program(dir, CHECK_BIN, {"two\nlines.pov"});
    EXPECT_EQ(named.out, "two\\x0Alines.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n");
#endif
}

namespace {

// Scenes in the modeller's layout, then garbled line by line: lines dropped,
// doubled, cut short, re-indented, capitalised, run together or replaced by
// another object's opener, and the file cut at any byte.
std::string generated_scene(std::mt19937& random)
{
    // Gives 0 to n-1, so n must be above 0. The standard fixes what mt19937 yields for a seed,
    // while what a library distribution makes of it is left to each library.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::string> lines;
    int objects = 1 + pick(12);
    for (int i = 0; i < objects; ++i) {
        // Kinds 0 and 1 are boxes at the top level, 2 is a box in a union, 3 a camera, 4 a light
        // and 5 a sphere, so half the objects are boxes on average.
        int kind = pick(6);
        std::string name = " // Obj" + std::to_string(i);
        if (kind <= 2) {
            bool nested = kind == 2;
            std::string in = nested ? "    " : "  ";
            if (nested)
                lines.push_back("union {");
            lines.push_back((nested ? "  box {" : "box {") + name);
            // The first corner's x runs from -32 to 31 and the second's is 64, so the box has
            // width in x. In y the second corner can be 0 like the first, which makes a flat box
            // about once in 64.
            lines.push_back(in + "<" + std::to_string(pick(64) - 32) + ", 0, 0>, <64, " + std::to_string(pick(64)) +
                            ", 16>");
            lines.push_back(in + "texture {");
            lines.push_back(in + "  T" + std::to_string(pick(3)));
            lines.push_back(in + "}");
            // Nine entries, to match pick(9) below. "translate" stands with two blanks and with
            // one, drawn without regard to nesting, so even a scene that is not garbled can hold a
            // translation zandrel does not apply: at the top level a vector needs two.
            const char* transforms[] = {"scale <1, 2, 1>", "scale 2",  "rotate <0, 0, 90>", "rotate 45*z",
                                        "rotate 90*y",     "translate  <8, 0, 0>", "translate <8, 0, 0>",
                                        "translate 8*x",   "scale <2>"};
            // Three, because zandrel reads a set number of transform lines: in the mistakes
            // example a box that is a line short has the next box's opener read as its 3rd.
            for (int t = 0; t < 3; ++t)
                lines.push_back(in + transforms[pick(9)]);
            lines.push_back(nested ? "  }" : "}");
            if (nested)
                lines.push_back("}");
        } else if (kind == 3) {
            // The blanks before "//" are part of an opener, and a camera's needs two. name starts
            // with a blank of its own, which substr(1) takes off so that the text here settles the
            // number.
            lines.push_back("camera {  " + name.substr(1));
            for (const char* line : {"  location  <1, 2, 3>", "  direction <0, 1, 0>", "  up <0, 0, 1>",
                                     "  right <1.33, 0, 0>", "  look_at <0, 0, 0>", "}"})
                lines.push_back(line);
        } else if (kind == 4) {
            lines.push_back("light_source {   " + name.substr(1));
            lines.push_back("  <0, 0, " + std::to_string(pick(100)) + ">");
            // Red alone sets a light's brightness, at 500 times its value: 0.5 gives 250, and a
            // draw of 0 gives a light that lights nothing.
            lines.push_back("  color rgb <0." + std::to_string(pick(10)) + ", 1, 1>");
            lines.push_back("}");
        } else {
            lines.push_back("sphere { <0, 0, 0>, 1 }");
        }
    }
    // Six entries, to match pick(6) below: openers in their right form, "Box" with a capital,
    // which opens nothing for zandrel, and an empty line.
    const char* openers[] = {"box { // X", "  box { // X", "camera {  // X", "light_source {   // X", "Box { // X", ""};
    // One scene in four is left alone outright, and the others get 0 to 7 changes, so 11 in 32
    // (1/4 + 3/4 * 1/8) stay as the modeller would lay them out.
    int garbles = pick(4) == 0 ? 0 : pick(8);
    // Dropping lines can use them all up: a scene of one sphere has a single line. pick would then
    // divide by zero, so the loop stops.
    for (int g = 0; g < garbles && !lines.empty(); ++g) {
        std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(lines.size())));
        switch (pick(7)) {
        case 0: lines.erase(lines.begin() + static_cast<long>(at)); break;
        case 1: lines.insert(lines.begin() + static_cast<long>(at), lines[at]); break;
        // The added 1 lets the cut fall anywhere from nothing to the whole line, and keeps pick's
        // argument above 0 when the line is already empty.
        case 2: lines[at] = lines[at].substr(0, static_cast<std::size_t>(pick(static_cast<int>(lines[at].size()) + 1))); break;
        case 3: lines[at] = "\t" + lines[at]; break;
        case 4: lines[at] = std::string(static_cast<std::size_t>(250 + pick(10)), ' ') + lines[at]; break;
        case 5: lines[at] = openers[pick(6)]; break;
        default:
            // Each small letter is made a capital with a chance of one in three; 32 is the
            // distance between the two in ASCII. No number is drawn for other characters, as the
            // tests before pick fail first.
            for (char& c : lines[at])
                c = static_cast<char>(c >= 'a' && c <= 'z' && pick(3) == 0 ? c - 32 : c);
        }
    }
    std::string scene;
    // The line end is drawn for each line, so one scene can mix the two kinds.
    for (const auto& line : lines)
        scene += line + (pick(20) == 0 ? "\r\n" : "\n");
    // The length can be anything from 0 to the full size, so the file may end inside a word,
    // between \r and \n, or hold nothing.
    if (pick(5) == 0)
        scene.resize(static_cast<std::size_t>(pick(static_cast<int>(scene.size()) + 1)));
    return scene;
}

// The README shows `command` and its output as an indented block.
bool readme_shows(const std::string& command, const std::string& output)
{
    // Four blanks go before the command and before each line of output, and the lines must follow
    // one another in the README just as they do here. An output line that is empty becomes a line
    // of four blanks.
    std::string block = "    $ " + command + "\n";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        block += "    " + line + "\n";
    return test::read_file(ZANDREL_SOURCE "/README.md").find(block) != std::string::npos;
}

}  // namespace

// Scenes in the modeller's own layout, mostly: boxes at the top level and in
// groups, groups with transforms, other shapes, lights and cameras, now and
// then a box declared, cut out of a difference, commented out or written a
// little otherwise.
std::string modeller_scene(std::mt19937& random)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Whole parts run from -100 to 99, and a third of the numbers get a fraction. Its digits are
    // not padded, so a draw of 5 after 3 makes 3.5, not 3.005.
    auto number = [&] { return std::to_string(pick(200) - 100) + (pick(3) == 0 ? "." + std::to_string(pick(1000)) : ""); };
    auto vector = [&] { return "<" + number() + ", " + number() + ", " + number() + ">"; };
    // Twelve entries, to match the pick(12) of the boxes, the groups and the spheres: change all
    // three with the table. Some change nothing, such as "scale <1, 1, 1>", and "scale <0, 1, 1>"
    // has a zero factor.
    const char* transforms[] = {"scale <1, 1, 1>", "scale 2", "scale <0, 1, 1>", "rotate <0, 0, 0>", "rotate <0, 30, 90>",
                                "rotate 90*z", "rotate 45", "translate  <8, 0, 0>", "translate <8, 0, 0>",
                                "translate -60*z", "translate 5", "scale 2*x"};
    // Both corners are drawn freely, so the first may be greater than the second on any axis.
    auto box = [&](const std::string& name, bool nested) {
        std::string in = nested ? "    " : "  ";
        std::string out = (nested ? "  box { // " : "box { // ") + name + "\n" + in + vector() + ", " + vector() + "\n";
        out += in + "texture {\n" + in + "  T" + std::to_string(pick(3)) + "\n" + in + "}\n";
        for (int t = 0; t < 3; ++t) {
            std::string line = transforms[pick(12)];
            // "translate" has nine letters, so index 9 is the first of its two blanks and
            // "translate  <" becomes "translate <". Two blanks are the form for the top level. A
            // box there keeps whichever spelling was drawn, the wrong one included.
            if (nested && line.rfind("translate  <", 0) == 0)
                line.erase(9, 1);
            out += in + line + "\n";
        }
        return out + (nested ? "  }\n" : "}\n");
    };
    // The four empty lines stand where direction, up, right and look_at would be, so the closing
    // brace falls on the same line as in a full camera.
    std::string scene = "camera {  // C\n  location  " + vector() + "\n\n\n\n\n}\n";
    int objects = 1 + pick(10);
    for (int i = 0; i < objects; ++i) {
        std::string name = std::string("B") + std::to_string(i);
        // Six of the nine draws pick a special case and the other three a plain box at the top
        // level.
        switch (pick(9)) {
        case 0: {
            // Difference, intersection and union come out equally often: a third, then half of the
            // two thirds left.
            const char* group = pick(3) == 0 ? "difference" : pick(2) == 0 ? "intersection" : "union";
            scene += std::string(group) + " { // G\n" + box(name, true) + box(name + "b", true) + "  " +
                     transforms[pick(12)] + "\n}\n";
            break;
        }
        case 1: {
            // Commented out, a box or a light; the comment opened on a line of
            // its own or after a line comment's words.
            std::string inside = pick(2) == 0 ? box(name, false)
                                              : "light_source {   // C\n  <0, 0, 8>\n  color rgb <1, 1, 1>\n}\n";
            scene += std::string(pick(2) == 0 ? "/*\n" : "// a note /* still the note\n/* x // y\n") + inside + "*/\n";
            break;
        }
        // The declared box has its opener at the start of a line, like one at the top level, but
        // the scene shows it only where the object statement puts it.
        case 2: scene += "#declare " + name + " =\n" + box(name, false) + "object { " + name + " translate " + vector() + " }\n"; break;
        case 3: scene += "sphere { // S\n  <0, 0, 0>, 4\n  texture {\n    T\n  }\n  " + std::string(transforms[pick(12)]) + "\n}\n"; break;
        case 4: scene += "light_source {   // L\n  " + vector() + "\n  color rgb <" + number() + ", 1, 1>\n}\n"; break;
        case 5: {
            std::string b = box(name, false);
            // box() writes a "  texture" line each time, so find has one to find. The note adds
            // one line before it and the old texture two, which moves everything after them away
            // from the usual layout.
            b.insert(b.find("  texture"), pick(2) == 0 ? "  // note\n" : "  texture { // old\n  }\n");
            scene += b;
            break;
        }
        default: scene += box(name, false);
        }
        if (pick(2) == 0)
            scene += "\n";
    }
    return scene;
}

// The faster readings, zandrel's records read in place and the scene's plain
// lines read at once, give the reports the general readings give.
TEST(check, the_fast_readings_report_what_the_general_ones_do)
{
    // The seed is fixed so that a failure comes back on the next run. Both generators draw from
    // this one engine, so an extra draw in either changes every scene after it.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        std::string scene = i % 2 == 0 ? modeller_scene(random) : generated_scene(random);
        std::string reports[4];
        // The two bits of way turn the readings on: 0 is neither and gives the report to compare
        // with, 1 is records in place, 2 is plain lines, 3 is both together.
        for (int way = 0; way < 4; ++way) {
            // The switches are shared state, not arguments of check, so they must be set before
            // the call. The override object lives for just one turn of the loop round them.
            const fast_readings_override override;
            fast_readings::records_in_place = (way & 1) != 0;
            fast_readings::plain_scene_lines = (way & 2) != 0;
            // --list puts what each object becomes into the report, so a difference in a converted
            // box shows even where the warnings agree.
            reports[way] = check(scene, {"--list"}).out;
        }
        for (int way = 1; way < 4; ++way)
            EXPECT_EQ(reports[way], reports[0]) << scene;
    }
    // Lines the plain reading must leave to the general one: NUL bytes are
    // text, not a line's end, wherever they stand.
    using namespace std::string_literals;
    // The box is left open, so that the lines added below fall inside it.
    const std::string box = "box { // A\n  <0, 0, 0>, <8, 8, 8>\n  texture {\n    T }\n"s;
    // The s suffix keeps the length of the literal; as plain C strings these would end at their
    // first NUL. Take care when adding one: a digit from 0 to 7 straight after \0 would be read as
    // part of the escape.
    for (const std::string& lines : {"\0\0  scale <2, 1, 1>\n"s, "  scale <2, 1, 1>\0 2\n"s, "  \0\n"s,
                                     "  texture {\0\n"s, "  <1, 1, 1>, <2, 2, 2>\0,\n"s})
        for (const std::string& scene : {box + lines + "  rotate <0, 0, 0>\n}\n",
                                         "union { // G\n" + lines + "}\n"}) {
            std::string reports[2];
            for (int way = 0; way < 2; ++way) {
                const fast_readings_override override;
                fast_readings::plain_scene_lines = way == 1;
                reports[way] = check(scene + good_camera, {"--list"}).out;
            }
            EXPECT_EQ(reports[1], reports[0]) << scene;
        }
}

// The summary's counts are those of the map the converter writes, scene for
// scene, for well-formed and garbled scenes alike.
TEST(check, the_summary_counts_what_the_converter_writes)
{
    std::mt19937 random(11);
    test::scratch_dir dir;
    for (int i = 0; i < 300; ++i) {
        std::string scene = generated_scene(random);
        test::write_file(dir.file("scene.pov"), scene);
        // An assertion that ends the test, because scene.map is written anew on each turn: after a
        // failed run the map read next could be that of the scene before.
        ASSERT_EQ(test::run_binary(dir, {"scene.pov", "scene.map"}).status, 0);
        std::string map = test::read_file(dir.file("scene.map"));
        std::string summary = check(scene).out;
        // The last match is the one wanted, since a warning about the whole scene begins with
        // "scene.pov: " too. That prefix is 11 characters long.
        summary = summary.substr(summary.rfind("scene.pov: ") + 11);
        std::istringstream fields(summary);
        // A count the reading never gets to stays at -1, which no map can match.
        long brushes = -1, starts = -1, lights = -1;
        std::string word;
        // For "11 brushes, 1 player start, 3 lights" this reads 11, skips "brushes,", reads 1,
        // skips "player" and "start," and reads 3. The words may be singular or plural without
        // harm.
        fields >> brushes >> word >> starts >> word >> word >> lights;
        // A brush is counted by its opening brace, alone on a line after one blank; the line ends
        // are the \r\n of the map.
        EXPECT_EQ(brushes, static_cast<long>(test::count(map, "\r\n {\r\n"))) << scene;
        EXPECT_EQ(starts, static_cast<long>(test::count(map, "info_player_start"))) << scene;
        EXPECT_EQ(lights, static_cast<long>(test::count(map, "\"classname\" \"light\""))) << scene;
    }
}

// The bundled example converts as the scene means it: nothing to warn of, and
// --list names what each object becomes (brush k on map lines 8k-4 to 8k+3,
// after the world entity's three opening lines; the world is entity 1), as
// the README shows it.
TEST(check, the_example_scene_and_what_the_readme_says_of_it)
{
    const std::string f = "examples/keep.pov";
    const std::string scene = test::read_file(ZANDREL_EXAMPLES "/keep.pov");
    const std::string summary = f + ": 11 brushes, 1 player start, 3 lights; 0 warnings\n";
    report r = check(scene);
    // The scene is checked under the name scene.pov, while the README shows the command run on the
    // example's own path, so the name is changed before the comparison.
    replace_all(r.out, "scene.pov", f);
    EXPECT_EQ(r.out, summary);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(readme_shows("zandrel-check " + f, summary));

    // The notes follow the order of the scene, not the kind of object. Brushes and entities are
    // numbered apart: Torch02 comes after eleven boxes and is still entity 5, next after Torch01's
    // 4. Boxes in a group share the run of numbers with the others.
    const std::string listed =
        f + ":21: note: camera \"Camera01\" becomes player start 1, entity 2 of the map, at 0 -96 40\n" +
        f + ":29: note: light source \"Light01\" becomes light 1, entity 3 of the map, at 0 0 112 with brightness 300\n" +
        f + ":34: note: light source \"Torch01\" becomes light 2, entity 4 of the map, at -96 96 64 with brightness 174\n" +
        f + ":39: note: box \"Floor\" becomes brush 1 (map lines 4-11)\n" +
        f + ":49: note: box \"Ceiling\" becomes brush 2 (map lines 12-19)\n" +
        f + ":59: note: box \"WallNorth\" becomes brush 3 (map lines 20-27)\n" +
        f + ":69: note: box \"WallSouth\" becomes brush 4 (map lines 28-35)\n" +
        f + ":79: note: box \"WallEast\" becomes brush 5 (map lines 36-43)\n" +
        f + ":89: note: box \"WallWest\" becomes brush 6 (map lines 44-51)\n" +
        f + ":99: note: box \"Pillar\" becomes brush 7 (map lines 52-59)\n" +
        f + ":110: note: box \"Crate01\" (in a group) becomes brush 8 (map lines 60-67)\n" +
        f + ":119: note: box \"Crate02\" (in a group) becomes brush 9 (map lines 68-75)\n" +
        f + ":130: note: box \"Gate\" becomes brush 10 (map lines 76-83)\n" +
        f + ":140: note: box \"Ledge\" becomes brush 11 (map lines 84-91)\n" +
        f + ":150: note: light source \"Torch02\" becomes light 3, entity 5 of the map, at 96 -96 64 with brightness 174\n" +
        summary;
    report l = check(scene, {"--list"});
    replace_all(l.out, "scene.pov", f);
    EXPECT_EQ(l.out, listed);
    EXPECT_EQ(l.status, 0);
    EXPECT_TRUE(readme_shows("zandrel-check --list " + f, listed));
}

// The scene of mistakes: each of its objects goes wrong in its own way.
TEST(check, the_mistakes_example_and_what_the_readme_says_of_it)
{
    const std::string f = "examples/mistakes.pov";
    const std::string expected =
        f + ":4: warning: \"camera { //\" is not a camera opener: it must begin \"camera {  //\" (two blanks before //, "
            "not one); this camera is skipped\n" +
        f + ":12: warning: \"Box { //\" is not a box opener: it must begin \"box { //\", or \"  box { //\" inside a "
            "group (box in small letters); this box is skipped\n" +
        f + ":27: warning: \"\\tscale <1, 1, 1.5>\", the 1st transform line of the box at line 22, changes nothing: "
            "it is indented by a tab, where a transform line begins with two blanks\n" +
        f + ":29: warning: \"  translate <0, 136, 0>\", the 3rd transform line of the box at line 22, changes "
            "nothing: a vector translation at the top level needs two blanks before \"<\" (\"  translate  <\"); with "
            "one it is read as a one-axis translation, which finds no number, so the box is not moved\n" +
        f + ":34: warning: \"  texture { CRATE_WOOD }\" holds the texture block's opening and its name on one line: "
            "zandrel reads it as the opening of the texture block of the box at line 32 and takes the next word, "
            "\"scale\" on line 35, as the texture name; write the block as \"texture {\", the name and \"}\" on lines "
            "of their own\n" +
        f + ":39: warning: \"box { // Pillar\" opens a box, but zandrel reads the line as the 3rd transform line of "
            "the box at line 32, so this box is not converted\n" +
        f + ":32: note: the box that reads it begins here; it has fewer lines than it should\n" +
        f + ":59: warning: \"  translate <-64, 112, 48>\", the union's own transform (the union on line 49), is "
            "applied to nothing: zandrel does not carry a group's transform to what stands in it, so box \"Board\" "
            "stays where it would be without it; give each box the transform in its own lines\n" +
        f + ":62: warning: light source \"Lamp\" gets brightness 0: the brightness is 500 times the first (red) "
            "component of its colour alone, so it lights nothing; give it a red component above 0\n" +
        f + ":67: warning: box \"WallEast\" is turned by a multiple of 90 degrees, but its brush comes out slanted: "
            "the turn leaves coordinates a hair off whole numbers and the cut toward zero puts one face at y -144 at "
            "one end and -143 at the other; overlap its neighbours by a unit or more so that no gap (a leak) opens, "
            "or give the box its turned corners and no rotate line\n" +
        f + ":77: warning: sphere \"Orb\" is left out of the map: zandrel converts boxes only\n" +
        f + ":82: warning: plane is left out of the map: zandrel converts boxes only\n" +
        f + ": warning: the map gets no player start: no line opens a camera with \"camera {  //\", and the map "
            "compilers and the game need one\n" +
        f + ": 4 brushes, 0 player starts, 1 light; 12 warnings\n";
    report r = check(test::read_file(ZANDREL_EXAMPLES "/mistakes.pov"));
    std::string out = r.out;
    replace_all(out, "scene.pov", f);
    EXPECT_EQ(out, expected);
    // Findings give status 1, apart from 0 for a scene with no warnings and 2 for one that cannot
    // be checked.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(readme_shows("zandrel-check " + f, expected));
}

// Each peak is measured against that of a tiny scene run with the same kind of command, so the
// program's own size cancels out and only what the input adds is held to the limit. The limits are
// in KiB.
TEST(check, memory_does_not_grow_with_the_scene)
{
#ifdef ZANDREL_SANITIZED
    GTEST_SKIP() << "under the sanitizers every allocation carries their own bookkeeping";
#endif
    test::scratch_dir dir;
    test::write_file(dir.file("small.pov"), good);
    std::string many;
    // Each turn adds a whole box and one that is never closed, so the faults grow in number along
    // with the boxes.
    for (int i = 0; i < 20000; ++i)
        many += good_box + "box { // Broken\n\tscale <2>\n";
    test::write_file(dir.file("many.pov"), many);
    // One line with no end, of about 9766 KiB. The limit of 1024 below can be kept only if a line
    // is not held whole.
    test::write_file(dir.file("long_line.pov"), std::string(10'000'000, 'x'));
    // Included files, each read through a reading of its own: a file of
    // boxes and names included again and again, a file of more names than
    // are kept, and a file that includes itself as deep as POV-Ray goes.
    std::string part, names, includes;
    for (int i = 0; i < 300; ++i)
        part += "#declare Part" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    for (int i = 0; i < 100000; ++i)
        names += "#declare Colour" + std::to_string(i) + " = rgb <1, 1, 1>;\n";
    // Every turn includes part.inc again, with its 300 names and two boxes: 6,000,000 declarations
    // over the 20,000 turns, so anything kept from each inclusion would add up.
    for (int i = 0; i < 20000; ++i)
        includes += "#include \"part.inc\"\n" + good_box;
    test::write_file(dir.file("part.inc"), part + good_box + good_box);
    test::write_file(dir.file("names.inc"), names);
    // The box comes before the inclusion, so each level has one to read before it goes deeper.
    // Nothing in the file ends the recursion; the reader's limit on depth has to.
    test::write_file(dir.file("echo.inc"), good_box + "#include \"echo.inc\"\n");
    test::write_file(dir.file("includes.pov"), "#include \"names.inc\"\n#include \"echo.inc\"\n" + includes);
    long small = test::peak_memory_kib(dir, "small.pov", CHECK_BIN, {});
    // A peak of 0 means that it could not be measured, and the differences below would then say
    // nothing.
    if (small == 0)
        GTEST_SKIP() << "this system does not report another program's peak memory";
    EXPECT_LT(test::peak_memory_kib(dir, "many.pov", CHECK_BIN, {}) - small, 2048);
    EXPECT_LT(test::peak_memory_kib(dir, "long_line.pov", CHECK_BIN, {}) - small, 1024);
    // --fix, whatever the number of repairs and the length of the lines it copies.
    std::string repaired;
    // Each turn holds the box twice, once to be converted and once inside a block comment, where
    // the scene does not show it. That makes one repair a turn.
    for (int i = 0; i < 20000; ++i)
        repaired += good_box + "/*\n" + good_box + "*/\n";
    test::write_file(dir.file("repaired.pov"), repaired);
    // --fix gets a measure of its own, so that what writing a copy costs for any scene is not
    // counted against the long ones.
    long fixing_small = test::peak_memory_kib(dir, "small.pov", CHECK_BIN, {"--fix", "small-fixed.pov"});
    EXPECT_LT(test::peak_memory_kib(dir, "repaired.pov", CHECK_BIN, {"--fix", "repaired-fixed.pov"}) - fixing_small,
              2048);
    EXPECT_LT(test::peak_memory_kib(dir, "long_line.pov", CHECK_BIN, {"--fix", "long-fixed.pov"}) - fixing_small,
              1024);
    // Shows that the copy was written to its end, so the limit was not kept by doing less. A
    // commented-out box is repaired by one blank before its opener, which then matches neither
    // "box { //" nor the "  box { //" of a group.
    EXPECT_EQ(test::count(test::read_file(dir.file("repaired-fixed.pov")), "\n box { // Floor"), 20000u);
    EXPECT_LT(test::peak_memory_kib(dir, "includes.pov", CHECK_BIN, {}) - small, 2048);
}

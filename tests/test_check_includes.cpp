// zandrel-check and the files a scene includes: where each is found, as
// POV-Ray 3.7 finds it, and the report of what the map lacks of them or why
// they could not be weighed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/scene/scene_includes.h"
#include "check_support.h"
#include "support.h"

using namespace test;

namespace {

// A scratch folder with the files `names` in it (a name ending in "/" a
// folder), each holding its own name.
void make_files(const scratch_dir& dir, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::filesystem::path at = dir.path / to_path(name);
        std::filesystem::create_directories(name.ends_with('/') ? at : at.parent_path());
        if (!name.ends_with('/'))
            write_file(utf8(at), "// " + name + "\n");
    }
}

// Sets where included files are looked for while it lives.
struct search_in {
    include_search before_search = include_folders;
    std::optional<std::vector<std::filesystem::path>> before_installed = povray_library_paths;
    search_in(const scratch_dir& dir, const std::vector<std::string>& installed, const std::vector<std::string>& given)
    {
        include_folders.scene_folder = dir.path / "scene";
        include_folders.library_paths.clear();
        for (const std::string& folder : given)
            include_folders.library_paths.push_back(dir.path / to_path(folder));
        povray_library_paths.emplace();
        for (const std::string& folder : installed)
            povray_library_paths->push_back(dir.path / to_path(folder));
    }
    ~search_in()
    {
        include_folders = before_search;
        povray_library_paths = before_installed;
    }
};

std::string camera_and_floor()
{
    return good_camera + top_box("Floor", "<-64, -64, -16>, <64, 64, 0>");
}

}  // namespace

// As POV-Ray 3.7 was seen to look (run from the scene's folder): that folder,
// then the library paths of its own settings (the installed include folder),
// then those given with +L, in order; a name without ".inc" or ".INC" is
// tried with ".inc", then ".INC", in every folder, before it is tried as it
// is; a folder of the name is no file.
TEST(check_includes, a_file_is_found_where_povray_finds_it)
{
    struct {
        std::vector<std::string> files;
        std::string name;
        std::string found;  // "" for none
    } cases[] = {
        {{"scene/part.inc", "pov/part.inc", "lib1/part.inc"}, "part.inc", "scene/part.inc"},
        {{"pov/part.inc", "lib1/part.inc"}, "part.inc", "pov/part.inc"},
        {{"lib2/part.inc", "lib1/part.inc"}, "part.inc", "lib1/part.inc"},
        {{"lib2/part.inc"}, "part.inc", "lib2/part.inc"},
        {{"scene/part", "lib2/part.inc"}, "part", "lib2/part.inc"},
        {{"scene/part"}, "part", "scene/part"},
        {{"scene/z.txt", "scene/z.txt.inc"}, "z.txt", "scene/z.txt.inc"},
        {{"scene/y.inc", "scene/y.inc.inc"}, "y.inc", "scene/y.inc"},
        {{"scene/y.INC", "scene/y.INC.inc"}, "y.INC", "scene/y.INC"},
        {{"scene/sub/part.inc"}, "sub/part.inc", "scene/sub/part.inc"},
        {{"scene/part.inc/", "lib1/part.inc"}, "part.inc", "lib1/part.inc"},
        {{"scene/other.inc", "pov/"}, "part.inc", ""},
        {{"scene/part.inc"}, "", ""},
#ifndef _WIN32
        // Where names differ only in capitals, ".inc" is tried first everywhere,
        // then ".INC", before the name as it is.
        {{"scene/part.INC", "lib1/part.inc"}, "part", "lib1/part.inc"},
        {{"scene/part", "lib2/part.INC"}, "part", "lib2/part.INC"},
#endif
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        make_files(dir, c.files);
        std::filesystem::create_directories(dir.path / "scene");
        search_in folders(dir, {"pov"}, {"lib1", "lib2"});
        const std::filesystem::path found = find_included_file(c.name);
        EXPECT_EQ(found, c.found.empty() ? std::filesystem::path() : dir.path / to_path(c.found))
            << c.name << " among " << c.files.front();
    }
}

// The folders of -L come in the order given, in each of its forms, after
// the scene's own folder; the report names the file it read.
TEST(check_includes, library_paths_are_given_with_minus_l)
{
    scratch_dir dir;
    make_files(dir, {"a/", "b/", "c/", "d/"});
    const std::string part = top_box("Crate", "<0, 0, 0>, <16, 16, 16>");
    write_file(dir.file("c/crate.inc"), part);
    write_file(dir.file("d/crate.inc"), part);
    write_file(dir.file("scene.pov"), "#include \"crate.inc\"\n" + camera_and_floor());
    povray_include_folders none({});
    const std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c"), d = dir.file("d");
    const std::string says = " brings in 1 box (\"Crate\") from ";
    for (const auto& words : {std::vector<std::string>{"-L", a, "-L" + b, "--library-path", c, "--library-path=" + d},
                              std::vector<std::string>{"-L" + d, "-L", c}}) {
        std::vector<std::string> run = words;
        run.push_back(dir.file("scene.pov"));
        report r = run_with(run);
        const std::string first = words.front() == "-L" ? c : d;
        EXPECT_NE(r.out.find(says + first + std::string(1, std::filesystem::path::preferred_separator) + "crate.inc,"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.status, 1);
    }
    // Without them the file is not found.
    report r = run_with({dir.file("scene.pov")});
    EXPECT_EQ(ids_at(r, 1), std::vector<finding_id>{finding_id::include_not_found}) << r.out;
    EXPECT_EQ(r.status, 0);
}

// What the map lacks of an included file, counted and named; why a file
// could not be weighed.
TEST(check_includes, the_report_of_an_include)
{
    std::string tail = "\n";
    tail += camera_and_floor();
    auto with_tail = [&](const std::string& head) { return head + tail; };
    scratch_dir beside;
    write_file(beside.file("shelf.inc"),
               "#declare Wood = texture { pigment { color rgb <0.5, 0.3, 0.2> } }\n" + top_box("Board") +
                   top_box("Side") + top_box("Back") + "box { <0, 0, 0>, <1, 1, 1> }\nbox { <0, 0, 0>, <2, 2, 2> }\n" +
                   "light_source { <0, 0, 64> color rgb 1 }\n#include \"brackets.inc\"\n#include \"hooks.inc\"\n");
    write_file(beside.file("lamp.inc"), "light_source {   // Lamp\n  <0, 0, 64>\n  color rgb <1, 1, 1>\n}\n");
    write_file(beside.file("echo.inc"), "#include \"echo.inc\"\n");
    // Placed: two copies of a declared box, one in a branch not known; not
    // placed: the declaration, a branch left out, a macro, a hole.
    write_file(beside.file("stores.inc"),
               "#declare Sack = box { <0, 0, 0>, <8, 8, 8> }\nobject { Sack }\nobject { Sack translate <8, 0, 0> }\n"
               "#if (Big)\n  box { <0, 0, 0>, <64, 64, 64> }\n#end\n"
               "#if (0)\n  box { <0, 0, 0>, <1, 1, 1> }\n#end\n"
               "#macro Crate() box { <0, 0, 0>, <1, 1, 1> } #end\n"
               "difference { sphere { <0, 0, 0>, 8 } box { <0, 0, 0>, <9, 9, 9> } }\n");
    write_file(beside.file("pick.inc"), "#include concat(\"a\", \".inc\")\n");
    povray_include_folders none({});
    expect_report(with_tail("#include \"shelf.inc\" // the shelf"),
                  "scene.pov:1: warning: \"#include \\\"shelf.inc\\\"\" brings in 5 boxes (\"Board\", \"Side\", \"Back\" "
                  "and 2 more) and 1 light source from shelf.inc, which POV-Ray places in the scene: zandrel reads the "
                  "scene's own file alone, so the map lacks them; copy them into the scene\n"
                  "scene.pov:1: note: \"#include \\\"shelf.inc\\\"\": no file \"brackets.inc\", which shelf.inc "
                  "includes on its line 32, is found in the scene's folder, so what it holds is not weighed and the "
                  "names it may declare are taken as not known; give its folder with -L DIR; 1 more file that it "
                  "brings in is not read either\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1, {}, beside.path);
    expect_report(with_tail("#if (Lit)\n  #include \"lamp.inc\"\n#end"),
                  "scene.pov:2: warning: \"#include \\\"lamp.inc\\\"\" brings in 1 light source (\"Lamp\") from "
                  "lamp.inc, which POV-Ray places in the scene where the condition of the #if on line 1 holds: zandrel "
                  "reads the scene's own file alone, so the map lacks it; copy it into the scene\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1, {}, beside.path);
    expect_report(with_tail("#macro Lamp() #include \"lamp.inc\" #end"),
                  "scene.pov:1: warning: \"#include \\\"lamp.inc\\\"\" brings in 1 light source (\"Lamp\") from "
                  "lamp.inc, which POV-Ray places in the scene wherever the macro defined by the #macro on line 1 is "
                  "called: zandrel reads the scene's own file alone, so the map lacks it; copy it into the scene\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1, {}, beside.path);
    expect_report(with_tail("#include \"stores.inc\""),
                  "scene.pov:1: warning: \"#include \\\"stores.inc\\\"\" brings in 3 boxes (\"Sack\", \"Sack\" "
                  "and 1 more) from stores.inc, which POV-Ray places in the scene, some of them only where a "
                  "condition not known here holds: zandrel reads the scene's own file alone, so the map lacks them; "
                  "copy them into the scene\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1, {}, beside.path);
    expect_report(with_tail("#include \"echo.inc\""),
                  "scene.pov:1: warning: \"#include \\\"echo.inc\\\"\" leads to files included one in another more than "
                  "31 deep (the chain comes back to \"echo.inc\"), where POV-Ray stops with an error (too many nested "
                  "include files)\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 1 warning\n",
                  1, {}, beside.path);
    expect_report(with_tail("#include \"pick\""),
                  "scene.pov:1: note: \"#include \\\"pick\\\"\": the file that pick.inc includes on its line 1 is named "
                  "by \"concat(\\\"a\\\", \\\".inc\\\")\", not by a name in quotes, which is not worked out here, so what "
                  "it holds is not weighed and the names it may declare are taken as not known\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n",
                  0, {}, beside.path);
    // Where the search looked, as it looked.
    const std::string missing = with_tail("#include \"castle.inc\"");
    const std::string head = "scene.pov:1: note: \"#include \\\"castle.inc\\\"\": no file \"castle.inc\" is found in ";
    const std::string rest = ", so what it holds is not weighed and the names it may declare are taken as not known; "
                             "give its folder with -L DIR\nscene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n";
    expect_report(missing, head + "the scene's folder" + rest, 0);
    expect_report(missing, head + "the scene's folder or the -L folders" + rest, 0, {"-L", utf8(beside.path)});
    {
        povray_include_folders installed({beside.path});
        expect_report(missing, head + "the scene's folder or POV-Ray's include folder" + rest, 0);
        expect_report(missing, head + "the scene's folder, POV-Ray's include folder or the -L folders" + rest, 0,
                      {"-L", utf8(beside.path)});
    }
    expect_report(with_tail("#include Parts_File // its parts"),
                  "scene.pov:1: note: \"#include Parts_File\": the file is named by \"Parts_File\", not by a name in "
                  "quotes, which is not worked out here, so what it holds is not weighed and the names it may declare "
                  "are taken as not known\n"
                  "scene.pov: 1 brush, 1 player start, 0 lights; 0 warnings\n",
                  0);
}

// Every Moray header includes colors.inc and textures.inc: with POV-Ray's
// own, the scene loses nothing by them, and a name they do not declare is
// undeclared.
TEST(check_includes, povray_s_own_colours_and_textures)
{
    const std::vector<std::filesystem::path> installed = installed_povray_library_paths();
    bool have = false;
    for (const auto& folder : installed)
        have = have || std::filesystem::exists(folder / "colors.inc");
    if (!have)
        GTEST_SKIP() << "POV-Ray's include folder is not installed here";
    povray_include_folders real(installed);
    const std::string scene = "// Moray export\n#include \"colors.inc\"\n#include \"textures.inc\"\n" + good_camera +
                              "#ifndef (USE_DOOR)\n" + top_box("Floor") + "#end\n#ifdef (Jade)\n" + top_box("Kept") +
                              "#end\n#ifdef (USE_DOOR)\n" + top_box("Door") + "#end\n";
    report r = check(scene);
    EXPECT_EQ(warned_lines(r.out), std::vector<long>{34}) << r.out;
    EXPECT_EQ(ids_at(r, 34), std::vector<finding_id>{finding_id::in_left_out_branch}) << r.out;
}

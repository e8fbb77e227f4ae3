// The files a scene includes, read as POV-Ray reads them: found where POV-Ray
// finds them, each read through a reading of its own for the objects POV-Ray
// places from it and the names it declares, the files it includes in turn
// too, as deep as POV-Ray goes. zandrel reads the scene's own file alone.
#include "check/scene/scene_includes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <string>
#include <system_error>

#include "check/scene/scene_state.h"
#include "driver/file_names.h"

using namespace std::string_view_literals;

include_search include_folders;
std::optional<std::vector<std::filesystem::path>> povray_library_paths;

namespace {

const std::vector<std::filesystem::path>& povray_folders()
{
    if (!povray_library_paths)
        povray_library_paths = installed_povray_library_paths();
    return *povray_library_paths;
}

}  // namespace

std::vector<std::filesystem::path> installed_povray_library_paths()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code ignored;
#ifdef _WIN32
    // The installer puts the include files among the user's documents, or
    // every user's; an older one beside the program.
    for (const wchar_t* base : {L"USERPROFILE", L"PUBLIC"})
        if (const wchar_t* at = _wgetenv(base))
            if (fs::path folder = fs::path(at) / L"Documents" / L"POV-Ray" / L"v3.7" / L"include";
                fs::is_directory(folder, ignored))
                found.push_back(folder);
    for (const wchar_t* base : {L"ProgramFiles", L"ProgramFiles(x86)"})
        if (const wchar_t* at = _wgetenv(base))
            if (fs::path folder = fs::path(at) / L"POV-Ray" / L"v3.7" / L"include"; fs::is_directory(folder, ignored))
                found.push_back(folder);
#else
    // Debian's package, and a build installed from source: the library
    // paths its povray.ini gives.
    for (const char* share : {"/usr/share/povray-3.7", "/usr/local/share/povray-3.7"})
        if (fs::is_directory(fs::path(share) / "include", ignored))
            for (const char* folder : {"", "ini", "include"})
                found.push_back(*folder == '\0' ? fs::path(share) : fs::path(share) / folder);
#endif
    return found;
}

std::filesystem::path find_included_file(std::string_view name)
{
    namespace fs = std::filesystem;
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return {};
    const std::string written(name);
    std::vector<std::string> tries;
    if (!name.ends_with(".inc") && !name.ends_with(".INC"))
        tries = {written + ".inc", written + ".INC"};
    tries.push_back(written);
    std::vector<fs::path> folders{include_folders.scene_folder};
    folders.insert(folders.end(), povray_folders().begin(), povray_folders().end());
    folders.insert(folders.end(), include_folders.library_paths.begin(), include_folders.library_paths.end());
    std::error_code ignored;
    // Each form of the name in every folder before the next form.
    for (const std::string& form : tries) {
        const fs::path relative = file_path(form.c_str());
        for (const fs::path& folder : folders)
            if (fs::path at = folder / relative; fs::is_regular_file(at, ignored))
                return at;
    }
    return {};
}

namespace {

// The included files being read, the outermost first.
std::vector<std::filesystem::path> open_files;
// What the scene's #include being weighed comes to.
include_outcome outcome;
// The included file being read, and whether what it places is declared,
// not placed, or placed only where a condition not known here decides.
const scene_reading* reading_now = nullptr;
bool context_declared = false;
bool context_perhaps = false;

std::string shown_path(const std::filesystem::path& p)
{
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

// What an included file's reading finds: the objects POV-Ray places from it.
void take_included_event(const scene_event& e)
{
    if (e.kind != scene_event::opened || context_declared)
        return;
    const object_opening& o = *e.opening;
    if (!o.declared_as.empty() || o.hole_of != 0)
        return;
    // A branch left out has none of it, a macro has it only where it is
    // called, whichever block stands innermost.
    bool perhaps = context_perhaps;
    for (const auto& d : reading_now->inner->directives) {
        if (d.flow == flow_kind::left_out || d.flow == flow_kind::macro)
            return;
        perhaps = perhaps || d.flow == flow_kind::condition;
    }
    std::size_t kind = 0;
    long count = 1;
    std::string name = name_after_slashes(e.line_text, o.column);
    switch (o.kind) {
    case object_kind::box: kind = 0; break;
    case object_kind::camera: kind = 1; break;
    case object_kind::light: kind = 2; break;
    case object_kind::placement:
        // "object { NAME }" of boxes the file declares.
        if (o.placed_boxes == 0 || o.placed_declared_at == 0)
            return;
        count = o.placed_boxes;
        name = o.placed;
        break;
    default: return;
    }
    if (name.empty())
        name = o.placed;  // "camera { NAME }"
    placed_objects& p = outcome.placed[kind];
    p.count += count;
    if (!name.empty() && p.named < p.names.size())
        p.names[p.named++] = std::move(name);
    outcome.perhaps = outcome.perhaps || perhaps;
}

// A name an included file declares, for certain or perhaps, as the file
// that includes it sees it.
void note_name(state& s, const std::string& name, bool certain)
{
    if (auto it = s.included_names.find(name); it != s.included_names.end()) {
        it->second = it->second || certain;
    } else if (s.included_names.size() == most_included_names) {
        s.includes_unread = true;  // beyond those kept, any name may be declared
    } else {
        s.included_names.emplace(name, certain);
    }
}

// The names an included file leaves declared, handed to the file that
// includes it. Its locals end with it.
void take_names(const state& from, state& to)
{
    if (from.includes_unread || from.declarations_dropped != 0)
        to.includes_unread = true;
    for (const auto& d : from.declarations) {
        if (d.local && d.made == state::made_kind::certain)
            declare_number(d.name, false, 0);  // the value it had before, if any, is not known here
        else if (!d.local && d.made != state::made_kind::not_made)
            note_name(to, d.name, d.made == state::made_kind::certain);
    }
    for (const auto& [name, certain] : from.included_names)
        note_name(to, name, certain);
}

// The colours of colors.inc that a file the scene includes leaves declared:
// colors.inc's own, by the name, where that file declares them or a file it
// includes does; where another file declares one itself, a value not known
// here; perhaps, where a condition decides, and any name where it includes
// a file not read.
void note_included_colours(scene_reading& r, const state& from, bool colours_file)
{
    // The least known wins: 1 colors.inc's for certain, 2 perhaps, 3 another file's own.
    std::array<int, std::size(colours_inc)> declared{};
    auto note = [&](const std::string& name, int how) {
        if (const named_colour* c = colour_of_colours_inc(name)) {
            int& d = declared[static_cast<std::size_t>(c - colours_inc)];
            d = std::max(d, how);
        }
    };
    for (const auto& [name, certain] : from.included_names)
        note(name, certain ? 1 : 2);
    for (const auto& d : from.declarations)
        if (!d.local && d.made != state::made_kind::not_made)
            note(d.name, d.made != state::made_kind::certain ? 2 : colours_file ? 1 : 3);
    colour_meaning m;
    m.line = r.line;
    for (std::size_t k = 0; k < declared.size(); ++k)
        if (declared[k] != 0) {
            using kind = colour_meaning::kind;
            m.is = declared[k] == 3 ? kind::included_otherwise : declared[k] == 1 ? kind::included : kind::perhaps;
            note_colour_declaration(r, static_cast<std::uint8_t>(k), m);
        }
    if (from.includes_unread || from.declarations_dropped != 0) {
        m.is = colour_meaning::kind::perhaps;
        note_colour_declaration(r, scene_reading::any_colour, m);
    }
}

// Reads the included file, open as `file`, for what it places and declares.
void read_included_file(scene_reading& r, std::FILE* file, const std::filesystem::path& path, bool declared,
                        bool perhaps)
{
    std::fpos_t start;
    if (std::fgetpos(file, &start) != 0)
        return;
    scene_reading sub;
    sub.including = &r;
    open_scene_reading(sub, file, start, true, take_included_event);
    sub.plain_lines = false;
    sub.inner->context_declared = declared;
    sub.inner->context_perhaps = perhaps;
    const scene_reading* const outer = reading_now;
    const bool outer_declared = context_declared, outer_perhaps = context_perhaps;
    reading_now = &sub;
    context_declared = declared;
    context_perhaps = perhaps;
    open_files.push_back(path);
    end_scene_reading(sub);
    open_files.pop_back();
    reading_now = outer;
    context_declared = outer_declared;
    context_perhaps = outer_perhaps;
    take_names(*sub.inner, *r.inner);
    if (r.including == nullptr)
        note_included_colours(r, *sub.inner, path.filename() == "colors.inc");
    close_scene_reading(sub);
}

// A file the chain of open files opens again, as its name is written.
std::string repeated_file(const std::filesystem::path& path, std::string_view name)
{
    std::error_code ignored;
    for (const auto& open : open_files)
        if (std::filesystem::equivalent(open, path, ignored))
            return std::string(name);
    return {};
}

}  // namespace

void read_include(scene_reading& r, std::size_t i)
{
    state& s = *r.inner;
    const std::vector<scene_token>& t = r.tokens;
    // A branch left out includes nothing; the innermost other block decides
    // how the scene has what it places.
    const state::directive_block* around = nullptr;
    for (auto it = s.directives.rbegin(); it != s.directives.rend(); ++it) {
        if (it->flow == flow_kind::left_out)
            return;
        if (around == nullptr && it->flow != flow_kind::none)
            around = &*it;
    }
    // A loop may make no turn: what the file declares there is declared perhaps.
    const bool perhaps = s.context_perhaps || s.directives_dropped != 0 || around != nullptr;
    const bool declared = s.context_declared || (!s.stack.empty() && s.stack.back().declaration != 0);
    const bool in_scene = r.including == nullptr;

    // The file's name: a string written out, taken as it stands.
    include_reading reading = include_reading::read;
    std::string name;
    std::size_t end = t[i].end;
    if (i + 1 < t.size() && t[i + 1].kind == token_kind::string && t[i + 1].end - t[i + 1].begin >= 2 &&
        r.text[t[i + 1].end - 1] == '"') {
        name = r.text.substr(t[i + 1].begin + 1, t[i + 1].end - t[i + 1].begin - 2);
        end = t[i + 1].end;
    } else {
        reading = include_reading::not_named;
        if (i + 1 < t.size()) {
            name = r.text.substr(t[i + 1].begin, t.back().end - t[i + 1].begin);
            end = t.back().end;
        }
    }
    if (in_scene) {
        outcome = {};
        outcome.directive = r.text.substr(t[i].begin, end - t[i].begin);
        outcome.library_paths = !include_folders.library_paths.empty();
        outcome.installed = !povray_folders().empty();
        if (around != nullptr) {
            outcome.flow = around->flow;
            outcome.flow_line = around->line;
            outcome.flow_directive = around->directive;
        }
    }
    std::filesystem::path path;
    if (reading == include_reading::read) {
        path = find_included_file(name);
        if (path.empty())
            reading = include_reading::not_found;
        else if (open_files.size() == most_nested_includes)
            reading = include_reading::too_deep;
    }
    if (reading == include_reading::read) {
        if (std::FILE* file = open_file(shown_path(path).c_str(), "rb")) {
            read_included_file(r, file, path, declared, perhaps);
            std::fclose(file);
        } else {
            reading = include_reading::not_found;
        }
    }
    if (reading != include_reading::read) {
        s.includes_unread = true;  // the names it may declare are not known
        if (in_scene) {
            colour_meaning m;
            m.is = colour_meaning::kind::perhaps;
            m.line = r.line;
            note_colour_declaration(r, scene_reading::any_colour, m);
        }
    }

    if (in_scene) {
        outcome.reading = reading;
        outcome.name = name;
        outcome.path = shown_path(path);
        hand_over(r, {.kind = scene_event::included, .line = r.line, .include = &outcome});
    } else if (reading == include_reading::too_deep) {
        if (!outcome.too_deep)
            outcome.repeated = repeated_file(path, name);
        outcome.too_deep = true;
    } else if (reading != include_reading::read && outcome.unread == include_reading::read) {
        outcome.unread = reading;
        outcome.unread_name = name;
        outcome.unread_in = shown_path(open_files.back());
        outcome.unread_line = r.line;
    } else if (reading != include_reading::read) {
        ++outcome.more_unread;
    }
}

void note_included_macro(scene_reading& r, std::size_t i)
{
    state& s = *r.inner;
    const state::made_kind made = declaration_made(s);
    if (made != state::made_kind::not_made && i + 1 < r.tokens.size() && r.tokens[i + 1].kind == token_kind::word)
        note_name(s, std::string(token_text(r.text, r.tokens[i + 1])), made == state::made_kind::certain);
}

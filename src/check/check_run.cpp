#include "check/check_run.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "box/box_record.h"
#include "check/observe/observer.h"
#include "check/scene/scene_includes.h"
#include "driver/file_names.h"
#include "driver/input_stream.h"
#include "scan/scene_scan.h"

namespace {

constexpr const char* usage =
    "usage: zandrel-check [--list] [-L DIR]... [--] SCENE.pov\n"
    "Reports, line by line, where the map zandrel writes differs from what the scene means:\n"
    "what it skips, what it reads out of step, what it converts that the scene does not show,\n"
    "and what the map compilers will not like. --list also names every object that converts\n"
    "and the brush or entity of the map it becomes. A file the scene includes is looked for in\n"
    "the scene's folder, POV-Ray's include folder, then each -L DIR (--library-path DIR).\n";

// The passes take turns: a pass runs until it is this many lines ahead of
// the other or has this many findings waiting, which bounds the memory.
constexpr long lines_ahead = 65536;
constexpr std::size_t findings_waiting = 1024;

// Each pass reads the scene through a stream of its own; the one whose turn
// it is stands in pov_in, where the converter's code reads.
std::array<input_stream, 2> streams;
std::array<bool, 2> finished;

bool run_pass_step(int pass)
{
    return pass == 0 ? scan_next_box_line() : scan_next_entity_line();
}

// The report as it is written: where, under what name, the warnings so far,
// and where the findings printed are kept, if anywhere.
struct report_out {
    std::FILE* out;
    std::string file;
    std::vector<finding>* kept;
    long warnings = 0;
};

void print(report_out& r, finding f)
{
    r.warnings += f.is_warning();
    print_finding(r.out, r.file, f);
    if (r.kept != nullptr)
        r.kept->push_back(std::move(f));
}

// Writes out the waiting findings that no finding still to come can precede:
// a pass's own findings come in line order once its records are compared,
// and a finding of pass 1 about line L goes before pass 2's findings about L.
void print_ready(report_out& r)
{
    for (;;) {
        std::deque<finding>& first = findings_of(0);
        std::deque<finding>& second = findings_of(1);
        int from = -1;
        if (!first.empty() && (second.empty() || first.front().line <= second.front().line))
            from = 0;
        else if (!second.empty())
            from = 1;
        if (from < 0)
            return;
        long line = findings_of(from).front().line;
        int other = 1 - from;
        bool own_ready = finished[static_cast<std::size_t>(from)] || line < next_line_of(from);
        bool other_ready = finished[static_cast<std::size_t>(other)] ||
                           (from == 0 ? line <= next_line_of(other) : line < next_line_of(other));
        if (!own_ready || !other_ready)
            return;
        finding f = std::move(findings_of(from).front());
        findings_of(from).pop_front();
        print(r, std::move(f));
    }
}

std::string reason_for_failure(const char* path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(file_path(path), ignored))
        return "it is a directory";
    return errno != 0 ? std::strerror(errno) : "it cannot be opened";
}

// The command line's options and scene; an exit status when the run ends
// here (help, or a command line that cannot be run). The folders of -L, as
// POV-Ray's +L gives them, go into `library_paths`.
std::optional<int> read_arguments(int argc, char* argv[], std::FILE* out, std::FILE* err, bool& list,
                                  const char*& path, std::vector<std::filesystem::path>& library_paths)
{
    bool options = true;  // until "--"
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // "-L DIR", "-LDIR", "--library-path DIR", "--library-path=DIR".
        if (options && (argument.starts_with("-L") || argument == "--library-path" ||
                        argument.starts_with("--library-path="))) {
            const bool joined = argument.size() > 2 && argument[1] == 'L';
            const bool with_equals = argument.starts_with("--library-path=");
            const char* folder = joined ? argv[i] + 2 : with_equals ? argv[i] + 15 : i + 1 < argc ? argv[++i] : nullptr;
            if (folder == nullptr || *folder == '\0') {
                const std::string option = argument.substr(0, argument[1] == 'L' ? 2 : 14);
                std::fprintf(err, "zandrel-check: %s needs a folder\n%s", option.c_str(), usage);
                return 2;
            }
            library_paths.push_back(file_path(folder));
            continue;
        }
        if (options && (argument == "--help" || argument == "-h")) {
            std::fputs(usage, out);
            return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
        }
        if (options && argument == "--version") {
            std::fputs("zandrel-check " ZANDREL_VERSION "\n", out);
            return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
        }
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--list") {
            list = true;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            std::fprintf(err, "zandrel-check: unknown option %s\n%s", argv[i], usage);
            return 2;
        } else if (path == nullptr) {
            path = argv[i];
        } else {
            std::fprintf(err, "zandrel-check: one scene at a time\n%s", usage);
            return 2;
        }
    }
    if (path == nullptr) {
        std::fputs(usage, err);
        return 2;
    }
    return std::nullopt;
}

// The scene, opened once: each pass's stream and each of the checker's own
// readings read this one file, each at a place of its own, so that a scene
// replaced while it is checked is still read as one file.
std::FILE* scene = nullptr;
std::fpos_t scene_start;

void close_streams()
{
    for (input_stream& stream : streams)
        stream.file = nullptr;
    pov_in.file = nullptr;
    if (scene != nullptr)
        std::fclose(scene);
    scene = nullptr;
}

// The scene opened for each pass, as zandrel reads it twice: pass 1 reads it
// again from its start, as the converter does after its rewind, which a pipe
// cannot. False, with the reason on `err`, when it cannot be.
bool open_streams(const char* path, const std::string& file, std::FILE* err)
{
    errno = 0;
    if (!open_input(path)) {
        const std::string reason = reason_for_failure(path);
        std::fprintf(err, "zandrel-check: cannot open %s: %s\n", file.c_str(), reason.c_str());
        return false;
    }
    scene = pov_in.file;
    if (!rewind_input() || std::fgetpos(scene, &scene_start) != 0) {
        close_streams();
        std::fprintf(err,
                     "zandrel-check: cannot read %s twice, as zandrel does: it is not a file that can be read "
                     "again (a pipe?)\n",
                     file.c_str());
        return false;
    }
    // Each stream from the start, at a place of its own.
    for (input_stream& stream : streams) {
        stream.file = scene;
        stream.pos = stream.end = 0;
        stream.pending_cr = stream.at_end = stream.failed = false;
        stream.place = scene_start;
    }
    pov_in.file = nullptr;
    return true;
}

// Both passes side by side to their ends, the findings printed as they are
// ready. False when the scene could not be read to its end: `read_error`
// says why.
bool run_passes(report_out& r, int& read_error)
{
    finished = {false, false};
    bool unreadable = false;
    while (!(finished[0] && finished[1]) && !unreadable) {
        int pass = finished[0] ? 1 : finished[1] ? 0 : next_line_of(1) < next_line_of(0) ? 1 : 0;
        int other = 1 - pass;
        std::swap(pov_in, streams[static_cast<std::size_t>(pass)]);
        observed_pass = pass;
        long limit = next_line_of(other) + lines_ahead;
        do {
            if (!run_pass_step(pass)) {
                finished[static_cast<std::size_t>(pass)] = true;
                finish_pass(pass);
            }
        } while (!finished[static_cast<std::size_t>(pass)] &&
                 (finished[static_cast<std::size_t>(other)] || next_line_of(pass) <= limit) &&
                 findings_of(pass).size() < findings_waiting);
        unreadable = pov_in.failed;
        read_error = errno;
        std::swap(pov_in, streams[static_cast<std::size_t>(pass)]);
        print_ready(r);
    }
    return !unreadable;
}

}  // namespace

int run_checker(int argc, char* argv[], std::FILE* out, std::FILE* err, std::vector<finding>* printed)
{
    bool list = false;
    const char* path = nullptr;
    include_folders = {};
    if (std::optional<int> status = read_arguments(argc, argv, out, err, list, path, include_folders.library_paths))
        return *status;
    // Where POV-Ray, run from the scene's folder, looks first for what it includes.
    include_folders.scene_folder = file_path(path).parent_path();
    // The file's name as the report shows it: control bytes escaped, so that a
    // finding stays one line.
    report_out r{out, shown_file_name(path), printed};

    reset_scan_state();
    reset_box_state();
    if (!open_streams(path, r.file, err))
        return 2;
    reset_observer(scene, scene_start, list);
    int read_error = 0;
    const bool read = run_passes(r, read_error);
    close_observer();
    close_streams();
    if (!read) {
        std::fprintf(err, "zandrel-check: cannot read %s: %s\n", r.file.c_str(),
                     read_error != 0 ? std::strerror(read_error) : "read error");
        return 2;
    }

    for (finding& f : scene_findings())
        print(r, std::move(f));
    print_summary(out, r.file, counts, r.warnings);
    // A report that could not be written is no report.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "zandrel-check: cannot write the report: %s\n", std::strerror(errno));
        return 2;
    }
    return r.warnings == 0 ? 0 : 1;
}

#include "check/check_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "box/box_record.h"
#include "check/fix/copy_file.h"
#include "check/fix/copy_writer.h"
#include "check/fix/file_repairs.h"
#include "check/observe/observer.h"
#include "check/scene/scene_includes.h"
#include "common/shared_file.h"
#include "driver/file_names.h"
#include "driver/input_stream.h"
#include "scan/scene_scan.h"

namespace {

constexpr const char* usage =
    "usage: zandrel-check [--list] [-L DIR]... [--fix COPY.pov] [--] SCENE.pov\n"
    "Reports, line by line, where the map zandrel writes differs from what the scene means:\n"
    "what it skips, what it reads out of step, what it converts that the scene does not show,\n"
    "and what the map compilers will not like. --list also names every object that converts\n"
    "and the brush or entity of the map it becomes. A file the scene includes is looked for in\n"
    "the scene's folder, POV-Ray's include folder, then each -L DIR (--library-path DIR).\n"
    "--fix also writes COPY.pov, the scene with every finding repaired that can be, each told\n"
    "of by a note; the scene is never changed.\n";

// The passes take turns: a pass runs until it is this many lines ahead of
// the other or has this many findings waiting, which bounds the memory.
constexpr long lines_ahead = 65536;
// The lines a record of zandrel's reads from its opener on, a few to spare.
constexpr long record_reach = 16;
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
// The findings about the file itself are kept in `file_findings`; a check
// that only looks, printing nothing, keeps, given the kinds of warning
// `known`, the lines of the warnings of other kinds in `news`.
struct report_out {
    report_out(std::FILE* out_, std::string file_, std::vector<finding>* kept_, bool silent_ = false)
        : out(out_), file(std::move(file_)), kept(kept_), silent(silent_)
    {
    }
    std::FILE* out;
    std::string file;
    std::vector<finding>* kept;
    long warnings = 0;
    bool silent = false;
    std::vector<finding> file_findings;
    std::set<finding_id> kinds;  // of the warnings printed
    const std::set<finding_id>* known = nullptr;
    std::vector<long> news;
};

// `fixed`: what became of its repair, told after it (--fix).
void print(report_out& r, finding f, std::optional<finding> fixed = std::nullopt)
{
    if (f.id == finding_id::ctrl_z_ends_scene || f.id == finding_id::cr_only_line_ends)
        r.file_findings.push_back(f);
    if (r.silent) {
        // What a map that lacks a brush or a player start tells of is the
        // scene's, once what it does not have no longer converts.
        if (r.known != nullptr && f.is_warning() && r.known->count(f.id) == 0 &&
            f.id != finding_id::no_brushes && f.id != finding_id::no_player_start && r.news.size() < 64) {
            r.kinds.insert(f.id);
            r.news.push_back(f.line);
        }
        return;
    }
    r.warnings += f.is_warning();
    if (f.is_warning())
        r.kinds.insert(f.id);
    if (fixed)
        f.notes.push_back(std::move(*fixed));
    print_finding(r.out, r.file, f);
    if (r.kept != nullptr)
        r.kept->push_back(std::move(f));
}

// A finding of the passes: its repair applied first, with --fix.
void print_fixed(report_out& r, finding f)
{
    finding note;
    if (!r.silent && apply_fix(f, note))
        print(r, std::move(f), std::move(note));
    else
        print(r, std::move(f));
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
        print_fixed(r, std::move(f));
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
struct check_request {
    bool list = false;
    const char* path = nullptr;
    const char* copy = nullptr;  // --fix COPY
};

std::optional<int> read_arguments(int argc, char* argv[], std::FILE* out, std::FILE* err, check_request& request,
                                  std::vector<std::filesystem::path>& library_paths)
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
            request.list = true;
        } else if (options && argument == "--fix") {
            if (i + 1 == argc) {
                std::fprintf(err, "zandrel-check: --fix needs the name of the copy to write\n%s", usage);
                return 2;
            }
            if (request.copy != nullptr) {
                std::fprintf(err, "zandrel-check: one copy at a time\n%s", usage);
                return 2;
            }
            request.copy = argv[++i];
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            std::fprintf(err, "zandrel-check: unknown option %s\n%s", argv[i], usage);
            return 2;
        } else if (request.path == nullptr) {
            request.path = argv[i];
        } else {
            std::fprintf(err, "zandrel-check: one scene at a time\n%s", usage);
            return 2;
        }
    }
    if (request.path == nullptr) {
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

// The scene opened, as zandrel reads it twice: pass 1 reads it again from
// its start, as the converter does after its rewind, which a pipe cannot.
// False, with the reason on `err`, when it cannot be.
bool open_scene(const char* path, const std::string& file, std::FILE* err)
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
    pov_in.file = nullptr;
    return true;
}

// Each pass's stream on `file` from `start`, at a place of its own.
void attach_streams(std::FILE* file, const std::fpos_t& start)
{
    for (input_stream& stream : streams) {
        stream.file = file;
        stream.pos = stream.end = 0;
        stream.pending_cr = stream.at_end = stream.failed = false;
        stream.place = start;
    }
    pov_in.file = nullptr;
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

// One check of the text open as `file` from `start`: the findings printed,
// the last ones, about the whole scene, left in `last`. `first` are findings
// to print among the passes' at their lines. False, with the reason said on
// `err`, when it could not be read.
bool check_text(report_out& r, std::FILE* file, const std::fpos_t& start, bool list, std::vector<finding> first,
                std::vector<finding>& last, std::FILE* err)
{
    reset_scan_state();
    reset_box_state();
    attach_streams(file, start);
    reset_observer(file, start, list);
    for (finding& f : first) {
        std::deque<finding>& waiting = findings_of(0);
        auto at = waiting.end();
        while (at != waiting.begin() && std::prev(at)->line > f.line)
            --at;
        waiting.insert(at, std::move(f));
    }
    int read_error = 0;
    const bool read = run_passes(r, read_error);
    close_observer();
    if (!read) {
        std::fprintf(err, "zandrel-check: cannot read %s: %s\n", r.file.c_str(),
                     read_error != 0 ? std::strerror(read_error) : "read error");
        return false;
    }
    last = scene_findings();
    return true;
}

// The findings about the file itself that the check of the scene as it is
// found, with the repairs that the copy the rest is checked on has made:
// each takes its note along.
void take_file_repairs(std::vector<finding>& found, const file_repairs& made, std::vector<finding>& at_lines,
                       std::vector<finding>& of_scene)
{
    for (finding& f : found) {
        repair r;
        if (f.id == finding_id::ctrl_z_ends_scene)
            r.said = part(part_id::fixed_ctrl_z, made.ctrl_zs);
        else
            r.said = part(part_id::fixed_line_ends, made.line_ends_made, made.line_end == "\r\n");
        f.fix.push_back(std::move(r));
        (f.line == 0 ? of_scene : at_lines).push_back(std::move(f));
    }
}

// What --fix adds to the report: the last line.
void print_fix_summary(report_out& r, const char* copy)
{
    const std::string text = rendered(part(part_id::fix_summary, lines_repaired(), findings_left(),
                                           shown_file_name(copy)));
    std::fprintf(r.out, "%s: %s\n", r.file.c_str(), text.c_str());
}


// --fix: the report and the copy made, then the copy checked again; where
// it has a warning of a kind the report has not (a repair that lets zandrel
// read lines it did not, which the scene's check could not weigh), the
// repairs before that line are held back and both are made again. The report
// goes to a file beside the copy until the copy stands.
int run_fix(const check_request& request, report_out& r, std::FILE* out, std::FILE* err)
{
    if (!open_scene(request.path, r.file, err))
        return 2;
    std::FILE* text = scene;  // what is checked and copied: the scene, or the scene with its file repairs
    std::fpos_t text_start = scene_start;
    std::string text_made, report_made;
    std::FILE* report = nullptr;
    std::vector<finding> first, last;
    map_counts scene_counts;
    bool counted = false;
    long file_lines = 0;  // the lines the file's own repairs changed
    std::vector<std::pair<long, long>> file_runs;
    auto fail = [&] {
        abandon_copy();
        if (text != scene)
            std::fclose(text);
        if (!text_made.empty())
            remove_made(text_made);
        if (report != nullptr)
            std::fclose(report);
        if (!report_made.empty())
            remove_made(report_made);
        close_streams();
        return 2;
    };
    const std::string copy_name = shown_file_name(request.copy);
    char sample[65536];
    std::fpos_t place = scene_start;
    std::size_t got = 0;
    read_at(scene, place, sample, sizeof sample, got);
    const std::string_view line_end = majority_line_end({sample, got});

    std::vector<held_back> held;
    std::map<long, int> held_tries;  // how far the holding back at a line has gone
    for (int attempt = 0;; ++attempt) {
        std::string reason;
        if (!open_copy(request.copy, text, text_start, line_end, out, reason)) {
            std::fprintf(err, "zandrel-check: %s: %s\n", copy_name.c_str(), reason.c_str());
            return fail();
        }
        hold_back(held);
        add_lines_repaired(file_lines, file_runs);
        if (report != nullptr)
            std::fclose(report);
        if (!report_made.empty())
            remove_made(report_made);
        errno = 0;
        report = make_file_beside(request.copy, true, report_made);
        if (report == nullptr) {
            std::fprintf(err, "zandrel-check: %s: cannot be made: %s\n", copy_name.c_str(),
                         errno != 0 ? std::strerror(errno) : "no file can be made in its folder");
            return fail();
        }
        r.out = report;
        r.warnings = 0;
        r.kinds.clear();
        r.file_findings.clear();
        if (r.kept != nullptr)
            r.kept->clear();

        std::vector<finding> found;
        if (!check_text(r, text, text_start, request.list, first, found, err))
            return fail();
        if (!counted)
            scene_counts = counts;
        // The findings about the file itself first, as the scene's check gives them.
        std::vector<finding> of_scene = last;
        of_scene.insert(of_scene.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        std::vector<finding> notes;
        apply_scene_fixes(of_scene, notes);
        for (std::size_t i = 0; i < of_scene.size(); ++i) {
            if (notes[i].line >= 0)
                print(r, std::move(of_scene[i]), std::move(notes[i]));
            else
                print(r, std::move(of_scene[i]));
        }
        if (text == scene && !r.file_findings.empty()) {
            // The file's own repairs, which change how zandrel reads all that
            // follows them: the scene's copy with them made is checked and
            // repaired as the scene, its report and map counts as the scene's.
            abandon_copy();
            scene_counts = counts;
            counted = true;
            file_repairs made;
            made.line_end = line_end;
            for (const finding& f : r.file_findings) {
                made.line_ends = made.line_ends || f.id == finding_id::cr_only_line_ends;
                made.ctrl_z = made.ctrl_z || f.id == finding_id::ctrl_z_ends_scene;
            }
            errno = 0;
            text = make_file_beside(request.copy, true, text_made);
            if (text == nullptr || std::fgetpos(text, &text_start) != 0 ||
                !write_with_file_repairs(scene, scene_start, text, made)) {
                std::fprintf(err, "zandrel-check: %s: cannot be made: %s\n", copy_name.c_str(),
                             errno != 0 ? std::strerror(errno) : "write error");
                if (text == nullptr)
                    text = scene;
                return fail();
            }
            take_file_repairs(r.file_findings, made, first, last);
            r.file_findings.clear();
            file_lines = made.lines;
            file_runs = std::move(made.runs);
            --attempt;
            continue;
        }
        print_summary(report, r.file, scene_counts, r.warnings);
        std::string made_copy;
        if (!complete_copy(made_copy, reason)) {
            std::fprintf(err, "zandrel-check: %s: %s\n", copy_name.c_str(), reason.c_str());
            return fail();
        }
        if (!needs_check_of_its_own())
            break;
        // The copy checked again, for kinds of warning this report has not.
        std::FILE* again = open_file(made_copy.c_str(), "rb");
        std::fpos_t again_start{};
        if (again == nullptr || std::fgetpos(again, &again_start) != 0) {
            if (again != nullptr)
                std::fclose(again);
            std::fprintf(err, "zandrel-check: %s: cannot be read again: %s\n", copy_name.c_str(), std::strerror(errno));
            return fail();
        }
        report_out looked(out, r.file, nullptr, true);
        looked.known = &r.kinds;
        std::vector<finding> found_again;
        const bool read = check_text(looked, again, again_start, false, {}, found_again, err);
        for (finding& f : found_again)
            print(looked, std::move(f));
        std::fclose(again);
        if (!read)
            return fail();
        if (looked.news.empty())
            break;
        // At each such line (a line of the copy, the scene's where repairs
        // wrote more lines than they replaced) the repairs of the record that
        // begins there held back first, so that one repair does not cost the
        // others; where the warning stays, those before it instead, which
        // may make zandrel read it otherwise; at the last every one.
        for (long copy_line : looked.news) {
            const long line = copy_line == 0 ? 0 : scene_line_of(copy_line);
            int& tries = held_tries[line];
            if (attempt >= 3 || line == 0 || tries >= 2) {
                held.push_back(held_back{0, 0x7fffffffL, copy_line});
            } else if (tries == 0) {
                held.push_back(held_back{line, line + record_reach, line});
            } else {
                for (held_back& h : held)
                    if (h.because == line && h.from == line)
                        h = held_back{std::max(0L, line - 300), line, line};
            }
            ++tries;
        }
    }
    if (text != scene)
        std::fclose(text);
    text = scene;
    if (!text_made.empty())
        remove_made(text_made);
    text_made.clear();
    std::string copy_failure;
    if (!put_copy_in_place(copy_failure)) {
        std::fprintf(err, "zandrel-check: %s: %s\n", copy_name.c_str(), copy_failure.c_str());
        return fail();
    }
    print_fix_summary(r, request.copy);
    // The report, whole, where it is asked for.
    std::fpos_t report_start{};
    bool written = std::fflush(report) == 0 && !std::ferror(report) && std::fseek(report, 0, SEEK_SET) == 0 &&
                   std::fgetpos(report, &report_start) == 0;
    for (std::size_t n = 0; written && read_at(report, report_start, sample, sizeof sample, n) && n > 0;)
        written = std::fwrite(sample, 1, n, out) == n;
    std::fclose(report);
    report = nullptr;
    remove_made(report_made);
    close_streams();
    if (!written || std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "zandrel-check: cannot write the report: %s\n", std::strerror(errno));
        return 2;
    }
    return findings_left() == 0 ? 0 : 1;
}

}  // namespace

int run_checker(int argc, char* argv[], std::FILE* out, std::FILE* err, std::vector<finding>* printed)
{
    check_request request;
    include_folders = {};
    if (std::optional<int> status = read_arguments(argc, argv, out, err, request, include_folders.library_paths))
        return *status;
    // Where POV-Ray, run from the scene's folder, looks first for what it includes.
    include_folders.scene_folder = file_path(request.path).parent_path();
    // The file's name as the report shows it: control bytes escaped, so that a
    // finding stays one line.
    report_out r(out, shown_file_name(request.path), printed);
    if (request.copy != nullptr)
        return run_fix(request, r, out, err);

    if (!open_scene(request.path, r.file, err))
        return 2;
    std::vector<finding> found;
    if (!check_text(r, scene, scene_start, request.list, {}, found, err)) {
        close_streams();
        return 2;
    }
    close_streams();
    for (finding& f : found)
        print(r, std::move(f));
    print_summary(out, r.file, counts, r.warnings);
    // A report that could not be written is no report.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "zandrel-check: cannot write the report: %s\n", std::strerror(errno));
        return 2;
    }
    return r.warnings == 0 ? 0 : 1;
}

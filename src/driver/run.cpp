#include "driver/run.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "box/box_record.h"
#include "driver/arguments.h"
#include "driver/failure_reasons.h"
#include "driver/file_names.h"
#include "driver/input_stream.h"
#include "driver/map_file.h"
#include "driver/map_output.h"
#include "scan/scene_scan.h"

std::FILE* console_out = stdout;
std::FILE* console_err = stderr;

namespace {

constexpr const char* syntax_line = "Syntax: ZANDREL <input.pov> <output.map>\n";

constexpr const char* help_text =
    "Converts a POV-Ray scene exported by the Moray modeller into a Quake map source file\n"
    "(.map): every box becomes a brush of the world, the camera the player start, and every\n"
    "light source a light. Other objects are skipped; zandrel-check SCENE tells, line by\n"
    "line, what the map loses and why. A map is never written over a scene (.pov or .inc).\n"
    "\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "  --           end of the options, for a scene whose name begins with -\n";

void tell_about(const char* name, const std::string& reason)
{
    tell(console_out, console_err, std::string(name) + ": " + reason);
}

// Why the map cannot be opened, or "" when it can; the map is then open.
// The map is opened without being emptied and compared with the open scene:
// a map that is the scene itself, by whatever name, or another scene, is
// refused before a byte of it is written.
std::string open_map_apart_from_scenes(const char* output_path)
{
    if (output_path == nullptr)
        return "no map was given";
    // Only a scene's name is looked up before the open: asking about a
    // named pipe would take its one connection.
    std::string extension = scene_extension(output_path);
    std::error_code ignored;
    bool existed = !extension.empty() && std::filesystem::exists(file_path(output_path), ignored);
    errno = 0;
    if (!open_output(output_path))
        return std::string(output_path) + ": " + open_failure_reason(output_path, errno);
    if (is_same_file(pov_in.file, map_out.file)) {
        abandon_output();
        return std::string(output_path) + ": is the scene itself";
    }
    if (existed) {
        abandon_output();
        bool include = extension[1] == 'i' || extension[1] == 'I';
        return std::string(output_path) + ": is " + (include ? "a scene's include file (" : "a scene (") + extension +
               "): the map is not written over it";
    }
    return "";
}

// A map without brushes or without a player start converts without an
// error, but is seldom what was meant.
void tell_what_the_map_lacks(const char* input_path)
{
    const char* lacks = converted.boxes == 0 && converted.cameras == 0 ? "no brush and no player start"
                        : converted.boxes == 0                        ? "no brush"
                        : converted.cameras == 0                      ? "no player start"
                                                                      : nullptr;
    if (lacks != nullptr)
        tell(console_out, console_err,
             std::string("the map has ") + lacks + "; zandrel-check " + quoted_for_command(input_path) +
                 " tells which lines of the scene zandrel skipped");
}

int convert(const char* input_path, const char* output_path)
{
    print_banner();
    errno = 0;
    if (!open_input(input_path)) {
        int error = errno;
        std::fflush(console_out);
        std::fprintf(console_err, "Error opening input file %s.                  \n",
                     input_path != nullptr ? input_path : "(null)");
        if (input_path == nullptr)
            tell(console_out, console_err, "no scene was given");
        else
            tell_about(input_path, open_failure_reason(input_path, error));
        std::fputs(syntax_line, console_out);
        return 1;
    }
    std::fputs("Input File opened successfully.           \n", console_out);
    std::string refused = open_map_apart_from_scenes(output_path);
    if (!refused.empty()) {
        std::fputs("Error opening output file.\n", console_out);
        tell(console_out, console_err, refused);
        std::fputs(syntax_line, console_out);
        close_input();
        return 1;
    }
    std::fputs("Output File opened successfully.\n", console_out);

    write_world_header();
    scan_scene();
    close_files();

    // The map is flushed and closed before anything is reported.
    int status = 0;
    if (pov_in.failed) {
        std::fflush(console_out);
        std::fprintf(console_err, "Error reading input file %s.\n", input_path);
        tell_about(input_path, pov_in.rewind_failed
                                   ? "cannot be read a second time (a pipe?), and zandrel reads the scene twice"
                                   : transfer_failure_reason(pov_in.error, "cannot be read"));
        status = 1;
    }
    if (map_out.failed) {
        std::fflush(console_out);
        std::fputs("Error writing output file.\n", console_err);
        tell_about(output_path, transfer_failure_reason(map_out.error, "took only part of the map"));
        status = 1;
    }
    if (status == 0) {
        std::fputs("Conversion completed.\n", console_out);
        tell_what_the_map_lacks(input_path);
    }
    return status;
}

}  // namespace

void print_banner()
{
    std::fputs("Zandrel version 0.9 - 08\\19\\96\n", console_out);
    std::fputs("Written by the Zandrel developers for level designers who model in Moray.\n", console_out);
    std::fputs("Converts Moray .POV output to Quake .MAP input.\n\n", console_out);
}

void write_world_header()
{
    write_map<"{\n \"wad\"   \"gfx/base.wad\"\n \"classname\"     \"worldspawn\"\n">();
}

void close_files()
{
    close_input();
    close_output();
}

int run_converter(int argc, char* argv[])
{
    reset_scan_state();
    reset_box_state();
    run_arguments given = read_arguments(argc, argv);
    switch (given.request) {
    case run_request::help:
        std::fputs(syntax_line, console_out);
        std::fputs(help_text, console_out);
        return 0;
    case run_request::version:
        std::fputs("zandrel " ZANDREL_VERSION "\n", console_out);
        return 0;
    case run_request::unknown_option:
        tell(console_out, console_err, std::string("unknown option ") + given.unknown);
        std::fputs(syntax_line, console_out);
        return 1;
    case run_request::convert:
        break;
    }
    // A map written to the program's own standard output would be mixed with
    // the console's lines: they go to standard error for that run.
    std::FILE* console = console_out;
    if (names_console_file(given.output, console_out))
        console_out = console_err;
    int status = convert(given.input, given.output);
    console_out = console;
    return status;
}

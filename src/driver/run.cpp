#include "driver/run.h"

#include <filesystem>
#include <system_error>

#include "box/box_record.h"
#include "driver/file_names.h"
#include "driver/input_stream.h"
#include "driver/map_output.h"
#include "scan/scene_scan.h"

std::FILE* console_out = stdout;
std::FILE* console_err = stderr;

namespace {

constexpr const char* syntax_line = "Syntax: ZANDREL <input.pov> <output.map>\n";

// True when the map path names the scene file itself, by any spelling or
// link: opening it for writing would empty the scene before it is read.
bool names_the_scene(const char* input_path, const char* output_path)
{
    std::error_code ignored;
    return output_path != nullptr && std::filesystem::is_regular_file(file_path(input_path), ignored) &&
           std::filesystem::equivalent(file_path(input_path), file_path(output_path), ignored);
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
    const char* input_path = argc > 1 ? argv[1] : nullptr;
    const char* output_path = argc > 2 ? argv[2] : nullptr;

    print_banner();
    if (!open_input(input_path)) {
        std::fprintf(console_err, "Error opening input file %s.                  \n",
                     input_path != nullptr ? input_path : "(null)");
        std::fputs(syntax_line, console_out);
        return 1;
    }
    std::fputs("Input File opened successfully.           \n", console_out);
    if (names_the_scene(input_path, output_path) || !open_output(output_path)) {
        std::fputs("Error opening output file.\n", console_out);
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
        std::fprintf(console_err, "Error reading input file %s.\n", input_path);
        status = 1;
    }
    if (map_out.failed) {
        std::fputs("Error writing output file.\n", console_err);
        status = 1;
    }
    if (status == 0)
        std::fputs("Conversion completed.\n", console_out);
    return status;
}

#include "driver/run.h"

#include "box/box_record.h"
#include "driver/input_stream.h"
#include "driver/map_file.h"
#include "driver/map_output.h"
#include "scan/scene_scan.h"

std::FILE* console_out = stdout;
std::FILE* console_err = stderr;

namespace {

constexpr const char* syntax_line = "Syntax: ZANDREL <input.pov> <output.map>\n";

// The map is opened without being emptied and compared with the open scene:
// a map that is the scene itself, by whatever name, is refused before a
// byte of it is written.
bool open_map_apart_from_scene(const char* output_path)
{
    if (!open_output(output_path))
        return false;
    if (is_same_file(pov_in.file, map_out.file)) {
        abandon_output();
        return false;
    }
    return true;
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
    if (!open_map_apart_from_scene(output_path)) {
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

// In-process conversions for the converter's tests.
#include <cstdio>
#include <stdexcept>

#include "driver/run.h"
#include "support.h"

namespace test {

std::string convert(std::string_view scene)
{
    scratch_dir dir;
    std::string scene_path = dir.file("scene.pov");
    std::string map_path = dir.file("scene.map");
    write_file(scene_path, scene);
    std::FILE* quiet = std::fopen(null_device, "w");
    console_out = console_err = quiet;
    char program[] = "zandrel";
    char* argv[] = {program, scene_path.data(), map_path.data(), nullptr};
    int status = run_converter(3, argv);
    console_out = stdout;
    console_err = stderr;
    std::fclose(quiet);
    if (status != 0)
        throw std::runtime_error("conversion failed with status " + std::to_string(status));
    if (read_file(scene_path) != scene)
        throw std::runtime_error("the conversion changed its scene file");
    return read_file(map_path);
}

}  // namespace test

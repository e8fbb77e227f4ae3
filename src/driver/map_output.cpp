#include "driver/map_output.h"

#include "driver/file_names.h"

output_stream map_out;

char* map_format::put_large_value(char* out, unsigned magnitude)
{
    return std::to_chars(out, out + 10, magnitude).ptr;
}

bool open_output(const char* path)
{
    map_out.length = 0;
    map_out.failed = false;
    map_out.file = path == nullptr ? nullptr : open_file(path, "wb");
    return map_out.file != nullptr;
}

void flush_map_buffer()
{
    if (map_out.length != 0 && !map_out.failed &&
        std::fwrite(map_out.buffer, 1, map_out.length, map_out.file) != map_out.length)
        map_out.failed = true;
    map_out.length = 0;
}

void close_output()
{
    if (map_out.file == nullptr)
        return;
    flush_map_buffer();
    if (std::fflush(map_out.file) != 0)
        map_out.failed = true;
    if (std::fclose(map_out.file) != 0)
        map_out.failed = true;
    map_out.file = nullptr;
}

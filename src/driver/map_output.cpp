#include "driver/map_output.h"

#include "driver/map_file.h"

#include <cerrno>

output_stream map_out;

char* map_format::put_large_value(char* out, unsigned magnitude)
{
    return std::to_chars(out, out + 10, magnitude).ptr;
}

namespace {

// The first failure is the one that tells why; later ones follow from it.
void fail_output()
{
    if (!map_out.failed)
        map_out.error = errno;
    map_out.failed = true;
}

}  // namespace

bool open_output(const char* path)
{
    map_out.length = 0;
    map_out.written = 0;
    map_out.failed = false;
    map_out.error = 0;
    map_out.file = open_map_file(path);
    return map_out.file != -1;
}

void flush_map_buffer()
{
    if (map_out.length != 0 && !map_out.failed) {
        std::size_t took = write_map_file(map_out.file, map_out.buffer, map_out.length);
        map_out.written += took;
        if (took != map_out.length)
            fail_output();
    }
    map_out.length = 0;
}

void close_output()
{
    if (map_out.file == -1)
        return;
    flush_map_buffer();
    if (is_disk_file(map_out.file) && !cut_map_file(map_out.file, map_out.written))
        fail_output();
    if (!close_map_file(map_out.file))
        fail_output();
    map_out.file = -1;
}

void abandon_output()
{
    if (map_out.file != -1)
        close_map_file(map_out.file);
    map_out.file = -1;
    map_out.length = 0;
}

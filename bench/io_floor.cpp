// The I/O floor of a conversion: what the converter moves through the kernel,
// and nothing else. Reads the scene twice through a 64 KiB buffer, as the
// converter does, and writes a file of the map's size from a 64 KiB buffer.
// (A file copy with cat is no floor: it copies inside the kernel, without the
// map ever passing through the program's memory.)
//
//   io_floor SCENE MAP BYTES
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: io_floor SCENE MAP BYTES\n");
        return 2;
    }
    std::vector<char> buffer(64 * 1024, 'x');
    std::FILE* scene = std::fopen(argv[1], "rb");
    if (scene == nullptr)
        return 1;
    unsigned long long checksum = 0;  // keeps the reads from being idle
    for (int pass = 0; pass < 2; ++pass) {
        std::rewind(scene);
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), scene)) > 0;)
            checksum += static_cast<unsigned char>(buffer[got - 1]);
    }
    std::fclose(scene);
    std::FILE* map = std::fopen(argv[2], "wb");
    if (map == nullptr)
        return 1;
    for (unsigned long long left = std::strtoull(argv[3], nullptr, 10); left > 0;) {
        std::size_t chunk = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        if (std::fwrite(buffer.data(), 1, chunk, map) != chunk)
            return 1;
        left -= chunk;
    }
    return std::fclose(map) == 0 && checksum != 1 ? 0 : 1;
}

// The input layer and the line and word reads on arbitrary bytes, read by an
// arbitrary mix of line reads, word reads, piece skips and rewinds, checked
// against a plain model of the same rules. The fuzz build reads in chunks of
// 263 bytes, so every rule meets the edge of the buffer.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../tests/input_model.h"
#include "common/fast_readings.h"
#include "driver/input_stream.h"
#include "scan/line_read.h"

namespace {

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "input rule broken: %s\n", why);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path =
        (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/zandrel-fuzz-input-") +
        std::to_string(getpid());
    FuzzedDataProvider provider(data, size);
    std::string operations = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(0, 64));
    std::string bytes = provider.ConsumeRemainingBytesAsString();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!open_input(path.c_str()))
        fail("cannot open the input");

    input_model model(bytes);
    scan_word word{};
    std::string model_word;
    for (unsigned char operation : operations) {
        switch (operation % 4) {
        case 0: {  // a line read gives the model's next piece, or fails with it
            char line[line_capacity];
            std::string expected;
            std::size_t stored = read_line(line);
            bool more = model.line(expected);
            if ((stored != 0) != more || (more && std::string(line, stored) != expected) || (more && line[stored] != 0))
                fail("line read");
            break;
        }
        case 1:  // a word read takes the model's next word, or keeps the last
            read_word(word);
            model.word(model_word);
            if (std::string(word.data()) != std::string(model_word.c_str()))
                fail("word read");
            break;
        case 2: {  // a skip passes over whole pieces that begin with neither byte
            const char first = "ab \n"[operation / 4 % 4], second = "cl\t"[operation / 16 % 3];
            // pass 1's skip now and then: it stops at "b" and "  b"
            const bool boxes = operation / 64 % 4 == 0;
            // 16 bytes at a time now and then, where the processor could take 64
            static const bool wide_available = fast_readings::wide_skip;
            fast_readings::wide_skip = wide_available && operation % 8 != 2;
            std::size_t before = pov_in.pos;  // a skip stays within the buffer
            if (boxes)
                skip_pieces_not_opening_boxes();
            else
                skip_pieces_not_starting_with(first, second);
            std::size_t skipped = pov_in.pos - before, covered = 0;
            std::string piece;
            while (covered < skipped) {
                if (!model.line(piece))
                    fail("skip went past the end");
                if (boxes ? piece[0] == 'b' || piece.rfind("  b", 0) == 0 : piece[0] == first || piece[0] == second)
                    fail("skip passed over a piece it had to stop at");
                covered += piece.size();
            }
            if (covered != skipped)
                fail("skip stopped inside a piece");
            break;
        }
        case 3:
            if (!rewind_input())
                fail("rewind");
            model.pos = 0;
            break;
        }
    }
    close_input();
    return 0;
}

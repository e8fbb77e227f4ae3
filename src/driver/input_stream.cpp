#include "driver/input_stream.h"

#include "common/shared_file.h"
#include "driver/file_names.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

input_stream pov_in;

namespace {

// The stream's place, taken where its file stands when it is opened or
// rewound, and each chunk read there (input_place).
[[maybe_unused]] bool take_place(no_place&)
{
    return true;
}

[[maybe_unused]] bool take_place(std::fpos_t& place)
{
    return std::fgetpos(pov_in.file, &place) == 0;
}

[[maybe_unused]] bool read_chunk(no_place&, char* into, std::size_t wanted, std::size_t& got)
{
    got = std::fread(into, 1, wanted, pov_in.file);
    return !std::ferror(pov_in.file);
}

[[maybe_unused]] bool read_chunk(std::fpos_t& place, char* into, std::size_t wanted, std::size_t& got)
{
    return read_at(pov_in.file, place, into, wanted, got);
}

}  // namespace

bool open_input(const char* path)
{
    std::error_code ignored;
    if (path == nullptr || std::filesystem::is_directory(file_path(path), ignored))
        return false;
    pov_in.file = open_file(path, "rb");
    pov_in.pos = pov_in.end = 0;
    pov_in.pending_cr = pov_in.at_end = pov_in.failed = pov_in.rewind_failed = false;
    pov_in.error = 0;
    if (pov_in.file != nullptr && !take_place(pov_in.place))
        pov_in.failed = true;  // a file that keeps no place: every read fails
    return pov_in.file != nullptr;
}

namespace {

// Drops every CR that directly precedes an LF in buffer[0, length) and returns
// the new length. A CR in the last place is held back as pending unless the
// input has ended, when it is a lone CR and stays.
std::size_t fold_line_ends(std::size_t length)
{
    char* const text = pov_in.buffer;
    const char* const limit = text + length;
    char* out = static_cast<char*>(std::memchr(text, '\r', length));
    if (out == nullptr)
        return length;
    const char* in = out;
    while (in < limit) {
        // `in` stands on a CR.
        if (in + 1 == limit) {
            if (pov_in.at_end)
                *out++ = '\r';
            else
                pov_in.pending_cr = true;
            break;
        }
        if (in[1] == '\n')
            ++in;
        else
            *out++ = *in++;
        const void* next_cr = std::memchr(in, '\r', static_cast<std::size_t>(limit - in));
        const char* segment_end = next_cr ? static_cast<const char*>(next_cr) : limit;
        std::size_t segment = static_cast<std::size_t>(segment_end - in);
        std::memmove(out, in, segment);
        out += segment;
        in = segment_end;
    }
    return static_cast<std::size_t>(out - text);
}

}  // namespace

bool fill_input()
{
    while (pov_in.pos == pov_in.end) {
        // A pending CR is only ever held while more input may follow.
        if (pov_in.failed || pov_in.at_end)
            return false;
        std::size_t held = 0;
        if (pov_in.pending_cr) {
            pov_in.buffer[held++] = '\r';
            pov_in.pending_cr = false;
        }
        char* fresh = pov_in.buffer + held;
        std::size_t wanted = input_chunk_size - held;
        std::size_t got = 0;
        if (!read_chunk(pov_in.place, fresh, wanted, got)) {
            pov_in.error = errno;
            pov_in.failed = true;
            return false;
        }
        if (got < wanted)
            pov_in.at_end = true;
        if (const void* ctrl_z = std::memchr(fresh, 26, got)) {
            std::size_t before = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - fresh);
            if constexpr (observing)
                observe_ctrl_z(before + 1 < got || !pov_in.at_end);
            got = before;
            pov_in.at_end = true;
        }
        pov_in.pos = 0;
        pov_in.end = fold_line_ends(held + got);
    }
    return true;
}

bool rewind_input()
{
    if (pov_in.failed)
        return false;
    if (std::fseek(pov_in.file, 0, SEEK_SET) != 0) {
        pov_in.error = errno;
        pov_in.failed = pov_in.rewind_failed = true;
        return false;
    }
    std::clearerr(pov_in.file);
    pov_in.pos = pov_in.end = 0;
    pov_in.pending_cr = pov_in.at_end = false;
    if (!take_place(pov_in.place)) {
        pov_in.failed = true;
        return false;
    }
    return true;
}

void close_input()
{
    if (pov_in.file != nullptr)
        std::fclose(pov_in.file);
    pov_in.file = nullptr;
}

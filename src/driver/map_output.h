// The map output, `map_out`: buffered, every line feed written as CR LF, and
// every failure remembered so that the run can report it at the end.
//
//   write_map<" \"origin\" \"%d %d %d\"\n">(x, y, z);
//
// "%d" and "%i" take an int, "%s" a fixed_text, written as it stands (a
// texture word holds no line feed); the rest of the format is written as it
// stands, line feeds as CR LF. The format is taken apart while compiling: its pieces come out
// with their line feeds already as CR LF, and a wrong argument type is an error.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/format_text.h"
#include "common/observe.h"

inline constexpr std::size_t output_chunk_size = 64 * 1024;

// Text made ahead of writing, at most Capacity bytes, written as it stands.
// Left uninitialised: a maker fills it before use, once per brush on the hot path.
template <std::size_t Capacity>
struct fixed_text {
    std::array<char, Capacity> chars;
    std::size_t size;
};

struct output_stream {
    int file = -1;
    char buffer[output_chunk_size];
    std::size_t length = 0;
    std::uint64_t written = 0;  // bytes the file has taken, from its first
    bool failed = false;        // a write, the cut or the close failed
    int error = 0;              // the system's error number of the first failure
};

extern output_stream map_out;

// Opens the map for writing from its first byte; what it held stays until
// close_output cuts it off.
bool open_output(const char* path);
// Writes what is buffered and closes; a file on disk is first cut to the
// bytes written, so that it holds exactly those, whether the run got to its
// end or not. Failures set `failed`.
void close_output();
// Closes the map without writing or cutting anything: a map that must not
// be written keeps every byte.
void abandon_output();
// Hands the buffered bytes to the file.
void flush_map_buffer();

// Room for `count` more bytes at the end of the buffer.
inline char* reserve_map(std::size_t count)
{
    if (count > output_chunk_size - map_out.length)
        flush_map_buffer();
    return map_out.buffer + map_out.length;
}

inline void commit_map(const char* end)
{
    map_out.length = static_cast<std::size_t>(end - map_out.buffer);
}

namespace map_format {

// The text between conversions K - 1 and K, line feeds as CR LF.
template <format_text F, std::size_t K>
struct piece {
    static constexpr std::size_t begin = F.piece_start(K);
    static constexpr std::size_t end = F.piece_end(K);
    static constexpr std::size_t size = [] {
        std::size_t n = 0;
        for (std::size_t i = begin; i < end; ++i)
            n += F.chars[i] == '\n' ? 2 : 1;
        return n;
    }();
    static constexpr std::array<char, size> text = [] {
        std::array<char, size> out{};
        std::size_t n = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (F.chars[i] == '\n')
                out[n++] = '\r';
            out[n++] = F.chars[i];
        }
        return out;
    }();
};

template <std::size_t N>
inline char* put_text(char* out, const std::array<char, N>& text)
{
    std::memcpy(out, text.data(), N);
    return out + N;
}

template <format_text F, std::size_t K>
inline char* put_piece(char* out)
{
    using p = piece<F, K>;
    if constexpr (p::size != 0)
        std::memcpy(out, p::text.data(), p::size);
    return out + p::size;
}

// The texts of 0 to 9999, each in eight bytes: its digits from the first byte
// on, and its length in the last. 80 KB, made while compiling.
inline constexpr auto four_digit_texts = [] {
    std::array<std::array<char, 8>, 10000> texts{};
    for (unsigned n = 0; n < 10000; ++n) {
        unsigned length = 1u + (n >= 10) + (n >= 100) + (n >= 1000);
        for (unsigned i = 0, rest = n; i < length; ++i, rest /= 10)
            texts[n][length - 1 - i] = static_cast<char>('0' + rest % 10);
        texts[n][7] = static_cast<char>(length);
    }
    return texts;
}();

// Numbers of 10000 and more, which maps seldom hold.
char* put_large_value(char* out, unsigned magnitude);

// Map coordinates are mostly below 10000: those take one table entry, stored
// whole (the bytes past its length are overwritten next). Larger numbers go
// the general way.
inline char* put_value(char* out, int value)
{
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    if (magnitude < 10000) {
        const auto& text = four_digit_texts[magnitude];
        std::memcpy(out, text.data(), 4);
        return out + text[7];
    }
    return put_large_value(out, magnitude);
}

// A short text is copied whole, capacity and all, as a few fixed moves; the
// room reserved covers it, and the bytes past its size are overwritten next.
template <std::size_t Capacity>
inline char* put_value(char* out, const fixed_text<Capacity>& text)
{
    if constexpr (Capacity <= 64)
        std::memcpy(out, text.chars.data(), Capacity);
    else if (text.size <= 32)  // a texture name of up to 16 and the fields that follow it
        std::memcpy(out, text.chars.data(), 32);
    else
        std::memcpy(out, text.chars.data(), text.size);
    return out + text.size;
}

template <typename Value>
inline constexpr bool is_fixed_text = false;
template <std::size_t Capacity>
inline constexpr bool is_fixed_text<fixed_text<Capacity>> = true;

template <typename Value>
inline constexpr std::size_t most_bytes = [] {
    if constexpr (std::is_same_v<Value, int>)
        return std::size_t{11};
    else
        return sizeof(Value::chars);
}();

template <format_text F, std::size_t I, typename Value>
inline constexpr bool fits = F.letter(I) == 's'
                                 ? is_fixed_text<Value>
                                 : (F.letter(I) == 'd' || F.letter(I) == 'i') && std::is_same_v<Value, int>;

}  // namespace map_format

// A text without conversions as the map holds it, line feeds as CR LF.
template <format_text F>
inline constexpr auto& map_text = map_format::piece<F, 0>::text;

template <format_text F, typename... Values>
void write_map(const Values&... values)
{
    static_assert(sizeof...(Values) == F.conversions(), "one value for each conversion");
    if constexpr (observing)
        return;  // the checker writes no map

    [&]<std::size_t... I>(std::index_sequence<I...>) {
        static_assert((map_format::fits<F, I, Values> && ...), "%d and %i take an int, %s a fixed_text");
        constexpr std::size_t most = (map_format::piece<F, 0>::size + ... + map_format::piece<F, I + 1>::size) +
                                     (map_format::most_bytes<Values> + ... + 0);
        static_assert(most <= output_chunk_size);
        char* out = reserve_map(most);
        out = map_format::put_piece<F, 0>(out);
        ((out = map_format::put_value(out, values), out = map_format::put_piece<F, I + 1>(out)), ...);
        commit_map(out);
    }(std::index_sequence_for<Values...>{});
}

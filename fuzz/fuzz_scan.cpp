// The line scanner on arbitrary lines, with every format the converters use.
// A scan fills a prefix of its targets and leaves the rest untouched; the
// discarding targets count exactly as real ones; and on lines where the C
// library's sscanf follows the same rules (no exponent, infinity, NaN or
// hexadecimal letters), sscanf fills the same targets with the same values.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/scan_rules.h"

namespace {

constexpr float sentinel_float = -12345.5f;
constexpr char sentinel_char = '\x7f';

[[noreturn]] void fail(const char* format, const char* why, const char* line)
{
    std::fprintf(stderr, "format \"%s\": %s on [%s]\n", format, why, line);
    std::abort();
}

bool same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The targets of one scan: up to 15 of characters, numbers or words.
struct targets {
    char c[15];
    float f[15];
    scan_word s[4];
    targets()
    {
        std::memset(c, sentinel_char, sizeof c);
        for (float& x : f)
            x = sentinel_float;
        for (auto& w : s)
            std::memset(w.data(), sentinel_char, w.size());
    }
};

// sscanf gives EOF when the line ends before the first conversion; the
// scanner says 0 targets.
int sscanf_count(int n)
{
    return n < 0 ? 0 : n;
}

template <format_text F, typename Scan, typename Library, typename Discarding>
void check(const char* line, bool library_agrees, Scan scan_real, Library scan_library, Discarding scan_discarding)
{
    targets ours, library;
    int n = scan_real(ours);
    int conversions = static_cast<int>(F.conversions());
    if (n < 0 || n > conversions)
        fail(F.chars, "count out of range", line);
    // Targets behind the count keep their values.
    int ci = 0, fi = 0, si = 0;
    for (int k = 0; k < conversions; ++k) {
        char letter = F.letter(static_cast<std::size_t>(k));
        bool filled = k < n;
        if (letter == 'c' && !filled && ours.c[ci] != sentinel_char)
            fail(F.chars, "character written past the stop", line);
        if (letter == 'f' && !filled && !same(ours.f[fi], sentinel_float))
            fail(F.chars, "number written past the stop", line);
        if (letter == 's' && !filled && ours.s[si][0] != sentinel_char)
            fail(F.chars, "word written past the stop", line);
        ci += letter == 'c';
        fi += letter == 'f';
        si += letter == 's';
    }
    if (scan_discarding() != n)
        fail(F.chars, "discarding targets count differently", line);
    if (!library_agrees)
        return;
    if (sscanf_count(scan_library(library)) != n)
        fail(F.chars, "sscanf fills a different number of targets", line);
    for (int k = 0; k < 15; ++k) {
        if (ours.c[k] != library.c[k])
            fail(F.chars, "sscanf takes another character", line);
        if (!same(ours.f[k], library.f[k]))
            fail(F.chars, "sscanf reads another number", line);
    }
    for (int k = 0; k < 4; ++k)
        if (ours.s[k][0] != sentinel_char && std::strcmp(ours.s[k].data(), library.s[k].data()) != 0)
            fail(F.chars, "sscanf takes another word", line);
}

// One helper for each shape of targets; the formats of one shape differ only
// in their blanks. The library gets the same format text.
template <format_text F>
void check_corner_line(const char* line, bool library_agrees)
{
    auto& d = discard_char;
    check<F>(
        line, library_agrees,
        [&](targets& t) {
            return scan<F>(line, t.c[0], t.f[0], t.c[1], t.f[1], t.c[2], t.f[2], t.c[3], t.c[4], t.c[5], t.f[3], t.c[6],
                           t.f[4], t.c[7], t.f[5], t.c[8]);
        },
        [&](targets& t) {
            return std::sscanf(line, F.chars, &t.c[0], &t.f[0], &t.c[1], &t.f[1], &t.c[2], &t.f[2], &t.c[3], &t.c[4],
                               &t.c[5], &t.f[3], &t.c[6], &t.f[4], &t.c[7], &t.f[5], &t.c[8]);
        },
        [&] {
            float f[6];
            return scan<F>(line, d, f[0], d, f[1], d, f[2], d, d, d, f[3], d, f[4], d, f[5], d);
        });
}

template <format_text F>
void check_keyword_vector(const char* line, bool library_agrees)
{
    auto& d = discard_char;
    check<F>(
        line, library_agrees,
        [&](targets& t) { return scan<F>(line, t.s[0], t.c[0], t.f[0], t.c[1], t.f[1], t.c[2], t.f[2], t.c[3]); },
        [&](targets& t) {
            return std::sscanf(line, F.chars, t.s[0].data(), &t.c[0], &t.f[0], &t.c[1], &t.f[1], &t.c[2], &t.f[2],
                               &t.c[3]);
        },
        [&] {
            float f[3];
            return scan<F>(line, discard_word, d, f[0], d, f[1], d, f[2], d);
        });
}

template <format_text F>
void check_keyword_axis(const char* line, bool library_agrees)
{
    check<F>(
        line, library_agrees, [&](targets& t) { return scan<F>(line, t.s[0], t.f[0], t.c[0], t.c[1]); },
        [&](targets& t) { return std::sscanf(line, F.chars, t.s[0].data(), &t.f[0], &t.c[0], &t.c[1]); },
        [&] {
            float f;
            char axis;
            return scan<F>(line, discard_word, f, discard_char, axis);
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A line as the line read leaves it: at most 255 characters and a NUL.
    char line[256];
    std::size_t length = size < 255 ? size : 255;
    std::memcpy(line, data, length);
    line[length] = '\0';
    bool library_agrees = std::strpbrk(line, "eEiInNxX") == nullptr;
    auto& d = discard_char;
    auto& w = discard_word;

    check_corner_line<"  %c %f %c %f %c %f %c %c %c %f %c %f %c %f %c">(line, library_agrees);
    check_corner_line<"    %c %f %c %f %c %f %c %c %c %f %c %f %c %f %c">(line, library_agrees);
    check_keyword_vector<"%s %c %f %c %f %c %f %c">(line, library_agrees);
    check_keyword_vector<"  %s  %c %f %c %f %c %f %c">(line, library_agrees);
    check_keyword_axis<" %s %f %c %c">(line, library_agrees);
    check_keyword_axis<"  %s %f %c %c">(line, library_agrees);
    check_keyword_axis<"    %s %f %c %c">(line, library_agrees);
    check<"%s %f">(
        line, library_agrees, [&](targets& t) { return scan<"%s %f">(line, t.s[0], t.f[0]); },
        [&](targets& t) { return std::sscanf(line, "%s %f", t.s[0].data(), &t.f[0]); },
        [&] {
            float f;
            return scan<"%s %f">(line, w, f);
        });
    check<"  %c %f %c %f %c %f %c">(
        line, library_agrees,
        [&](targets& t) {
            return scan<"  %c %f %c %f %c %f %c">(line, t.c[0], t.f[0], t.c[1], t.f[1], t.c[2], t.f[2], t.c[3]);
        },
        [&](targets& t) {
            return std::sscanf(line, "  %c %f %c %f %c %f %c", &t.c[0], &t.f[0], &t.c[1], &t.f[1], &t.c[2], &t.f[2],
                               &t.c[3]);
        },
        [&] {
            float f[3];
            return scan<"  %c %f %c %f %c %f %c">(line, d, f[0], d, f[1], d, f[2], d);
        });
    check<"%s %s %c %f">(
        line, library_agrees, [&](targets& t) { return scan<"%s %s %c %f">(line, t.s[0], t.s[1], t.c[0], t.f[0]); },
        [&](targets& t) { return std::sscanf(line, "%s %s %c %f", t.s[0].data(), t.s[1].data(), &t.c[0], &t.f[0]); },
        [&] {
            float f;
            return scan<"%s %s %c %f">(line, w, w, d, f);
        });
    return 0;
}

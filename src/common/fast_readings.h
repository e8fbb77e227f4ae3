// The faster ways the programs read a scene, each of which gives exactly
// what the general way beside it gives. All are on, but where a test or a
// fuzz target holds one way against the other: it changes them through a
// fast_readings_override, which puts them back however its scope is left.
#pragma once

// The wide line skip takes AVX2, which only x86-64 builds by GCC or clang
// ask the processor for.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZANDREL_AVX2_SKIP 1
#endif

// The switches, one record of the process. Each stands alone, as a flag of
// its own does, so that the converter's record readers test it as cheaply.
struct fast_readings {
    // The converter reads the modeller's own box record layout where it
    // stands in the read buffer (box/record_in_place.h).
    static bool records_in_place;
    // The line skips take 64 bytes at a time rather than 16; on where the
    // processor has AVX2, as found out when the program starts
    // (scan/line_read.h).
    static bool wide_skip;
    // The checker's own reading of the scene takes the modeller's plain lines,
    // and box records in the modeller's layout, at once, without their tokens
    // (check/scene_plain.cpp).
    static bool plain_scene_lines;
};

// For as long as it lives, the switches may be set at will; when it goes,
// they are back as they were when it came.
class fast_readings_override {
public:
    fast_readings_override() = default;
    fast_readings_override(const fast_readings_override&) = delete;
    fast_readings_override& operator=(const fast_readings_override&) = delete;
    ~fast_readings_override()
    {
        fast_readings::records_in_place = records_in_place;
        fast_readings::wide_skip = wide_skip;
        fast_readings::plain_scene_lines = plain_scene_lines;
    }

private:
    const bool records_in_place = fast_readings::records_in_place;
    const bool wide_skip = fast_readings::wide_skip;
    const bool plain_scene_lines = fast_readings::plain_scene_lines;
};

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

struct fast_reading_switches {
    // The converter reads the modeller's own box record layout where it
    // stands in the read buffer (box/record_in_place.h).
    bool records_in_place = true;
    // The line skips take 64 bytes at a time rather than 16; on where the
    // processor has AVX2, as found out when the program starts
    // (scan/line_read.h).
    bool wide_skip = false;
    // The checker's own reading of the scene takes the modeller's plain lines,
    // and box records in the modeller's layout, at once, without their tokens
    // (check/scene_plain.cpp).
    bool plain_scene_lines = true;
};

extern fast_reading_switches fast_readings;

// For as long as it lives, the switches may be set at will; when it goes,
// they are back as they were when it came.
struct fast_readings_override {
    const fast_reading_switches kept = fast_readings;

    fast_readings_override() = default;
    fast_readings_override(const fast_readings_override&) = delete;
    fast_readings_override& operator=(const fast_readings_override&) = delete;
    ~fast_readings_override() { fast_readings = kept; }
};

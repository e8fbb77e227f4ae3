// Micro benchmarks for the pieces on the hot path: the line read, the scan of
// a corner line, the transforms and the brush writer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "box/box_record.h"
#include "box/brush_writer.h"
#include "box/transforms.h"
#include "driver/input_stream.h"
#include "driver/map_output.h"
#include "scan/scene_scan.h"

namespace {

// A file of box records to read lines from, rewound when used up.
struct scene_file {
    std::string path = "/tmp/zandrel-micro-scene.pov";
    scene_file()
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // Each record has ten lines, the blank one included, so the file holds 200,000. The index
        // stands in the name and in the first coordinate, which makes the corner lines differ in
        // length.
        for (int i = 0; i < 20000; ++i)
            std::fprintf(f, "box { // Box%06d\n  <%d, -1358, 475>, <2099, -1248, 578.5>\n  texture {\n    FLOOR_1\n  }\n"
                            "  scale <1, 1, 1>\n  rotate 15*x\n  translate  <428.138, 43.504, 1.002>\n}\n\n", i, i);
        std::fclose(f);
    }
    ~scene_file() { std::remove(path.c_str()); }
};

void line_read(benchmark::State& state)
{
    scene_file scene;
    open_input(scene.path.c_str());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::size_t stored = read_line(line_buf);
        // Zero means the end of the scene. The rewind is timed too, but comes only once in 200,000
        // lines.
        if (stored == 0) {
            rewind_input();
            stored = read_line(line_buf);
        }
        bytes += stored;
        benchmark::DoNotOptimize(line_buf);
    }
    close_input();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(line_read);

void corner_line_scan(benchmark::State& state)
{
    const char* line = "  <1879, -1358, 475.25>, <2099, -1248.125, 578>\n";
    box_vectors v{};
    for (auto _ : state) {
        // Seven of the fifteen fields stand before the first corner's end and beyond: three %c in
        // a row take the ">", "," and "<" between the corners, so 475.25 is followed by 2099 as
        // the next number.
        int filled = scan<"  %c %f %c %f %c %f %c %c %c %f %c %f %c %f %c">(
            line, discard_char, v.x1, discard_char, v.y1, discard_char, v.z1, discard_char, discard_char,
            discard_char, v.x2, discard_char, v.y2, discard_char, v.z2, discard_char);
        benchmark::DoNotOptimize(filled);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(corner_line_scan);

// The operations take no arguments: they work on the shared line_buf and box_corners, so both must
// be set before the call.
void transform(benchmark::State& state, void (*operation)(), const char* line)
{
    reset_box_state();
    std::strcpy(line_buf, line);
    for (auto _ : state) {
        // The corners are set afresh in every pass, or the transforms would pile up: a scale of
        // 1.5 would take 8 to 12, then 18, and so on. Each figure therefore includes the refill.
        corner_vectors = {-8, -8, 0, 8, 8, 16};
        fill_box_corners();
        operation();
        benchmark::DoNotOptimize(box_corners);
    }
}
BENCHMARK_CAPTURE(transform, scale_vector, apply_scale_vector, "  scale <1.5, 1, 2>\n");
BENCHMARK_CAPTURE(transform, rotate_vector, apply_rotate_vector, "  rotate <30, 0, 240>\n");
// All angles zero is timed by itself because it is a common line: the scene generator writes it
// for about half of its boxes.
BENCHMARK_CAPTURE(transform, rotate_zero, apply_rotate_vector, "  rotate <0, 0, 0>\n");
BENCHMARK_CAPTURE(transform, translate_vector, apply_translate_vector, "  translate  <371.66, 147.101, -34.695>\n");

// Brushes of all signs and sizes, as a scene has them: the same brush again
// and again would let every branch of the writer be learnt.
void brush_writer(benchmark::State& state)
{
    reset_box_state();
    std::vector<std::array<box_corner, 8>> brushes;
    std::uint32_t seed = 12345;
    // The fixed seed gives the same brushes in every run. The shift drops the lowest bits, which
    // repeat after very few steps in a generator of this kind.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 4096; ++i) {
        // Steps of a half from -2000 to 1999.5: a draw of 7999 gives 3999.5 - 2000.
        auto coordinate = [&] { return static_cast<double>(next() % 8000) / 2.0 - 2000.0; };
        corner_vectors = {static_cast<float>(coordinate()), static_cast<float>(coordinate()),
                          static_cast<float>(coordinate()), static_cast<float>(coordinate()),
                          static_cast<float>(coordinate()), static_cast<float>(coordinate())};
        fill_box_corners();
        brushes.push_back(box_corners);
    }
    texture_name = {"WALL_STONE"};
    open_output("/dev/null");
    std::size_t i = 0;
    for (auto _ : state) {
        // write_brush takes its corners from the shared box_corners, so each prepared brush is
        // copied there first, and the copy is timed with it. The index wraps after 4096 brushes.
        box_corners = brushes[i++ % brushes.size()];
        write_brush();
    }
    close_output();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(brush_writer);

}  // namespace

BENCHMARK_MAIN();

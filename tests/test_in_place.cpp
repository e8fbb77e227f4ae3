// The box records read in place against the general reading: the same scene,
// converted once each way, must give the same map byte for byte and leave
// every run-long record the same, bit for bit. The scenes are the modeller's
// layout with numbers of every form, and the same garbled line by line, so
// that every step of the reading in place meets lines it must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "box/box_record.h"
#include "box/transforms.h"
#include "common/fast_readings.h"
#include "scan/scene_scan.h"
#include "support.h"

namespace {

// What a conversion leaves behind: the map and every record a later box reads.
struct outcome {
    std::string map;
    box_vectors vectors;
    std::array<box_corner, 8> corners;
    std::array<float, 3> scale, offsets;
    std::array<double, 3> angles;
    std::string texture, line;
};

outcome convert_with(const std::string& scene, bool in_place)
{
    outcome o;
    {
        const fast_readings_override override;
        fast_readings::records_in_place = in_place;
        o.map = test::convert(scene);
    }
    o.vectors = corner_vectors;
    o.corners = box_corners;
    o.scale = scale_factors;
    o.offsets = translate_offsets;
    o.angles = rotate_angles;
    o.texture = texture_name.data();
    o.line = line_buf;
    return o;
}

template <typename T>
bool same_bits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same_outcome(const std::string& scene, const std::string& what)
{
    outcome general = convert_with(scene, false);
    outcome in_place = convert_with(scene, true);
    if (general.map != in_place.map) {
        std::size_t at = 0;
        while (general.map[at] == in_place.map[at])
            ++at;
        ADD_FAILURE() << what << ": the maps differ from byte " << at << ":\n"
                      << general.map.substr(at > 200 ? at - 200 : 0, 400) << "\n--- in place:\n"
                      << in_place.map.substr(at > 200 ? at - 200 : 0, 400);
        return;
    }
    EXPECT_TRUE(same_bits(general.vectors, in_place.vectors)) << what;
    EXPECT_TRUE(same_bits(general.corners, in_place.corners)) << what;
    EXPECT_TRUE(same_bits(general.scale, in_place.scale)) << what;
    EXPECT_TRUE(same_bits(general.offsets, in_place.offsets)) << what;
    EXPECT_TRUE(same_bits(general.angles, in_place.angles)) << what;
    EXPECT_EQ(general.texture, in_place.texture) << what;
    EXPECT_EQ(general.line, in_place.line) << what;
}

struct scene_maker {
    std::mt19937 random;
    explicit scene_maker(unsigned seed) : random(seed) {}

    int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // Numbers as the modeller writes them, and every other form a scan takes.
    std::string number()
    {
        static const char* const odd[] = {"+5", ".5", "-.25", "5.", "1e3", "2.5E-2", "1e", "3e+", "0x1p3", "-0",
                                          "16777217", "123456789012", "0.000000001", "1e39", "-1e39", "1e-50",
                                          "00012", "7.1234567", "99999999", "-", ".", "", "1.2.3", "4-5"};
        switch (pick(6)) {
        case 0: return odd[pick(sizeof odd / sizeof *odd)];
        case 1: return std::to_string(pick(20001) - 10000);
        case 2: return std::to_string(pick(2001) - 1000) + "." + std::to_string(pick(1000));
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "%.*f", pick(4), (pick(2000001) - 1000000) / 997.0);
            return text;
        }
        }
    }
    std::string vector()
    {
        std::string text = "<";
        for (const char* after : {", ", ", ", ">"})
            text.append(number()).append(after);
        return text;
    }
    char axis() { return "xyzxyzxyzw"[pick(10)]; }

    std::string transform(const std::string& in, bool nested)
    {
        switch (pick(8)) {
        case 0: return in + "scale " + vector();
        case 1: return in + "scale " + number();
        case 2: return in + "rotate " + vector();
        case 3: return in + "rotate " + number() + "*" + axis();
        case 4: return in + "translate" + (nested ? " " : "  ") + vector();
        case 5: return in + "translate " + number() + "*" + axis();
        case 6: return in + "translate" + (nested ? "  " : " ") + vector();  // the other level's spacing
        default: {
            std::string text = in + "rotate <";
            for (const char* after : {",", ",", ">"})
                text.append(number()).append(after);
            return text;
        }
        }
    }

    // One line changed the way hand edits and other tools change them.
    std::string garble(std::string line)
    {
        static const char bytes[] = " \t\r\v\f<>,*xyz0123456789.-+eE\n\x1a\0ab";
        std::size_t at = line.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(line.size())));
        char c = bytes[pick(sizeof bytes - 1)];
        switch (pick(9)) {
        case 0: if (!line.empty()) line[at] = c; break;
        case 1: if (!line.empty()) line.erase(at, 1); break;
        case 2: line.insert(at, 1, c); break;
        case 3: line.insert(at, " "); break;
        case 4: line = line.substr(0, at); break;
        case 5: line += std::string(static_cast<std::size_t>(pick(300)), "x "[pick(2)]); break;
        case 6: line += "\r"; break;
        case 7: line = "  " + line; break;
        default: if (line.size() > 2) line.erase(0, static_cast<std::size_t>(pick(3))); break;
        }
        return line;
    }

    std::string box(int index, bool nested, int garble_one_in)
    {
        std::string in = nested ? "    " : "  ";
        std::vector<std::string> lines = {
            (nested ? "  box { // B" : "box { // B") + std::to_string(index),
            in + vector() + ", " + vector(),
            in + "texture {",
            in + "  " + std::string(pick(20) == 0 ? 260 : 1 + pick(12), "ABCDEFG_"[pick(8)]),
            in + "}",
            transform(in, nested),
            transform(in, nested),
            transform(in, nested),
            nested ? "  }" : "}",
        };
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = i > 0 && pick(garble_one_in) == 0 ? garble(lines[i]) : lines[i];
            if (i == 3 && pick(10) == 0)
                line = "\n\n  \t" + line;  // the texture word after blank lines
            text += line + (pick(8) == 0 ? "\r\n" : "\n");
        }
        return text;
    }

    std::string scene(std::size_t bytes, int garble_one_in)
    {
        std::string text;
        for (int i = 0; text.size() < bytes; ++i) {
            bool group = pick(3) == 0;
            if (group)
                text += "union {\n";
            text += box(i, group, garble_one_in);
            if (group)
                text += box(++i, true, garble_one_in) + "}\n";
        }
        return text;
    }
};

}  // namespace

// Scenes of a few read buffers each, so that records stand across the
// buffer's edge at many different points.
TEST(in_place, the_modeller_s_records_read_in_place_as_in_general)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        scene_maker maker(seed);
        expect_same_outcome(maker.scene(200000, 1000000), "clean scene, seed " + std::to_string(seed));
    }
}

TEST(in_place, garbled_records_read_in_place_as_in_general)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        scene_maker maker(100 + seed);
        expect_same_outcome(maker.scene(seed <= 6 ? 150000 : 3000, 1 + static_cast<int>(seed % 4)),
                            "garbled scene, seed " + std::to_string(seed));
    }
}

// Each record cut off at every byte: the reading in place meets the end of
// the input at every point of a record.
TEST(in_place, a_record_cut_off_anywhere_reads_in_place_as_in_general)
{
    scene_maker maker(7);
    std::string record = maker.box(1, false, 1000000) + maker.box(2, false, 1000000);
    for (std::size_t length = 0; length <= record.size(); ++length)
        expect_same_outcome(record.substr(0, length), "cut at " + std::to_string(length));
}

// A test that changes the switches of the fast readings leaves them as it
// found them, however it ends: a failed assertion returns from its scope
// early, an exception unwinds it.
TEST(in_place, the_switches_come_back_however_their_override_ends)
{
    const bool wide_available = fast_readings::wide_skip;
    auto all_off = [] {
        const fast_readings_override override;
        fast_readings::records_in_place = fast_readings::wide_skip = fast_readings::plain_scene_lines = false;
    };
    auto leaves_early = [](bool early) {
        const fast_readings_override override;
        fast_readings::records_in_place = false;
        if (early)
            return;
        fast_readings::plain_scene_lines = false;
    };
    auto throws = [] {
        const fast_readings_override override;
        fast_readings::plain_scene_lines = false;
        throw std::runtime_error("a failed test");
    };
    all_off();
    leaves_early(true);
    leaves_early(false);
    EXPECT_THROW(throws(), std::runtime_error);
    EXPECT_TRUE(fast_readings::records_in_place);
    EXPECT_TRUE(fast_readings::plain_scene_lines);
    EXPECT_EQ(fast_readings::wide_skip, wide_available);
}

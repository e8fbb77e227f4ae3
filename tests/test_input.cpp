// The scene input: text-mode rules, the line read, the word read, rewinding.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/fast_readings.h"
#include "driver/input_stream.h"
#include "scan/line_read.h"
#include "input_model.h"
#include "support.h"

namespace {

bool read_real_line(std::string& out)
{
    char buffer[line_capacity];
    std::size_t stored = read_line(buffer);
    if (stored == 0)
        return false;
    EXPECT_EQ(buffer[stored], '\0');
    out.assign(buffer, stored);
    return true;
}

std::vector<std::string> read_all_lines()
{
    std::vector<std::string> lines;
    std::string line;
    while (read_real_line(line))
        lines.push_back(line);
    return lines;
}

struct opened_input {
    test::scratch_dir dir;
    explicit opened_input(std::string_view bytes)
    {
        std::string path = dir.file("scene.pov");
        test::write_file(path, bytes);
        EXPECT_TRUE(open_input(path.c_str()));
    }
    ~opened_input() { close_input(); }
};

}  // namespace

TEST(line_read, applies_the_text_mode_rules_and_the_255_character_limit)
{
    using lines = std::vector<std::string>;
    std::string x300(300, 'x');
    struct {
        std::string bytes;
        lines expected;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a\n", "b\n"}},
        {"a\r\nb\r\n", {"a\n", "b\n"}},
        {"a\rb\n", {"a\rb\n"}},        // a lone CR stays
        {"a\r", {"a\r"}},              // also at the very end
        {"a\r\r\n", {"a\r\n"}},        // only the CR right before the LF goes
        {"a\nb", {"a\n", "b"}},        // a last line without a line feed
        {"\n\n", {"\n", "\n"}},
        {"a\n\x1a" "b\n", {"a\n"}},    // Ctrl-Z ends the input
        {"ab\x1a\x1a", {"ab"}},
        {"a\r\x1a\n", {"a\r"}},        // the CR before a Ctrl-Z is a lone one
        {"\x1a" "box { //\n", {}},
        {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
        {x300 + "\n", {x300.substr(0, 255), x300.substr(255) + "\n"}},
        {std::string(255, 'y') + "\n", {std::string(255, 'y'), "\n"}},
        {std::string(254, 'y') + "\n", {std::string(254, 'y') + "\n"}},
        {std::string(254, 'y') + "\r\n", {std::string(254, 'y') + "\n"}},
    };
    for (const auto& c : cases) {
        opened_input input(c.bytes);
        EXPECT_EQ(read_all_lines(), c.expected) << testing::PrintToString(c.bytes);
    }
}

TEST(line_read, a_failed_read_leaves_the_buffer_as_it_was)
{
    opened_input input("only\n");
    char buffer[line_capacity];
    ASSERT_TRUE(read_line(buffer));
    EXPECT_FALSE(read_line(buffer));
    EXPECT_STREQ(buffer, "only\n");
}

TEST(line_read, rules_hold_across_the_edges_of_the_read_buffer)
{
    // 1023 lines of 64 bytes fill all but the last 64 bytes of the first chunk.
    std::string filler;
    for (int i = 0; i < 1023; ++i)
        filler += std::string(63, 'a') + "\n";
    ASSERT_EQ(filler.size() + 64, input_chunk_size);
    std::string edge = filler + std::string(63, 'b');  // the chunk's last byte comes next
    struct {
        std::string tail;
        std::string last_lines;
    } cases[] = {
        {"\r\nc\n", std::string(63, 'b') + "\n" + "c\n"},
        {"\rc\n", std::string(63, 'b') + "\rc\n"},
        {"\r", std::string(63, 'b') + "\r"},
        {"\x1a" "c\n", std::string(63, 'b')},
        {"c\x1a\n", std::string(63, 'b') + "c"},
    };
    for (const auto& c : cases) {
        opened_input input(edge + c.tail);
        std::string all;
        for (const auto& line : read_all_lines())
            all += line;
        EXPECT_EQ(all, filler + c.last_lines) << testing::PrintToString(c.tail);
    }
}

TEST(word_read, skips_white_space_and_keeps_the_rest_of_a_long_word_in_the_input)
{
    opened_input input(" \r\n\t WALL_A\n" + std::string(300, 'w') + "\nlast");
    scan_word word{};
    char line[line_capacity];
    read_word(word);
    EXPECT_STREQ(word.data(), "WALL_A");
    ASSERT_TRUE(read_line(line));
    EXPECT_STREQ(line, "\n");
    read_word(word);
    EXPECT_EQ(std::string(word.data()), std::string(255, 'w'));
    ASSERT_TRUE(read_line(line));
    EXPECT_EQ(std::string(line), std::string(45, 'w') + "\n");
    read_word(word);
    EXPECT_STREQ(word.data(), "last");
    read_word(word);  // at the end: the word keeps what it held
    EXPECT_STREQ(word.data(), "last");
}

TEST(input_stream, rewind_starts_afresh_after_the_end_and_after_a_ctrl_z)
{
    opened_input input("one\r\ntwo\n\x1a" "three\n");
    EXPECT_EQ(read_all_lines(), (std::vector<std::string>{"one\n", "two\n"}));
    ASSERT_TRUE(rewind_input());
    EXPECT_EQ(read_all_lines(), (std::vector<std::string>{"one\n", "two\n"}));
    EXPECT_FALSE(pov_in.failed);
}

TEST(input_stream, a_directory_or_a_missing_path_cannot_be_opened)
{
    test::scratch_dir dir;
    EXPECT_FALSE(open_input(test::utf8(dir.path).c_str()));
    EXPECT_FALSE(open_input(dir.file("missing.pov").c_str()));
    EXPECT_FALSE(open_input(nullptr));
}

// Random inputs made of the bytes that matter, read by a random mix of line
// and word reads, must give what the model gives, before and after a rewind.
TEST(input_stream, matches_the_model_on_random_inputs)
{
    std::mt19937 random(20261222);
    const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\n', '\x1a', '\0', '\r', '\n'};
    for (int round = 0; round < 60; ++round) {
        std::size_t length = round < 40 ? random() % 600 : input_chunk_size - 300 + random() % 600;
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) {
            char c = alphabet[random() % sizeof alphabet];
            // Ctrl-Z rarely, so that long inputs are read past their first chunk
            bytes += (c == '\x1a' && random() % 50 != 0) ? 'a' : c;
        }
        opened_input input(bytes);
        for (int pass = 0; pass < 2; ++pass) {
            input_model model(bytes);
            std::string real_word = "before", model_word = "before";
            for (int step = 0; step < 2000; ++step) {
                if (random() % 4 == 0) {
                    scan_word word{};
                    std::strcpy(word.data(), real_word.c_str());
                    read_word(word);
                    real_word = word.data();
                    model.word(model_word);
                    // the word ends at a NUL byte when printed, as in the map
                    ASSERT_EQ(real_word, std::string(model_word.c_str())) << "round " << round << " step " << step;
                } else {
                    std::string real_line, model_line;
                    bool real_ok = read_real_line(real_line);
                    bool model_ok = model.line(model_line);
                    ASSERT_EQ(real_ok, model_ok) << "round " << round << " step " << step;
                    if (!real_ok)
                        break;
                    ASSERT_EQ(real_line, model_line) << "round " << round << " step " << step;
                }
            }
            ASSERT_TRUE(rewind_input());
        }
    }
}

// Passing over pieces must keep the line read's piece boundaries: the pieces
// that are still read are exactly the model's pieces that may open (and
// perhaps others that straddle the edge of the read buffer). Both skips: by
// the first byte, and pass 1's, which passes over blanks not before " b";
// 16 bytes at a time, and 64 where the processor can.
TEST(input_stream, skipping_pieces_keeps_their_boundaries)
{
    const bool wide_available = fast_readings::wide_skip;
    struct {
        const char* name;
        void (*skip)();
        bool (*may_open)(const std::string&);
    } skips[] = {
        {"by first byte", [] { skip_pieces_not_starting_with('b', 'c'); },
         [](const std::string& piece) { return piece[0] == 'b' || piece[0] == 'c'; }},
        {"box openers", [] { skip_pieces_not_opening_boxes(); },
         [](const std::string& piece) { return piece[0] == 'b' || piece.rfind("  b", 0) == 0; }},
    };
    for (int way = 0; way < 4; ++way) {
        const auto& skip = skips[way / 2];
        const bool wide = way % 2 == 1;
        if (wide && !wide_available)
            continue;
        const fast_readings_override override;
        fast_readings::wide_skip = wide;
        std::mt19937 random(1222);
        for (int round = 0; round < 40; ++round) {
            std::string bytes;
            while (bytes.size() < input_chunk_size + 3000) {
                // lengths either side of one and two whole pieces, and ordinary ones
                const std::size_t edges[] = {254, 255, 256, 509, 510, 511};
                std::size_t length = random() % 4 == 0 ? edges[random() % 6] : random() % 40;
                std::string line(length, 'x');
                for (char& c : line)
                    c = "xbl  c"[random() % 6];
                bytes += line + (random() % 10 == 0 ? "\r\n" : "\n");
            }
            opened_input input(bytes);
            std::vector<std::string> read;
            std::string line;
            for (;;) {
                skip.skip();
                if (!read_real_line(line))
                    break;
                if (skip.may_open(line))
                    read.push_back(line);
            }
            input_model model(bytes);
            std::vector<std::string> expected;
            while (model.line(line)) {
                if (skip.may_open(line))
                    expected.push_back(line);
            }
            ASSERT_EQ(read, expected) << skip.name << (wide ? ", 64 bytes" : ", 16 bytes") << ", round " << round;
        }
    }
}

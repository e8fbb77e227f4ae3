// Numbers as they reach the map, and the map's text-mode output.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "common/map_int.h"
#include "driver/map_output.h"
#include "support.h"

TEST(to_map_int, truncates_toward_zero_and_saturates_at_32_bits)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct {
        double value;
        int expected;
    } cases[] = {
        {10.7, 10}, {-3.2, -3}, {-0.5, 0}, {-0.0, 0}, {0.99, 0}, {-0.99, 0}, {-3.7, -3}, {63.9999, 63},
        // no 16-bit wrap
        {32767.9, 32767}, {32768.0, 32768}, {40000.0, 40000}, {-40000.5, -40000},
        // the ends of the 32-bit range
        {2147483647.9, INT_MAX}, {2147483648.0, INT_MAX}, {1e300, INT_MAX}, {inf, INT_MAX},
        {-2147483648.9, INT_MIN}, {-2147483649.0, INT_MIN}, {-1e300, INT_MIN}, {-inf, INT_MIN},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_map_int(c.value), c.expected) << "value " << c.value;
}

TEST(map_output, writes_integers_plainly_and_every_line_feed_as_cr_lf)
{
    test::scratch_dir dir;
    std::string path = dir.file("out.map");
    ASSERT_TRUE(open_output(path.c_str()));
    write_map<"{\n">();
    write_map<" \"origin\" \"%d %i %d\"\n">(0, -7, INT_MIN);
    fixed_text<16> word{{'W', 'A', 'L', 'L', '_', 'A'}, 6};
    write_map<"%s|%d\n\n">(word, INT_MAX);
    close_output();
    EXPECT_FALSE(map_out.failed);
    EXPECT_EQ(test::read_file(path), "{\r\n \"origin\" \"0 -7 -2147483648\"\r\nWALL_A|2147483647\r\n\r\n");
}

TEST(map_output, output_larger_than_its_buffer_arrives_whole_and_in_order)
{
    test::scratch_dir dir;
    std::string path = dir.file("out.map");
    ASSERT_TRUE(open_output(path.c_str()));
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        write_map<"%d\n">(i);
        expected += std::to_string(i) + "\r\n";
    }
    close_output();
    EXPECT_FALSE(map_out.failed);
    EXPECT_EQ(test::read_file(path), expected);
}

#ifndef _WIN32
// (On Windows the write failure is a map pipe whose reader goes away: the
// command-line tests.)
TEST(map_output, a_full_device_is_reported_as_a_failure)
{
    ASSERT_TRUE(open_output("/dev/full"));
    write_map<"{\n">();
    close_output();
    EXPECT_TRUE(map_out.failed);
}
#endif

// The formatted reading rules: numbers, characters, words and blanks.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "common/scan_rules.h"

namespace {

constexpr float untouched = -99.0f;
constexpr float inf = std::numeric_limits<float>::infinity();

}  // namespace

// "%f%c": the number, then the very next character, shows where a number ends.
TEST(scan_rules, a_number_is_the_longest_decimal_prefix_and_the_nearest_float)
{
    struct {
        const char* line;
        int filled;
        float value;
        char next;
    } cases[] = {
        {"10.7", 1, 10.7f, 0},
        {"  \t-3.2x", 2, -3.2f, 'x'},
        {"+5,", 2, 5.0f, ','},
        {"5.>", 2, 5.0f, '>'},
        {".5,", 2, 0.5f, ','},
        {"-.5e1z", 2, -5.0f, 'z'},
        {"1E-2;", 2, 0.01f, ';'},
        {"0.7", 1, 0.7f, 0},
        // an exponent needs a digit; scanning goes on from the "e"
        {"1e", 2, 1.0f, 'e'},
        {"1e+x", 2, 1.0f, 'e'},
        {"2.5e-", 2, 2.5f, 'e'},
        // hexadecimal is not a number: "0" is, then "x"
        {"0x1p3", 2, 0.0f, 'x'},
        // no digit, no number
        {".", 0, untouched, 0},
        {"-", 0, untouched, 0},
        {"+.e1", 0, untouched, 0},
        {"inf", 0, untouched, 0},
        {"nan", 0, untouched, 0},
        {"<1>", 0, untouched, 0},
        {"", 0, untouched, 0},
        {"   \n", 0, untouched, 0},
        // beyond the float range: infinity with its sign; tiny: subnormal or zero
        {"1e39", 1, inf, 0},
        {"-1e39 ", 2, -inf, ' '},
        {"3.4028235e38", 1, 3.4028235e38f, 0},
        {"3.4028236e38", 1, inf, 0},
        {"1e-40", 1, 1e-40f, 0},
        {"1e-50", 1, 0.0f, 0},
        // three-digit exponents
        {"1e-100", 1, 0.0f, 0},
        {"1e100", 1, inf, 0},
        {"-1e+100", 1, -inf, 0},
        // rounded once, straight from the decimal text: through a double this
        // lands exactly halfway and rounds to even, 1.0
        {"1.0000000596046447753906251", 1, 1.0000000596046447753906251f, 0},
        {"10000000000000000000000000000000000000000e-40", 1, 1.0f, 0},
        // either side of the exact short cut: 2^24 and 10^10 are exact floats
        {"16777216", 1, 16777216.0f, 0},
        {"16777217", 1, 16777216.0f, 0},
        {"16777219", 1, 16777220.0f, 0},
        {"1677721.7e10", 1, 1677721.7e10f, 0},
        {"0.0000000001", 1, 1e-10f, 0},
        {"0.00000000001", 1, 1e-11f, 0},
        {"0.000000000000000000000000000001234", 1, 1.234e-30f, 0},
        {"1234567890123456789", 1, 1234567890123456789.0f, 0},
        {"12345678901234567890123", 1, 12345678901234567890123.0f, 0},
        // 2^64 + 1: twenty digits, which a 64-bit mantissa would wrap to 1
        {"18446744073709551617", 1, 18446744073709551616.0f, 0},
        {"1e0000000000000000000002", 1, 100.0f, 0},
    };
    for (const auto& c : cases) {
        float value = untouched;
        char next = 0;
        EXPECT_EQ(scan<"%f%c">(c.line, value, next), c.filled) << c.line;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.value))
            << c.line << " gave " << value;
        EXPECT_EQ(next, c.next) << c.line;
    }
    float negative_zero = untouched;
    scan<"%f">("-1e-50", negative_zero);
    EXPECT_TRUE(negative_zero == 0.0f && std::signbit(negative_zero));
}

// Numbers as the modeller writes them and stranger ones, each compared bit for
// bit with the C library's correctly rounded strtof.
TEST(scan_rules, numbers_agree_with_strtof_bit_for_bit)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        int integer_digits = static_cast<int>(random() % 9);
        int fraction_digits = static_cast<int>(random() % 9);
        for (int d = 0; d < integer_digits; ++d)
            text += static_cast<char>('0' + random() % 10);
        if (fraction_digits > 0 || integer_digits == 0) {
            text += '.';
            for (int d = 0; d < std::max(fraction_digits, 1); ++d)
                text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 5 == 0) {
            text += 'e';
            text += std::to_string(static_cast<int>(random() % 31) - 15);
        }
        float value = untouched;
        ASSERT_EQ(scan<"%f">(text.c_str(), value), 1) << text;
        float expected = std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected)) << text;
    }
}

// The camera's location format shows blanks, words, characters and where a
// scan stops: targets after that point keep their values.
TEST(scan_rules, a_scan_stops_at_the_first_conversion_that_does_not_fit)
{
    struct {
        const char* line;
        int filled;
        const char* keyword;
        float x, y, z;
    } cases[] = {
        {"  location  <10.7, -3.2, 5>\n", 8, "location", 10.7f, -3.2f, 5.0f},
        {"location<1,2,3>", 1, "location<1,2,3>", untouched, untouched, untouched},
        {"\tlocation\t[ 1 ; 2 ; 3 ]", 8, "location", 1.0f, 2.0f, 3.0f},
        // exactly one non-blank character between two numbers is the separator
        {"  location <1 2 3>", 6, "location", 1.0f, 3.0f, untouched},
        {"  location  <1, 2", 5, "location", 1.0f, 2.0f, untouched},
        {"  location  <1,, 2, 3>", 4, "location", 1.0f, untouched, untouched},
        // every white-space byte of the C locale is skipped before a number;
        // from a file a LF never stands inside a line, and a CR only alone
        {"  location  <8,\t8, 8>", 8, "location", 8.0f, 8.0f, 8.0f},
        {"  location  <8,\n8, 8>", 8, "location", 8.0f, 8.0f, 8.0f},
        {"  location  <8,\v8, 8>", 8, "location", 8.0f, 8.0f, 8.0f},
        {"  location  <8,\f8, 8>", 8, "location", 8.0f, 8.0f, 8.0f},
        {"  location  <8,\r8, 8>", 8, "location", 8.0f, 8.0f, 8.0f},
        {"  location", 1, "location", untouched, untouched, untouched},
        {"   \n", 0, "", untouched, untouched, untouched},
    };
    for (const auto& c : cases) {
        scan_word keyword{};
        float x = untouched, y = untouched, z = untouched;
        char punctuation = 0;
        EXPECT_EQ(scan<"  %s  %c %f %c %f %c %f %c">(c.line, keyword, punctuation, x, punctuation, y, punctuation,
                       z, punctuation),
                  c.filled)
            << c.line;
        EXPECT_STREQ(keyword.data(), c.keyword) << c.line;
        EXPECT_EQ(x, c.x) << c.line;
        EXPECT_EQ(y, c.y) << c.line;
        EXPECT_EQ(z, c.z) << c.line;
    }
}

TEST(scan_rules, a_character_is_the_very_next_one_unless_a_blank_comes_first)
{
    char first = 0, second = 0;
    EXPECT_EQ(scan<"%c%c">("  ab", first, second), 2);
    EXPECT_EQ(first, ' ');
    EXPECT_EQ(second, ' ');
    EXPECT_EQ(scan<" %c %c">("  a\tb", first, second), 2);
    EXPECT_EQ(first, 'a');
    EXPECT_EQ(second, 'b');
}

TEST(scan_rules, a_word_keeps_at_most_255_characters)
{
    std::string line = std::string(300, 'w') + " 7";
    scan_word word{};
    float after = untouched;
    EXPECT_EQ(scan<"%s %f">(line.c_str(), word, after), 2);
    EXPECT_EQ(std::string(word.data()), std::string(255, 'w'));
    EXPECT_EQ(after, 7.0f);
}

TEST(scan_rules, a_prefix_test_compares_exactly_its_count_of_characters)
{
    EXPECT_TRUE(matches_prefix("box { // Box01", "box { //", 8));
    EXPECT_TRUE(matches_prefix("box { //", "box { //", 8));
    EXPECT_FALSE(matches_prefix("box { /", "box { //", 8));   // shorter than the count
    EXPECT_FALSE(matches_prefix("Box { //", "box { //", 8));  // case counts
    EXPECT_TRUE(matches_prefix("    scaffold", "    scale", 7));
    EXPECT_TRUE(matches_prefix("light_source {   /*", "light_source {   //", 18));
}

// Numbers at and beside the halfway points between neighbouring floats, where
// rounding once from the text and rounding through a double part ways: the
// exact decimal of the midpoint (ties go to the even float) and the same cut
// to fewer digits, which lands just above or below it.
TEST(scan_rules, numbers_near_rounding_boundaries_agree_with_strtof_bit_for_bit)
{
    std::mt19937 random(2026);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        float low = std::ldexp(1.0f + static_cast<float>(random() % (1 << 23)) / (1 << 23),
                               static_cast<int>(random() % 60) - 30);
        double midpoint = (static_cast<double>(low) + static_cast<double>(std::nextafter(low, 2 * low))) / 2;
        for (int digits : {60, 17, 12, 9, 8}) {
            char text[96];
            std::snprintf(text, sizeof text, "%.*g", digits, midpoint);
            float value = untouched;
            ASSERT_EQ(scan<"%f">(text, value), 1) << text;
            float expected = std::strtof(text, nullptr);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected)) << text;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 100000);
}

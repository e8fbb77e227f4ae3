// A format string as a template argument, so that its pieces are worked out
// while compiling: write_map<" \"light\" \"%d\"\n">(brightness).
#pragma once

#include <cstddef>

template <std::size_t N>
struct format_text {
    char chars[N]{};

    consteval format_text(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            chars[i] = text[i];
    }
    static constexpr std::size_t length = N - 1;

    // The number of conversions ("%" and a letter).
    constexpr std::size_t conversions() const
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (chars[i] == '%') {
                ++n;
                ++i;
            }
        }
        return n;
    }
    // The letter of conversion `index`.
    constexpr char letter(std::size_t index) const
    {
        for (std::size_t i = 0; i < length; ++i) {
            if (chars[i] == '%') {
                if (index-- == 0)
                    return chars[i + 1];
                ++i;
            }
        }
        return '\0';
    }
    // Where the text before conversion `index` starts (`index` == conversions()
    // gives the text after the last one) and where it ends.
    constexpr std::size_t piece_start(std::size_t index) const
    {
        if (index == 0)
            return 0;
        std::size_t seen = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (chars[i] == '%' && ++seen == index)
                return i + 2;
            if (chars[i] == '%')
                ++i;
        }
        return length;
    }
    constexpr std::size_t piece_end(std::size_t index) const
    {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (chars[i] == '%' && seen++ == index)
                return i;
            if (chars[i] == '%')
                ++i;
        }
        return length;
    }
};

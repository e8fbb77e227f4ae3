// A plain model of the input reading rules, applied to the whole input at
// once: Ctrl-Z ends it, a CR before an LF goes, and lines come in pieces of at
// most 255 characters. The tests and the input fuzz target check the real
// reading against it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

struct input_model {
    std::string text;
    std::size_t pos = 0;

    explicit input_model(std::string_view bytes)
    {
        bytes = bytes.substr(0, bytes.find('\x1a'));
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                text += bytes[i];
        }
    }
    bool line(std::string& out)
    {
        if (pos == text.size())
            return false;
        std::size_t length = std::min<std::size_t>(255, text.size() - pos);
        std::size_t line_feed = text.find('\n', pos);
        if (line_feed != std::string::npos && line_feed - pos < length)
            length = line_feed - pos + 1;
        out = text.substr(pos, length);
        pos += length;
        return true;
    }
    static bool white(char c) { return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0'; }
    void word(std::string& out)
    {
        while (pos < text.size() && white(text[pos]))
            ++pos;
        if (pos == text.size())
            return;
        out.clear();
        while (pos < text.size() && !white(text[pos]) && out.size() < 255)
            out += text[pos++];
    }
};


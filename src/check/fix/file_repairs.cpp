/*
 * Copies a scene chunk by chunk, turning each lone CR into a line end and dropping Ctrl-Z
 * characters where asked. Both depend on the following byte, so they are held and settled before
 * that byte is handled, even when it comes in the next chunk. Changed lines are recorded as they
 * end.
 */
#include "check/fix/file_repairs.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/shared_file.h"

namespace {

constexpr std::size_t chunk = 1024 * 1024;

bool word_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

}  // namespace

bool write_with_file_repairs(std::FILE* scene, const std::fpos_t& start, std::FILE* into, file_repairs& what)
{
    std::vector<char> buffer(chunk);
    std::string out;
    // With "\r\n" as the line end, a chunk of lone CRs doubles in size.
    out.reserve(2 * chunk);
    char before = '\n';       // the last byte written
    bool pending_cr = false;   // a CR waits for the byte after it
    bool held_ctrl_z = false;  // and so does a Ctrl-Z
    bool line_changed = false;
    long line = 1;
    auto end_line = [&] {
        what.lines += line_changed;
        if (line_changed) {
            if (!what.runs.empty() && (what.runs.back().second + 1 == line || what.runs.size() == what.most_runs))
                what.runs.back().second = line;
            else
                what.runs.emplace_back(line, line);
        }
        line_changed = false;
        ++line;
    };
    auto put = [&](char c) {
        out += c;
        before = c;
    };
    // The byte after a CR or a Ctrl-Z decides what it becomes; `at_end`:
    // none comes.
    auto settle = [&](char next, bool at_end) {
        if (pending_cr) {
            pending_cr = false;
            // The CR of a CR LF pair is written as it is; its LF then ends the line.
            if (what.line_ends && (at_end || next != '\n')) {
                out += what.line_end;
                before = '\n';
                ++what.line_ends_made;
                line_changed = true;
                end_line();
            } else {
                put('\r');
            }
        }
        if (held_ctrl_z) {
            held_ctrl_z = false;
            // POV-Ray reads it as a blank: one stays where it parts two
            // characters of a word or number.
            if (!at_end && word_character(before) && word_character(next))
                put(' ');
        }
    };
    std::fpos_t place = start;
    for (std::size_t got = 0;;) {
        if (!read_at(scene, place, buffer.data(), buffer.size(), got))
            return false;
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            settle(c, false);
            if (c == '\r') {
                pending_cr = true;
            } else if (c == 26 && what.ctrl_z) {
                held_ctrl_z = true;
                ++what.ctrl_zs;
                line_changed = true;
            } else {
                put(c);
                if (c == '\n')
                    end_line();
            }
        }
        if (std::fwrite(out.data(), 1, out.size(), into) != out.size())
            return false;
        out.clear();
    }
    // A CR as the last byte is still held here.
    settle('\0', true);
    end_line();
    // Flushing brings out write errors still hidden by buffering.
    return std::fwrite(out.data(), 1, out.size(), into) == out.size() && std::fflush(into) == 0 && !std::ferror(into);
}

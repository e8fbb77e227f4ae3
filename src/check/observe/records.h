// What zandrel read for one object, as the hooks saw it: the lines its
// converter read and what each became, the values it took, and what it wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "box/box_record.h"
#include "check/findings/findings.h"
#include "common/observe.h"
#include "scan/line_read.h"

// What a converter took a line as.
enum class line_role : unsigned char {
    opener,
    corner,
    texture_open,
    texture_name,  // the rest of the line the texture word stands on
    texture_close,
    transform,
    location,
    unused,  // a camera's lines after the location
    position,
    colour,
};

// One line read, as the converter stored it.
struct read_piece {
    long line = 0;
    std::uint32_t column = 0;  // where it begins in its line: 0, or a multiple of 255
    bool starts_line = true;
    line_role role = line_role::opener;
    int transform = 0;  // 1 to 3, for a transform line
    std::size_t length = 0;
    char chars[line_capacity];  // the text and its NUL

    std::string_view text() const { return {chars, length}; }
};

struct scan_seen {
    int numbers = 0, wanted = 0;
    bool stale = false;  // the line read before it found nothing: the scan saw an old line
};

// What one transform operation did to the corners.
struct op_seen {
    transform_op op;
    bool took_effect;  // false for a one-axis rotation or translation without a letter
    scan_seen scan;
    // The operation's values: factors, the angles handed to the turn, or offsets.
    std::array<double, 3> values;
    // For the values its scan did not reach: the line that last set each, or 0.
    std::array<long, 3> sources;
};

struct transform_slot {
    std::size_t piece = 0;  // the line dispatched
    bool repeated = false;  // the read found nothing: an earlier line again
    std::array<op_seen, 3> ops{};  // a nested record's line reaches at most three
    std::size_t op_count = 0;
};

struct zandrel_record {
    opener kind = opener::none;
    std::array<read_piece, 8> pieces;  // [0] is the opening line
    std::size_t piece_count = 0;
    int failed_reads = 0;

    // A box.
    bool word_found = false;
    long word_line = 0;
    std::uint32_t word_column = 0;
    std::string word;
    std::size_t word_after = 0;  // the piece read before the word
    scan_seen corner_scan;
    std::array<float, 6> corners_read{};
    std::array<long, 6> corner_sources{};  // the box that last set each value, or 0
    std::array<transform_slot, 3> transforms;
    std::size_t transform_count = 0;
    std::array<box_corner, 8> corners_written{};
    std::string texture_written;
    bool turned = false, square_turns = true;
    long brush = 0;  // its number in the map
    std::vector<finding> brush_warnings;  // what map compilers do with its brush
    bool rewritten = false;  // --fix: its box's block gets the repair that writes it anew

    // A camera or light source.
    std::array<scan_seen, 2> entity_scans{};
    std::size_t entity_scan_count = 0;
    std::array<int, 3> origin{};
    int brightness = 0;
    long entity = 0;  // its number among the map's entities
    long player_start = 0, light = 0;

    std::vector<finding> notes;  // --list notes, printed with the record's findings

    const read_piece& first() const { return pieces[0]; }
    long line() const { return pieces[0].line; }
    bool is_box() const { return kind == opener::box || kind == opener::nested_box; }
};

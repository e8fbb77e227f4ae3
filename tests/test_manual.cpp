// The manual page: it renders cleanly, quotes the program's messages exactly,
// and is installed with the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool have(const char* command)
{
#ifdef _WIN32
    (void)command;
    return false;  // the page's tools are those of the build machine
#else
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

// The text of a roff argument as it prints, for the escapes the page uses.
std::string unescape(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            if (next == 'e')
                out += '\\';
            else if (next == '-')
                out += '-';
            else if (next != '%' && next != '&')
                out += next;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The bold texts of the DIAGNOSTICS section: every one is a message.
std::vector<std::string> quoted_messages()
{
    std::istringstream page(test::read_file(ZANDREL_MANUAL));
    std::vector<std::string> messages;
    bool in_diagnostics = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0)
            in_diagnostics = line == ".SH DIAGNOSTICS";
        else if (in_diagnostics && (line.rfind(".B \"", 0) == 0 || line.rfind(".BR \"", 0) == 0)) {
            std::size_t open = line.find('"');
            messages.push_back(unescape(line.substr(open + 1, line.find('"', open + 1) - open - 1)));
        }
    }
    return messages;
}

// The arguments of a macro line after its name, split as roff splits them:
// at blanks, except an escaped one, a quoted argument whole.
std::vector<std::string> macro_arguments(const std::string& text)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (text[i] == '"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == '"' && (i + 1 == text.size() || text[i + 1] != '"'))
                    break;
                if (text[i] == '"')
                    ++i;  // "" is a quote
                argument += text[i];
            }
            ++i;
        } else {
            for (; i < text.size() && text[i] != ' '; ++i) {
                argument += text[i];
                if (text[i] == '\\' && i + 1 < text.size())
                    argument += text[++i];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

// Every literal text of a page, as it prints: the bold texts (scene lines,
// messages, names) and the lines of its displays.
std::vector<std::string> literal_texts(const std::string& page_file)
{
    std::istringstream page(test::read_file(page_file));
    std::vector<std::string> literals;
    bool in_display = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".nf", 0) == 0 || line.rfind(".fi", 0) == 0) {
            in_display = line[1] == 'n';
        } else if (line.rfind('.', 0) == 0) {
            std::string name = line.substr(0, line.find(' '));
            std::vector<std::string> arguments =
                macro_arguments(name.size() < line.size() ? line.substr(name.size() + 1) : "");
            if (name == ".B") {
                std::string text;
                for (const auto& argument : arguments) {
                    if (!text.empty())
                        text += ' ';  // the arguments of .B join with blanks
                    text += unescape(argument);
                }
                literals.push_back(text);
            }
            // The alternating fonts: bold first or second.
            int first_bold = name == ".BR" || name == ".BI" ? 0 : name == ".RB" || name == ".IB" ? 1 : -1;
            for (std::size_t i = first_bold < 0 ? arguments.size() : static_cast<std::size_t>(first_bold);
                 i < arguments.size(); i += 2)
                literals.push_back(unescape(arguments[i]));
        } else if (in_display) {
            literals.push_back(unescape(line));
        }
    }
    std::erase(literals, "");
    return literals;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));  // trailing blanks aside
    return lines;
}

}  // namespace

TEST(manual, renders_without_warnings)
{
    if (!have("groff"))
        GTEST_SKIP() << "groff is not installed";
    test::scratch_dir dir;
    for (const char* page : {ZANDREL_MANUAL, ZANDREL_CHECK_MANUAL}) {
        std::string command = std::string("groff -man -ww -z '") + page + "' 2>'" + dir.file("warnings.txt") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << page;
        EXPECT_EQ(test::read_file(dir.file("warnings.txt")), "") << page;
    }
}

// Scene lines, openers and messages print exactly as the program reads or
// writes them: the page's justification pads no blank inside them and no line
// break cuts them, at every width from a narrow terminal's to a wide one's
// (where a blank is padded or broken depends on the width to the column).
TEST(manual, every_literal_text_prints_whole_at_any_width)
{
    if (!have("groff"))
        GTEST_SKIP() << "groff is not installed";
    test::scratch_dir dir;
    for (const char* page : {ZANDREL_MANUAL, ZANDREL_CHECK_MANUAL}) {
        std::vector<std::string> literals = literal_texts(page);
        ASSERT_GE(literals.size(), 20u) << page;
        // Each literal stands in the page as often as in the literals (one
        // may hold another: "box { //" in "  box { //").
        std::string all;
        for (const auto& literal : literals)
            all += literal + "\n";
        for (int width = 60; width <= 132; ++width) {
            // Plain text, as man shows it at that width, without bold or underlining.
            std::string command = "groff -man -Tutf8 -rLL=" + std::to_string(width) + "n -P-cbou '" + page + "' >'" +
                                  dir.file("page.txt") + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << page;
            std::string rendered = test::read_file(dir.file("page.txt"));
            for (const auto& literal : literals)
                EXPECT_GE(test::count(rendered, literal), test::count(all, literal))
                    << page << " at " << width << " columns does not print \"" << literal << "\" whole";
        }
    }
}

TEST(manual, every_message_it_quotes_is_one_the_program_prints)
{
    // Every line the program can print, from runs that take every path.
    test::scratch_dir dir;
    test::write_file(dir.file("scene.pov"), "box { // B\n  <0, 0, 0>, <1, 1, 1>\n");
    std::vector<test::run_result> runs;
    test::write_file(dir.file("other.pov"), "");
    test::write_file(dir.file("camera.pov"), "camera {  // C\n  location  <0, 0, 0>\n\n\n\n\n}\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"scene.pov", "out.map"}, {}, {"scene.pov"}, {"scene.pov", "-o"},
          {"scene.pov", "scene.pov"}, {"scene.pov", "other.pov"}, {"scene.pov", "."}, {"camera.pov", "out.map"}})
        runs.push_back(test::run_binary(dir, arguments));
#ifdef _WIN32
    // A scene that cannot be read twice, and a map whose reader goes away.
    {
        test::served_pipe scene(PIPE_ACCESS_OUTBOUND, [](void*) {});
        runs.push_back(test::run_binary(dir, {scene.name, "out.map"}));
    }
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "box { // B\n  <0, 0, 0>, <1, 1, 1>\n  texture {\n    T\n  }\n\n\n\n}\n";
    test::write_file(dir.file("big.pov"), big);
    {
        test::served_pipe map(PIPE_ACCESS_INBOUND, [](void*) {});
        runs.push_back(test::run_binary(dir, {"big.pov", map.name}));
    }
#else
    runs.push_back(test::run_binary(dir, {"scene.pov", "/dev/full"}));
    runs.push_back(test::run_binary(dir, {"/proc/self/mem", "out.map"}));
#endif
    std::vector<std::string> printed;
    for (const test::run_result& result : runs)
        for (const auto& text : {result.out, result.err})
            for (const auto& line : lines_of(text))
                printed.push_back(line);
    auto messages = quoted_messages();
    ASSERT_GE(messages.size(), 6u);
    for (const auto& message : messages) {
        // NAME stands for the file named in the message.
        std::size_t name = message.find("NAME");
        bool found = false;
        for (const auto& line : printed) {
            if (name == std::string::npos)
                found = found || line == message;
            else
                found = found || (line.size() > message.size() - 4 && line.rfind(message.substr(0, name), 0) == 0 &&
                                  line.compare(line.size() - (message.size() - name - 4), std::string::npos,
                                               message.substr(name + 4)) == 0);
        }
        EXPECT_TRUE(found) << "the manual quotes \"" << message << "\", which the program never prints";
    }
}

#ifndef _WIN32
// On Windows the program is installed from its ZIP, which the package test unpacks.
TEST(manual, is_installed_with_the_program)
{
    test::scratch_dir prefix;
    ASSERT_EQ(test::run_program(prefix, CMAKE_COMMAND_PATH, {"--install", ZANDREL_BUILD_DIR, "--prefix", "."}).status, 0);
    // The pages, compressed as man takes them, are the manual's own text.
    for (const auto& [installed, source] : {std::pair{"share/man/man1/zandrel.1.gz", ZANDREL_MANUAL},
                                            std::pair{"share/man/man1/zandrel-check.1.gz", ZANDREL_CHECK_MANUAL}}) {
        test::run_result page = test::run_shell(prefix, std::string("gzip -dc ") + installed);
        EXPECT_EQ(page.status, 0) << installed;
        EXPECT_EQ(page.raw_out, test::read_file(source)) << installed;
    }
    EXPECT_TRUE(std::filesystem::exists(prefix.path / "share/doc/zandrel/README.md"));
    // The README's picture, where its link "docs/keep.svg" finds it.
    std::filesystem::path picture = prefix.path / "share/doc/zandrel/docs/keep.svg";
    EXPECT_TRUE(std::filesystem::exists(picture));
    if (std::filesystem::exists(picture)) {
        EXPECT_EQ(test::read_file(test::utf8(picture)), test::read_file(ZANDREL_PICTURE));
    }
    EXPECT_TRUE(std::filesystem::exists(prefix.path / "share/doc/zandrel/examples/keep.pov"));
    // Both programs are installed and run: with no arguments zandrel prints
    // its banner and usage, and the checker answers --help.
    test::run_result converter = test::run_program(prefix, test::utf8(prefix.path / "bin/zandrel"), {});
    EXPECT_NE(converter.out.find("Syntax: ZANDREL <input.pov> <output.map>"), std::string::npos);
    test::run_result checker = test::run_program(prefix, test::utf8(prefix.path / "bin/zandrel-check"), {"--help"});
    EXPECT_EQ(checker.out.rfind("usage: zandrel-check [--list] [-L DIR]... [--fix COPY.pov] [--] SCENE.pov\n", 0), 0u);
}
#endif

// The manual page: it renders cleanly, quotes the program's messages exactly,
// and is installed with the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

bool have(const char* command)
{
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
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

TEST(manual, every_message_it_quotes_is_one_the_program_prints)
{
    // Every line the program can print, from runs that take every path.
    test::scratch_dir dir;
    test::write_file(dir.file("scene.pov"), "box { // B\n  <0, 0, 0>, <1, 1, 1>\n");
    std::vector<std::string> printed;
    for (const std::string& arguments : {std::string("scene.pov out.map"), std::string(""), std::string("scene.pov"),
                                         std::string("scene.pov /dev/full"), std::string("/proc/self/mem out.map")}) {
        test::run_result result = test::run_binary(dir, arguments);
        for (const auto& text : {result.out, result.err})
            for (const auto& line : lines_of(text))
                printed.push_back(line);
    }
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

TEST(manual, is_installed_with_the_program)
{
    test::scratch_dir prefix;
    std::string install = std::string("'" CMAKE_COMMAND_PATH "' --install '" ZANDREL_BUILD_DIR "' --prefix '");
    install += prefix.path.string();
    install += "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    std::filesystem::path page = prefix.path / "share/man/man1/zandrel.1";
    ASSERT_TRUE(std::filesystem::exists(page));
    EXPECT_EQ(test::read_file(page.string()), test::read_file(ZANDREL_MANUAL));
    std::filesystem::path check_page = prefix.path / "share/man/man1/zandrel-check.1";
    ASSERT_TRUE(std::filesystem::exists(check_page));
    EXPECT_EQ(test::read_file(check_page.string()), test::read_file(ZANDREL_CHECK_MANUAL));
    // The checker is installed beside it and answers its usage.
    std::string help = "'";
    help += (prefix.path / "bin/zandrel-check").string();
    help += "' --help >'";
    help += (prefix.path / "help.txt").string();
    help += "'";
    ASSERT_EQ(std::system(help.c_str()), 0);
    EXPECT_EQ(test::read_file((prefix.path / "help.txt").string()).rfind("usage: zandrel-check [--list] SCENE.pov\n", 0),
              0u);
    // The installed program runs: with no arguments it prints its banner and usage.
    std::filesystem::path program = prefix.path / "bin/zandrel";
    std::filesystem::path out = prefix.path / "out.txt";
    std::string run = "'";
    run += program.string();
    run += "' >'";
    run += out.string();
    run += "' 2>/dev/null";
    EXPECT_NE(std::system(run.c_str()), 0);
    EXPECT_NE(test::read_file(out.string()).find("Syntax: ZANDREL <input.pov> <output.map>"), std::string::npos);
}

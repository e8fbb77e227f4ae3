/*
 * Sorts the words in one pass, only noting which options occur, and picks the request afterwards,
 * so the order of options doesn't matter.
 */
#include "driver/arguments.h"

#include <string_view>

run_arguments read_arguments(int argc, char* argv[])
{
    run_arguments given;
    bool options = true;
    bool asked_help = false, asked_version = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // The size test lets a lone "-" through as a path; after "--" even "--help" is one.
        if (options && word.size() > 1 && word[0] == '-') {
            if (word == "--")
                options = false;
            else if (word == "--help" || word == "-h")
                asked_help = true;
            else if (word == "--version")
                asked_version = true;
            else if (given.unknown == nullptr)
                given.unknown = argv[i];
            continue;
        }
        if (given.input == nullptr)
            given.input = argv[i];
        else if (given.output == nullptr)
            given.output = argv[i];
    }
    // An option not known is an error even beside --help: the run does
    // nothing that the user may not have meant.
    if (given.unknown != nullptr)
        given.request = run_request::unknown_option;
    else if (asked_help)
        given.request = run_request::help;
    else if (asked_version)
        given.request = run_request::version;
    // With no path given, the request is still convert and input stays null, which the caller must
    // test.
    return given;
}

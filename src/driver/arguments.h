// The command line sorted into what the run is asked to do: convert a scene,
// or show the help or the version. Options may stand anywhere until "--";
// a lone "-" is a file name like any other.
#pragma once

enum class run_request { convert, help, version, unknown_option };

struct run_arguments {
    run_request request = run_request::convert;
    const char* input = nullptr;   // the first path, if given
    const char* output = nullptr;  // the second; later ones are ignored
    const char* unknown = nullptr;  // the first option not known
};

run_arguments read_arguments(int argc, char* argv[]);

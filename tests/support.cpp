#include "support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>


namespace test {

scratch_dir::scratch_dir()
{
    static std::mt19937_64 names{std::random_device{}()};
    path = std::filesystem::temp_directory_path() / ("zandrel-test-" + std::to_string(names()));
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

std::string crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

run_result run_binary(const scratch_dir& dir, const std::string& arguments, const std::string& prefix)
{
    std::string out = dir.file("stdout.txt");
    std::string err = dir.file("stderr.txt");
    std::string command = "cd '" + dir.path.string() + "' && " + prefix + " '" ZANDREL_BIN "' " + arguments + " >'" +
                          out + "' 2>'" + err + "'";
    int raw = std::system(command.c_str());
    run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return result;
}

long peak_memory_kib(const scratch_dir& dir, const std::string& scene, const std::string& program,
                     const std::string& output)
{
    std::string out = dir.file("stdout.txt");
    // Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB
    // before it is reused; measured without it, the peak is the program's own.
    std::string command = "cd '" + dir.path.string() + "' && ASAN_OPTIONS=quarantine_size_mb=0 '" MEASURE_RUN "' '" +
                          program + "' '" + scene + "' " + output + " >'" + out + "' 2>'" + dir.file("figures.txt") +
                          "'";
    std::system(command.c_str());
    std::istringstream figures(read_file(dir.file("figures.txt")));
    double wall = 0;
    long peak = 0;
    figures >> wall >> peak;
    return peak;
}

}  // namespace test

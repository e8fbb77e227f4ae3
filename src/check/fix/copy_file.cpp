/*
 * Guards the name a copy is to take, then gets the copy there in two stages. refuse_copy_name only
 * looks and changes nothing on disk. make_file_beside creates the working file and hands back its
 * name, which the caller later passes to put_in_place to rename it over the target, or to
 * remove_made to drop it.
 */
#include "check/fix/copy_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "driver/file_names.h"
#include "driver/map_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

int descriptor_of(std::FILE* file)
{
#ifdef _WIN32
    return _fileno(file);
#else
    return fileno(file);
#endif
}

// A file created here and now, or -1 when one of that name exists already.
int create_new(const std::string& name, bool readable)
{
#ifdef _WIN32
    int fd = -1;
    const int access = readable ? _O_RDWR : _O_WRONLY;
    const errno_t failed = _wsopen_s(&fd, file_path(name.c_str()).c_str(), access | _O_CREAT | _O_EXCL | _O_BINARY,
                                     _SH_DENYNO, _S_IREAD | _S_IWRITE);
    // The error code is the return value here; it goes into errno because make_file_beside tells a
    // taken name from a real failure there.
    if (failed != 0) {
        errno = failed;
        return -1;
    }
    return fd;
#else
    // O_EXCL makes the test for an existing name and the creation one step, so two runs can't both
    // get the same file.
    return open(name.c_str(), (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

}  // namespace

std::string refuse_copy_name(const char* name, std::FILE* scene, std::FILE* report)
{
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(file_path(name), failed);
    if (std::filesystem::is_directory(status))
        return "is a directory";
    // Tested before the open below, since opening a pipe for reading could wait for a writer.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return "is not a plain file: the copy is made beside its name and put in its place, which only a plain file can take, so no copy is made";
    if (std::FILE* existing = open_file(name, "rb")) {
        // Compares the open files rather than their names, so a link to the scene is caught too.
        const bool scene_itself = is_same_file(scene, descriptor_of(existing));
        std::fclose(existing);
        if (scene_itself)
            return "is the scene itself";
    }
    if (names_console_file(name, report))
        return "is the file the report is written to";
    return "";
}

std::FILE* make_file_beside(const std::string& name, bool readable, std::string& made)
{
    // The copy's own name with a number after it: in its folder, so that it
    // is put in place by a rename within one file system.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // For "out.pov" the first try is "out.pov.fix0.tmp", then "out.pov.fix1.tmp".
        made = name + ".fix" + std::to_string(attempt) + ".tmp";
        errno = 0;
        const int fd = create_new(made, readable);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
#ifdef _WIN32
        std::FILE* file = _fdopen(fd, readable ? "w+b" : "wb");
        // No stream owns the descriptor yet, so it is closed by hand, and before the removal, as
        // Windows may refuse to delete an open file.
        if (file == nullptr)
            _close(fd);
#else
        std::FILE* file = fdopen(fd, readable ? "w+b" : "wb");
        if (file == nullptr)
            close(fd);
#endif
        if (file == nullptr)
            remove_made(made);
        return file;
    }
    // All 1000 names were taken.
    errno = EEXIST;
    return nullptr;
}

bool put_in_place(const std::string& made, const std::string& name)
{
#ifdef _WIN32
    return MoveFileExW(file_path(made.c_str()).c_str(), file_path(name.c_str()).c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
#else
    return std::rename(made.c_str(), name.c_str()) == 0;
#endif
}

void remove_made(const std::string& made)
{
    std::error_code ignored;
    std::filesystem::remove(file_path(made.c_str()), ignored);
}

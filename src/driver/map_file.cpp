#include "driver/map_file.h"

#include "driver/file_names.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

int open_map_file(const char* name)
{
    return name == nullptr ? -1 : open_for_overwrite(name);
}

#ifdef _WIN32

namespace {

HANDLE handle_of(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

// Windows names one file by many paths that its path functions do not
// match up (another drive letter for the same folder, say); the volume
// serial number and file index of the open handles tell.
bool is_same_file(std::FILE* scene, int map)
{
    HANDLE scene_handle = handle_of(_fileno(scene));
    HANDLE map_handle = handle_of(map);
    if (GetFileType(scene_handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!GetFileInformationByHandle(scene_handle, &a) || !GetFileInformationByHandle(map_handle, &b))
        return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool is_disk_file(int map)
{
    return GetFileType(handle_of(map)) == FILE_TYPE_DISK;
}

// Only a file on disk has an identity to compare here; the null device and
// the console have none, and a pipe cannot be named by the map's path.
bool names_console_file(const char* path, std::FILE* console)
{
    if (path == nullptr || console == nullptr)
        return false;
    HANDLE console_handle = handle_of(_fileno(console));
    if (console_handle == INVALID_HANDLE_VALUE || GetFileType(console_handle) != FILE_TYPE_DISK)
        return false;
    HANDLE named = CreateFileW(file_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    bool same = GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(console_handle, &b) &&
                a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

std::size_t write_map_file(int map, const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        int wrote = _write(map, bytes + done, static_cast<unsigned>(count - done));
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
    return done;
}

bool cut_map_file(int map, std::uint64_t length)
{
    return _chsize_s(map, static_cast<__int64>(length)) == 0;
}

bool close_map_file(int map)
{
    return _close(map) == 0;
}

#else

bool is_same_file(std::FILE* scene, int map)
{
    struct stat a, b;
    if (fstat(fileno(scene), &a) != 0 || fstat(map, &b) != 0 || !S_ISREG(a.st_mode))
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_disk_file(int map)
{
    struct stat s;
    return fstat(map, &s) == 0 && S_ISREG(s.st_mode);
}

bool names_console_file(const char* path, std::FILE* console)
{
    struct stat named, out, null_device;
    if (path == nullptr || console == nullptr || stat(path, &named) != 0 || fstat(fileno(console), &out) != 0)
        return false;
    if (named.st_dev != out.st_dev || named.st_ino != out.st_ino)
        return false;
    return !(S_ISCHR(named.st_mode) && stat("/dev/null", &null_device) == 0 && null_device.st_rdev == named.st_rdev);
}

std::size_t write_map_file(int map, const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        ssize_t wrote = write(map, bytes + done, count - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
    return done;
}

bool cut_map_file(int map, std::uint64_t length)
{
    return ftruncate(map, static_cast<off_t>(length)) == 0;
}

bool close_map_file(int map)
{
    return close(map) == 0;
}

#endif

#include "driver/map_file.h"

#include "driver/file_names.h"

#ifdef _WIN32
#include <io.h>
#include <string_view>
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

// A name in the device namespace (\\.\pipe\x, \\?\COM1) or a pipe of another
// machine (\\host\pipe\x): opening one to learn its identity would take
// the pipe's connection or the device, and neither is a file on disk.
bool names_device(const char* path)
{
    auto slash = [](char c) { return c == '\\' || c == '/'; };
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string_view name = path;
    if (name.size() < 4 || !slash(name[0]) || !slash(name[1]))
        return false;
    if ((name[2] == '.' || name[2] == '?') && slash(name[3])) {
        std::string_view rest = name.substr(4);
        bool drive = rest.size() >= 2 && rest[1] == ':';
        bool unc = rest.size() >= 4 && lower(rest[0]) == 'u' && lower(rest[1]) == 'n' && lower(rest[2]) == 'c' &&
                   slash(rest[3]);
        return !drive && !unc;
    }
    std::size_t host_end = 2;
    while (host_end < name.size() && !slash(name[host_end]))
        ++host_end;
    std::string_view share = name.substr(host_end);
    return share.size() >= 6 && lower(share[1]) == 'p' && lower(share[2]) == 'i' && lower(share[3]) == 'p' &&
           lower(share[4]) == 'e' && slash(share[5]);
}

// Only a file on disk has an identity to compare here; the null device and
// the console have none, and a pipe cannot be the console's disk file.
bool names_console_file(const char* path, std::FILE* console)
{
    if (path == nullptr || console == nullptr || names_device(path))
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

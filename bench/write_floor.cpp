// The floor of a command that replaces a file: a process of its own that writes the bytes of SOURCE
// beside TARGET, syncs them, renames them over TARGET and syncs the folder, as the atomic writer
// does, and nothing else: no Qt, no parse.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool readAll(const char *path, std::vector<char> &bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[1 << 16];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    ::close(fd);
    return count == 0;
}

bool writeAll(int fd, const std::vector<char> &bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += size_t(count);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_floor SOURCE TARGET\n");
        return 2;
    }
    std::vector<char> bytes;
    if (!readAll(argv[1], bytes))
        return 1;
    const std::string target = argv[2];
    const std::string temporary = target + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    const bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), target.c_str()) != 0)
        return 1;
    const std::string folder = target.substr(0, target.find_last_of('/') + 1) + ".";
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 1;
    ::fsync(folderFd);
    ::close(folderFd);
    return 0;
}

/*
 * Forces a written file and then its directory entry to disk, opening each read-only and calling
 * fsync; open or sync failures are passed over.
 */
#include "platform/isam/durable.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zolvar::platform::isam {

void syncFileAndDirectory(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part, so its directory is the working one.
    if (dir.empty())
        dir = std::filesystem::current_path();
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace zolvar::platform::isam

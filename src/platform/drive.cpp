/*
 * Works out what kind of storage a directory lives on from mount table text. Each mountinfo line
 * is split into words, its mount point is unescaped and tested as a path prefix of the directory,
 * and the longest matching mount supplies the file-system type and device number. The type alone
 * decides CD-ROM, network and RAM disks; otherwise a probe (by default the sysfs removable flag)
 * tells removable from fixed. driveType maps a drive letter through HostPaths, resolves symlinks,
 * and feeds this process's live mountinfo into the same parser.
 */
#include "platform/drive.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace zolvar::platform {

namespace fs = std::filesystem;

namespace {

// Mount points in mountinfo escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMount(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded, as one byte built from three
        // 3-bit groups: \040 gives 32, a blank. Any other backslash is copied as is.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string_view oct = s.substr(i + 1, 3);
            if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>(((oct[0] - '0') << 6) | ((oct[1] - '0') << 3) | (oct[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

bool isNetworkFs(std::string_view type)
{
    static constexpr std::string_view kNetwork[] = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
        "fuse.sshfs", "sshfs", "fuse.glusterfs", "fuse.ceph", "davfs", "fuse.davfs2", "fuse.rclone",
    };
    for (const std::string_view n : kNetwork)
        if (type == n)
            return true;
    return false;
}

// True when prefix is mount point of path: equal, or path continues below it.
bool isUnder(const std::string& path, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return true;
    if (path.compare(0, mountPoint.size(), mountPoint) != 0)
        return false;
    // The character after the prefix must be a separator, so mount point /mnt/data holds
    // /mnt/data/x but not /mnt/data2.
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

bool readFlag(const fs::path& file)
{
    std::ifstream in(file);
    int value = 0;
    // False when the file is missing or unreadable, or holds anything but the number 1.
    return in >> value && value == 1;
}

} // namespace

bool sysfsRemovable(unsigned major, unsigned minor)
{
    const fs::path dev = fs::path("/sys/dev/block") / (std::to_string(major) + ":" + std::to_string(minor));
    std::error_code ec;
    if (fs::exists(dev / "removable", ec))
        return readFlag(dev / "removable");
    // A partition has no flag of its own; its disk is the directory above it.
    const fs::path real = fs::canonical(dev, ec);
    if (ec)
        return false;
    return readFlag(real.parent_path() / "removable");
}

DriveType driveTypeFromMounts(std::string_view mountinfo, const fs::path& dir, const RemovableProbe& removable)
{
    const std::string path = dir.lexically_normal().generic_string();
    std::string bestPoint;
    std::string bestType;
    unsigned bestMajor = 0;
    unsigned bestMinor = 0;
    bool found = false;

    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        // Field 2 is major:minor and field 4 is the mount point. After the optional fields, a lone
        // "-" is followed by the file-system type. Lines that are too short or have nothing after
        // the dash are skipped.
        if (w.size() < 7)
            continue;
        std::size_t dash = 6;
        while (dash < w.size() && w[dash] != "-")
            ++dash;
        if (dash + 1 >= w.size())
            continue;
        const std::string point = unescapeMount(w[4]);
        if (!isUnder(path, point))
            continue;
        // Later lines mount over earlier ones at the same point, so ">=" keeps the last.
        if (found && point.size() < bestPoint.size())
            continue;
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(w[2].c_str(), "%u:%u", &major, &minor) != 2)
            continue;
        bestPoint = point;
        bestType = w[dash + 1];
        bestMajor = major;
        bestMinor = minor;
        found = true;
    }
    if (!found)
        return DriveType::Unknown;
    // The type checks return before the removable probe, so a CD or network mount never reaches
    // the probe.
    if (bestType == "iso9660" || bestType == "udf")
        return DriveType::CdRom;
    if (isNetworkFs(bestType))
        return DriveType::Remote;
    if (bestType == "tmpfs" || bestType == "ramfs")
        return DriveType::RamDisk;
    // Device number 0 is a file system without a block device (overlay, fuse, proc): fixed.
    if (bestMajor != 0 && removable && removable(bestMajor, bestMinor))
        return DriveType::Removable;
    return DriveType::Fixed;
}

DriveType driveType(const HostPaths& paths, char letter)
{
    const auto dir = paths.drive(letter);
    std::error_code ec;
    if (!dir || !fs::is_directory(*dir, ec))
        return DriveType::NoRootDir;
    // Symlinks are resolved so that the mount holding the real directory is matched, not the one
    // holding the link.
    const fs::path real = fs::canonical(*dir, ec);
    if (ec)
        return DriveType::NoRootDir;
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return DriveType::Unknown;
    std::stringstream text;
    text << in.rdbuf();
    return driveTypeFromMounts(text.str(), real);
}

} // namespace zolvar::platform

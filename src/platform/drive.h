#pragma once

// The kind of drive a data path lies on. The program refuses to keep its data on a removable
// disk or a CD-ROM: a disk pulled out in the middle of a write loses the year's data. On this
// host a drive letter is a directory named in the settings section "Drives" (see HostPaths),
// and its kind comes from the mount that holds that directory.

#include "platform/hostpath.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace zolvar::platform {

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

/** Whether the block device major:minor is removable (a USB stick, a card reader). */
using RemovableProbe = std::function<bool(unsigned major, unsigned minor)>;

/** Reads /sys/dev/block/MAJ:MIN/removable (or its parent device's for a partition). */
bool sysfsRemovable(unsigned major, unsigned minor);

/**
 * The kind of the mount that holds dir, from the text of a mountinfo file (the format of
 * /proc/self/mountinfo): the mount point that is the longest prefix of dir decides.
 * iso9660 and udf are CD-ROMs; nfs, cifs, smb3, sshfs, 9p and the other network file systems
 * are Remote; tmpfs and ramfs are RamDisk; a block device that the probe calls removable is
 * Removable; everything else is Fixed. Unknown when no mount matches.
 */
DriveType driveTypeFromMounts(std::string_view mountinfo, const std::filesystem::path& dir,
                              const RemovableProbe& removable = sysfsRemovable);

/**
 * The kind of the drive of a Windows-style root such as "D:\" (only the letter counts):
 * NoRootDir when the letter is not mapped in "Drives" or its directory does not exist,
 * otherwise the kind of the mount that holds the directory (read from /proc/self/mountinfo).
 */
DriveType driveType(const HostPaths& paths, char letter);

} // namespace zolvar::platform

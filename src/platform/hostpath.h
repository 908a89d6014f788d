#pragma once

// The program names its files the Windows way: "\" between directories, drive letters,
// any letter case ("DATA2008\ASSORT.DAT", "\assort.dat", "zolvar.INI"). This host keeps a
// case-sensitive file system, so every name is turned into a host path here: an existing file
// or directory is found whatever the letter case of each component, the way Windows finds it,
// and a new one gets the name as written.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zolvar::platform {

/**
 * Turns the program's Windows-style file names (Windows-1251 text) into host paths.
 *
 * - A relative name and a name starting with "\" both resolve under the working directory:
 *   the working directory stands for the current drive, so "\TEMPLST.DAT" and "TEMPLST.DAT"
 *   are the same file.
 * - "X:..." resolves under the host directory mapped to drive X (mapDrive(), filled from the
 *   settings section "Drives"); an unmapped letter does not exist.
 * - "." and ".." components are honoured lexically; empty components (doubled "\") are skipped.
 */
class HostPaths {
public:
    explicit HostPaths(std::filesystem::path workDir);

    const std::filesystem::path& workDir() const { return m_workDir; }

    /** Map drive letter X (either case) to a host directory; a relative one is taken under the
     *  working directory. */
    void mapDrive(char letter, const std::filesystem::path& hostDir);
    /** The host directory of a drive letter, or nullopt when it is not mapped. */
    std::optional<std::filesystem::path> drive(char letter) const;

    /** The host path of a Windows-style name; nullopt when it names an unmapped drive. Each
     *  component that exists under another letter case is replaced by the name on disk; from
     *  the first component that does not exist on, the components are kept as written. */
    std::optional<std::filesystem::path> resolve(std::string_view windowsName) const;

    /** The host path of a Windows-style name, or a path that cannot exist for an unmapped
     *  drive (so that opening fails with "path not found" rather than touching the wrong
     *  directory). */
    std::filesystem::path resolveOrMissing(std::string_view windowsName) const;

private:
    std::filesystem::path m_workDir;
    std::map<char, std::filesystem::path> m_drives;
};

/** The entry of directory dir whose name equals name (Windows-1251) regardless of letter case,
 *  the exact spelling preferred; nullopt when there is none or dir cannot be read. */
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& dir, std::string_view name);

/** Windows-1251 text as a host file name component (UTF-8). */
std::filesystem::path hostName(std::string_view cp1251);

} // namespace zolvar::platform

/*
 * Turns Windows-style names into host paths. resolve starts at the working directory or a mapped
 * drive directory and walks each component. While the path so far exists, each component is
 * matched case-insensitively in Windows-1251 through findNoCase; after the first missing one, the
 * rest are appended as written. Drive letters are kept upper-case in the map that mapDrive fills.
 */
#include "platform/hostpath.h"

#include "platform/codepage.h"

#include <system_error>

namespace zolvar::platform {

namespace fs = std::filesystem;

namespace {

// A path below a directory that is never created: an unmapped drive "exists" nowhere.
const fs::path kNoSuchDrive = "/nonexistent-zolvar-drive";

char upperLetter(char c)
{
    // Only ASCII letters are folded, so 'd' and 'D' share one map entry.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

fs::path hostName(std::string_view cp1251)
{
    return fs::path(cp1251::toUtf8(cp1251));
}

std::optional<fs::path> findNoCase(const fs::path& dir, std::string_view name)
{
    std::error_code ec;
    const fs::path exact = dir / hostName(name);
    // symlink_status makes a dangling symlink with the exact name count as found.
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    const std::string wanted = cp1251::upper(name);
    fs::directory_iterator it(dir, ec);
    if (ec)
        return std::nullopt;
    // The first entry in directory order whose upper-cased name matches wins; a read error midway
    // gives nullopt rather than a partial answer.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::nullopt;
        const std::string entry = cp1251::fromUtf8(it->path().filename().string());
        if (cp1251::upper(entry) == wanted)
            return it->path();
    }
    return std::nullopt;
}

HostPaths::HostPaths(fs::path workDir)
    : m_workDir(std::move(workDir))
{
}

void HostPaths::mapDrive(char letter, const fs::path& hostDir)
{
    // A relative directory is fixed under the working directory at mapping time; mapping the same
    // letter again replaces the old entry.
    m_drives[upperLetter(letter)] = hostDir.is_absolute() ? hostDir : m_workDir / hostDir;
}

std::optional<fs::path> HostPaths::drive(char letter) const
{
    const auto it = m_drives.find(upperLetter(letter));
    if (it == m_drives.end())
        return std::nullopt;
    return it->second;
}

std::optional<fs::path> HostPaths::resolve(std::string_view name) const
{
    fs::path current = m_workDir;
    if (name.size() >= 2 && isLetter(name[0]) && name[1] == ':') {
        const auto mapped = drive(name[0]);
        if (!mapped)
            return std::nullopt;
        current = *mapped;
        name.remove_prefix(2);
    }

    bool existing = true;
    std::error_code ec;
    std::size_t start = 0;
    // The "<=" lets the part after the last separator be processed; an empty name leaves the
    // starting directory unchanged.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // Against the absolute directory: the parent of a relative working directory "w"
            // is the current directory, not an empty path, and ".." of "/" stays "/".
            current = fs::absolute(current, ec).lexically_normal();
            if (!current.has_filename())
                current = current.parent_path();
            if (current.has_relative_path())
                current = current.parent_path();
            // Stepping up can leave the missing part of the path, so existence is checked again,
            // and case lookup resumes when the parent is a directory.
            existing = fs::is_directory(current, ec);
            continue;
        }
        if (existing) {
            if (const auto found = findNoCase(current, part)) {
                current = *found;
                continue;
            }
            existing = false;
        }
        // Example: "DATA2008\NEW.DAT" with directory data2008 present but no such file gives
        // workDir/data2008/NEW.DAT.
        current /= hostName(part);
    }
    return current;
}

fs::path HostPaths::resolveOrMissing(std::string_view name) const
{
    if (auto p = resolve(name))
        return *p;
    // The whole name, drive prefix included, goes below the never-created directory.
    return kNoSuchDrive / hostName(name);
}

} // namespace zolvar::platform

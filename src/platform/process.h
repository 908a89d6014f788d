#pragma once

// Starting other programs by the command lines the program composes the Windows way
// ("Rar.exe a -wC:\ ljpd@rzvrozc.dls A:\d2008 data2008\*.*", "newyear.exe "). On this host
// the program name loses its ".exe" and is looked up without regard to letter case, paths
// written with "\" and drive letters become host paths, and the program is started detached:
// the caller does not wait for it (the backup ends this program right after the start).

#include "platform/hostpath.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::platform {

/** A command line turned into what this host can run. */
struct HostCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments; ///< UTF-8
};

/** The words of a command line: split at blanks; double quotes group blanks into a word and
 *  are removed. */
std::vector<std::string> splitCommandLine(std::string_view commandLine);

/**
 * The host executable for a Windows program name: a trailing ".exe" (any case) is dropped; a
 * name with a "\" or a drive letter is resolved as a path; a bare name is searched, without
 * regard to letter case, first in extraDirs (the program's own directory and its helper
 * scripts), then in the directories of PATH. nullopt when no executable file is found.
 */
std::optional<std::filesystem::path> findProgram(std::string_view name, const HostPaths& paths,
                                                 const std::vector<std::filesystem::path>& extraDirs);

/**
 * One argument as the host program needs it. Switches ("-x...") and plain words stay as they
 * are. A word with a drive letter ("A:\d2008") goes through the drive map; an unmapped drive
 * gives a path under a directory that does not exist, so the started program reports it. A
 * word with "\" ("data2008\*.*") is a path relative to workDir: existing components get their
 * spelling on disk, the rest (wildcards too) stays as written, and the result stays relative.
 */
std::string hostArgument(std::string_view word, const HostPaths& paths, const std::filesystem::path& workDir);

/** Translate a whole command line (Windows-1251); nullopt with error (UTF-8) set when the
 *  line is empty or its program cannot be found. */
std::optional<HostCommand> hostCommand(std::string_view commandLine, const HostPaths& paths,
                                       const std::filesystem::path& workDir,
                                       const std::vector<std::filesystem::path>& extraDirs, std::string* error);

/** What a start did: started, or the reason it could not (UTF-8, for the user). */
struct StartResult {
    bool started = false;
    std::string error;
};

/**
 * Start a command line (Windows-1251) as a separate process in workDir without waiting for it.
 * The started program outlives this one.
 */
StartResult startDetached(std::string_view commandLine, const HostPaths& paths, const std::filesystem::path& workDir,
                          const std::vector<std::filesystem::path>& extraDirs = {});

/** The directories searched before PATH for a program started from the binary in binDir:
 *  binDir itself, the project's helper scripts (binDir/scripts, binDir/../scripts) and, for the
 *  installed program, binDir/../share/zolvar. */
std::vector<std::filesystem::path> helperDirectories(const std::filesystem::path& binDir);

} // namespace zolvar::platform

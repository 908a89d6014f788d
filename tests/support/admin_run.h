#pragma once

// zolvar-admin as the administrator runs it: the real binary in a real working directory, its
// standard input from a text, its output and exit code collected.

#include <filesystem>
#include <string>
#include <vector>

namespace zolvar::test {

struct AdminRun {
    int exitCode;
    std::string out;
    std::string err;
};

/** A shell word that stands for s exactly. */
std::string shellQuoted(const std::string& s);

/** The lines of a text. */
std::vector<std::string> linesOf(const std::string& text);

/** Run `admin` (the binary's path) with `args` (already shell words) in `workDir`, `input` on
 *  its standard input; `scratch` holds the files of the redirections; `shellPrefix` goes before
 *  the command (e.g. "umask 077; "). */
AdminRun runAdmin(const std::string& admin, const std::filesystem::path& workDir, const std::string& args,
                  const std::string& input, const std::filesystem::path& scratch, const std::string& shellPrefix = {});

} // namespace zolvar::test

/*
 * Runs an administrator binary through the shell in a given working directory, with a text fed to
 * its standard input. Its exit code, standard output and standard error are collected through
 * files in a scratch directory. shellQuoted turns each path into one shell word, and linesOf
 * splits the collected output into lines.
 */
#include "support/admin_run.h"

#include "support/test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

namespace zolvar::test {

std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> l;
    std::istringstream in(text);
    // getline drops each newline, and a final newline adds no empty line.
    for (std::string line; std::getline(in, line);)
        l.push_back(line);
    return l;
}

AdminRun runAdmin(const std::string& admin, const std::filesystem::path& workDir, const std::string& args,
                  const std::string& input, const std::filesystem::path& scratch, const std::string& shellPrefix)
{
    writeFile(scratch / "in", input);
    // args and shellPrefix go into the command as they are, unquoted.
    const std::string cmd = "cd " + shellQuoted(workDir.string()) + " && " + shellPrefix + shellQuoted(admin) + " " + args + " < " +
                            shellQuoted((scratch / "in").string()) + " > " + shellQuoted((scratch / "out").string()) +
                            " 2> " + shellQuoted((scratch / "err").string());
    const int status = std::system(cmd.c_str());
    // The exit code is -1 when the shell did not exit normally, for example when it was killed by
    // a signal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(scratch / "out"), readFile(scratch / "err")};
}

} // namespace zolvar::test

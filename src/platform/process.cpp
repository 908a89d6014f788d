/*
 * Turns a Windows-style command line into a host program and its arguments, then starts it without
 * waiting. startDetached calls hostCommand, which splits the line with splitCommandLine, finds the
 * program with findProgram and rewrites each later word with hostArgument. findProgram treats a
 * name with a separator or a drive letter as a path; any other name is searched for in extraDirs
 * and then in PATH. The only outside state read is the PATH variable.
 */
#include "platform/process.h"

#include "platform/codepage.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace zolvar::platform {

namespace fs = std::filesystem;

namespace {

bool hasDriveLetter(std::string_view w)
{
    // w[0] is read only when the word is non-empty, and w[1] only after the size check passes, so
    // "", "C" and "C:" are all handled.
    const unsigned char c = w.empty() ? 0 : static_cast<unsigned char>(w[0]);
    return w.size() >= 2 && w[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

bool isExecutableFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

std::string dropExe(std::string_view name)
{
    std::string n(name);
    // The size must be over 4, so ".exe" alone stays as it is, while "Rar.EXE" becomes "Rar"
    // because the suffix is compared lower-cased.
    if (n.size() > 4 && cp1251::lower(n.substr(n.size() - 4)) == ".exe")
        n.resize(n.size() - 4);
    return n;
}

// A path on a drive letter that "Drives" does not map: somewhere that cannot exist, so the
// started program fails on it with its own clear message instead of writing elsewhere.
fs::path missingDrivePath(std::string_view word)
{
    // Drops the letter and colon: "q:\\data\\x" gives "data/x". Leading slashes are stripped
    // because a rooted right side of fs::path operator/ would replace the prefix.
    std::string rest(word.substr(2));
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    while (!rest.empty() && rest.front() == '/')
        rest.erase(rest.begin());
    return fs::path("/nonexistent-drive-" + std::string(1, cp1251::toUpper(word[0]))) / hostName(rest);
}

} // namespace

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool inQuotes = false;
    bool any = false;
    // A quote toggles grouping and counts as content, so `""` yields an empty word. `ab"c d"e`
    // yields the single word `abc de`.
    for (const char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

std::optional<fs::path> findProgram(std::string_view name, const HostPaths& paths, const std::vector<fs::path>& extraDirs)
{
    const std::string bare = dropExe(name);
    if (bare.empty())
        return std::nullopt;
    // A name with a separator or a drive is resolved only as a path and is never searched for in
    // the directories.
    if (bare.find('\\') != std::string::npos || bare.find('/') != std::string::npos || hasDriveLetter(bare)) {
        if (auto p = paths.resolve(bare); p && isExecutableFile(*p))
            return p;
        // A full name given with ".exe" may exist here with it.
        if (auto p = paths.resolve(name); p && isExecutableFile(*p))
            return p;
        return std::nullopt;
    }
    // extraDirs come before PATH entries. PATH is split at ':', and empty entries are skipped, so
    // "a::b" gives a and b.
    std::vector<fs::path> dirs = extraDirs;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string_view dir = rest.substr(0, colon);
            if (!dir.empty())
                dirs.emplace_back(std::string(dir));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const fs::path& dir : dirs) {
        // Each directory is tried with the name without ".exe" before the name as written, and the
        // first executable hit wins.
        for (const std::string& candidate : {bare, std::string(name)}) {
            if (auto p = findNoCase(dir, candidate); p && isExecutableFile(*p))
                return p;
        }
    }
    return std::nullopt;
}

std::string hostArgument(std::string_view word, const HostPaths& paths, const fs::path& workDir)
{
    // Empty words and switches bypass path mapping and are only converted to UTF-8.
    if (word.empty() || word[0] == '-')
        return cp1251::toUtf8(word);
    if (hasDriveLetter(word)) {
        if (const auto p = paths.resolve(word))
            return p->string();
        return missingDrivePath(word).string();
    }
    if (word.find('\\') == std::string_view::npos)
        return cp1251::toUtf8(word);
    // A HostPaths rooted at workDir resolves the word relative to it, matching existing components
    // without regard to case.
    const HostPaths here(workDir);
    const auto p = here.resolve(word);
    if (!p)
        return cp1251::toUtf8(word);
    const fs::path relative = p->lexically_relative(workDir);
    // The prefix test rfind("..", 0) keeps the relative form unless it climbs out of workDir or is
    // empty; in that case the absolute path is returned.
    if (!relative.empty() && relative.native().rfind("..", 0) != 0)
        return relative.string();
    return p->string();
}

std::optional<HostCommand> hostCommand(std::string_view line, const HostPaths& paths, const fs::path& workDir,
                                       const std::vector<fs::path>& extraDirs, std::string* error)
{
    const std::vector<std::string> words = splitCommandLine(line);
    // The error text goes out only through a non-null pointer, and callers passing null still get
    // nullopt.
    if (words.empty()) {
        if (error)
            *error = "Пустая командная строка";
        return std::nullopt;
    }
    auto program = findProgram(words[0], paths, extraDirs);
    if (!program) {
        if (error)
            *error = "Программа " + cp1251::toUtf8(words[0]) + " не найдена";
        return std::nullopt;
    }
    HostCommand cmd;
    cmd.program = *program;
    for (std::size_t i = 1; i < words.size(); ++i)
        cmd.arguments.push_back(hostArgument(words[i], paths, workDir));
    return cmd;
}

StartResult startDetached(std::string_view line, const HostPaths& paths, const fs::path& workDir,
                          const std::vector<fs::path>& extraDirs)
{
    StartResult result;
    const auto cmd = hostCommand(line, paths, workDir, extraDirs, &result.error);
    // hostCommand has already put the reason in result.error, and started stays false.
    if (!cmd)
        return result;
    QStringList args;
    for (const std::string& a : cmd->arguments)
        args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(cmd->program.string()));
    process.setArguments(args);
    process.setWorkingDirectory(QString::fromStdString(workDir.string()));
    qint64 pid = 0;
    // The child is started detached, so destroying the local QProcess does not end it.
    if (!process.startDetached(&pid)) {
        result.error = "Не удалось запустить " + cmd->program.string() + ": " + process.errorString().toStdString();
        return result;
    }
    result.started = true;
    return result;
}

std::vector<fs::path> helperDirectories(const fs::path& binDir)
{
    // The last one is the installed layout: the programs in /usr/bin, their helpers in
    // /usr/share/zolvar (relative, so a package unpacked elsewhere finds them too).
    return {binDir, binDir / "scripts", binDir.parent_path() / "scripts", binDir.parent_path() / "share" / "zolvar"};
}

} // namespace zolvar::platform

/*
 * Prepares a working directory for first use by creating only what is absent and never touching
 * what exists. initWorkingDirectory makes the directory, then the four folders, then the four text
 * files, then installs the default templates, and stops at the first step that fails. Existence is
 * checked with platform::findNoCase, so a file or folder spelled in another letter case counts as
 * present. fail is the shared exit that fills the optional error text and yields false.
 */
#include "app/working_directory.h"

#include "platform/hostpath.h"
#include "templates/default_templates.h"

#include <fstream>
#include <system_error>

namespace zolvar::app {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

bool writeIfMissing(const fs::path& dir, const std::string& name, const std::string& content, std::string* error)
{
    // An existing file of any letter case is kept as it is, even when its content differs.
    if (platform::findNoCase(dir, name))
        return true;
    std::ofstream out(dir / name, std::ios::binary);
    out << content;
    out.close();
    // The stream is checked only after close, so a failure while flushing counts as well as a
    // failure to open.
    if (!out)
        return fail(error, "cannot write " + (dir / name).string());
    return true;
}

std::string envText(const char* set)
{
    // The environment of one template set; the start-up copies the chosen one over
    // zolvar.env at every login.
    return std::string("; Zolvar environment for the template set ") + set + "\r\nTEMPLATES=" + set + "\r\n";
}

} // namespace

bool initWorkingDirectory(const fs::path& dir, std::string* error)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return fail(error, "cannot create " + dir.string() + ": " + ec.message());
    for (const char* folder : {"TEMPLATE", "TEMPLAT1", "IMPORT", "EXPORT"}) {
        if (platform::findNoCase(dir, folder))
            continue;
        fs::create_directory(dir / folder, ec);
        if (ec)
            return fail(error, "cannot create " + (dir / folder).string() + ": " + ec.message());
    }
    // The && chain stops at the first file that cannot be written, and error keeps that file's
    // message.
    if (!(writeIfMissing(dir, "zolvar0.env", envText("TEMPLATE"), error) &&
          writeIfMissing(dir, "zolvar1.env", envText("TEMPLAT1"), error) &&
          writeIfMissing(dir, "zolvar.env", envText("TEMPLATE"), error) &&
          writeIfMissing(dir, "read1st.txt", "", error)))
        return false;
    const templates::InstallResult installed = templates::installDefaultTemplates(dir);
    if (!installed.error.empty())
        return fail(error, installed.error);
    return true;
}

} // namespace zolvar::app

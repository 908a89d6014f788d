#pragma once

// The templates a new working directory starts with, in both template sets.

#include <filesystem>
#include <string>
#include <vector>

namespace zolvar::templates {

/** One default template: its file name and its text in UTF-8 (frames as box drawing). */
struct DefaultTemplate {
    const char* fileName;
    const char* utf8;
};

/** The sales invoice, sales register, receipt document, receipt register, incoming and
 *  outgoing cash orders and list of money movements, in that order. */
const std::vector<DefaultTemplate>& defaultTemplates();

/** A default template as stored in a template set: Windows-1251 with "\r\n" line ends; frames
 *  as the report font's bytes for "TEMPLATE", as "-", "|" and "+" for "TEMPLAT1". */
std::string templateFileBytes(const DefaultTemplate& t, const std::string& templateSet);

struct InstallResult {
    int written = 0;   ///< files created
    int kept = 0;      ///< files already there, left as the user has them
    std::string error; ///< UTF-8; empty on success
};

/**
 * Put the default templates into the "TEMPLATE" and "TEMPLAT1" folders of a working
 * directory (found whatever their letter case, created when missing). A template file that
 * already exists is kept: the user may have edited it.
 */
InstallResult installDefaultTemplates(const std::filesystem::path& workdir);

} // namespace zolvar::templates

#pragma once

// A template file read line by line the way the text-file driver reads it: records of one
// line of up to 255 characters (platform/text_file.h: a template saved as UTF-8 is read as
// the same Windows-1251 text). The file is read once, forward; the engine keeps the detail
// line it repeats, so nothing is read twice.

#include "platform/text_file.h"

#include <filesystem>
#include <string>

namespace zolvar::templates {

/** Longest template line; the rest of a longer line is dropped. */
inline constexpr std::size_t kMaxTemplateLine = platform::kTextLineLimit;

class TemplateFile {
public:
    TemplateFile() = default;
    ~TemplateFile();
    TemplateFile(const TemplateFile&) = delete;
    TemplateFile& operator=(const TemplateFile&) = delete;

    /**
     * Open a file of a template folder by its name (Windows-1251), the letter case of the name
     * not mattering (as on the systems the templates come from). Returns 0, or the driver's
     * error code: 2 no such file (also for a name with a folder separator in it), 3 no such
     * folder, 5 access denied (also for a folder of that name).
     */
    int open(const std::filesystem::path& dir, const std::string& name);

    /** The next line without its line end ("\r\n" or "\n"), cut at 255; false at the end. */
    bool next(std::string& line);

    void close();

private:
    platform::TextFileReader m_reader;
};

/** The file-system error code of open() as the driver's code. */
int templateOpenError(int errnoValue);

} // namespace zolvar::templates

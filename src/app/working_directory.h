#pragma once

// What a fresh working directory needs besides the firm record: the environment files that
// the start-up copies over each other, the news file, and the template and exchange folders.
// zolvar-admin's "init" calls this after it has made FIRMA.

#include <filesystem>
#include <string>

namespace zolvar::app {

/**
 * Create in dir whatever of these is missing: "zolvar0.env" and "zolvar1.env" (one for each
 * template set), "zolvar.env" (a copy of "zolvar0.env"), an empty "read1st.txt", and the
 * folders "TEMPLATE", "TEMPLAT1", "IMPORT" and "EXPORT", and the default templates in both
 * template folders. Existing files are left as they are, whatever their letter case. False with error (UTF-8) set when something cannot be made.
 */
bool initWorkingDirectory(const std::filesystem::path& dir, std::string* error = nullptr);

} // namespace zolvar::app

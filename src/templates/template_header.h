#pragma once

// The first line of a template file names the template and may set its font size and page
// orientation: characters 1-5 are free (a leading "." keeps the line from being printed),
// "FONT" in characters 6-9 announces the size in 10-11 and the landscape flag in 13, and the
// title follows.

#include <string>
#include <string_view>

namespace zolvar::templates {

struct TemplateHeader {
    int fontSize = 0; ///< 0 when the header gives none
    bool landscape = false;
    std::string title; ///< Windows-1251, up to 120 characters, trailing blanks removed
};

/**
 * Read a header line (Windows-1251). With "FONT" in characters 6-9: the size from characters
 * 10-11 (below 6, above 14 or not a number gives 10), landscape when character 13 is "1", the
 * title from character 15; otherwise the title from character 6.
 */
TemplateHeader parseTemplateHeader(std::string_view line);

} // namespace zolvar::templates

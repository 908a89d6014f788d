/*
 * Turns a template's first line into its font size, landscape flag and title, reading fixed
 * character columns.
 */
#include "templates/template_header.h"

#include "runtime/fixed_string.h"

namespace zolvar::templates {

namespace {

std::string_view from(std::string_view s, std::size_t pos)
{
    // A start past the end gives an empty view instead of letting substr throw std::out_of_range,
    // so a line shorter than the title column yields an empty title.
    return pos < s.size() ? s.substr(pos) : std::string_view();
}

} // namespace

TemplateHeader parseTemplateHeader(std::string_view line)
{
    TemplateHeader h;
    std::string_view title = from(line, 5);
    if (line.size() >= 9 && line.substr(5, 4) == "FONT") {
        int size = 0;
        for (std::size_t i = 9; i < 11 && i < line.size(); ++i) {
            const char c = line[i];
            // A digit is appended to the size and a blank leaves it as it is. Anything else drives
            // the size far below 6, so the fallback of 10 applies: " 9" gives 9, "12" gives 12,
            // "x9" gives 10.
            size = c == ' ' ? size : (c >= '0' && c <= '9' ? size * 10 + (c - '0') : -1000);
        }
        h.fontSize = size < 6 || size > 14 ? 10 : size;
        // A landscape flag above 1 is taken as 0.
        h.landscape = line.size() > 12 && line[12] == '1';
        title = from(line, 14);
    }
    h.title = std::string(runtime::clip(title.substr(0, 120)));
    return h;
}

} // namespace zolvar::templates

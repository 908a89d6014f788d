/*
 * Cuts a report's lines into pages and picks the sheet they go on, reading only the report and its
 * format.
 */
#include "preview/page_layout.h"

#include "runtime/fixed_string.h"

#include <algorithm>

namespace zolvar::preview {

std::vector<PageLines> layoutPages(const runtime::Report& report)
{
    const std::size_t perPage = static_cast<std::size_t>(runtime::linesPerPage(report.format()));
    std::vector<PageLines> pages(1);
    for (const std::string& line : report.lines()) {
        if (line == runtime::kPageBreak) {
            if (!pages.back().empty())
                pages.emplace_back();
            continue;
        }
        if (pages.back().size() >= perPage)
            pages.emplace_back();
        pages.back().emplace_back(runtime::clip(line));
    }
    // A trailing break leaves an empty last page; it goes, but an empty report keeps its one page.
    if (pages.size() > 1 && pages.back().empty())
        pages.pop_back();
    return pages;
}

SheetSize sheetSize(const runtime::ReportFormat& format)
{
    const double across = std::max(0, format.xpos) + std::max(1, format.width);
    const double down = std::max(0, format.ypos) + std::max(1, format.height);
    const SheetSize a4 = format.landscape ? SheetSize{297, 210} : SheetSize{210, 297};
    if (across <= a4.width && down <= a4.height)
        return a4;
    // For example xpos 10 and width 300 give across 310, past 210, so the sheet is 320 wide.
    return {across + std::max(0, format.xpos), down + std::max(0, format.ypos)};
}

} // namespace zolvar::preview

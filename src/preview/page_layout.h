#pragma once

// The pages of a report: its lines cut where the report breaks its pages itself (a kPageBreak
// line) and wherever a page is full (runtime::linesPerPage), and the sheet the pages go on.

#include "runtime/report.h"

#include <string>
#include <vector>

namespace zolvar::preview {

/** The lines of one page, Windows-1251, trailing blanks removed. */
using PageLines = std::vector<std::string>;

/**
 * The report's lines as pages. A kPageBreak line ends the page it is on; one that comes on a
 * page still empty (right after a full page, or after another break) makes no blank page, so a
 * report that breaks its pages after linesPerPage lines itself gets no empty page between
 * them. A report without lines is one empty page: the preview always has a page to show.
 */
std::vector<PageLines> layoutPages(const runtime::Report& report);

/** The sheet a page is printed on, millimetres, as it lies (width across in landscape). */
struct SheetSize {
    double width = 210;
    double height = 297;
};

/**
 * The sheet for this format: A4, turned for landscape, when the report's margins and size fit
 * on it; otherwise a sheet of exactly the report's size with its margins on both sides.
 */
SheetSize sheetSize(const runtime::ReportFormat& format);

} // namespace zolvar::preview

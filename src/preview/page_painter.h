#pragma once

// Drawing report pages: the one routine behind the window's page pictures, the page image
// files, the PDF files and the printer, so what the user sees is what is printed.

#include "preview/page_layout.h"
#include "runtime/report.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace zolvar::preview {

/** The family every report is set in: a monospace font with the box-drawing characters (the
 *  package fonts-dejavu-core), so the columns of a template line up as they were typed. */
inline constexpr const char* kReportFontFamily = "DejaVu Sans Mono";

/** The report font of this format: size in points, bold when the format says so. */
QFont reportFont(const runtime::ReportFormat& format);

/**
 * A report line as it shows: with the report's own font the frame-drawing bytes become
 * box-drawing characters (the template engine's mapping); with Courier New the line was
 * already cleaned of them and is plain Windows-1251.
 */
QString lineText(std::string_view cp1251, const runtime::ReportFormat& format);

/** Draws one page on a painter whose device has dotsPerMm pixels per millimetre, the sheet
 *  starting at the painter's origin: white sheet, the lines from the format's margins on. */
void paintPage(QPainter& painter, const PageLines& lines, const runtime::ReportFormat& format, double dotsPerMm);

/** One page as a picture at dpi dots per inch (the sheet's size). */
QImage renderPage(const PageLines& lines, const runtime::ReportFormat& format, double dpi);

/**
 * The given pages, one sheet each in this order, on a paged device (a PDF writer, a printer):
 * the sheet of the format, no margins. The device must not be painting yet. False when the
 * device cannot be painted on (a file that cannot be written); *error then says why.
 */
bool paintPages(QPagedPaintDevice& device, const std::vector<const PageLines*>& pages,
                const runtime::ReportFormat& format, QString* error = nullptr);

/**
 * The order of sheets for a device that does not make copies itself: every page once per
 * copy, collated (1 2 3 1 2 3) or not (1 1 2 2 3 3).
 */
std::vector<int> copySequence(const std::vector<int>& pages, int copies, bool collate);

} // namespace zolvar::preview

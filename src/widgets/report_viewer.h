#pragma once

// Where every window hands a finished report: the report preview. The preview window stands
// in its own window layer, which the other subsystems' windows do not know; it registers
// itself here when the program starts, so a stock list or a document list ends its report in
// the preview without depending on it. Tests register a recorder instead.

#include "runtime/report.h"

#include <QString>

#include <functional>

class QWidget;

namespace zolvar::widgets {

/** Shows a finished report modally; answers true when the user printed it. */
using ReportViewer = std::function<bool(QWidget* parent, const runtime::Report& report, const QString& title)>;

/** Makes viewer the one that showReport() uses (an empty function removes it). */
void setReportViewer(ReportViewer viewer);

/** Hands the report to the registered viewer; false (nothing shown) when none is registered. */
bool showReport(QWidget* parent, const runtime::Report& report, const QString& title);

/** True when a viewer is registered: a window enables its report buttons only then. */
bool hasReportViewer();

} // namespace zolvar::widgets

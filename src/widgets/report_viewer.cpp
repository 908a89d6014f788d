/*
 * Keeps one process-wide ReportViewer in a function-local static; showReport() calls it when it is
 * set and returns false otherwise.
 */
#include "widgets/report_viewer.h"

namespace zolvar::widgets {

namespace {
ReportViewer& viewerSlot()
{
    static ReportViewer viewer;
    return viewer;
}
} // namespace

void setReportViewer(ReportViewer viewer) { viewerSlot() = std::move(viewer); }

bool showReport(QWidget* parent, const runtime::Report& report, const QString& title)
{
    const ReportViewer& viewer = viewerSlot();
    return viewer ? viewer(parent, report, title) : false;
}

bool hasReportViewer() { return static_cast<bool>(viewerSlot()); }

} // namespace zolvar::widgets

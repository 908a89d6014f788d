/*
 * Shows a report in the preview window over pages built from it and its title, and installs this
 * as the report viewer for the widgets layer.
 */
#include "preview/ui/report_preview.h"

#include "preview/ui/preview_window.h"
#include "widgets/message_box.h"
#include "widgets/report_viewer.h"

namespace zolvar::preview::ui {

bool previewReport(QWidget* parent, const runtime::Report& report, const QString& title, const WordBasicFactory& word)
{
    // The pages live only for this call; exec() blocks until the window closes.
    ReportPages pages(report, title);
    PreviewWindow window(pages, word, parent);
    window.exec();
    return window.printed();
}

void registerReportViewer()
{
    // Passes no factory, so the host's default word processor is used.
    widgets::setReportViewer(
        [](QWidget* parent, const runtime::Report& report, const QString& title) { return previewReport(parent, report, title); });
}

} // namespace zolvar::preview::ui

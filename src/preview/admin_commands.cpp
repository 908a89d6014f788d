/*
 * Adds the report output "--pdf" to the admin registry: writePdfOutput lays the report out into
 * pages, writes every one of them through writePdf and prints the page count on ctx.out, or the
 * writer's message on ctx.err with BadInput.
 */
#include "preview/admin_commands.h"

#include "preview/gui_session.h"
#include "preview/pdf_export.h"
#include "store/admin/admin.h"

#include <QDir>

#include <ostream>

namespace zolvar::preview {

namespace {

int writePdfOutput(store::admin::AdminContext& ctx, const runtime::Report& report, const std::string& title,
                   const std::string& file)
{
    // A console run has no GUI application, and drawing text needs one; this one lives until the
    // PDF is written.
    GuiSession gui;
    const ReportPages pages(report, QString::fromStdString(title));
    std::vector<int> all;
    for (int i = 1; i <= pages.pageCount(); ++i)
        all.push_back(i);
    QString error;
    if (!writePdf(pages, all, QString::fromStdString(file), &error)) {
        ctx.err << "zolvar-admin: " << error.toStdString() << "\n";
        return store::admin::BadInput;
    }
    ctx.out << file << ": " << pages.pageCount() << (pages.pageCount() == 1 ? " page\n" : " pages\n");
    return store::admin::Done;
}

const store::admin::AdminReportOutput pdfOutput = {
    "--pdf", "write the printed pages as a PDF file, laid out as the report preview shows them", writePdfOutput};

} // namespace

void registerAdminCommands(store::admin::AdminRegistry& registry) { registry.addReportOutput(pdfOutput); }

} // namespace zolvar::preview

/*
 * Turns the stock list's switches and the session's pictures into stock report inputs. It runs the
 * report pass by pass under a progress window and shows the finished pages in the report viewer.
 * reportInputsFromSession also writes the context's Group, so that value outlasts the report.
 */
#include "goods/ui/stock_report_window.h"

#include "runtime/date.h"
#include "widgets/progress_window.h"
#include "widgets/report_viewer.h"

namespace zolvar::goods::ui {

namespace {

// The report itself writes no file, so larger batches than the writing passes take keep the
// event loop as lively while the pages are built faster.
constexpr int kReportRowsPerTick = 500;

} // namespace

StockReportInputs reportInputsFromSession(GoodsSession& s, StockReportKind kind, bool groupTab)
{
    // The context's Group is changed here and stays as set after the report.
    s.ctx.Group = groupTab ? s.ctx.Groups.view() : std::string_view{};
    StockReportInputs in;
    in.kind = kind;
    in.group = std::string(s.ctx.Group.view());
    in.includeNull = s.ctx.Null;
    in.includeMinus = s.ctx.Minus;
    in.wholesaleColumn = s.ctx.PriceOpt;
    in.diffPrices = s.ctx.DiffPrices;
    in.onlyListedGroups = s.ctx.OnlyListedGroups;
    // Any variant other than 2 is treated as variant 1.
    in.variant = s.ctx.StockVariant == 2 ? 2 : 1;
    in.runDate = runtime::today();
    in.runTime = runtime::clockNow();
    return in;
}

StockReportPrinting reportPrintingOf(const GoodsSession& s)
{
    StockReportPrinting p;
    p.pricePicture = s.pricePicture;
    p.quantityPicture = s.quantityPicture;
    p.xpos = s.printXpos;
    p.ypos = s.printYpos;
    p.width = s.printWidth;
    p.height = s.printHeight;
    return p;
}

bool runStockReportWindow(GoodsSession& s, QWidget* parent, StockReportKind kind, bool groupTab)
{
    const StockReportInputs in = reportInputsFromSession(s, kind, groupTab);
    runtime::Report report;
    {
        StockReport pass(s.store, in, reportPrintingOf(s), report);
        widgets::ProgressWindow progress(pass, kReportRowsPerTick, parent);
        progress.setObjectName(QStringLiteral("ProgressReport"));
        const QString title = QString::fromUtf8(StockReport::kProgressTitle);
        progress.setTexts(title, title);
        progress.setCounterText([&pass] { return QString::fromStdString(pass.counterText()); });
        progress.exec();
        // When cancelled or failed, nothing is shown, and false tells the stock list not to
        // refresh.
        if (!pass.complete())
            return false;
    }
    const QString title = kind == StockReportKind::PriceList ? QStringLiteral("Прайс-лист")
                                                             : QStringLiteral("Товар на складе");
    widgets::showReport(parent, report, title);
    return true;
}

} // namespace zolvar::goods::ui

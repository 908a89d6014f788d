#pragma once

// The two report buttons of the stock list: the price list ("&Прайс") and the stock report
// ("&Остатки"), run with the progress window and handed to the report viewer.

#include "goods/stock_reports.h"
#include "goods/ui/goods_session.h"

class QWidget;

namespace zolvar::goods::ui {

/** The inputs as the stock list's switches stand: `GLO:Group` is set to `GLO:Groups` when the
 *  list is on its tab "Группа" (groupTab), blank otherwise; the date and time are now. */
StockReportInputs reportInputsFromSession(GoodsSession& session, StockReportKind kind, bool groupTab);

/** The session's pictures and printing geometry. */
StockReportPrinting reportPrintingOf(const GoodsSession& session);

/**
 * Run the report with the progress window (window "ProgressReport", cancel stops it) and hand
 * the finished report to widgets::showReport with the title "Прайс-лист" or "Товар на
 * складе". A cancelled or failed report shows nothing. True when a report was handed over.
 */
bool runStockReportWindow(GoodsSession& session, QWidget* parent, StockReportKind kind, bool groupTab);

} // namespace zolvar::goods::ui

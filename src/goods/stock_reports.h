#pragma once

// The two printed reports over the stock register: the price list "Прайс-лист" and the stock
// report "Товар на складе" (variant I with the goods code, variant II with the markup percent
// and its averages). Both read VINAP in the group key order (group, name, purchase price,
// retail price), print a group band whenever the group changes and write their pages into a
// runtime::ReportSink: the report paginates itself, with the title, run date, time, page
// number and the column headings at the top of every page.
//
// A report is a resumable pass (runtime::BatchPass), so a window drives it with its progress
// window and the user may cancel between two batches; zolvar-admin and the tests run it to its
// end. The price list first runs the price-list preparation (it writes the price-list flag
// of every stock row), then reads the rows that carry the flag.

#include "goods/goods_context.h"
#include "runtime/amount.h"
#include "runtime/batch_pass.h"
#include "runtime/expr/expression.h"
#include "runtime/expr/resolvers.h"
#include "runtime/picture.h"
#include "runtime/report.h"
#include "store/data_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolvar::platform {
class Profile;
}

namespace zolvar::goods {

class PriceListPreparation;

enum class StockReportKind { PriceList, Stock };

/** What the user chose for one report: the switches of the stock list window and the moment
 *  of the run. The window and zolvar-admin fill it alike. */
struct StockReportInputs {
    StockReportKind kind = StockReportKind::Stock;
    /** `GLO:Group` (Windows-1251): the one group the report is limited to; blank = all. */
    std::string group;
    bool includeNull = false;      ///< `GLO:Null` "Вкл.нуль": positions with quantity 0
    bool includeMinus = false;     ///< `GLO:Minus` "Вкл.минус": positions below 0
    bool wholesaleColumn = true;   ///< "опт.цена": the wholesale price in the price list
    bool diffPrices = true;        ///< "Разн.цены": price list leaves out repeated positions
    bool onlyListedGroups = false; ///< "товар только этих ->": only price-list groups (kind 10)
    int variant = 1;               ///< "остатки I/II": 1 goods code, 2 markup percent
    std::int32_t runDate = 0;      ///< day number printed in the title ("d6")
    std::int32_t runTime = 0;      ///< hundredths of a second since midnight ("t1")
};

/** The firm's printing preferences the reports follow: the entry pictures of prices and
 *  quantities (from the precision preferences) and the page geometry in millimetres. */
struct StockReportPrinting {
    std::string pricePicture = "@n-_12.2";
    std::string quantityPicture = "@n-_10.2";
    int xpos = 5;     ///< left margin
    int ypos = 5;     ///< top margin
    int width = 190;  ///< page width
    int height = 270; ///< page length
};

/** The preferences as the settings file holds them (section "Other": PRC_A, PRC_B, CLC_A,
 *  CLC_B, Xpos, Ypos, Width, Height), corrected as at start-up: a margin above 50 becomes 5,
 *  a width below 100 becomes 190, a length below 100 becomes 270. */
StockReportPrinting reportPrintingFromProfile(const platform::Profile& profile);

/** The page format of both reports: font size 8 (lines 3 mm high), portrait, Courier New so
 *  that every character takes the same width. */
runtime::ReportFormat stockReportFormat(const StockReportPrinting& printing);

/** How many characters of the report's font fit on a line of the format: the page width less
 *  the left margin, over the advance of a fixed-pitch character (0.6 of the font size). */
int charactersPerLine(const runtime::ReportFormat& format);

/** The printed picture of a price or quantity column: the entry picture without "@" and with
 *  "B" (a zero prints blank): "@n-_12.2" gives "n-_12.2B". */
std::string reportColumnPicture(std::string_view entryPicture);

/**
 * One run of the price list or the stock report into a sink.
 *
 * The sink gets begin() at the first step and end() when the report is complete. A report
 * that is cancelled, or stopped by a file that cannot be opened or read (message 35 for
 * "VINAP" shown), never gets end(): it is no report and the caller shows nothing. Rows whose
 * price-list flag the preparation wrote before a cancel keep it.
 */
class StockReport : public runtime::BatchPass {
public:
    StockReport(store::DataStore& store, const StockReportInputs& inputs, const StockReportPrinting& printing,
                runtime::ReportSink& sink);
    ~StockReport() override;

    runtime::BatchProgress step(int maxRecords) override;
    void cancel() override;

    /** The page being written (0 before the first line). */
    int page() const { return m_page; }
    /** Stock rows read by the report itself (the price list's preparation not counted). */
    std::int64_t rowsRead() const { return m_rowsRead; }
    /** The report ran out and the sink got end(). */
    bool complete() const { return m_complete; }
    /** A file could not be opened or read: the report ended without a result. */
    bool failed() const { return m_failed; }

    /** Drive the report to its end; true when it is complete. */
    bool run(int batch = 4096);

    /** Title of the progress window (UTF-8); its percentage reads "Выполнено N%". */
    static constexpr const char* kProgressTitle = "Формирование отчета";
    /** "Страница " + page + ", обработано записей " + rows, UTF-8. */
    std::string counterText() const;

private:
    struct Column {
        int width = 0;
        bool right = false;
    };

    void openReading();
    bool visit();
    void fail(const platform::isam::Error& error);
    void finish();

    // Lines and pages.
    void buildLayout();
    std::string rowText(const std::vector<std::string>& cells) const;
    std::vector<std::string> pageHeader() const;
    void keepTogether(int lines);
    void emit(const std::string& text);

    void priceListRow();
    void stockRow();
    void groupAverage();

    store::DataStore& m_store;
    StockReportInputs m_inputs;
    runtime::ReportSink& m_sink;
    runtime::ReportFormat m_format;
    runtime::Picture m_price;
    runtime::Picture m_quantity;
    // Compiled once: a report formats some million values.
    runtime::Picture m_code{"n_13"};
    runtime::Picture m_codeOrBlank{"n_13B"};
    runtime::Picture m_markup{"n12.3B"};
    runtime::Picture m_sum{"n-_13.2B"};

    // The report's own reading: its connection, the row, the filter of the text form.
    GoodsContext m_ctx;
    store::VINAP m_row{};
    runtime::expr::RecordResolver m_fields;
    runtime::expr::NamedValues m_names;
    runtime::expr::ResolverChain m_chain;
    runtime::expr::Expression m_filter;
    platform::isam::IsamFile m_file;
    std::unique_ptr<runtime::TableWalkPass> m_walk;
    std::unique_ptr<PriceListPreparation> m_preparation;
    std::int64_t m_preparationRows = 0;

    // Layout.
    std::vector<Column> m_columns;
    std::vector<std::string> m_headings;
    int m_lineWidth = 0;
    int m_linesPerPage = 0;
    int m_lineOnPage = 0; ///< lines written on the current page, 0 = none begun
    int m_page = 0;

    // Groups and totals.
    runtime::FixedString<25> m_group{};
    double m_groupMarkup = 0;
    std::int64_t m_groupCount = 0;
    double m_allMarkup = 0;
    std::int64_t m_allCount = 0;
    runtime::Amount m_totalQuantity;
    runtime::Amount m_totalPurchase;
    runtime::Amount m_totalRetail;

    std::int64_t m_rowsRead = 0;
    bool m_begun = false;
    bool m_complete = false;
    bool m_failed = false;
    bool m_cancelled = false;
    runtime::BatchProgress m_progress;
};

/** Run a whole report into the sink (no window); true when it is complete. */
bool runStockReport(store::DataStore& store, const StockReportInputs& inputs, const StockReportPrinting& printing,
                    runtime::ReportSink& sink);

} // namespace zolvar::goods

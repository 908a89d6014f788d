/*
 * Prints the stock report and the price list as fixed-pitch text lines into a runtime::ReportSink.
 * A StockReport is driven by step() in batches. For a price list, a PriceListPreparation pass runs
 * first; then VINAP is walked on its own connection, and each row is tested by a compiled filter
 * over the row's fields and the report's GLO copies. Rows go out through emit(), which starts
 * pages, repeats the header and counts lines. Group bands, markup averages and totals are built as
 * rows arrive, and finish() closes the sink.
 */
#include "goods/stock_reports.h"

#include "goods/price_list_preparation.h"
#include "platform/codepage.h"
#include "platform/profile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace zolvar::goods {

using namespace platform::isam;
using platform::cp1251::operator""_cp;
using store::VINAP;

namespace {

// The filters in their text form; GLO:Group, GLO:Null and GLO:Minus are the report's own
// copies of the switches. The quantity test of the stock report keeps a zero quantity past the
// "Вкл.минус" test ("VIN:CALC >= 0"): written as "VIN:CALC > 0" it dropped every zero row
// whenever negatives were left out, so "Вкл.нуль" alone did nothing.
constexpr std::string_view kPriceListFilter =
    "(CLIP(GLO:Group) = '' OR CLIP(GLO:Group) = CLIP(VIN:SKLAD))   AND SUB(VIN:UNIT1,5,1) = '+'";
constexpr std::string_view kStockFilter = "(CLIP(GLO:Group)= '' OR CLIP(GLO:GROUP) = CLIP(VIN:SKLAD)) AND "
                                          "(GLO:Null=1 OR VIN:CALC <> 0) AND (GLO:Minus=1 OR VIN:CALC >= 0)";

constexpr int kNameWidth = 30;    // "s30"
constexpr int kMinNameWidth = 12; // the name gives way to wide number pictures down to this
constexpr int kCodeWidth = 13;    // "n_13"
constexpr int kMoneyWidth = 13;   // "n-_13.2"
constexpr int kTotalQtyWidth = 12; // "n-_12.2"
constexpr int kHeaderLines = 3;   // title, headings, rule

// A compiled picture that is not a number picture is refused like one that does not compile, and
// the given fallback is used.
runtime::Picture pictureOr(const std::string& code, std::string_view fallback)
{
    if (auto p = runtime::Picture::compile(code); p && p->kind() == runtime::Picture::Kind::Number)
        return *p;
    return runtime::Picture(fallback);
}

std::string upperClip(std::string_view s)
{
    return platform::cp1251::upper(runtime::clip(s));
}

// Right-aligned cells are padded on the left, others on the right; e.g. "12.50" right-aligned in 8
// becomes three blanks and the number. A negative width counts as 0.
std::string fit(std::string text, int width, bool right)
{
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    if (text.size() > w) {
        // A number wider than its column never loses digits: it pushes the line instead.
        if (!right)
            text.resize(w);
        return text;
    }
    return right ? std::string(w - text.size(), ' ') + text : text + std::string(w - text.size(), ' ');
}

void rtrim(std::string& s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
}

} // namespace

// Out-of-range values are replaced by the defaults: an offset above 50 becomes 5, and a width or
// height below 100 becomes 190 or 270, so Xpos 60 gives 5. The PRC_ and CLC_ pairs build the price
// and quantity pictures through runtime::numberPicture.
StockReportPrinting reportPrintingFromProfile(const platform::Profile& p)
{
    StockReportPrinting r;
    const auto read = [&p](const char* key, long def) { return static_cast<int>(p.readInt("Other", key, def)); };
    r.pricePicture = runtime::numberPicture(read("PRC_A", 12), read("PRC_B", 2));
    r.quantityPicture = runtime::numberPicture(read("CLC_A", 10), read("CLC_B", 2));
    r.xpos = read("Xpos", 5);
    r.ypos = read("Ypos", 5);
    r.width = read("Width", 190);
    r.height = read("Height", 270);
    if (r.xpos > 50)
        r.xpos = 5;
    if (r.ypos > 50)
        r.ypos = 5;
    if (r.width < 100)
        r.width = 190;
    if (r.height < 100)
        r.height = 270;
    return r;
}

runtime::ReportFormat stockReportFormat(const StockReportPrinting& printing)
{
    runtime::ReportFormat f;
    f.fontSize = 8;
    f.lineHeight = 3;
    f.landscape = false;
    f.courierNew = true;
    f.fontName = "Courier New";
    f.charset = 204;
    f.xpos = printing.xpos;
    f.ypos = printing.ypos;
    f.width = printing.width;
    f.height = printing.height;
    return f;
}

int charactersPerLine(const runtime::ReportFormat& format)
{
    // A fixed-pitch character advances 0.6 of the font size; a point is 25.4 / 72 mm.
    const double charMm = (format.fontSize > 0 ? format.fontSize : 8) * 0.6 * 25.4 / 72.0;
    const double usable = format.width - format.xpos;
    // With the defaults, a character is 8 × 0.6 × 25.4 / 72 = 1.693 mm, and (190 - 5) / 1.693 =
    // 109.25, giving 109 characters; the 1e-9 keeps an exact multiple from losing one to binary
    // error.
    return usable > 0 ? static_cast<int>(std::floor(usable / charMm + 1e-9)) : 0;
}

std::string reportColumnPicture(std::string_view entryPicture)
{
    std::string p(entryPicture);
    // An entry picture such as "@n-_12.2" loses its '@' and gains a final 'B' unless it already
    // ends in one, giving "n-_12.2B".
    if (!p.empty() && p.front() == '@')
        p.erase(0, 1);
    if (p.empty() || (p.back() != 'B' && p.back() != 'b'))
        p += 'B';
    return p;
}

StockReport::StockReport(store::DataStore& store, const StockReportInputs& inputs,
                         const StockReportPrinting& printing, runtime::ReportSink& sink)
    : m_store(store),
      m_inputs(inputs),
      m_sink(sink),
      m_format(stockReportFormat(printing)),
      m_price(pictureOr(reportColumnPicture(printing.pricePicture), "n-_12.2B")),
      m_quantity(pictureOr(reportColumnPicture(printing.quantityPicture), "n-_10.2B")),
      m_fields(m_row),
      m_file(VINAP::layout())
{
    // Any variant but 2 is treated as 1, so later code only tests for 2.
    if (m_inputs.variant != 2)
        m_inputs.variant = 1;
    m_ctx.Group = m_inputs.group;
    m_ctx.Null = m_inputs.includeNull;
    m_ctx.Minus = m_inputs.includeMinus;
    m_ctx.PriceOpt = m_inputs.wholesaleColumn;
    m_ctx.DiffPrices = m_inputs.diffPrices;
    m_ctx.OnlyListedGroups = m_inputs.onlyListedGroups;
    m_ctx.StockVariant = m_inputs.variant;
    // Filter names resolve through the chain: first the row's fields over m_row, then the context
    // names registered here, so the filter reads the row the walk has just filled.
    m_ctx.registerNames(m_names);
    m_chain.append(m_fields);
    m_chain.append(m_names);
    const bool priceList = m_inputs.kind == StockReportKind::PriceList;
    auto compiled = runtime::expr::Expression::compile(priceList ? kPriceListFilter : kStockFilter, m_chain);
    // The filter texts are constants, so a compile failure is a programming error and throws.
    if (!compiled)
        throw std::logic_error("stock report filter: " + compiled.error().message);
    m_filter = std::move(compiled).expression();
    buildLayout();
    if (priceList)
        m_preparation = std::make_unique<PriceListPreparation>(store, m_ctx);
}

StockReport::~StockReport() = default;

void StockReport::buildLayout()
{
    const int priceWidth = m_price.width();
    const int qtyWidth = m_quantity.width();
    if (m_inputs.kind == StockReportKind::PriceList) {
        m_headings = {"Код товара"_cp, "Наименование товара"_cp, "Цена"_cp,
                      m_inputs.wholesaleColumn ? "Цена опт."_cp : std::string()};
        m_columns = {{kCodeWidth, true}, {kNameWidth, false}, {std::max(priceWidth, 4), true},
                     {std::max(priceWidth, 9), true}};
    } else {
        m_headings = {"Наименование"_cp, m_inputs.variant == 2 ? "% наценки"_cp : "Код"_cp,
                      "Цена зак."_cp,    "Цена пр."_cp,
                      "Кол-во"_cp,       "Сумма пр."_cp};
        m_columns = {{kNameWidth, false},
                     {kCodeWidth, true},
                     {std::max(priceWidth, kMoneyWidth), true}, // also the purchase value total
                     {std::max(priceWidth, 8), true},
                     {std::max(qtyWidth, kTotalQtyWidth), true}, // also the quantity total
                     {kMoneyWidth, true}};
    }
    const std::size_t name = m_inputs.kind == StockReportKind::PriceList ? 1 : 0;
    const auto width = [this] {
        // The line width is the sum of the column widths plus one separating blank between each
        // pair of columns.
        int w = static_cast<int>(m_columns.size()) - 1;
        for (const Column& c : m_columns)
            w += c.width;
        return w;
    };
    const int overflow = width() - charactersPerLine(m_format);
    // Only the name column gives way: 10 characters too many turn its 30 into 20, but never below
    // 12, so a line can still be wider than the page.
    if (overflow > 0)
        m_columns[name].width = std::max(kMinNameWidth, kNameWidth - overflow);
    m_lineWidth = width();
    // A page holds at least the three header lines and two more, so a group band and its first row
    // always fit.
    m_linesPerPage = std::max(runtime::linesPerPage(m_format), kHeaderLines + 2);
}

std::string StockReport::rowText(const std::vector<std::string>& cells) const
{
    std::string line;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i)
            line += ' ';
        line += fit(i < cells.size() ? cells[i] : std::string(), m_columns[i].width, m_columns[i].right);
    }
    return line;
}

std::vector<std::string> StockReport::pageHeader() const
{
    std::string title = m_inputs.kind == StockReportKind::PriceList ? "Прайс-лист "_cp
                                                                     : "Товар на складе, напечатано: "_cp;
    title += runtime::formatPicture(m_inputs.runDate, "d6") + " " + runtime::formatPicture(m_inputs.runTime, "t1");
    const std::string page = runtime::formatPicture(m_page, "n3");
    // The page number ends at the line width; a title too long for that gets the number after one
    // blank instead.
    const auto room = static_cast<std::size_t>(std::max(0, m_lineWidth - static_cast<int>(page.size())));
    title = title.size() < room ? title + std::string(room - title.size(), ' ') + page : title + " " + page;
    return {title, rowText(m_headings), std::string(static_cast<std::size_t>(m_lineWidth), '-')};
}

void StockReport::keepTogether(int lines)
{
    // A group band stays with its first row, the two lines of an average stay together.
    if (m_lineOnPage != 0 && m_lineOnPage + lines > m_linesPerPage)
        m_lineOnPage = m_linesPerPage;
}

void StockReport::emit(const std::string& text)
{
    // A page starts on the very first line and whenever the current page is full. The break marker
    // goes before every page but the first, and the header lines count towards the page.
    if (m_lineOnPage == 0 || m_lineOnPage >= m_linesPerPage) {
        if (m_page > 0)
            m_sink.line(runtime::kPageBreak);
        ++m_page;
        m_lineOnPage = 0;
        for (std::string& h : pageHeader()) {
            rtrim(h);
            m_sink.line(h);
            ++m_lineOnPage;
        }
    }
    std::string line = text;
    rtrim(line);
    m_sink.line(line);
    ++m_lineOnPage;
}

void StockReport::openReading()
{
    auto& table = m_store.open<VINAP>();
    // A connection of its own: the stock list keeps its position and record buffer.
    int rc = m_file.open(m_store.hostPath(table).string(), ReadWriteShared, m_store.ownerPassword(table));
    // An already open file counts as opened; any other failure shows message 35 and leaves the
    // sink not begun.
    if (rc == FileAlreadyOpen)
        rc = NoError;
    if (rc != NoError) {
        fail(m_file.lastError().code ? m_file.lastError() : Error{rc, {}, 0, {}});
        return;
    }
    m_file.send("QUICKSCAN=on");
    const int key = VINAP::layout().keyIndex("VIN:KEY_HOST");
    m_walk = std::make_unique<runtime::TableWalkPass>(m_file, &m_row, key, [this] { return visit(); });
    const std::string group = upperClip(m_inputs.group);
    if (!group.empty()) {
        // One group: walk its run of the group key (the key ignores letter case; the filter
        // then compares exactly) instead of filtering the whole register.
        VINAP start{};
        start.SKLAD = m_inputs.group;
        // With the group and the lowest possible prices as start values, the walk starts ahead of
        // the group's rows. The limit ends it at the first row whose case-folded group differs.
        start.PRICE = -DBL_MAX;
        start.PRICE1 = -DBL_MAX;
        m_walk->startAt(&start);
        m_walk->setLimit([this, group] { return upperClip(m_row.SKLAD.view()) == group; });
    }
    m_sink.begin(m_format);
    m_begun = true;
}

void StockReport::fail(const Error& error)
{
    m_failed = true;
    m_progress.done = true;
    m_store.showError(35, "VINAP", error);
}

runtime::BatchProgress StockReport::step(int maxRecords)
{
    if (m_progress.done)
        return m_progress;
    if (m_preparation) {
        const auto p = m_preparation->step(maxRecords);
        m_progress.processed = p.processed;
        m_progress.total = p.total * 2; // the report reads the same rows again
        if (!p.done)
            return m_progress;
        const bool failed = m_preparation->failed();
        m_preparationRows = p.processed;
        m_preparation.reset(); // commits the flags before the report reads them
        if (failed) {
            // The pass has shown message 35 already.
            m_failed = true;
            m_progress.done = true;
            return m_progress;
        }
    }
    if (!m_walk) {
        // The reading opens on the first step after the preparation, so a price list's flags are
        // committed before the walk starts.
        openReading();
        if (m_failed)
            return m_progress;
    }
    // One read transaction per step: the rows of a step come from one state of the file.
    const bool txn = m_file.stream() == NoError;
    const auto p = m_walk->step(maxRecords);
    // The flush ends the transaction only when stream() began one.
    if (txn)
        m_file.flush();
    m_rowsRead = p.processed;
    m_progress.processed = m_preparationRows + p.processed;
    m_progress.total = m_preparationRows + p.total;
    if (p.done) {
        if (m_walk->error() != NoError) {
            // A walk error is reported instead of finishing, so the sink is not ended and the
            // report stays incomplete.
            fail(m_file.lastError().code ? m_file.lastError() : Error{m_walk->error(), {}, 0, {}});
            return m_progress;
        }
        finish();
        m_progress.done = true;
    }
    return m_progress;
}

void StockReport::cancel()
{
    // Cancelling only stops further steps; finish is not called, so run() returns false.
    m_cancelled = true;
    if (m_preparation)
        m_preparation->cancel();
    m_progress.done = true;
}

bool StockReport::visit()
{
    // Rows the filter refuses are skipped, but the walk goes on; visit never stops it.
    if (!m_filter.test())
        return true;
    // A new group value prints the group's band line. In variant 2 of the stock report, the
    // previous non-blank group's average is printed first, and then the sums restart.
    if (m_row.SKLAD.view() != m_group.view()) {
        if (m_inputs.kind == StockReportKind::Stock) {
            if (m_inputs.variant == 2 && !m_group.empty())
                groupAverage();
            // Blank-group rows come first and never enter the next group's average.
            m_groupMarkup = 0;
            m_groupCount = 0;
        }
        m_group = m_row.SKLAD.view();
        keepTogether(2);
        emit(std::string(m_row.SKLAD.view()));
    }
    if (m_inputs.kind == StockReportKind::PriceList)
        priceListRow();
    else
        stockRow();
    return true;
}

void StockReport::priceListRow()
{
    // Without the wholesale column, the cell is formatted from 0 under a blank heading.
    const double wholesale = m_inputs.wholesaleColumn ? m_row.CALC1 : 0;
    emit(rowText({m_codeOrBlank.format(m_row.NUMBER), std::string(m_row.NAME.view()),
                  m_price.format(m_row.PRICE1), m_price.format(wholesale)}));
}

void StockReport::stockRow()
{
    std::string second;
    if (m_inputs.variant == 1) {
        second = m_code.format(m_row.NUMBER);
    } else if (m_row.PRICE != 0) {
        // The markup percent comes from the purchase and retail prices: 40 and 50 give (50 - 40) /
        // 40 × 100 = 25.
        const double markup = (m_row.PRICE1 - m_row.PRICE) / m_row.PRICE * 100;
        second = m_markup.format(markup);
        m_groupMarkup += markup;
        m_allMarkup += markup;
    }
    // A row without a purchase price shows no markup but still counts, lowering the averages.
    ++m_groupCount;
    ++m_allCount;

    // DBL_MAX values stay out of the totals. The purchase total is price times quantity in exact
    // Amount arithmetic, not the stored purchase sum.
    if (m_row.CALC != DBL_MAX)
        m_totalQuantity += runtime::Amount::fromReal(m_row.CALC);
    if (m_row.PRICE != DBL_MAX && m_row.CALC != DBL_MAX)
        m_totalPurchase += runtime::Amount::fromReal(m_row.PRICE).times(runtime::Amount::fromReal(m_row.CALC));
    if (m_row.SUMMA1 != DBL_MAX)
        m_totalRetail += runtime::Amount::fromReal(m_row.SUMMA1);

    emit(rowText({std::string(m_row.NAME.view()), second, m_price.format(m_row.PRICE), m_price.format(m_row.PRICE1),
                  m_quantity.format(m_row.CALC), m_sum.format(m_row.SUMMA1)}));
}

void StockReport::groupAverage()
{
    // Markups 25 and 15 in a group of three rows, one of them without a purchase price, average 40
    // / 3 = 13.33; a zero count gives 0.
    const double average = m_groupCount ? m_groupMarkup / static_cast<double>(m_groupCount) : 0;
    keepTogether(2);
    emit("Средний % наценки"_cp);
    emit(rowText({"для группы товара:"_cp, m_markup.format(average)}));
}

void StockReport::finish()
{
    if (m_inputs.kind == StockReportKind::Stock) {
        // Averages print only in variant 2 and only when the last group was not blank, as at each
        // group change.
        const bool averages = m_inputs.variant == 2 && !m_group.empty();
        if (averages)
            groupAverage();
        keepTogether(2);
        emit(std::string(static_cast<std::size_t>(m_lineWidth), '-'));
        // The totals use fixed pictures, not the configured ones; the purchase and quantity
        // columns were made at least 13 and 12 wide to hold them.
        emit(rowText({"Итого:"_cp, {}, runtime::formatPicture(m_totalPurchase.toReal(), "n-_13.2"), {},
                      runtime::formatPicture(m_totalQuantity.toReal(), "n-_12.2"),
                      runtime::formatPicture(m_totalRetail.toReal(), "n-_13.2")}));
        if (averages) {
            const double average = m_allCount ? m_allMarkup / static_cast<double>(m_allCount) : 0;
            keepTogether(2);
            emit("Средний % наценки"_cp);
            emit(rowText({"для всего товара:"_cp, m_markup.format(average)}));
        }
    } else if (m_page == 0) {
        // Nothing to list: the page with its title still says so.
        emit({});
    }
    m_sink.end();
    // Only a report that reached this point is complete, and run() returns this flag.
    m_complete = true;
}

bool StockReport::run(int batch)
{
    runtime::runPass(*this, batch);
    return m_complete;
}

std::string StockReport::counterText() const
{
    return "Страница " + std::to_string(m_page) + ", обработано записей " + std::to_string(m_rowsRead);
}

bool runStockReport(store::DataStore& store, const StockReportInputs& inputs, const StockReportPrinting& printing,
                    runtime::ReportSink& sink)
{
    // Builds a report and runs it to the end in one call; a filter that fails to compile throws
    // from the constructor.
    StockReport report(store, inputs, printing, sink);
    return report.run();
}

} // namespace zolvar::goods

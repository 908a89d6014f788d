/*
 * Builds the debtors and creditors report as a resumable pass. The constructor sets up a walk over
 * PRIVAT by name key, and its callback filters, sums and prints each client. step opens the sink
 * and prints the header on its first call, advances the walk, and when the walk is done reports
 * any read error and finishes. cancel finishes early. print adds a page break and a repeated
 * header when a page is full, and finish writes the total and ends the sink only once. Lines are
 * fixed-width Windows-1251 columns with trailing blanks trimmed.
 */
#include "money/debtors_report.h"

#include "money/clients.h"
#include "money/debts.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "store/data_store.h"

#include <cstdio>

namespace zolvar::money {

using namespace platform::isam;
namespace cp = platform::cp1251;

namespace {

constexpr int kNameWidth = 30;
constexpr int kPhoneWidth = 12;
constexpr int kAddressWidth = 30;
// The balance column is the picture's 12 characters; its head "Долг+/Кредит-" is 13, so the
// column takes 13 and the numbers stand right-aligned under the head.
constexpr int kBalanceWidth = 13;

/** The header lines at the top of every page: title, blank, column heads, rule. */
constexpr int kHeaderLines = 4;

// Cuts or fills to exactly `width` bytes, one per character in Windows-1251: "Иванов" at width 12
// gets six trailing blanks.
std::string pad(std::string_view cp1251, int width)
{
    std::string s(cp1251.substr(0, std::min<std::size_t>(cp1251.size(), static_cast<std::size_t>(width))));
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}

// Longer text is left whole, never cut.
std::string padLeft(std::string_view cp1251, int width)
{
    std::string s(cp1251);
    if (s.size() < static_cast<std::size_t>(width))
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string balanceText(runtime::Amount a)
{
    static const runtime::Picture picture("n-12.2B");
    // Rounds to two places before formatting; the 12-character picture text gets one leading blank
    // to fill 13.
    return padLeft(picture.format(a.roundedTo(2).toReal()), kBalanceWidth);
}

// Trimming keeps the padding of the last column from trailing each line.
std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

std::string debtorsTitle(std::int32_t date, std::int32_t time)
{
    const runtime::Ymd d = runtime::splitDate(date);
    char when[40];
    // Gives day.month.year then hours:minutes; the leading blank separates it from the colon of
    // the title.
    std::snprintf(when, sizeof when, " %02d.%02d.%04d %02d:%02d", d.day, d.month, d.year, runtime::hoursOf(time),
                  runtime::minutesOf(time));
    return cp::fromUtf8("Список должников и кредиторов , напечатано:") + when;
}

DebtorsReport::DebtorsReport(store::DataStore& store, DebtorsRequest request, runtime::ReportSink& sink)
    : m_store(store), m_request(std::move(request)), m_sink(sink)
{
    auto& t = store.open<store::PRIVAT>();
    m_pageLines = runtime::linesPerPage(m_request.format);
    // The callback returns true for every client, skipped or printed, so the walk goes on to the
    // end; m_client is the buffer the walk fills.
    m_walk = std::make_unique<runtime::TableWalkPass>(t.file(), &m_client, store::PRIVAT::layout().keyIndex("KEY_NAME"),
                                                      [this] {
                                                          if (!isDebtorOrCreditor(m_client) ||
                                                              !inReportGroup(m_client, m_request.group))
                                                              return true;
                                                          // Only printed clients add to the total and the
                                                          // count.
                                                          const runtime::Amount balance = balanceOf(m_client);
                                                          m_total += balance;
                                                          ++m_listed;
                                                          print(rtrim(pad(m_client.NAME.view(), kNameWidth) + ' ' +
                                                                      balanceText(balance) + ' ' +
                                                                      pad(m_client.TELEPH.view(), kPhoneWidth) + ' ' +
                                                                      pad(m_client.ADRESS.view(), kAddressWidth)));
                                                          return true;
                                                      });
}

DebtorsReport::~DebtorsReport() = default;

void DebtorsReport::header()
{
    m_sink.line(debtorsTitle(m_request.date, m_request.time));
    m_sink.line("");
    m_sink.line(rtrim(pad(cp::fromUtf8("ФИО(фирма)"), kNameWidth) + ' ' + padLeft(cp::fromUtf8("Долг+/Кредит-"), kBalanceWidth) +
                      ' ' + pad(cp::fromUtf8("Телефон"), kPhoneWidth) + ' ' + cp::fromUtf8("Адрес")));
    // The rule spans every column and its separators: 30+1+13+1+12+1+30 = 88 dashes.
    m_sink.line(std::string(kNameWidth + 1 + kBalanceWidth + 1 + kPhoneWidth + 1 + kAddressWidth, '-'));
    m_linesOnPage = kHeaderLines;
}

void DebtorsReport::print(std::string_view line)
{
    // A page too short for its header and one line still gets one line per page.
    if (m_linesOnPage >= m_pageLines && m_linesOnPage > kHeaderLines) {
        m_sink.line(runtime::kPageBreak);
        header();
    }
    m_sink.line(line);
    ++m_linesOnPage;
}

void DebtorsReport::finish()
{
    // Guards against writing the total and ending the sink twice.
    if (m_ended)
        return;
    m_ended = true;
    print(rtrim(pad(cp::fromUtf8("Итого:"), kNameWidth) + ' ' + balanceText(m_total)));
    m_sink.end();
}

runtime::BatchProgress DebtorsReport::step(int maxRecords)
{
    // Nothing reaches the sink until the first step, so constructing the report writes nothing.
    if (!m_begun) {
        m_begun = true;
        m_sink.begin(m_request.format);
        header();
    }
    // After the end, further steps report done without touching the file.
    if (m_ended) {
        runtime::BatchProgress p;
        p.done = true;
        return p;
    }
    runtime::BatchProgress p = m_walk->step(maxRecords);
    if (p.done) {
        // The error is checked only once the walk is done; the total then covers what was read
        // before the failure.
        if (m_walk->error() != NoError) {
            auto& t = m_store.open<store::PRIVAT>();
            m_store.showError(35, t.label(), t.file().lastError());
        }
        finish();
    }
    return p;
}

void DebtorsReport::cancel()
{
    // A cancel before any step still writes a begin, the header, the total and an end, so the sink
    // is never left half open.
    if (!m_begun) {
        m_begun = true;
        m_sink.begin(m_request.format);
        header();
    }
    finish();
}

void writeDebtorsReport(store::DataStore& store, const DebtorsRequest& request, runtime::ReportSink& sink)
{
    DebtorsReport report(store, request, sink);
    runtime::runPass(report, 500);
}

} // namespace zolvar::money

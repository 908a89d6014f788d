/*
 * Reads one account's daily balance records in date order and keeps those the view selects. From
 * them it gives the exact shortage per record and in total, or writes the paged report "Остатки".
 * readView is the one table reader for both, and the report pads and aligns fixed-width columns so
 * the total falls under the shortage column.
 */
#include "money/balances.h"

#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "store/data_store.h"

#include <cstdio>
#include <vector>

namespace zolvar::money {

using namespace platform::isam;
using runtime::Amount;
namespace cp = platform::cp1251;

namespace {

constexpr int kDateWidth = 10;
constexpr int kNumberWidth = 15;
constexpr int kHeaderLines = 4;

// Right-aligns by padding with leading blanks. Longer text is returned whole.
std::string padLeft(std::string s, int width)
{
    if (s.size() < static_cast<std::size_t>(width))
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

// Left-aligns by padding with trailing blanks. Longer text is returned whole.
std::string pad(std::string s, int width)
{
    s.resize(std::max<std::size_t>(s.size(), static_cast<std::size_t>(width)), ' ');
    return s;
}

// Rounded to 2 decimals, formatted with the picture, then right-aligned to 15 characters.
std::string number(Amount a)
{
    static const runtime::Picture picture("n-_13.2B");
    return padLeft(picture.format(a.roundedTo(2).toReal()), kNumberWidth);
}

// The date as dd.mm.yyyy, for example 05.03.2024.
std::string dateText(std::int32_t d)
{
    const runtime::Ymd y = runtime::splitDate(d);
    char out[16];
    std::snprintf(out, sizeof out, "%02d.%02d.%04d", y.day, y.month, y.year);
    return out;
}

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

/** The view's records in date order. */
bool readView(store::DataStore& store, const BalancesView& view, std::vector<store::PKASSA>& out)
{
    auto& t = store.open<store::PKASSA>();
    IsamFile& f = t.file();
    store::PKASSA p;
    f.clearRecord(&p);
    p.ID = view.account;
    // setAt with the account and a cleared date starts at the account's first key entry.
    // KEY_ID_DATE then yields its records in date order, and the loop stops at the first record of
    // another account.
    int rc = f.setAt(store::PKASSA::layout().keyIndex("KEY_ID_DATE"), &p);
    while (rc == NoError && (rc = f.next(&p)) == NoError && p.ID == view.account)
        if (inBalancesView(p, view))
            out.push_back(p);
    if (rc != NoError && rc != RecordNotAvailable) {
        store.showError(35, t.label(), f.lastError());
        return false;
    }
    return true;
}

} // namespace

bool inBalancesView(const store::PKASSA& p, const BalancesView& view)
{
    if (p.ID != view.account)
        return false;
    // The "all" view takes every record of the account. Otherwise both ends of the period are
    // inclusive.
    return view.all || (p.DATE >= view.from && p.DATE <= view.to);
}

Amount shortageOf(const store::PKASSA& p) { return Amount::fromReal(p.SUMMA_CALC) - Amount::fromReal(p.SUMMA_REAL); }

bool shortageTotal(store::DataStore& store, const BalancesView& view, Amount& total)
{
    std::vector<store::PKASSA> records;
    // The total is reset even when the read fails.
    total = Amount();
    if (!readView(store, view, records))
        return false;
    for (const auto& p : records)
        total += shortageOf(p);
    return true;
}

bool writeBalancesReport(store::DataStore& store, const BalancesReportRequest& request, runtime::ReportSink& sink)
{
    std::vector<store::PKASSA> records;
    if (!readView(store, request.view, records))
        return false;
    const int pageLines = runtime::linesPerPage(request.format);
    std::string title = cp::fromUtf8("Остатки по счету ") + std::string(runtime::clip(request.accountName));
    if (!request.view.all)
        title += cp::fromUtf8(" за период ") + dateText(request.view.from) + cp::fromUtf8(" по ") +
                 dateText(request.view.to);
    int onPage = 0;
    const auto header = [&] {
        sink.line(title);
        sink.line("");
        sink.line(rtrim(pad(cp::fromUtf8("Дата"), kDateWidth) + padLeft(cp::fromUtf8("Сумма посчитано"), kNumberWidth + 1) +
                        padLeft(cp::fromUtf8("Сумма реально"), kNumberWidth + 1) +
                        padLeft(cp::fromUtf8("Недостача"), kNumberWidth + 1)));
        // The ruler is 58 wide: the 10-character date column plus three number columns of a blank
        // and 15 characters each.
        sink.line(std::string(kDateWidth + 3 * (kNumberWidth + 1), '-'));
        onPage = kHeaderLines;
    };
    const auto print = [&](const std::string& line) {
        // A page break comes only after at least one line below the header, so a page length of 4
        // or less cannot repeat headers endlessly. With 60 lines per page, the 57th line starts a
        // new page.
        if (onPage >= pageLines && onPage > kHeaderLines) {
            sink.line(runtime::kPageBreak);
            header();
        }
        sink.line(line);
        ++onPage;
    };
    sink.begin(request.format);
    header();
    Amount total;
    for (const auto& p : records) {
        const Amount shortage = shortageOf(p);
        total += shortage;
        print(rtrim(pad(dateText(p.DATE), kDateWidth) + ' ' + number(Amount::fromReal(p.SUMMA_CALC)) + ' ' +
                    number(Amount::fromReal(p.SUMMA_REAL)) + ' ' + number(shortage)));
    }
    print(std::string(kDateWidth + 3 * (kNumberWidth + 1), '-'));
    // The label is padded to 42 and followed by a blank, so the total starts at column 43, exactly
    // under the shortage column.
    print(rtrim(pad(cp::fromUtf8("Недостача:"), kDateWidth + 2 * (kNumberWidth + 1)) + ' ' + number(total)));
    sink.end();
    return true;
}

} // namespace zolvar::money

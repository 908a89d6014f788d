/*
 * Runs the cash desk's daily routine in a fixed order: it finds the account named "КАССА" by its
 * name key, refreshes every account's totals, recomputes every client's debt, writes the cash
 * report, and then stores the computed and counted cash in PKASSA under the desk and the date. A
 * failing stage ends the routine with nullopt, and the stages before it stay done.
 */
#include "money/daily_cash.h"

#include "money/account_totals.h"
#include "money/cash_report.h"
#include "money/debts.h"
#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "store/data_store.h"

namespace zolvar::money {

using namespace platform::isam;

std::optional<DailyCash> runDailyCashReport(store::DataStore& store, std::int32_t date, double countedCash)
{
    DailyCash out;
    auto& accounts = store.open<store::NKASSA>();
    store::NKASSA desk;
    accounts.file().clearRecord(&desk);
    // The name is converted to Windows-1251 to match the stored key; when get fails for any
    // reason, the account stays 0 and no message is shown.
    desk.NAME.assign(platform::cp1251::fromUtf8("КАССА"));
    if (accounts.file().get(store::NKASSA::layout().keyIndex("KEY_NAME"), &desk) == NoError) {
        out.account = desk.NUMBER;
        out.accountName = std::string(desk.NAME.view());
    }
    if (refreshAccountTotals(store, "", date) < 0)
        return std::nullopt;
    if (computeDebts(store) < 0)
        return std::nullopt;
    out.lines = writeCashReport(store, {out.account, out.accountName, date, countedCash}, &out.computedCash);
    if (out.lines < 0)
        return std::nullopt;
    // With no cash desk the report is still written, but no PKASSA row is.
    if (out.account == 0)
        return out;

    auto& daily = store.open<store::PKASSA>();
    IsamFile& pf = daily.file();
    Transaction txn{&pf};
    store::PKASSA p;
    pf.clearRecord(&p);
    p.ID = out.account;
    p.DATE = date;
    // When the transaction did not start, its status stands in for the lookup result, so nothing
    // is written.
    const int found = txn.status() == NoError ? pf.get(store::PKASSA::layout().keyIndex("KEY_ID_DATE"), &p)
                                              : txn.status();
    int rc = found == NoError || found == RecordNotFound ? NoError : found;
    if (rc == NoError) {
        p.ID = out.account;
        p.DATE = date;
        p.SUMMA_CALC = out.computedCash;
        p.SUMMA_REAL = countedCash;
        // An existing row for the desk and date is overwritten, so a second run on the same day
        // replaces both sums; RecordNotFound adds a new row.
        rc = found == NoError ? pf.put(&p) : pf.add(&p);
    }
    if (rc == NoError)
        rc = txn.commit();
    if (rc != NoError) {
        // Message 15 is for a failed update and 14 for a failed add; the file's error is preferred
        // when it has a code, otherwise the transaction's.
        store.showError(found == NoError ? 15 : 14, daily.label(), pf.lastError().code ? pf.lastError() : txn.lastError());
        return std::nullopt;
    }
    return out;
}

} // namespace zolvar::money

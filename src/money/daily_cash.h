#pragma once

// The daily routine of the cash desk ("TODAYKASSA"): totals, debts and the cash report.

#include <cstdint>
#include <optional>
#include <string>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

struct DailyCash {
    std::int32_t account = 0; ///< the cash desk's number: the current account from now on (0: none)
    std::string accountName;  ///< its name (Windows-1251), blank when there is no cash desk
    int lines = 0;            ///< report lines written into MREPORT
    double computedCash = 0;  ///< cash taken − expenses + income of the day
};

/**
 * The daily cash report: the account "КАССА" becomes the current account (none when there is
 * no such account), the totals of every account are refreshed for `date`, the clients' debts
 * recomputed, and the cash report written into MREPORT with the cash the cashier counted. Then
 * the cash desk's daily balance for the day (PKASSA) keeps what the cashier expects to find in
 * "Остатки по счету": the computed cash as "Сумма" and the counted cash as "Сумма(реально)", so
 * the shortage of the day is their difference. Each step writes in its own transaction.
 * nullopt when a step failed (its message shown; the steps before it stay done).
 */
std::optional<DailyCash> runDailyCashReport(store::DataStore& store, std::int32_t date, double countedCash);

} // namespace zolvar::money

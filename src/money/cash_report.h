#pragma once

// The daily cash report ("KASREPORT"): its lines written into MREPORT for printing.

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

/** The account the report is for and the day. */
struct CashReportRequest {
    std::int32_t account = 0;   ///< KAS:KASNUMBER of the current account
    std::string accountName;    ///< its name (Windows-1251), for the two headings
    std::int32_t date = 0;      ///< the working date
    double countedCash = 0;     ///< "Сумма денег в кассе": what the cashier counted
};

/**
 * Replace the lines of MREPORT with the daily cash report of one account and day, in one
 * transaction (the previous report is gone only when the new one is whole):
 *
 * - the figures: over the day's sales, cash taken Σ DDE:SUMMA1, sales volume Σ DDE:SUMMA, paid
 *   out for goods Σ of the DDE:SUMMA1 below 0; over the day's movements of the account, expenses
 *   Σ KAS:SUMMA and income Σ KAS:SUMMA1; ten lines of label + number ("n-_13.2B"), the computed
 *   cash being cash taken − expenses + income and the difference computed − counted (all exact:
 *   0.00 when the counted cash is the computed cash, whatever the number of movements);
 * - a ruler, then the expenses table ("| Расход по счету      " + the account name), one line
 *   per movement with KAS:SUMMA ≠ 0: name (30), amount, note (KAS:DOCUMENT, else
 *   KAS:DESCRIPTOR, else KAS:NAME1; 30), and "Итого:"; the same for the income (KAS:SUMMA1);
 * - "| Список долгов за день": one line per client with unpaid sales that day: name (30), the
 *   day's debt (Σ DDE:SUMMA − DDE:SUMMA1), the client's whole balance (PRI:SUMMA_I − PRI:SUMMA_D
 *   as the last debt computation left it), telephone.
 *
 * Movements flagged KAS:KKM or whose payer name begins with "_" count nowhere. The lines are
 * numbered (MRE:ID) from 1, so that every one of them is in the optional key MRE:KEY_ID.
 * Returns the number of lines written, or -1 on failure (message shown, the old report kept);
 * `computedCash`, when given, receives the computed cash of the day.
 */
int writeCashReport(store::DataStore& store, const CashReportRequest& request, double* computedCash = nullptr);

} // namespace zolvar::money

#pragma once

// ComputeBalances: the one entry of the balance computation, by mode, as the main menu, the
// accounts windows and the sales list call it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

enum class BalanceMode {
    CalcKassa,   ///< "CALCKASSA": the totals of the named account or of every account
    KasReport,   ///< "KASREPORT": the daily cash report of the current account into MREPORT
    CalcPrivate, ///< "CALCPRIVATE": the clients' debts (the named client or every client)
    TodayKassa,  ///< "TODAYKASSA": the cash desk current, every total, the debts, the report
};

/** The mode of a mode text ("CALCKASSA", ...; letter case ignored); nullopt for another. */
std::optional<BalanceMode> balanceModeOf(std::string_view text);

/** The text the window "Информация" shows while the mode runs (UTF-8). */
std::string_view balanceProgressText(BalanceMode mode);

/** What a computation reads from and gives back to the working context. */
struct BalanceContext {
    std::int32_t date = 0;     ///< GLO:date
    std::int32_t account = 0;  ///< GLO:KASNUMBER; "TODAYKASSA" sets it to the cash desk (0: none)
    std::string accountName;   ///< its name (Windows-1251); "TODAYKASSA" sets it (blank: none)
    double countedCash = 0;    ///< "Сумма в кассе:" of the daily cash report
};

/**
 * Run one mode; `name` (Windows-1251) is the account of "CALCKASSA" or the client of
 * "CALCPRIVATE" (empty: all). Each step writes what it writes in one transaction (see
 * refreshAccountTotals, writeCashReport, computeDebts, runDailyCashReport). False when a step
 * failed (its message shown; the steps before it stay done).
 */
bool computeBalances(store::DataStore& store, std::string_view name, BalanceMode mode, BalanceContext& context);

/** Why the previous report lines cannot be replaced, checked before "TODAYKASSA" computes
 *  anything (nothing is removed by the check): nullopt when they can; otherwise the text of
 *  the message box "Ошибка" (UTF-8, "|" for a new line), which ends with
 *  "|Вам будет показан старый отчет.". */
std::optional<std::string> previousReportBlocked(store::DataStore& store);

} // namespace zolvar::money

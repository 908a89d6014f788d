#pragma once

// ComputeBalances with its window "Информация": the counted cash of the daily cash report
// ("Сумма в кассе:", "Выполнить" / "Отказаться"), then "Подождите немного ..." with the
// progress text while the mode runs.

#include "money/compute_balances.h"
#include "money/ui/money_session.h"

#include <string_view>

class QWidget;

namespace zolvar::money::ui {

/** What a run of the window did. */
enum class BalanceRun {
    Computed,   ///< the mode ran through
    Refused,    ///< "Отказаться": nothing computed
    Failed,     ///< a step failed (its message shown)
    OldReport,  ///< "TODAYKASSA" could not replace the previous report (message shown): print it
};

/**
 * ComputeBalances(name, mode) with its window. "TODAYKASSA" first asks for the counted cash
 * (kept in the session for the run) beside the current account's balance of the working date,
 * checks that the previous report can be replaced, then makes the cash desk the current
 * account (session KASNUMBER and kasName) and computes. The caller prints MREPORT afterwards
 * (Computed or OldReport).
 */
BalanceRun runComputeBalances(MoneySession& session, QWidget* parent, std::string_view name, BalanceMode mode);

/** The daily cash report of the main menu: "TODAYKASSA", then the report lines printed through
 *  templates::ui::PrintReportLines. False when nothing was printed. */
bool dailyCashReport(MoneySession& session, QWidget* parent);

} // namespace zolvar::money::ui

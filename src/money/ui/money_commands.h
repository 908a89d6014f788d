#pragma once

// The money part of the main window: "&Деньги" (the movements list of the current account),
// "&Кассовый отчет" (the daily cash report, then its lines printed), "Остатки на счетах" (the
// account totals, then the accounts list), the context controls "Выбор счета из списка счетов"
// and "Список остатков по выбранному счету", "Клиенты" (the debt computation for every client,
// then the clients list) and "До&лги клиентов" (the debt computation, then the debtors and
// creditors report of every group).

#include "app/working_context.h"

#include <filesystem>
#include <vector>

class QWidget;

namespace zolvar::store {
class DataStore;
}
namespace zolvar::widgets {
class ActionRegistry;
}

namespace zolvar::money::ui {

/**
 * Implements the commands "money", "cashreport", "balances", "account", "accountbalances",
 * "clients" and "debts" in the main window's registry. The sessions live as long as `window`;
 * before each command they take GLO:Group, the working date, the current account, the access
 * level, the print geometry and the mouse-wheel preference from `context`, and afterwards give
 * GLO:Group and the current account (number and name) back.
 */
void installMoneyCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                          app::WorkingContext& context, const std::vector<std::filesystem::path>& programDirs);

} // namespace zolvar::money::ui

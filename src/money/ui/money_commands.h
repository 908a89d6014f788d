#pragma once

// The clients' part of the main window: "Клиенты" (the debt computation for every client, then
// the clients list) and "До&лги клиентов" (the debt computation, then the debtors and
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
 * Implements the commands "clients" and "debts" in the main window's registry. The clients
 * session lives as long as `window`; before each command it takes GLO:Group, the access level,
 * the print geometry and the mouse-wheel preference from `context`, and afterwards gives
 * GLO:Group back.
 */
void installMoneyCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                          app::WorkingContext& context, const std::vector<std::filesystem::path>& programDirs);

} // namespace zolvar::money::ui

#pragma once

// The documents' part of the main window: "П&оступление" (the receipts list on the period of
// the receipts) and "&Продажа" (the sales list on the period of the sales).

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

namespace zolvar::documents::ui {

/**
 * Implements the commands "receipts" and "sales" in the main window's registry. The document session (with
 * its own goods and clients sessions for the pick lists) lives as long as `window`; before each
 * command it takes the working date and year, the access level, the goods-group filter, the
 * pictures, the preferences and the period of the list from `context` and the store, and
 * afterwards gives back the working date (a storekeeper's list may move it) and the goods-group
 * filter (the line form may change it).
 */
void installDocumentCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                             app::WorkingContext& context, const std::vector<std::filesystem::path>& programDirs);

} // namespace zolvar::documents::ui

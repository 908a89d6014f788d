#pragma once

// The goods subsystem's part of the main window: "На складе" (the stock list), "Новый  товар"
// (the goods cards), the goods-group filter of the working context (command "group") and the
// goods import "Импорт" (command "import").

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

namespace zolvar::goods::ui {

/**
 * Implements the goods commands in the main window's registry. The goods windows' session
 * lives as long as `window`; before each goods window it takes the working date, VAT, pictures
 * and preferences from `context`, and afterwards gives back the group filter and the price-list
 * option.
 */
void installGoodsCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                          app::WorkingContext& context, const std::vector<std::filesystem::path>& programDirs);

} // namespace zolvar::goods::ui

#pragma once

// The goods commands of zolvar-admin: "report" prints the price list or the stock report;
// "import" reads a goods list into goods cards as the window "Импорт товара" does; "export"
// writes the stock as the window "Экспорт данных" does.

namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::goods {

void registerAdminCommands(store::admin::AdminRegistry& registry);

} // namespace zolvar::goods

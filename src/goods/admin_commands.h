#pragma once

// The goods commands of zolvar-admin: "report" prints the price list or the stock report.

namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::goods {

void registerAdminCommands(store::admin::AdminRegistry& registry);

} // namespace zolvar::goods

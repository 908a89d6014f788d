#pragma once

// The money commands of zolvar-admin: "debts" recomputes the clients' debts.

namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::money {

void registerAdminCommands(store::admin::AdminRegistry& registry);

} // namespace zolvar::money

#pragma once

// The document commands of zolvar-admin: "post" (documents as JSON lines), "delete-doc" and the
// stock check "check --stock".

namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::documents {

void registerAdminCommands(store::admin::AdminRegistry& registry);

} // namespace zolvar::documents

#include "store/admin/admin.h"

// The store's commands of zolvar-admin. Adding one: a file admin_<name>.cpp in this folder
// defining `const AdminCommand <name>Command`, and one line X(<name>) below. Commands of a
// subsystem are registered by that subsystem (see docs/layers.md).
#define ZOLVAR_STORE_ADMIN_COMMANDS \
    X(layout)                       \
    X(dump)                         \
    X(load)                         \
    X(reindex)                      \
    X(check)                        \
    X(migrate)

namespace zolvar::store::admin {

#define X(name) extern const AdminCommand name##Command;
ZOLVAR_STORE_ADMIN_COMMANDS
#undef X

void registerStoreCommands(AdminRegistry& registry)
{
#define X(name) registry.add(name##Command);
    ZOLVAR_STORE_ADMIN_COMMANDS
#undef X
}

} // namespace zolvar::store::admin

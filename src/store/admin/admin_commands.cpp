#include "store/admin/admin.h"

// The commands of zolvar-admin. Adding one: a file admin_<name>.cpp defining
// `const AdminCommand <name>Command`, and one line X(<name>) below.
#define ZOLVAR_ADMIN_COMMANDS \
    X(init)                   \
    X(layout)                 \
    X(dump)                   \
    X(load)                   \
    X(reindex)                \
    X(check)                  \
    X(words)                  \
    X(print)

namespace zolvar::store::admin {

#define X(name) extern const AdminCommand name##Command;
ZOLVAR_ADMIN_COMMANDS
#undef X

const std::vector<const AdminCommand*>& adminCommands()
{
#define X(name) &name##Command,
    static const std::vector<const AdminCommand*> commands = {ZOLVAR_ADMIN_COMMANDS};
#undef X
    return commands;
}

} // namespace zolvar::store::admin

#include "admin/admin_tool.h"

#include "app/admin_commands.h"
#include "documents/admin_commands.h"
#include "goods/admin_commands.h"
#include "money/admin_commands.h"
#include "store/admin/admin.h"
#include "templates/admin_commands.h"

namespace zolvar::admin {

void registerAllCommands(store::admin::AdminRegistry& registry)
{
    // Explicit calls rather than static registration objects: a static library drops an
    // object file nothing refers to, and its command would vanish without a word.
    app::registerAdminCommands(registry);
    store::admin::registerStoreCommands(registry);
    templates::registerAdminCommands(registry);
    goods::registerAdminCommands(registry);
    documents::registerAdminCommands(registry);
    money::registerAdminCommands(registry);
}

int runAdminTool(const std::vector<std::string>& argv, std::istream& in, std::ostream& out, std::ostream& err)
{
    store::admin::AdminRegistry registry;
    registerAllCommands(registry);
    return store::admin::runAdmin(registry, argv, in, out, err);
}

} // namespace zolvar::admin

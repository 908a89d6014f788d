// reindex: rebuild every key of the sixteen tables of the working year, without the question
// the start window asks (whoever types the command has decided).

#include "store/admin/admin.h"

#include "platform/codepage.h"

#include <ostream>

namespace zolvar::store::admin {

namespace {

int run(AdminContext& ctx)
{
    std::vector<std::filesystem::path> removed;
    ctx.store().reindexDatabase(false, &removed);
    for (const auto& path : removed)
        ctx.out << "removed the leftover " << path.string() << "\n";
    // The data path is kept in the stored code page; the console reads UTF-8.
    ctx.out << "re-indexed " << platform::cp1251::toUtf8(ctx.store().dataDirectory()) << "\n";
    return Done;
}

} // namespace

extern const AdminCommand reindexCommand;
const AdminCommand reindexCommand = {"reindex", "reindex",
                                     "rebuild every key of the working year's tables (needs exclusive access)", 0, 0,
                                     run};

} // namespace zolvar::store::admin

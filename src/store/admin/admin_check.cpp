// check: every table file of the working year and FIRMA, opened directly (not through the
// layer, whose recovery would mend what we want to see): layout, keys, integrity.

#include "store/admin/admin.h"

#include "platform/codepage.h"

#include <ostream>

namespace zolvar::store::admin {

namespace {

using namespace platform::isam;

int run(AdminContext& ctx)
{
    if (!ctx.args.empty()) {
        const AdminCheck* check = ctx.registry ? ctx.registry->findCheck(ctx.args[0]) : nullptr;
        if (!check) {
            ctx.err << "zolvar-admin: check has no option " << ctx.args[0] << "\n";
            return Usage;
        }
        return check->run(ctx);
    }
    DataStore& store = ctx.store();
    int damaged = 0;
    int checked = 0;
    for (TableBase* t : store.tables()) {
        store.lookupFileName(*t);
        const std::string name = platform::cp1251::toUtf8(t->fileName());
        IsamFile& f = t->file();
        f.close();
        const int rc = f.open(store.hostPath(*t).string(), ReadWriteShared, store.ownerPassword(*t));
        if (rc == FileNotFound || rc == PathNotFound) {
            ctx.out << t->label() << ' ' << name << ": not created yet\n";
            continue;
        }
        ++checked;
        std::vector<std::string> problems;
        if (rc != NoError && rc != KeysNeedRebuilding) {
            problems.push_back(std::string(errorText(rc)) + " (" + std::to_string(rc) + ")");
        } else {
            if (rc == KeysNeedRebuilding)
                problems.push_back(std::string(errorText(rc)) + " (" + std::to_string(rc) + ")");
            for (std::string& p : f.check())
                problems.push_back(std::move(p));
        }
        f.close();
        if (problems.empty())
            continue;
        ++damaged;
        for (const std::string& p : problems)
            ctx.out << t->label() << ' ' << name << ": " << p << '\n';
    }
    ctx.out << checked << " table files checked, " << damaged << " with problems\n";
    return damaged ? BadInput : Done;
}

} // namespace

extern const AdminCommand checkCommand;
const AdminCommand checkCommand = {"check", "check [--OPTION]",
                                   "check every table file of the working year: layout, keys, integrity", 0, 1, run};

} // namespace zolvar::store::admin

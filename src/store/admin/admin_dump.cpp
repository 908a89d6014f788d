// dump LABEL [KEY] [--show-passwords]: every record as one JSON object per line, in key order
// or file order. The login passwords of FIRMA are stored in clear; they are shown as "***"
// unless asked for, so a dump passed around does not hand them out.

#include "store/admin/admin_table_arg.h"
#include "store/record_json.h"

#include <ostream>

namespace zolvar::store::admin {

extern const AdminCommand dumpCommand;

namespace {

int run(AdminContext& ctx)
{
    bool showPasswords = false;
    std::erase_if(ctx.args, [&](const std::string& a) {
        const bool option = a == "--show-passwords";
        showPasswords = showPasswords || option;
        return option;
    });
    if (ctx.args.empty() || ctx.args.size() > 2) {
        ctx.err << "usage: zolvar-admin " << dumpCommand.usage << "\n";
        return Usage;
    }
    TableBase* t = keyedTable(ctx, ctx.args[0]);
    if (!t)
        return BadInput;
    int key = -1;
    if (ctx.args.size() > 1) {
        key = t->layout().keyIndex(ctx.args[1]);
        if (key < 0) {
            ctx.err << "zolvar-admin: " << t->label() << " has no key " << ctx.args[1] << "\n";
            return BadInput;
        }
    }
    DataStore& store = ctx.store();
    store.open(*t);
    auto& f = t->file();
    // One snapshot: a load committed meanwhile is in the dump entirely or not at all.
    int rc = f.beginSnapshot();
    if (rc == platform::isam::NoError)
        rc = f.setBefore(key);
    while (rc == platform::isam::NoError) {
        rc = f.next(t->buffer());
        if (rc != platform::isam::NoError)
            break;
        auto json = recordToJson(t->layout(), t->buffer());
        if (!showPasswords)
            maskPasswords(t->layout(), json);
        ctx.out << json.dump() << '\n';
    }
    const platform::isam::Error walkError = f.lastError();
    f.endSnapshot();
    ctx.out.flush();
    if (rc != platform::isam::RecordNotAvailable) {
        store.saveError(walkError);
        store.message(35, t->label());
        return BadInput;
    }
    return Done;
}

} // namespace

const AdminCommand dumpCommand = {"dump", "dump LABEL [KEY] [--show-passwords]",
                                  "print every record as a JSON line, in the order of KEY or in file order "
                                  "(passwords as *** unless --show-passwords)",
                                  1, 3, run};

} // namespace zolvar::store::admin

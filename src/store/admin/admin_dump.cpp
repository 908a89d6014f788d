// dump LABEL [KEY]: every record as one JSON object per line, in key order or file order.

#include "store/admin/admin_table_arg.h"
#include "store/record_json.h"

#include <ostream>

namespace zolvar::store::admin {

namespace {

int run(AdminContext& ctx)
{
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
        if (rc == platform::isam::NoError)
            ctx.out << recordToJson(t->layout(), t->buffer()).dump() << '\n';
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

extern const AdminCommand dumpCommand;
const AdminCommand dumpCommand = {"dump", "dump LABEL [KEY]",
                                  "print every record as a JSON line, in the order of KEY or in file order", 1, 2,
                                  run};

} // namespace zolvar::store::admin

// layout: one line per table of the catalogue: label, prefix, record size, number of keys.

#include "store/admin/admin.h"

#include <ostream>

namespace zolvar::store::admin {

namespace {

int run(AdminContext& ctx)
{
    for (const platform::RecordLayout* l : allLayouts())
        ctx.out << l->label << ' ' << l->prefix << ": " << l->recordSize << ' ' << l->keys.size() << '\n';
    return Done;
}

} // namespace

extern const AdminCommand layoutCommand;
const AdminCommand layoutCommand = {"layout", "layout",
                                    "list every table: label, prefix, record size, number of keys", 0, 0, run};

} // namespace zolvar::store::admin

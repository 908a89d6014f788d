#pragma once

#include "store/admin/admin.h"

#include <ostream>

namespace zolvar::store::admin {

/** The keyed table named on the command line, or null after telling why there is none. */
inline TableBase* keyedTable(AdminContext& ctx, const std::string& label)
{
    const platform::RecordLayout* layout = findLayout(label);
    if (!layout) {
        ctx.err << "zolvar-admin: no table " << label << "\n";
        return nullptr;
    }
    TableBase* t = ctx.store().table(layout->label);
    if (!t)
        ctx.err << "zolvar-admin: " << layout->label << " is a text file, not a keyed table\n";
    return t;
}

} // namespace zolvar::store::admin

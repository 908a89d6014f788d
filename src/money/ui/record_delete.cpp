/*
 * Keeps calling remove until it returns 0, asking message 18 again after each nonzero result, so a
 * "no" at either question returns Cancelled and leaves the record in place.
 */
#include "money/ui/record_delete.h"

#include "store/data_store.h"

namespace zolvar::money::ui {

runtime::Response deleteAsked(store::DataStore& store, store::TableBase& t)
{
    if (store.message(32) != store::Button::Yes)
        return runtime::Response::Cancelled;
    for (;;) {
        if (store.remove(t) == 0)
            return runtime::Response::Completed;
        if (store.message(18) != store::Button::Yes)
            return runtime::Response::Cancelled;
    }
}

} // namespace zolvar::money::ui

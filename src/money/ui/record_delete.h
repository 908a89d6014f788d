#pragma once

// "&Стереть" of the money lists: the standard question, then the record goes without its form
// being shown; a failed delete offers to try again.

#include "runtime/request.h"

namespace zolvar::store {
class DataStore;
class TableBase;
} // namespace zolvar::store

namespace zolvar::money::ui {

/** Message 32, then remove the buffer's current record of `t`, offering message 18 after each
 *  failure. Completed when it is gone. */
runtime::Response deleteAsked(store::DataStore& store, store::TableBase& t);

} // namespace zolvar::money::ui

/*
 * Adds or updates the buffer of a goods table through its file handle and turns failures into
 * messages. Both paths take the detailed error from lastError when it has a code, and otherwise
 * build one from the return code. The error is saved on the store, and duplicate keys go through
 * one shared warning.
 */
#include "goods/record_write.h"

#include "goods/reference_rules.h"
#include "platform/codepage.h"

namespace zolvar::goods {

using namespace platform::isam;
using platform::cp1251::operator""_cp;

namespace {

WriteResult duplicate(store::DataStore& store, store::TableBase& table, const Error& err)
{
    store.saveError(err);
    // When the error does not name the key, the first unique key of the table's layout is named
    // instead.
    std::string key = err.keyName;
    if (key.empty()) {
        for (const auto& k : table.layout().keys) {
            if (k.unique) {
                key = std::string(k.name);
                break;
            }
        }
    }
    store.message(24, keyDescription(key));
    return WriteResult::Refused;
}

} // namespace

WriteResult addRecord(store::DataStore& store, store::TableBase& table)
{
    IsamFile& f = table.file();
    const int rc = f.add(table.buffer());
    if (rc == NoError)
        return WriteResult::Written;
    const Error err = f.lastError().code ? f.lastError() : Error{rc, {}, 0, {}};
    if (err.code == DuplicateKey)
        return duplicate(store, table, err);
    store.saveError(err);
    store.message(14);
    return WriteResult::Refused;
}

WriteResult updateRecord(store::DataStore& store, store::TableBase& table)
{
    IsamFile& f = table.file();
    const int rc = f.put(table.buffer());
    if (rc == NoError)
        return WriteResult::Written;
    const Error err = f.lastError().code ? f.lastError() : Error{rc, {}, 0, {}};
    if (err.code == DuplicateKey)
        return duplicate(store, table, err);
    store.saveError(err);
    if (err.code != RecordChanged) {
        store.message(15, table.label());
        return WriteResult::Refused;
    }
    store.message(15, "Запись изменена/удалена с другой станции"_cp);
    // Rereading the record and watching it again makes the next put check against the other
    // station's version; Changed is returned even when the reread fails.
    if (f.reget(table.buffer()) == NoError)
        f.watch();
    return WriteResult::Changed;
}

} // namespace zolvar::goods

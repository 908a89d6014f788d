// Update and delete through the layer: the change check against other stations, and the
// delete of a document together with its lines.

#include "store/data_store.h"

#include "platform/codepage.h"
#include "platform/isam/transaction.h"

namespace zolvar::store {

using namespace platform::isam;
using platform::cp1251::operator""_cp;

int DataStore::update(TableBase& t, bool longForm)
{
    IsamFile& f = t.file();
    const int rc = f.put(t.buffer());
    if (rc == NoError)
        return 0;
    return updateFailed(t, f.lastError(), longForm);
}

int DataStore::updateFailed(TableBase& t, const Error& error, bool longForm)
{
    IsamFile& f = t.file();
    saveError(error);
    if (error.code != RecordChanged) {
        message(15, t.label());
        return 1;
    }
    if (longForm)
        message(38);
    else
        message(15, "Запись изменена/удалена с другой станции"_cp);
    // Show the user what the other station wrote, and check the next update against it.
    if (f.reget(t.buffer()) == NoError)
        f.watch();
    return 2;
}

int DataStore::remove(TableBase& t)
{
    if (t.label() == "IINCRASE")
        return removeDocument(table<IINCRASE>(), table<INCRASE>());
    if (t.label() == "DDECRASE")
        return removeDocument(table<DDECRASE>(), table<DECRASE>());

    IsamFile& f = t.file();
    int rc = f.reget(t.buffer());
    if (rc == NoError)
        rc = f.erase();
    if (rc != NoError) {
        saveError(f.lastError().code ? f.lastError() : Error{rc, {}, 0, {}});
        message(17, t.label());
        return 1;
    }
    return 0;
}

// The header and its lines go in one transaction: a line that cannot be read or deleted
// leaves the whole document in place (the lines deleted before it included).
template <class Header, class Lines>
int DataStore::removeDocument(Table<Header>& header, Table<Lines>& lines)
{
    IsamFile& hf = header.file();
    open(lines);
    IsamFile& lf = lines.file();

    // One transaction: the document goes with all its lines or stays whole.
    Transaction txn{&hf, &lf};
    if (txn.status() != NoError) {
        saveError(txn.lastError());
        message(17, header.label());
        return 1;
    }
    if (hf.reget(header.buffer()) != NoError) {
        saveError(hf.lastError());
        message(35, header.label());
        return 1;
    }
    const auto docId = header.rec().DOCID;
    lines.clearBuffer();
    lines.rec().DOCID = docId;
    const int key = lines.layout().keyIndex("KEY_DOCID");
    int rc = lf.setAt(key, lines.buffer());
    while (rc == NoError) {
        rc = lf.next(lines.buffer());
        if (rc == RecordNotAvailable)
            break;
        if (rc != NoError)
            break;
        if (lines.rec().DOCID != docId) {
            rc = RecordNotAvailable;
            break;
        }
        if (lf.erase() != NoError) {
            saveError(lf.lastError());
            message(17, lines.label());
            return 1;
        }
    }
    if (rc != RecordNotAvailable) {
        saveError(lf.lastError());
        message(35, lines.label());
        return 1;
    }
    if (hf.erase() != NoError) {
        saveError(hf.lastError());
        message(17, header.label());
        return 1;
    }
    if (txn.commit() != NoError) {
        saveError(txn.lastError());
        message(17, header.label());
        return 1;
    }
    return 0;
}

} // namespace zolvar::store

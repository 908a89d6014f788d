#pragma once

// Posting: a document line written together with the stock movement it causes, in one
// transaction, and a document deleted with its lines and their stock movements.

#include "documents/stock_update.h"
#include "store/catalogue.h"

#include <optional>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/**
 * The stock posting engine. Every saved, changed or deleted receipt or sale line moves the
 * stock row it names (goods name, purchase price, retail price: `VIN:KEY_GOOD`) through
 * UpdAutoSklad, and the line and the stock row are written in one transaction over the line
 * file and the stock file: both or neither, whatever happens to the process. The stock row is
 * read inside that transaction, so two workstations posting to one row lose nothing.
 *
 * The line is the one in the store's shared buffer of its table (`INCRASE` or `DECRASE`), as
 * the line form leaves it; for a change or delete it is the file's current record (read when
 * the form opened). Failures are shown through the store's standard messages (14 add, 15
 * update, 17 delete, 35 read, 38 changed at another station) and write nothing.
 *
 * A change that alters the name or a price of a line moves the old quantity out of the row of
 * the old values and the new quantity into the row of the new values, so every stock row
 * stays what its documents say.
 *
 * Results: 0 saved; 1 failed, message shown, nothing written; 2 the line was changed or
 * deleted at another station since it was read: nothing written, the buffer now holds the line
 * as it is in the file and the next change is checked against that.
 */
class Posting {
public:
    Posting(store::DataStore& store, StockWarnings& warnings);

    /** Save the receipt line in the INCRASE buffer. `opened`: the line as it was when its form
     *  opened (needed for a change; ignored for an insert, whose opened quantity is 0).
     *  `wholesale`: the wholesale price of the form, stored in the stock row (VIN:CALC1). */
    int receiptLine(LineAction action, const store::INCRASE* opened, double wholesale);

    /** Save the sale line in the DECRASE buffer; the stock row keeps its own wholesale price. */
    int saleLine(LineAction action, const store::DECRASE* opened);

    /** Delete the receipt in the IINCRASE buffer (its current record) with its lines, taking
     *  their goods back out of the stock. One transaction. 0 deleted, 1 failed (message). */
    int deleteReceipt();
    /** Delete the sale in the DDECRASE buffer with its lines, putting their goods back. */
    int deleteSale();

private:
    template <class Traits>
    int postLine(LineAction action, const typename Traits::Line* opened, std::optional<double> wholesale);
    template <class Traits>
    int deleteDocument();

    store::DataStore& m_store;
    StockWarnings& m_warnings;
};

} // namespace zolvar::documents

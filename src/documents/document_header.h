#pragma once

// The rules a document header form shares between receipts and sales: the working-year check
// of the document date, the remembered payment delay, whether a document has lines, and giving
// back a reserved document that was never saved.

#include <cstdint>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/** The payment delay a header form remembers when it closes: the days from the document date
 *  to the payment date, or 7 when that is under 1 or over 365 (a cleared or mistyped date). */
int paymentDelay(std::int32_t date, std::int32_t paymentDate);

/** A document date as the header form accepts it: a date of another year than the working
 *  year becomes the working date. */
std::int32_t acceptDocumentDate(std::int32_t date, int workYear, std::int32_t workDate);

/** Receipts and sales: the tables of one kind of document. */
enum class DocumentKind { Receipt, Sale };

/** The number of lines of document `docId` (INCRASE or DECRASE by KEY_DOCID); -1 when the
 *  lines could not be read (message 35 shown). */
int documentLineCount(store::DataStore& store, DocumentKind kind, std::int32_t docId);

/**
 * Give back the document `docId` that an insert reserved and never saved: the header and any
 * lines of it are deleted in one transaction, without stock movements (the lines' own forms
 * moved back whatever they had moved). A header already gone is nothing to undo.
 * Leaves the header table's buffer cleared. 0 done; 1 failed (message shown).
 */
int releaseDocument(store::DataStore& store, DocumentKind kind, std::int32_t docId);

} // namespace zolvar::documents

/*
 * Carries out the writing operations of a document header form on the header currently in the
 * DDECRASE or IINCRASE buffer. saveHeader copies the header's date and client onto every line and
 * then puts the header, all in one transaction. applyDiscount reprices every line of the current
 * sale from its retail price. addMarkedGoods turns every marked stock row into a line of the
 * current sale and clears the mark. Every failure shows a message, and the functions then report 1
 * or nullopt.
 */
#include "documents/header_operations.h"

#include "platform/isam/transaction.h"
#include "runtime/amount.h"
#include "runtime/date.h"
#include "store/data_store.h"

namespace zolvar::documents {

using namespace platform::isam;
using runtime::Amount;

namespace {

int failed(store::DataStore& store, int code, std::string_view label, const Error& err)
{
    store.showError(code, label, err);
    // Returns 1 so that callers can show the message and return it in one step.
    return 1;
}

/** Walk the lines of document `docId` by KEY_DOCID; `visit(line)` may put it. */
template <class Line, class Visit>
int forEachLine(IsamFile& f, std::int32_t docId, Visit visit)
{
    static const int key = Line::layout().keyIndex("KEY_DOCID");
    Line line;
    f.clearRecord(&line);
    line.DOCID = docId;
    int rc = f.setAt(key, &line);
    // The visitor's first non-NoError result stops the walk and is returned as it is.
    while (rc == NoError && (rc = f.next(&line)) == NoError && line.DOCID == docId)
        if ((rc = visit(line)) != NoError)
            return rc;
    // Reaching the end of the file ends the walk normally.
    return rc == RecordNotAvailable || rc == NoError ? NoError : rc;
}

template <class Header, class Line>
int saveHeader(store::DataStore& store)
{
    auto& header = store.open<Header>();
    auto& lines = store.open<Line>();
    IsamFile& hf = header.file();
    IsamFile& lf = lines.file();
    const Header& h = header.rec();

    Transaction txn{&hf, &lf};
    if (txn.status() != NoError)
        return failed(store, 15, header.label(), txn.lastError());
    // The walk runs inside the transaction, so the lines and the header are saved together or not
    // at all.
    const int rc = forEachLine<Line>(lf, h.DOCID, [&](Line& l) -> int {
        // Lines that already match are not put again.
        if (l.DATE == h.DATE && l.PRV_IDX == h.PRV_IDX)
            return NoError;
        l.DATE = h.DATE;
        l.PRV_IDX = h.PRV_IDX;
        return lf.put(&l);
    });
    if (rc != NoError) {
        const Error err = lf.lastError();
        txn.rollback();
        // "Put" on the lines table: another station changing a line meanwhile is a failure
        // too (the walk read it inside the transaction, so that cannot happen here).
        return failed(store, 15, lines.label(), err);
    }
    // The header is put only after all its lines agree with it.
    if (hf.put(header.buffer()) != NoError) {
        const Error err = hf.lastError();
        txn.rollback();
        return store.updateFailed(header, err, true);
    }
    if (txn.commit() != NoError)
        return failed(store, 15, header.label(), txn.lastError());
    return 0;
}

} // namespace

int saveReceiptHeader(store::DataStore& store)
{
    return saveHeader<store::IINCRASE, store::INCRASE>(store);
}

int saveSaleHeader(store::DataStore& store)
{
    return saveHeader<store::DDECRASE, store::DECRASE>(store);
}

std::optional<double> applyDiscount(store::DataStore& store, double percent)
{
    auto& header = store.open<store::DDECRASE>();
    auto& lines = store.open<store::DECRASE>();
    IsamFile& lf = lines.file();
    const Amount rate = Amount::fromReal(percent);
    const Amount hundred = Amount::fromUnits(100);
    Amount total;

    Transaction txn{&lf};
    if (txn.status() != NoError) {
        failed(store, 15, lines.label(), txn.lastError());
        return std::nullopt;
    }
    // Only the lines are repriced; the header's total is left to the caller, who receives the new
    // sum.
    const int rc = forEachLine<store::DECRASE>(lf, header.rec().DOCID, [&](store::DECRASE& l) -> int {
        const Amount retail = Amount::fromReal(l.PRICE_OUT);
        // The price is the retail price less percent per hundred of it. For example, 5 percent of
        // 100.00 gives 95.00, and 3 pieces then sum to 285.00.
        const Amount price = retail - retail.timesRatio(rate, hundred);
        const Amount sum = price.times(Amount::fromReal(l.CALC));
        total += sum;
        l.PRICE = price.toReal();
        l.SUMMA = sum.toReal();
        return lf.put(&l);
    });
    if (rc != NoError || txn.commit() != NoError) {
        const Error err = rc != NoError ? lf.lastError() : txn.lastError();
        txn.rollback();
        failed(store, 15, lines.label(), err);
        return std::nullopt;
    }
    return total.toReal();
}

std::optional<int> addMarkedGoods(store::DataStore& store)
{
    auto& header = store.open<store::DDECRASE>();
    auto& lines = store.open<store::DECRASE>();
    auto& stock = store.open<store::VINAP>();
    IsamFile& lf = lines.file();
    IsamFile& sf = stock.file();
    const store::DDECRASE& h = header.rec();

    Transaction txn{&lf, &sf};
    if (txn.status() != NoError) {
        failed(store, 14, lines.label(), txn.lastError());
        return std::nullopt;
    }
    // Stock rows are visited in name order, so the new lines are added in that order.
    static const int byName = store::VINAP::layout().keyIndex("KEY_NAME");
    int added = 0;
    store::VINAP row;
    int rc = sf.setBefore(byName);
    while (rc == NoError && (rc = sf.next(&row)) == NoError) {
        // A stock row with a DATE of 0 is unmarked and skipped.
        if (row.DATE == 0)
            continue;
        store::DECRASE l;
        lf.clearRecord(&l);
        l.NUMBER = row.NUMBER;
        l.SKLAD = row.SKLAD;
        l.DOCID = h.DOCID;
        l.DATE = h.DATE;
        l.TIME = runtime::clockNow();
        // The line sells at the row's retail price PRICE1 and records the purchase price PRICE as
        // PRICE_IN. The quantity is left cleared.
        l.PRICE = row.PRICE1;
        l.PRICE_IN = row.PRICE;
        l.PRICE_OUT = row.PRICE1;
        l.CALC_UNIT = row.CALC_UNIT;
        l.UNIT = row.UNIT;
        l.UNIT1 = row.UNIT1;
        l.NAME = row.NAME;
        l.PRV_IDX = h.PRV_IDX;
        if (lf.add(&l) != NoError) {
            const Error err = lf.lastError();
            txn.rollback();
            failed(store, 14, lines.label(), err);
            return std::nullopt;
        }
        // Setting DATE to 0 clears the mark, so a second run does not add the same goods again.
        row.DATE = 0;
        if (sf.put(&row) != NoError) {
            const Error err = sf.lastError();
            txn.rollback();
            failed(store, 15, stock.label(), err);
            return std::nullopt;
        }
        ++added;
    }
    // The walk must end at the end of the file; any other code means the stock rows could not be
    // read.
    if (rc != RecordNotAvailable) {
        const Error err = sf.lastError();
        txn.rollback();
        failed(store, 35, stock.label(), err);
        return std::nullopt;
    }
    if (txn.commit() != NoError) {
        failed(store, 14, lines.label(), txn.lastError());
        return std::nullopt;
    }
    // The count of lines added can be 0 when no row was marked.
    return added;
}

} // namespace zolvar::documents

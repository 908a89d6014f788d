/*
 * reconcileStock opens the three tables and reads them inside one transaction. Receipt quantities
 * are added and sale quantities subtracted in a map keyed as VIN:KEY_GOOD compares rows. Each
 * stock row is then compared with its sum, and a matched sum is removed. Sums left over that are
 * not zero are reported as rows missing. Any read error stops the work and returns the error code.
 */
#include "documents/stock_reconciliation.h"

#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "store/data_store.h"

#include <map>
#include <tuple>

namespace zolvar::documents {

using namespace platform::isam;
using runtime::Amount;

namespace {

// The stock row key as VIN:KEY_GOOD compares it.
using RowKey = std::tuple<std::string, double, double>;

// The name is clipped and upper-cased in Windows-1251, so names differing only in letter case
// share a key; the prices are compared as exact doubles.
RowKey keyOf(std::string_view name, double price, double price1)
{
    return {platform::cp1251::upper(runtime::clip(name)), price, price1};
}

struct Sum {
    // The first spelling seen is the one reported for a missing row.
    std::string name; // as first seen
    Amount quantity;
};

template <class Line, class Add>
int readLines(store::Table<Line>& t, Add add)
{
    IsamFile& f = t.file();
    Line l;
    // setBefore(-1) positions before the first record; RecordNotAvailable from next marks the
    // normal end and becomes NoError, while any other code is returned.
    int rc = f.setBefore(-1);
    while (rc == NoError && (rc = f.next(&l)) == NoError)
        add(l);
    return rc == RecordNotAvailable ? NoError : rc;
}

} // namespace

StockReconciliation reconcileStock(store::DataStore& store)
{
    StockReconciliation out;
    auto& receipts = store.open<store::INCRASE>();
    auto& sales = store.open<store::DECRASE>();
    auto& stock = store.open<store::VINAP>();
    // One transaction over the three files: one state of all of them, and nobody posts a line
    // between the reading of the lines and of the stock.
    Transaction snapshot{&receipts.file(), &sales.file(), &stock.file()};
    if (snapshot.status() != NoError) {
        out.error = snapshot.status();
        return out;
    }
    std::map<RowKey, Sum> sums;
    auto add = [&](std::string_view name, double price, double price1, Amount q) {
        // operator[] creates a zero Sum the first time a key is seen.
        Sum& s = sums[keyOf(name, price, price1)];
        if (s.name.empty())
            s.name = std::string(runtime::clip(name));
        s.quantity += q;
    };
    int rc = readLines(receipts, [&](const store::INCRASE& l) {
        add(l.NAME.view(), l.PRICE, l.PRICE1, Amount::fromReal(l.CALC));
    });
    if (rc == NoError)
        rc = readLines(sales, [&](const store::DECRASE& l) {
            // Sale lines are keyed by PRICE_IN and PRICE_OUT, the same pair that the stock row
            // holds as PRICE and PRICE1.
            add(l.NAME.view(), l.PRICE_IN, l.PRICE_OUT, -Amount::fromReal(l.CALC));
        });
    if (rc == NoError) {
        IsamFile& f = stock.file();
        store::VINAP r;
        rc = f.setBefore(-1);
        while (rc == NoError && (rc = f.next(&r)) == NoError) {
            ++out.rowsChecked;
            const Amount stored = Amount::fromReal(r.CALC);
            Amount documents;
            const auto it = sums.find(keyOf(r.NAME.view(), r.PRICE, r.PRICE1));
            if (it != sums.end()) {
                documents = it->second.quantity;
                sums.erase(it); // a second row with the same key is compared with nothing
            }
            // Example: received 10 and sold 4 give 6, so a row storing 5 is reported.
            if (stored != documents)
                out.differences.push_back({std::string(r.NAME.view()), r.PRICE, r.PRICE1, stored, documents, false});
        }
        if (rc == RecordNotAvailable)
            rc = NoError;
    }
    if (rc != NoError) {
        out.error = rc;
        return out;
    }
    // A leftover key has no stock row, so stored is zero; a key received 3 and sold 3 sums to zero
    // and is not reported.
    for (const auto& [key, sum] : sums)
        if (!sum.quantity.isZero())
            out.differences.push_back({sum.name, std::get<1>(key), std::get<2>(key), Amount(), sum.quantity, true});
    return out;
}

} // namespace zolvar::documents

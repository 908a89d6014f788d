#pragma once

// The stock against the documents: every stock row's quantity recomputed from the receipt and
// sale lines of the year.

#include "runtime/amount.h"

#include <string>
#include <vector>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/** A stock row (or a row the documents imply) whose stored quantity is not what the documents
 *  add up to. */
struct StockDifference {
    std::string name; ///< Windows-1251, as stored
    double price = 0;  ///< purchase price
    double price1 = 0; ///< retail price
    runtime::Amount stored;    ///< VIN:CALC (0 when the row does not exist)
    runtime::Amount documents; ///< received − sold, by the row key
    bool rowMissing = false;
};

struct StockReconciliation {
    int rowsChecked = 0;
    std::vector<StockDifference> differences;
    int error = 0; ///< a driver error code when a table could not be read; then nothing else holds
};

/**
 * Sum the quantities of every receipt line (+) and sale line (−) of the working year by the
 * stock row key (goods name without regard to letter case, purchase price, retail price) and
 * compare each stock row's quantity with its sum. The three tables are read as one snapshot
 * (one transaction over them), so a document posted meanwhile is counted whole or not at all.
 * A hand edit in the stock list is a legitimate difference: the documents do not know it.
 */
StockReconciliation reconcileStock(store::DataStore& store);

} // namespace zolvar::documents

#pragma once

// What a document header form does to the lines of its document, each in one transaction with
// what it writes: saving the header with its date and client carried into the lines, the
// discount of a sale, and the marked stock rows added to a sale as lines.

#include <optional>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/**
 * Save the receipt header in the IINCRASE buffer (its current record) with the change check,
 * after carrying its date and supplier into every line of it whose INC:DATE or INC:PRV_IDX
 * differs. Lines and header in one transaction: both or neither. Nothing else of a line changes
 * and the stock is not touched.
 * Returns 0 saved; 1 failed (message 15 with the table that failed, nothing written); 2 the
 * header was changed at another station (message 38, the buffer re-read, nothing written).
 */
int saveReceiptHeader(store::DataStore& store);

/** The same for the sale header in the DDECRASE buffer and its DECRASE lines. */
int saveSaleHeader(store::DataStore& store);

/**
 * The sale discount: for every line of the sale in the DDECRASE buffer, DEC:PRICE = the retail
 * price less `percent` of it (always from the retail price, so it never compounds; 0 restores
 * retail prices, also for lines sold at wholesale prices) and DEC:SUMMA = DEC:PRICE × DEC:CALC,
 * exactly. The stock is not touched. One transaction. Returns the new total of the lines (the
 * header's DDE:SUMMA to be), or nullopt when it failed (message shown, nothing written).
 */
std::optional<double> applyDiscount(store::DataStore& store, double percent);

/**
 * "Добавить в список помеченный товар": every marked stock row (VIN:DATE ≠ 0), in name order,
 * becomes a line of quantity 0 of the sale in the DDECRASE buffer (prices, goods id, group,
 * units and package size from the row, date and buyer from the header, the clock), and its mark
 * is cleared. Each marked row is added once: lines and marks in one transaction. No stock
 * quantity changes. Returns the number of lines added, or nullopt on failure (message shown,
 * nothing written).
 */
std::optional<int> addMarkedGoods(store::DataStore& store);

} // namespace zolvar::documents

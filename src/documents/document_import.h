#pragma once

// Documents from outside the windows (a web shop, a cash register, a migration): one document
// as a JSON object, numbered, summed and posted exactly as the document windows do it.

#include "documents/stock_update.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/** What became of one document. */
struct ImportResult {
    std::int32_t id = 0; ///< the new document id; 0 when refused
    std::string kind;    ///< "receipt" or "sale"
    std::string error;   ///< why it was refused (UTF-8); empty when posted
};

/**
 * Post one document: {"kind":"receipt"|"sale", header fields by name as zolvar-admin dump writes
 * them ("IIN:DOCUMENT", "DDE:PRV_IDX" ...), "lines":[{line fields}, ...]}. A receipt line may
 * carry "wholesale" (the wholesale price its form would have; default: the stock row's own).
 *
 * - The document gets the next id of its header table (as the header form numbers it) and its
 *   number text; the date defaults to `workingDate` and must lie in the working year.
 * - Every line gets the header's id, date, client and the clock; its sum is price × quantity;
 *   a sale line's price defaults to the retail price, and the goods id, group, units and
 *   package size come from the stock row when they are not given. A package size under one
 *   piece becomes one piece.
 * - The header's totals come from the lines; a sale to the anonymous buyer "ПРОЧИЕ" (the
 *   default buyer) is paid in full.
 * - A receipt needs a supplier (IIN:PRV_IDX), a sale a buyer: an unknown client number, a blank
 *   goods name, a receipt line without quantity, a field that does not fit, a computed field
 *   given by hand refuse the document.
 * - The header, its lines and their stock movements are written in one transaction: the
 *   document is there whole or not at all.
 */
ImportResult importDocument(store::DataStore& store, const nlohmann::json& document, std::int32_t workingDate,
                            StockWarnings& warnings);

} // namespace zolvar::documents

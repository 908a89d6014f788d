#pragma once

// Look-ups in the two small rate tables: the currency rate a card or the pricing settings
// window works with (VALUTA). The VAT rate of a letter is store::vatRateOf.

#include "goods/goods_context.h"
#include "store/catalogue.h"
#include "store/table.h"

#include <cstdint>

namespace zolvar::goods {

/**
 * The rate lookup: position VALUTA on VAL:KEY_VALUT at (letter, date) and read the next
 * record, i.e. the first one whose (letter, date) is not below the one asked for. Its letter
 * is deliberately not compared again: with no rate of that currency at or after the date, the
 * next currency's rate is taken, and the card shows that currency's letter and name, so what
 * the user sees and what is computed agree. When nothing is read the table's buffer is
 * cleared (rate 0, blank name, blank letter).
 * Sets `GLO:Curs`, `GLO:Valut` and `GLO:ValName` from the record read. The table must be open.
 */
void lookupRate(store::Table<store::VALUTA>& valuta, GoodsContext& ctx, char letter, std::int32_t workDate);

/** Take the letter, rate and name of a record picked in the currency rate list. */
void takeRate(GoodsContext& ctx, const store::VALUTA& rate);

} // namespace zolvar::goods

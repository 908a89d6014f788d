#pragma once

// The pass that prepares the price list: it decides for every stock row whether it goes into
// the price list and keeps the answer in character 5 of VIN:UNIT1 ("+" or blank), which the
// price list report filters on. Rows are read in the group key order (group, name, purchase
// price, retail price) so that repeated positions of one goods item come next to each other.

#include "goods/goods_context.h"
#include "goods/streamed_stock_pass.h"

#include <cstdint>
#include <set>
#include <string>

namespace zolvar::goods {

/** The price-list flag of a stock row: character 5 of VIN:UNIT1. */
inline char priceListFlag(const store::VINAP& row) { return row.UNIT1[4]; }

class PriceListPreparation : public StreamedStockPass {
public:
    /** Uses the switches `GLO:Null`, `GLO:Minus`, "Разн.цены" and "товар только этих ->" of
     *  the context, and the price-list groups (LSTTYPES kind 10). Opens VINAP and LSTTYPES. */
    PriceListPreparation(store::DataStore& store, const GoodsContext& ctx);

    /** Run the whole pass (no window). */
    void run();

private:
    bool visit() override;

    const GoodsContext& m_ctx;
    std::set<std::string> m_listedGroups; ///< names of kind 10, trailing blanks removed

    // The previous row, as the "Разн.цены" rule compares with it.
    std::string m_prevName;
    double m_prevRetail = 0;
    double m_prevWholesale = 0;
    double m_prevQuantity = 0;
};

} // namespace zolvar::goods

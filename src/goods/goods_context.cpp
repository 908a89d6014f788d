/*
 * Binds sixteen GLO: names to the addresses of the matching GoodsContext members. PriceOpt,
 * DiffPrices, OnlyListedGroups, StockVariant and lastGoodsName stay unreachable from expressions.
 */
#include "goods/goods_context.h"

namespace zolvar::goods {

void GoodsContext::registerNames(runtime::expr::NamedValues& names) const
{
    names.add("GLO:Groups", &Groups);
    names.add("GLO:Group", &Group);
    names.add("GLO:Group_ID", &Group_ID);
    names.add("GLO:Valut", &Valut);
    names.add("GLO:CTorg", &CTorg);
    names.add("GLO:COpt", &COpt);
    names.add("GLO:Round", &Round);
    names.add("GLO:Curs", &Curs);
    names.add("GLO:ValName", &ValName);
    names.add("GLO:InValuta", &InValuta);
    names.add("GLO:Markup", &Markup);
    names.add("GLO:RoundPrice1", &RoundPrice1);
    names.add("GLO:RoundPrice2", &RoundPrice2);
    names.add("GLO:PackQty", &PackQty);
    names.add("GLO:Minus", &Minus);
    names.add("GLO:Null", &Null);
}

} // namespace zolvar::goods

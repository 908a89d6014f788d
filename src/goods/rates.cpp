/*
 * Fills the currency rate, letter and name of the goods context from a VALUTA record, found by key
 * lookup or picked in a list.
 */
#include "goods/rates.h"

namespace zolvar::goods {

using namespace platform::isam;

void lookupRate(store::Table<store::VALUTA>& valuta, GoodsContext& ctx, char letter, std::int32_t workDate)
{
    auto& f = valuta.file();
    valuta.clearBuffer();
    valuta.rec().VALUTA[0] = letter;
    valuta.rec().DATE = workDate;
    const int key = store::VALUTA::layout().keyIndex("VAL:KEY_VALUT");
    int rc = f.setAt(key, valuta.buffer());
    if (rc == NoError)
        rc = f.next(valuta.buffer());
    // After a failed read the cleared buffer is still passed on, so the context gets rate 0.
    if (rc != NoError)
        valuta.clearBuffer();
    takeRate(ctx, valuta.rec());
}

void takeRate(GoodsContext& ctx, const store::VALUTA& rate)
{
    ctx.Curs = rate.CURS;
    ctx.Valut = rate.VALUTA.view();
    ctx.ValName = rate.NAME.view();
}

} // namespace zolvar::goods

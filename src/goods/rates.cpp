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

double vatRateOf(store::Table<store::NDS>& nds, char letter, double defaultRate)
{
    nds.clearBuffer();
    nds.rec().LETTER[0] = letter;
    const int key = store::NDS::layout().keyIndex("NDS:KEY_LETTER");
    if (nds.file().get(key, nds.buffer()) == NoError)
        return nds.rec().NDS;
    return defaultRate;
}

} // namespace zolvar::goods

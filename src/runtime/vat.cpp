/*
 * Splits a gross amount at a percentage rate into contained VAT and net, the net being what
 * remains.
 */
#include "runtime/vat.h"

namespace zolvar::runtime {

Amount includedVat(Amount gross, double ratePercent)
{
    const Amount rate = Amount::fromReal(ratePercent);
    return gross.timesRatio(rate, Amount::fromUnits(100) + rate);
}

Amount withoutVat(Amount gross, double ratePercent)
{
    return gross - includedVat(gross, ratePercent);
}

} // namespace zolvar::runtime

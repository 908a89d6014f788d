/*
 * Puts only the letter into a cleared NDS record, reads by the letter key and returns the rate
 * field, clearing the buffer again when the read fails.
 */
#include "store/vat_rates.h"

namespace zolvar::store {

std::optional<double> storedVatRate(Table<NDS>& nds, char letter)
{
    nds.clearBuffer();
    nds.rec().LETTER[0] = letter;
    const int key = NDS::layout().keyIndex("NDS:KEY_LETTER");
    if (nds.file().get(key, nds.buffer()) == platform::isam::NoError)
        return nds.rec().NDS;
    nds.clearBuffer();
    return std::nullopt;
}

} // namespace zolvar::store

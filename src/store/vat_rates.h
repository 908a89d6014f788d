#pragma once

// The VAT rate table (NDS) as the rest of the program asks it: the rate a letter stands for.

#include "runtime/vat.h"
#include "store/catalogue.h"
#include "store/table.h"

#include <optional>

namespace zolvar::store {

/** NDS:NDS of the rate whose NDS:LETTER is `letter` (looked up by NDS:KEY_LETTER), nullopt
 *  when there is none or it cannot be read. The table must be open; its buffer holds the
 *  record read, or is cleared when there is none. */
std::optional<double> storedVatRate(Table<NDS>& nds, char letter);

/** The rate `letter` stands for: the stored rate, else `defaultRate` (see runtime::vatRate). */
inline double vatRateOf(Table<NDS>& nds, char letter, double defaultRate,
                        runtime::ZeroVatRate zero = runtime::ZeroVatRate::IsARate)
{
    return runtime::vatRate(storedVatRate(nds, letter), defaultRate, zero);
}

} // namespace zolvar::store

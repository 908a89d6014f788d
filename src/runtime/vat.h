#pragma once

// VAT: the letter a unit field carries, the rate a letter stands for, and the VAT contained
// in a gross amount. Cards, stock rows, lines and the printed documents all go through these
// functions, so the split printed on an invoice is the one every window shows.

#include "runtime/amount.h"
#include "runtime/fixed_string.h"

#include <optional>

namespace zolvar::runtime {

/** The VAT letter (an NDS:LETTER) kept in character 6 of a six-character unit field; the
 *  first five hold the unit of measure. */
inline char vatLetter(const FixedString<6>& unit)
{
    return unit[5];
}
inline void setVatLetter(FixedString<6>& unit, char letter)
{
    unit[5] = letter;
}

/** Whether a stored rate of 0 is a rate of its own (VAT-free goods) or stands for "none set". */
enum class ZeroVatRate { IsARate, MeansDefault };

/**
 * The rate a VAT letter stands for, given what the rate table holds for it (`stored`, nullopt
 * when no rate has that letter): the stored rate, else the firm's default rate. With
 * ZeroVatRate::MeansDefault a stored 0 gives the default rate too.
 */
inline double vatRate(std::optional<double> stored, double defaultRate,
                      ZeroVatRate zero = ZeroVatRate::IsARate)
{
    if (!stored || (zero == ZeroVatRate::MeansDefault && *stored == 0))
        return defaultRate;
    return *stored;
}

/**
 * The VAT contained in a gross amount at `ratePercent`: gross × rate / (100 + rate), computed
 * exactly and rounded once, half away from zero, to millionths. The printed figure is that
 * value under its picture (two decimals, half away from zero). A rate of -100 gives zero.
 */
Amount includedVat(Amount gross, double ratePercent);

/** The gross amount without the VAT it contains: gross - includedVat(gross, rate), so that
 *  the net part and the VAT always add up to the gross amount. */
Amount withoutVat(Amount gross, double ratePercent);

} // namespace zolvar::runtime

#pragma once

// The pricing rules of goods cards: retail and wholesale prices derived from the purchase
// price by the two multiplying factors, the purchase price derived from a price in a foreign
// currency, the two kinds of rounding, the package count kept as a whole number of
// hundredths, and the six-character unit fields that carry a code letter in their last
// character.
//
// All prices and factors are doubles. The rounding up to a step is done by repeated
// addition, on purpose: cards priced by earlier versions were computed that way, and a
// "cleverer" formula would give a different last digit for some steps (0.1 is not exact in
// binary, so ten additions of 0.1 are not 1.0).

#include "goods/goods_context.h"
#include "runtime/fixed_string.h"
#include "store/catalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolvar::goods {

/**
 * The value rounded up to the next multiple of `step` by repeated addition in double
 * precision: n = trunc(value / step), r = (n - 1) * step, then r += step while r < value, at
 * most 1000 times. A value or step that is zero or negative (or not a number) comes back
 * unchanged. Step 0.1: 18.018 gives 18.1; step 1: 10.2 gives 11.
 */
double roundUpToStep(double value, double step);

/**
 * Automatic markup, applied when the purchase price is accepted with `GLO:Markup` on:
 * PRICE1 = PRICE x CTorg and PRICE2 = PRICE x COpt, each passed through roundUpToStep(step
 * `GLO:Round`) when its rounding flag is on.
 */
void applyMarkup(store::ASSORT& card, const GoodsContext& ctx);

/**
 * Price from currency, applied when the currency price is accepted with `GLO:InValuta` on:
 * PRICE = priceValut x Curs; PRICE1 = PRICE x CTorg and PRICE2 = PRICE x COpt, each rounded
 * to the nearest 0.01 (half away from zero) when its rounding flag is on; character 6 of
 * UNIT3 becomes the currency letter `GLO:Valut`.
 */
void applyCurrencyPrice(store::ASSORT& card, double priceValut, const GoodsContext& ctx);

/** The currency price shown when a card opens: PRICE / Curs, or nullopt when the rate is 0
 *  (nothing is computed then). */
std::optional<double> currencyPriceOf(double price, double curs);

/** The largest package count a card or stock row may hold. */
inline constexpr double kMaxPackCount = 300.0;

/**
 * The stored form of a package count typed by the user: values above 300 become 300,
 * negative ones 0, then x 100 truncated toward zero on the decimal form of the number, so
 * 1.239 is 123 and 1.23 is 123 (not 122, as a binary product would truncate it).
 */
std::int16_t packCountToStored(double shown);
/** The package count shown for a stored one: stored / 100. */
double packCountShown(std::int16_t stored);

/** Characters 1-5 of a packed unit field (the unit of measure), trailing blanks removed. */
std::string unitOf(const runtime::FixedString<6>& packed);
/** Replace characters 1-5 of a packed unit field by `unit` (cut to 5, blank-padded);
 *  character 6, the code letter, stays. */
void packUnit(runtime::FixedString<6>& packed, std::string_view unit);
/** Character 6 of a packed unit field: the VAT or currency letter (blank when none); the VAT
 *  letter is read and set through runtime::vatLetter / setVatLetter. */
inline char codeLetter(const runtime::FixedString<6>& packed) { return packed[5]; }
inline void setCodeLetter(runtime::FixedString<6>& packed, char letter) { packed[5] = letter; }

/** The factors "Считать" derives from a card: PRICE1 / PRICE and PRICE2 / PRICE, each
 *  rounded to 0.0001; nullopt when the purchase price is 0 (the factors stay as they were). */
struct Factors {
    double ctorg = 0;
    double copt = 0;
};
std::optional<Factors> factorsFromCard(const store::ASSORT& card);

} // namespace zolvar::goods

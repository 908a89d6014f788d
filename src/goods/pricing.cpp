/*
 * Price arithmetic for goods cards: retail and wholesale prices from the purchase price and the
 * context factors, prices through the currency rate, pack counts stored in hundredths, a
 * five-character unit in a six-character field, and factors read back from a card.
 */
#include "goods/pricing.h"

#include "runtime/rounding.h"

#include <cmath>
#include <cstring>

namespace zolvar::goods {

double roundUpToStep(double value, double step)
{
    // A zero, negative or NaN value or step comes back unchanged, which also avoids a zero step in
    // the division.
    if (!(value > 0) || !(step > 0))
        return value;
    // Kept exactly as cards have always been priced: start one step below the truncated
    // multiple and add the step until the value is reached.
    const double n = std::trunc(value / step);
    // Example: 123.4 with step 10 gives n 12 and r 110, then 120, then 130. An exact 120 stops at
    // 120.
    double r = (n - 1) * step;
    for (int i = 0; r < value && i < 1000; ++i)
        r = r + step;
    return r;
}

void applyMarkup(store::ASSORT& card, const GoodsContext& ctx)
{
    // Each price is rounded up to the step only when its own switch is on.
    card.PRICE1 = card.PRICE * ctx.CTorg;
    if (ctx.RoundPrice1)
        card.PRICE1 = roundUpToStep(card.PRICE1, ctx.Round);
    card.PRICE2 = card.PRICE * ctx.COpt;
    if (ctx.RoundPrice2)
        card.PRICE2 = roundUpToStep(card.PRICE2, ctx.Round);
}

void applyCurrencyPrice(store::ASSORT& card, double priceValut, const GoodsContext& ctx)
{
    card.PRICE = priceValut * ctx.Curs;
    card.PRICE1 = card.PRICE * ctx.CTorg;
    // Unlike applyMarkup, the currency path rounds to the cent, not up to the step.
    if (ctx.RoundPrice1)
        card.PRICE1 = runtime::roundTo(card.PRICE1, 0.01);
    card.PRICE2 = card.PRICE * ctx.COpt;
    if (ctx.RoundPrice2)
        card.PRICE2 = runtime::roundTo(card.PRICE2, 0.01);
    setCodeLetter(card.UNIT3, ctx.Valut[0]);
}

std::optional<double> currencyPriceOf(double price, double curs)
{
    // A zero rate gives no value instead of dividing by zero.
    if (curs == 0)
        return std::nullopt;
    return price / curs;
}

std::int16_t packCountToStored(double shown)
{
    if (!(shown > 0))
        return 0; // also NaN: the entry cannot produce a negative count
    if (shown > kMaxPackCount)
        shown = kMaxPackCount;
    // Truncate the number as the user typed it, not its binary product with 100.
    const auto dec = runtime::decimalOf(shown);
    if (!dec)
        return 0;
    const std::string text = runtime::fixedText(*dec, 2); // "1.23" for 1.239
    long hundredths = 0;
    // Only digits count, so the point is dropped: "1.23" becomes 123, which packCountShown turns
    // back into 1.23.
    for (char c : text) {
        if (c >= '0' && c <= '9')
            hundredths = hundredths * 10 + (c - '0');
    }
    return static_cast<std::int16_t>(hundredths);
}

double packCountShown(std::int16_t stored)
{
    return stored / 100.0;
}

std::string unitOf(const runtime::FixedString<6>& packed)
{
    return std::string(runtime::clip(packed.raw().substr(0, 5)));
}

void packUnit(runtime::FixedString<6>& packed, std::string_view unit)
{
    // Units longer than five characters are cut. Character 6 is never written.
    const std::size_t n = std::min<std::size_t>(5, unit.size());
    std::memcpy(&packed[0], unit.data(), n);
    std::memset(&packed[0] + n, ' ', 5 - n);
}

std::optional<Factors> factorsFromCard(const store::ASSORT& card)
{
    // Factors are rounded to four decimals. For example, a purchase price of 100 and a retail
    // price of 150 give 1.5.
    if (card.PRICE == 0)
        return std::nullopt;
    return Factors{runtime::roundTo(card.PRICE1 / card.PRICE, 0.0001),
                   runtime::roundTo(card.PRICE2 / card.PRICE, 0.0001)};
}

} // namespace zolvar::goods

// Pricing rules of goods cards, with the values a shop actually types.

#include "goods/pricing.h"
#include "platform/codepage.h"
#include "runtime/picture.h"
#include "runtime/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zolvar::goods {
namespace {

TEST(RoundUpToStep, GoesUpToTheNextMultipleAndLeavesBadInputAlone)
{
    struct Case {
        double value, step, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {18.018, 0.1, 18.1}, // between two multiples: the upper one
        {10.2, 1, 11},
        {18.1, 0.1, 18.1},   // already a multiple stays
        {10, 1, 10},
        {0.05, 0.1, 0.1},    // below one step
        {7.3, 0.5, 7.5},
        {123.4, 10, 130},
        {18.018, 0, 18.018}, // step 0: unrounded
        {18.018, -0.1, 18.018},
        {0, 0.1, 0},
        {-5.55, 0.1, -5.55}, // negative values are not touched
    };
    for (const auto& c : cases)
        EXPECT_NEAR(roundUpToStep(c.value, c.step), c.expected, 1e-9) << c.value << " step " << c.step;
    EXPECT_TRUE(std::isnan(roundUpToStep(nan, 0.1)));
    EXPECT_EQ(roundUpToStep(5, nan), 5);
}

TEST(RoundUpToStep, AddsAtMostAThousandSteps)
{
    // A tiny step against a large value: (n - 1) * step already lands next to the value, so the
    // loop stays short. A step far below the double's resolution cannot move r, and the loop
    // must still end: the answer is then one step below the truncated multiple.
    EXPECT_NEAR(roundUpToStep(1000.05, 0.001), 1000.05, 1e-6);
    const double big = 1e17;
    const double r = roundUpToStep(big + 64, 1);
    EXPECT_GE(r, big - 1000);
}

TEST(Markup, RetailAndWholesaleFromThePurchasePrice)
{
    struct Case {
        double price;
        bool round1, round2;
        double step;
        double price1, price2;
    };
    const Case cases[] = {
        {10.01, true, false, 0.1, 18.1, 13.013},   // 18.018 rounds up to 18.1
        {10.01, false, false, 0.1, 18.018, 13.013},
        {10.01, true, true, 0.1, 18.1, 13.1},
        {10.01, true, true, 0, 18.018, 13.013},    // step 0: left unrounded
        {10.01, true, true, -1, 18.018, 13.013},
        {10, true, true, 1, 18, 13},
        {0, true, true, 0.1, 0, 0},
    };
    for (const auto& c : cases) {
        GoodsContext ctx;
        ctx.CTorg = 1.8;
        ctx.COpt = 1.3;
        ctx.Round = c.step;
        ctx.RoundPrice1 = c.round1;
        ctx.RoundPrice2 = c.round2;
        store::ASSORT card{};
        card.PRICE = c.price;
        applyMarkup(card, ctx);
        EXPECT_NEAR(card.PRICE1, c.price1, 1e-9) << c.price;
        EXPECT_NEAR(card.PRICE2, c.price2, 1e-9) << c.price;
    }
}

TEST(Markup, RoundedRetailPriceShowsAsEighteenTen)
{
    GoodsContext ctx; // CTorg 1.8, step 0.1, retail rounding on at start
    store::ASSORT card{};
    card.PRICE = 10.01;
    applyMarkup(card, ctx);
    const auto pic = runtime::Picture::compile("n-_12.2");
    ASSERT_TRUE(pic);
    std::string shown = pic->format(card.PRICE1);
    shown.erase(0, shown.find_first_not_of(' '));
    EXPECT_EQ(shown, "18.10");
}

TEST(CurrencyPrice, ConvertsAtTheRateAndRoundsToCents)
{
    GoodsContext ctx;
    ctx.Curs = 30;
    ctx.Valut = "$";
    ctx.CTorg = 1.8;
    ctx.COpt = 1.3;
    ctx.Round = 1; // the step is not used on this path
    ctx.RoundPrice1 = true;
    ctx.RoundPrice2 = true;
    store::ASSORT card{};
    card.UNIT3 = platform::cp1251::fromUtf8("ящ");
    applyCurrencyPrice(card, 2.5, ctx);
    EXPECT_EQ(card.PRICE, 75);
    EXPECT_EQ(card.PRICE1, 135);
    EXPECT_EQ(card.PRICE2, 97.5);
    EXPECT_EQ(card.UNIT3.raw(), platform::cp1251::fromUtf8("ящ   $"));

    // 0.01 rounding, half away from zero on the decimal form: 1.005 x 1 -> 1.01.
    ctx.Curs = 1;
    ctx.CTorg = 1.0;
    applyCurrencyPrice(card, 1.005, ctx);
    EXPECT_EQ(card.PRICE1, 1.01);

    // A failed rate lookup leaves the rate 0: the purchase price is 0.
    ctx.Curs = 0;
    applyCurrencyPrice(card, 2.5, ctx);
    EXPECT_EQ(card.PRICE, 0);
    EXPECT_FALSE(currencyPriceOf(75, 0).has_value());
    EXPECT_EQ(currencyPriceOf(75, 30).value(), 2.5);
}

TEST(PackCount, CappedAndTruncatedOnTheDecimalForm)
{
    struct Case {
        double shown;
        std::int16_t stored;
    };
    const Case cases[] = {
        {450, 30000}, {300, 30000}, {1.239, 123}, {1.23, 123}, {0.29, 29}, {4.35, 435},
        {0, 0}, {-3, 0}, {0.001, 0}, {299.999, 29999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packCountToStored(c.shown), c.stored) << c.shown;
    }
    EXPECT_EQ(packCountShown(30000), 300);
    EXPECT_EQ(packCountShown(123), 1.23);
}

TEST(Units, PackKeepsTheCodeLetter)
{
    using platform::cp1251::fromUtf8;
    runtime::FixedString<6> packed(fromUtf8("шт   A"));
    EXPECT_EQ(unitOf(packed), fromUtf8("шт"));
    packUnit(packed, fromUtf8("упаковка")); // cut to five
    EXPECT_EQ(packed.raw(), fromUtf8("упакоA"));
    packUnit(packed, "");
    EXPECT_EQ(packed.raw(), "     A");
    EXPECT_EQ(codeLetter(packed), 'A');
    setCodeLetter(packed, 'B');
    EXPECT_EQ(packed.raw(), "     B");
}

TEST(Factors, FromACardRoundedToTenThousandths)
{
    store::ASSORT card{};
    card.PRICE = 3;
    card.PRICE1 = 5;
    card.PRICE2 = 4;
    const auto f = factorsFromCard(card);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ctorg, 1.6667);
    EXPECT_EQ(f->copt, 1.3333);
    card.PRICE = 0;
    EXPECT_FALSE(factorsFromCard(card));
}

} // namespace
} // namespace zolvar::goods

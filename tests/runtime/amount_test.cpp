/*
 * Checks the Amount value type, which counts in millionths and stays within plus and minus kLimit,
 * against the double arithmetic it replaces. Doubles enter through fromReal, which takes their
 * shortest decimal form, rounds it half away from zero to six places and clamps at the limits.
 * Text enters through fromString, whose result is empty on bad input. Sums, products and roundedTo
 * stay exact to the millionth, and toString prints either the plain value or a fixed number of
 * decimals. The VAT helpers built on Amount come last: the share of VAT inside a gross sum, the
 * letter kept in a unit field, and how a stored rate is chosen.
 */
#include "runtime/amount.h"
#include "runtime/rounding.h"
#include "runtime/vat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace zolvar::runtime;

namespace {

// Parses a literal, turning a parse failure into a test failure and a zero amount instead of
// reading an empty result.
Amount A(std::string_view text)
{
    const auto a = Amount::fromString(text);
    EXPECT_TRUE(a) << text;
    return a.value_or(Amount());
}

} // namespace

TEST(Amount, SumsAndDebtsComeOutExact)
{
    // As doubles 60.60 - 3 x 20.20 is -7.1e-15 and 10 000 x 0.1 is 1000.0000000001588.
    Amount debt = Amount::fromReal(60.60);
    for (int i = 0; i < 3; ++i)
        debt -= Amount::fromReal(20.20);
    EXPECT_TRUE(debt.isZero());
    EXPECT_EQ(debt, Amount());
    EXPECT_EQ(Amount::fromReal(60.60) - Amount::fromReal(20.20).times(3), Amount());

    Amount total;
    for (int i = 0; i < 10000; ++i)
        total += Amount::fromReal(0.1);
    EXPECT_EQ(total, Amount::fromUnits(1000));
    EXPECT_EQ(total.toReal(), 1000.0);

    EXPECT_EQ((Amount::fromReal(0.1) + Amount::fromReal(0.2)).toReal(), 0.3);
    EXPECT_EQ(-Amount::fromReal(5.5) + Amount::fromReal(5.5), Amount());
}

TEST(Amount, ReadsTheShortestDecimalFormOfADouble)
{
    struct Case {
        double value;
        const char* text; // toString() of fromReal(value)
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.005, "1.005"}, // stored as 1.00499999999999989...
        {-2.675, "-2.675"},
        {0.1 + 0.2, "0.3"},      // 0.30000000000000004: more than six decimals, rounded to six
        {0.1234565, "0.123457"}, // beyond six decimals: half away from zero
        {-0.1234565, "-0.123457"},
        {0.0000005, "0.000001"},
        {0.00000049, "0"},
        {1e-300, "0"},
        {123456789.123456, "123456789.123456"},
        {9999999999999.99, "9999999999999.99"},
        {-9e12, "-9000000000000"},
        {1e20, "100000000000000000000"},
        {4503599627370497.0, "4503599627370497"}, // beyond 2^52: whole, no fractional part left
    };
    for (const Case& c : cases)
        EXPECT_EQ(Amount::fromReal(c.value).toString(), c.text) << c.value;

    // What no bookkeeping holds stays at the end of the range instead of wrapping round.
    EXPECT_TRUE(Amount::fromReal(std::numeric_limits<double>::quiet_NaN()).isZero());
    // Infinity and -1e300 clamp to plus and minus kLimit, and adding two clamped amounts stays at
    // kLimit.
    EXPECT_EQ(Amount::fromReal(std::numeric_limits<double>::infinity()).millionths(), Amount::kLimit);
    EXPECT_EQ(Amount::fromReal(-1e300).millionths(), -Amount::kLimit);
    EXPECT_EQ((Amount::fromReal(1e300) + Amount::fromReal(1e300)).millionths(), Amount::kLimit);
}

TEST(Amount, ReadsDoublesAsTheRoundingModuleDoes)
{
    // Any double, of any magnitude a field may hold: the amount is the shortest form rounded
    // to six places, exactly what formatFixed prints.
    std::mt19937_64 rng(7);
    // Magnitudes run from 10^-9 to 10^16, so tiny values that round to zero and values past 2^52
    // are both covered. The fixed seed makes every run draw the same numbers.
    std::uniform_real_distribution<double> exponent(-9, 16);
    for (int i = 0; i < 50000; ++i) {
        double x = std::pow(10.0, exponent(rng));
        // Every third value is cut to three decimals and every second one is negated, so every
        // sixth gets both.
        if (i % 3 == 0)
            x = std::round(x * 1000) / 1000; // a typed value with up to three decimals
        if (i % 2 == 0)
            x = -x;
        EXPECT_EQ(Amount::fromReal(x).toString(6), formatFixed(x, 6)) << x;
    }
}

TEST(Amount, RoundTripsEveryValueWithUpToSixDecimals)
{
    const double fixed[] = {0.1,
                            0.2,
                            0.3,
                            1.005,
                            2.675,
                            68.25,
                            -20.2,
                            60.6,
                            18.018,
                            1e-6,
                            -1e-6,
                            9999999999999.99,
                            999999999.999999,
                            1234567.891,
                            0.000123};
    for (double x : fixed)
        EXPECT_EQ(Amount::fromReal(x).toReal(), x) << x;

    // Random decimals of every size that a price, quantity or sum takes (below 10^9 a decimal
    // with six places has at most 15 digits, so it is its double's shortest form).
    std::mt19937_64 rng(20261212);
    for (int i = 0; i < 20000; ++i) {
        // Worked through: units -1234567891 with 3 decimals gives the integer part -1234567 and
        // the fraction "1567891" cut to "567", so the text is -1234567.567. With 0 decimals the
        // text ends in a bare point, which both strtod and fromString read.
        const int decimals = static_cast<int>(rng() % 7);
        const std::int64_t units =
            static_cast<std::int64_t>(rng() % 2'000'000'000'000ULL) - 1'000'000'000'000LL;
        const std::string text =
            std::to_string(units / 1000) + "." +
            std::to_string(1'000'000 + std::llabs(units % 1'000'000)).substr(1, decimals);
        const double x = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(Amount::fromReal(x).toReal(), x) << text;
        // The double path and the text path must give the same amount.
        EXPECT_EQ(Amount::fromReal(x), A(text)) << text;
    }
}

TEST(Amount, ProductsAreExactUpToSixDecimals)
{
    struct Case {
        const char *a, *b, *product;
    };
    const Case cases[] = {
        {"1.005", "3", "3.015"}, // as doubles 3.0149999999999997
        {"18.018", "2.5", "45.045"},
        {"18.018", "-2.5", "-45.045"},
        {"-0.001", "-0.001", "0.000001"},
        {"123.456", "789.123", "97421.969088"},
        {"0.0005", "0.001", "0.000001"}, // 5e-7: half away from zero to millionths
        {"-0.0005", "0.001", "-0.000001"},
        {"0.0004", "0.001", "0"},
        {"9999999999999.99", "1", "9999999999999.99"},
        {"0", "-5", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(A(c.a).times(A(c.b)), A(c.product)) << c.a << " x " << c.b;
    EXPECT_EQ(Amount::fromReal(1.005).times(Amount::fromReal(3)).toReal(), 3.015);
    EXPECT_EQ(A("20.2").times(-3), A("-60.6"));
}

TEST(Amount, BigValuesAddAndCompareWithoutLoss)
{
    // A year's documents near the largest 15-digit picture figure.
    const Amount big = Amount::fromReal(9e12);
    // 100 000 x (9e12 + 0.01) = 9e17 + 1000, well beyond where a double still holds cents, yet it
    // prints exactly.
    Amount sum;
    for (int i = 0; i < 100000; ++i)
        sum += big + Amount::fromReal(0.01);
    EXPECT_EQ(sum.toString(), "900000000000001000");
    EXPECT_EQ((sum - big.times(100000)).toString(), "1000");
    EXPECT_EQ(A("9999999999999.99").toString(2), "9999999999999.99");
    EXPECT_EQ(A("9999999999999.99").toReal(), 9999999999999.99);
    EXPECT_GT(A("9999999999999.99"), A("9999999999999.98"));
    EXPECT_EQ(A("123456789012345678.5").toReal(), 123456789012345678.5);
}

TEST(Amount, ComparesAsNumbers)
{
    EXPECT_LT(A("-1"), A("-0.999999"));
    EXPECT_LT(A("-0.000001"), Amount());
    // Here 0.1 + 0.1 is exactly 0.2, below 0.3, while 0.1 + 0.2 equals 0.3, unlike in doubles.
    EXPECT_GT(A("0.3"), Amount::fromReal(0.1) + Amount::fromReal(0.1));
    EXPECT_EQ(A("0.3"), Amount::fromReal(0.1) + Amount::fromReal(0.2));
    EXPECT_NE(A("0.3"), A("0.300001"));
    EXPECT_LE(A("2"), A("2.000000"));
    EXPECT_TRUE(A("-3").isNegative());
    EXPECT_EQ(A("-3").abs(), A("3"));
}

TEST(Amount, TextInAndOut)
{
    struct Case {
        const char* in;
        const char* plain;
        const char* two; // toString(2)
    };
    // toString(2) rounds half away from zero, so 3.015 prints 3.02, and a negative that rounds to
    // zero prints without a sign. Text beyond six decimals is rounded when it is read.
    const Case cases[] = {
        {"123.45", "123.45", "123.45"}, {"-0.5", "-0.5", "-0.50"},
        {"+7.", "7", "7.00"},           {".25", "0.25", "0.25"},
        {"3.015", "3.015", "3.02"},     {"-3.015", "-3.015", "-3.02"},
        {"-0.004", "-0.004", "0.00"},   {"0.1234567", "0.123457", "0.12"},
        {"1000", "1000", "1000.00"},    {"-0", "0", "0.00"},
    };
    for (const Case& c : cases) {
        const Amount a = A(c.in);
        EXPECT_EQ(a.toString(), c.plain) << c.in;
        EXPECT_EQ(a.toString(2), c.two) << c.in;
    }
    EXPECT_EQ(A("2.5").toString(0), "3");
    EXPECT_EQ(A("1.5").toString(8), "1.50000000");
    // Rejected inputs: empty text, a lone sign or point, a comma, surrounding spaces, an exponent,
    // hex, a doubled sign, two points, and a 27-digit number.
    for (const char* bad :
         {"", "-", ".", "1,5", " 1", "1 ", "1e3", "0x10", "--1", "1.2.3", "123456789012345678901234567"})
        EXPECT_FALSE(Amount::fromString(bad)) << bad;
}

TEST(Amount, RoundsHalfAwayFromZero)
{
    struct Case {
        const char* value;
        int decimals;
        const char* expected;
    };
    // A negative decimals count rounds to tens: 125 goes up to 130 and 124.9 down to 120.
    const Case cases[] = {
        {"1.005", 2, "1.01"}, {"-1.005", 2, "-1.01"}, {"68.25", 1, "68.3"},
        {"2.5", 0, "3"},      {"-2.5", 0, "-3"},      {"125", -1, "130"},
        {"124.9", -1, "120"}, {"0.000049", 4, "0"},   {"1.2345", 6, "1.2345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(A(c.value).roundedTo(c.decimals), A(c.expected)) << c.value << " " << c.decimals;
}

TEST(Vat, IncludedInAGrossAmount)
{
    struct Case {
        const char* gross;
        double rate;
        const char* vat;  // exact to millionths
        const char* vat2; // as printed with two decimals
    };
    // The VAT inside a gross sum is gross x rate / (100 + rate): 100 x 18 / 118 = 15.2542372...,
    // kept as 15.254237.
    const Case cases[] = {
        {"118", 18, "18", "18.00"},
        {"100", 18, "15.254237", "15.25"},
        {"110", 10, "10", "10.00"},
        {"0.605", 10, "0.055", "0.06"}, // the exact half: binary arithmetic gives 0.0549999...
        {"-100", 18, "-15.254237", "-15.25"},
        {"120", 20, "20", "20.00"},
        {"55.55", 0, "0", "0.00"},
        {"9999999999999.99", 18, "1525423728813.557797", "1525423728813.56"},
        {"100", 7.5, "6.976744", "6.98"},
        {"100", -100, "0", "0.00"}, // no division by zero on a damaged rate
    };
    for (const Case& c : cases) {
        const Amount gross = Amount::fromString(c.gross).value();
        const Amount vat = includedVat(gross, c.rate);
        EXPECT_EQ(vat.toString(), c.vat) << c.gross << " at " << c.rate;
        EXPECT_EQ(vat.toString(2), c.vat2) << c.gross << " at " << c.rate;
        // In every case, withoutVat and the VAT add back exactly to the gross, with nothing lost
        // to rounding.
        EXPECT_EQ(withoutVat(gross, c.rate) + vat, gross) << c.gross << " at " << c.rate;
    }
    EXPECT_EQ(withoutVat(Amount::fromUnits(118), 18), Amount::fromUnits(100));
}

TEST(Vat, LetterInTheUnitFieldAndRateOfALetter)
{
    // The letter is the last of the unit field's six characters. A blank field reads as a space,
    // and setting a letter fills the positions before it with spaces.
    FixedString<6> unit("kg   B");
    EXPECT_EQ(vatLetter(unit), 'B');
    setVatLetter(unit, '7');
    EXPECT_EQ(unit.raw(), "kg   7");
    FixedString<6> blank;
    EXPECT_EQ(vatLetter(blank), ' ');
    setVatLetter(blank, 'A');
    EXPECT_EQ(blank.raw(), "     A");

    // A stored rate wins when present, and a missing one takes the default. A stored 0 means
    // VAT-free unless ZeroVatRate::MeansDefault turns it into the default as well.
    EXPECT_EQ(vatRate(10.0, 18), 10);
    EXPECT_EQ(vatRate(std::nullopt, 18), 18);
    EXPECT_EQ(vatRate(0.0, 18), 0) << "a stored 0 is the rate of VAT-free goods";
    EXPECT_EQ(vatRate(0.0, 18, ZeroVatRate::MeansDefault), 18);
    EXPECT_EQ(vatRate(std::nullopt, 20, ZeroVatRate::MeansDefault), 20);
    EXPECT_EQ(vatRate(10.0, 18, ZeroVatRate::MeansDefault), 10);
}

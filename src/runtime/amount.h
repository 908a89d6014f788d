#pragma once

// Exact decimal amounts for totals, balances and debts.
//
// The tables store amounts, prices and quantities as REAL (binary doubles). Adding doubles
// drifts: a sale of 60.60 paid as 20.20 three times leaves a debt of -7.1e-15, and "debt = 0"
// is false. An Amount is a whole count of millionths held in a 128-bit integer: prices and
// quantities have at most 3 decimals, so their products have at most 6, and every sum of them
// is exact. A double is read through its shortest decimal form (the same text the rounding
// module works on), so 0.1 read from a column is exactly one tenth.
//
// Range: the magnitude is kept below 10^26 (10^32 millionths). A year's documents under a
// 15-digit picture (up to 9 999 999 999 999.99) stay far inside it, and the 128-bit integer
// (about 1.7e38) cannot overflow while adding values of that size. A value beyond the range
// (a damaged field, an infinity) is held at the nearest end of the range instead of wrapping.

#include <cmath>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolvar::runtime {

/**
 * An exact decimal amount with six places after the point.
 *
 * - `fromReal` takes the double's shortest decimal form; one with more than six decimals
 *   (0.1 + 0.2 = 0.30000000000000004, 1e-7) is rounded half away from zero to six.
 *   NaN reads as zero, infinities and magnitudes from 10^26 up as the end of the range.
 * - `+`, `-`, unary minus and comparisons are exact; `times` multiplies exactly and rounds
 *   half away from zero to millionths only when the exact product has more than six decimals.
 * - `toReal` gives the double nearest to the amount, so `fromReal(x).toReal() == x` for every
 *   x whose shortest form has at most six decimals.
 * - No heap allocation except in the text conversions.
 */
class Amount {
public:
    using Raw = __int128;
    static constexpr int kDecimals = 6;
    static constexpr Raw kScale = 1'000'000;
    /** Largest magnitude in millionths: 10^32. */
    static constexpr Raw kLimit = static_cast<Raw>(1'000'000'000'000'000'000LL) * 100'000'000'000'000LL;

    constexpr Amount() = default;

    /** An amount of `millionths` / 10^6, held inside the range. */
    static constexpr Amount fromMillionths(Raw millionths) { return Amount(clamp(millionths)); }
    /** A whole number of units. */
    static constexpr Amount fromUnits(std::int64_t units) { return Amount(static_cast<Raw>(units) * kScale); }
    /** The double's shortest decimal form, rounded half away from zero to six decimals. */
    static Amount fromReal(double value)
    {
        // Most stored values are whole or have a few decimals: when value * 10^6 is a whole
        // number that reads back as the same double, it is the shortest form's count of
        // millionths (below 2^43 millionths a double's spacing is far under one millionth, so
        // no other decimal with six places or fewer can read back as this double).
        const double scaled = value * 1e6;
        const double whole = std::nearbyint(scaled);
        if (whole == scaled && std::fabs(whole) < 8.796093022208e12 && whole / 1e6 == value)
            return Amount(static_cast<Raw>(static_cast<std::int64_t>(whole)));
        return fromRealSlow(value);
    }
    /**
     * Plain decimal text: an optional sign, digits, optionally "." and digits ("123.45",
     * "-0.5", "7."). Decimals beyond six are rounded half away from zero. Anything else
     * (blanks, a comma, an exponent, no digit at all, more than 26 whole digits): nullopt.
     */
    static std::optional<Amount> fromString(std::string_view text);

    constexpr Raw millionths() const { return m_value; }
    /** The double nearest to the amount. */
    double toReal() const
    {
        // Both operands are exact doubles below 2^53, and IEEE division rounds correctly.
        if (m_value > -kExactInDouble && m_value < kExactInDouble)
            return static_cast<double>(static_cast<std::int64_t>(m_value)) / 1e6;
        return toRealSlow();
    }
    /** The amount as plain text without needless zeros: "123.45", "-0.5", "1000", "0". */
    std::string toString() const;
    /** The amount rounded half away from zero to `decimals` (0-6) places, always showing them:
     *  toString(2) of 3.015 is "3.02", of 7 is "7.00". More than six pads with zeros. */
    std::string toString(int decimals) const;

    constexpr bool isZero() const { return m_value == 0; }
    constexpr bool isNegative() const { return m_value < 0; }
    constexpr Amount abs() const { return Amount(m_value < 0 ? -m_value : m_value); }

    constexpr Amount operator-() const { return Amount(-m_value); }
    constexpr Amount& operator+=(Amount other)
    {
        m_value = clamp(m_value + other.m_value);
        return *this;
    }
    constexpr Amount& operator-=(Amount other)
    {
        m_value = clamp(m_value - other.m_value);
        return *this;
    }
    friend constexpr Amount operator+(Amount a, Amount b) { return a += b; }
    friend constexpr Amount operator-(Amount a, Amount b) { return a -= b; }
    friend constexpr bool operator==(Amount a, Amount b) { return a.m_value == b.m_value; }
    friend constexpr std::strong_ordering operator<=>(Amount a, Amount b) { return a.m_value <=> b.m_value; }

    /** The exact product, rounded half away from zero to millionths where it has more places. */
    Amount times(Amount factor) const { return timesRatio(factor, fromUnits(1)); }
    /** The product with a whole number; exact within the range. */
    Amount times(std::int64_t factor) const;
    /**
     * this × numerator / denominator computed exactly and rounded once, half away from zero,
     * to millionths: the share of an amount at a rate (VAT contained in a gross amount) without
     * the drift of dividing first. A zero denominator gives zero.
     */
    Amount timesRatio(Amount numerator, Amount denominator) const;
    /** Rounded half away from zero to `decimals` places (negative: tens, hundreds ...). */
    Amount roundedTo(int decimals) const;

private:
    static constexpr Raw kExactInDouble = static_cast<Raw>(1) << 53;

    constexpr explicit Amount(Raw millionths) : m_value(millionths) {}
    static constexpr Raw clamp(Raw v) { return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v); }
    static Amount fromRealSlow(double value);
    double toRealSlow() const;

    Raw m_value = 0;
};

} // namespace zolvar::runtime

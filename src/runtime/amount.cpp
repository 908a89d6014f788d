/*
 * Carries out Amount's slower conversions and its arithmetic that needs rounding, all on the
 * 128-bit count of millionths. A double that misses the inline fast path is read through its
 * shortest scientific text, split into an integer mantissa and a power of ten. The reverse
 * conversion builds "digits e-6" text and lets from_chars round it. Decimal text is parsed and
 * printed digit by digit. Products, ratios and roundings all go through divideRounded for
 * half-away-from-zero results, and clamp keeps every result within ±kLimit.
 */
#include "runtime/amount.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace zolvar::runtime {

namespace {

using Raw = Amount::Raw;

// Powers of ten up to 10^19, the largest that fits an unsigned 64-bit value. They serve as
// divisors when a double's decimal shift is negative.
constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};

// Computed in 128 bits, so n up to 38 fits. The callers ask for at most 10^32.
Raw pow10Raw(int n)
{
    Raw r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

/** q = n / d rounded half away from zero; d > 0. */
Raw divideRounded(Raw n, Raw d)
{
    // Division truncates toward zero, so the remainder's magnitude decides the rounding. r ≥ d − r
    // tests whether twice the remainder reaches d without doubling r. For -15 / 10, q = -1 and r =
    // 5, so q becomes -2, while 14 / 10 stays 1.
    Raw q = n / d;
    Raw r = n % d;
    if (r < 0)
        r = -r;
    if (r >= d - r)
        q += n < 0 ? -1 : 1;
    return q;
}

/** The digits of |v| into `out` (most significant first); the count written. */
int digitsOf(Raw v, char* out)
{
    // Values are clamped to ±10^32, so negating never meets the one 128-bit value with no positive
    // counterpart. The do-while makes zero write "0".
    if (v < 0)
        v = -v;
    char tmp[48];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

/** "-123.456" with exactly `decimals` (0-6) places of the millionths `v`, or trimmed when
 *  `trim` is set. */
std::string textOf(Raw v, int decimals, bool trim)
{
    char digits[48];
    int n = digitsOf(v, digits);
    // At least seven digits, so that the six decimals and one whole digit are all present.
    char padded[56];
    // For example, 0.005 is 5000 millionths. Its digits "5000" are padded to "0005000", giving the
    // whole part "0" and the fraction "005000".
    const int pad = n < 7 ? 7 - n : 0;
    for (int i = 0; i < pad; ++i)
        padded[i] = '0';
    for (int i = 0; i < n; ++i)
        padded[pad + i] = digits[i];
    n += pad;
    const int whole = n - Amount::kDecimals;
    int frac = decimals;
    // Trimming drops trailing fraction zeros, so 5000 gives "0.005" and 7000000 gives "7" with no
    // point. Without trim, the first `decimals` fraction digits are taken as they are, with no
    // rounding here.
    if (trim) {
        frac = Amount::kDecimals;
        while (frac > 0 && padded[whole + frac - 1] == '0')
            --frac;
    }
    std::string s;
    s.reserve(static_cast<std::size_t>(n + 2));
    if (v < 0)
        s.push_back('-');
    s.append(padded, static_cast<std::size_t>(whole));
    if (frac > 0) {
        s.push_back('.');
        s.append(padded + whole, static_cast<std::size_t>(frac));
    }
    return s;
}

} // namespace

Amount Amount::fromRealSlow(double value)
{
    // NaN and both zeros read as zero. The negated comparison also sends infinities to the end of
    // the range.
    if (std::isnan(value) || value == 0)
        return Amount();
    if (!(std::fabs(value) < 1e26))
        return Amount(value < 0 ? -kLimit : kLimit);

    // Scientific notation with no precision is the shortest text that reads back exactly:
    // "d.dddde±xx", at most 17 significant digits.
    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const char* e = buf;
    while (e < res.ptr && *e != 'e')
        ++e;
    std::uint64_t mantissa = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    // 0.1 + 0.2 prints as "3.0000000000000004e-01", giving mantissa 30000000000000004 with 16
    // fraction digits and exponent -1. The shift is then -1 - 16 + 6 = -11, and dividing by 10^11
    // rounds to 300000, i.e. 0.3.
    for (const char* p = buf; p < e; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        if (afterPoint)
            ++fractionDigits;
    }
    int exp10 = 0;
    const char* expText = e + 1;
    // Integer from_chars rejects a leading '+', which scientific to_chars writes for non-negative
    // exponents.
    if (expText < res.ptr && *expText == '+')
        ++expText;
    std::from_chars(expText, res.ptr, exp10);

    // value = mantissa × 10^(exp10 - fractionDigits); in millionths shift by six more.
    const int shift = exp10 - fractionDigits + kDecimals;
    Raw micro = 0;
    if (shift >= 0) {
        // |value| < 10^26, so the product stays below 10^32.
        micro = static_cast<Raw>(mantissa) * pow10Raw(shift);
    } else if (-shift < 20) {
        // The magnitude is rounded and the sign is applied afterwards, which makes the rounding
        // half away from zero.
        micro = divideRounded(static_cast<Raw>(mantissa), static_cast<Raw>(kPow10[-shift]));
    }
    // Fewer than 10^17 mantissa digits divided by 10^20 or more is below one half: zero.
    return Amount(clamp(value < 0 ? -micro : micro));
}

double Amount::toRealSlow() const
{
    // The text holds the sign, up to 33 digits and "e-6". from_chars rounds it to the nearest
    // double.
    char text[64];
    char* p = text;
    if (m_value < 0)
        *p++ = '-';
    p += digitsOf(m_value, p);
    *p++ = 'e';
    *p++ = '-';
    *p++ = '6';
    double result = 0;
    std::from_chars(text, p, result);
    return result;
}

std::optional<Amount> Amount::fromString(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    Raw whole = 0;
    int wholeDigits = 0;
    bool anyDigit = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        whole = whole * 10 + (text[i] - '0');
        // wholeDigits grows only once whole is non-zero, so leading zeros are free. More than 26
        // significant digits return nullopt, which keeps whole × 10^6 below 10^32.
        if (whole != 0 && ++wholeDigits > 26)
            return std::nullopt;
        anyDigit = true;
        ++i;
    }
    Raw frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Six digits are kept, the seventh alone decides the rounding, and later ones are only
            // checked to be digits. "1.2345675" keeps 234567 and rounds up to 1.234568.
            if (fracDigits < kDecimals) {
                frac = frac * 10 + (text[i] - '0');
                ++fracDigits;
            } else if (fracDigits == kDecimals) {
                roundUp = text[i] >= '5';
                ++fracDigits;
            }
            anyDigit = true;
            ++i;
        }
    }
    // Any leftover character fails the parse. ".5" and "7." pass because one digit on either side
    // of the point is enough.
    if (!anyDigit || i != text.size())
        return std::nullopt;
    const int used = fracDigits < kDecimals ? fracDigits : kDecimals;
    // A fraction shorter than six digits is scaled up, so "0.5" gives 5 × 10^5. The round-up
    // millionth is added to the magnitude before the sign is applied.
    Raw micro = whole * kScale + frac * pow10Raw(kDecimals - used) + (roundUp ? 1 : 0);
    return Amount(clamp(negative ? -micro : micro));
}

std::string Amount::toString() const
{
    return textOf(m_value, kDecimals, true);
}

std::string Amount::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    // Rounding first means the digits textOf cuts off are zeros. 3.015 to 2 places becomes 3020000
    // millionths and prints "3.02".
    if (decimals <= kDecimals)
        return textOf(roundedTo(decimals).m_value, decimals, false);
    // Beyond six places the exact digits are padded, so 1.5 to 8 places gives "1.50000000".
    return textOf(m_value, kDecimals, false) +
           std::string(static_cast<std::size_t>(decimals - kDecimals), '0');
}

Amount Amount::times(std::int64_t factor) const
{
    Raw product = 0;
    // On overflow the result's sign follows the two operands' signs, so a negative amount times a
    // positive factor becomes -kLimit.
    if (__builtin_mul_overflow(m_value, static_cast<Raw>(factor), &product))
        return Amount((m_value < 0) != (factor < 0) ? -kLimit : kLimit);
    return Amount(clamp(product));
}

Amount Amount::timesRatio(Amount numerator, Amount denominator) const
{
    if (denominator.m_value == 0)
        return Amount();
    // In millionths: (a / 10^6) × (b / 10^6) / (c / 10^6) = (a × b / c) / 10^6.
    const bool flip = denominator.m_value < 0;
    // The denominator's sign moves to the result because divideRounded needs a positive divisor.
    const Raw den = flip ? -denominator.m_value : denominator.m_value;
    Raw product = 0;
    if (__builtin_mul_overflow(m_value, numerator.m_value, &product)) {
        // Only amounts far outside any bookkeeping get here; a long double keeps the magnitude.
        const long double approx = static_cast<long double>(m_value) *
                                   static_cast<long double>(numerator.m_value) /
                                   static_cast<long double>(den);
        // The estimate is limited to ±kLimit before the cast, so the conversion to Raw stays in
        // range. roundl also rounds halves away from zero.
        const long double bound = static_cast<long double>(kLimit);
        const long double limited = approx > bound ? bound : (approx < -bound ? -bound : approx);
        const Raw r = static_cast<Raw>(std::roundl(limited));
        return Amount(clamp(flip ? -r : r));
    }
    // For 100 × 20 / 120, the product 10^8 × 2·10^7 = 2·10^15 divided by 1.2·10^8 is 16666666.67
    // millionths, which rounds to 16.666667.
    const Raw q = divideRounded(product, den);
    return Amount(clamp(flip ? -q : q));
}

Amount Amount::roundedTo(int decimals) const
{
    if (decimals >= kDecimals)
        return *this;
    // Below -26 places the unit exceeds 10^32. Every amount in range is then under half the unit,
    // so the result is zero.
    if (decimals < kDecimals - 32)
        return Amount();
    const Raw unit = pow10Raw(kDecimals - decimals);
    // roundedTo(-2) of 1250 uses a unit of 10^8: 1.25·10^9 / 10^8 = 12.5 rounds to 13, giving
    // 1300.
    return Amount(clamp(divideRounded(m_value, unit) * unit));
}

} // namespace zolvar::runtime

#include "runtime/rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace zolvar::runtime {

std::optional<Decimal> decimalOf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    Decimal d;
    if (value == 0)
        return d;
    d.negative = value < 0;
    // Scientific notation with no precision is the shortest text that reads back exactly:
    // "d.ddddde±xx".
    char buf[64];
    // For example, 68.25 prints as "6.825e+01", giving digits "6825", 3 fraction digits and
    // exponent 1 - 3 = -2.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    int fractionDigits = 0;
    bool afterPoint = false;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] == '.') {
            afterPoint = true;
            continue;
        }
        d.digits.push_back(text[i]);
        if (afterPoint)
            ++fractionDigits;
    }
    int exp10 = 0;
    std::string_view expText = text.substr(e + 1);
    // std::from_chars does not accept a leading '+', so it is removed first.
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
    d.exponent = exp10 - fractionDigits;
    // Trailing zeros move into the exponent, so the digits have no zeros at either end.
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    return d;
}

Decimal roundDecimal(const Decimal& value, int decimals)
{
    Decimal r = value;
    if (r.isZero()) {
        r.negative = false;
        return r;
    }
    // Digits to drop: those whose place is below 10^-decimals.
    const long long dropLL = static_cast<long long>(-decimals) - r.exponent;
    if (dropLL <= 0)
        return r;
    const std::size_t n = r.digits.size();
    // For example, 0.04 at no decimals has digits "4" with exponent -2: 2 digits to drop but only
    // 1 held, so the result is zero.
    if (dropLL > static_cast<long long>(n)) {
        // Every digit lies below half a unit of the last kept place: the value is zero.
        return Decimal{};
    }
    const std::size_t drop = static_cast<std::size_t>(dropLL);
    // Only the first dropped digit decides the direction. Because the sign is kept apart, rounding
    // up moves away from zero.
    const bool up = r.digits[n - drop] >= '5';
    r.digits.resize(n - drop);
    r.exponent = -decimals;
    if (up) {
        // Add one unit of the last kept place, carrying to the left.
        std::size_t i = r.digits.size();
        // A carry can add a digit: 9.96 at one decimal goes from "99" through "00" to "100" with
        // exponent -1, which is 10.
        for (;;) {
            if (i == 0) {
                r.digits.insert(r.digits.begin(), '1');
                break;
            }
            --i;
            if (r.digits[i] == '9') {
                r.digits[i] = '0';
            } else {
                ++r.digits[i];
                break;
            }
        }
    }
    const std::size_t firstNonZero = r.digits.find_first_not_of('0');
    // When every digit was dropped without a carry, as with 0.4 at no decimals, the result is a
    // non-negative zero.
    if (firstNonZero == std::string::npos)
        return Decimal{};
    r.digits.erase(0, firstNonZero);
    while (!r.digits.empty() && r.digits.back() == '0') {
        r.digits.pop_back();
        ++r.exponent;
    }
    return r;
}

std::string fixedText(const Decimal& value, int decimals)
{
    decimals = std::max(decimals, 0);
    std::string intPart;
    std::string fracPart(static_cast<std::size_t>(decimals), '0');
    const int n = static_cast<int>(value.digits.size());
    for (int i = 0; i < n; ++i) {
        // Place of digit i: 10^(exponent + n - 1 - i).
        const int place = value.exponent + n - 1 - i;
        const char c = value.digits[static_cast<std::size_t>(i)];
        if (place >= 0) {
            if (intPart.empty())
                intPart.assign(static_cast<std::size_t>(place) + 1, '0');
            intPart[intPart.size() - 1 - static_cast<std::size_t>(place)] = c;
        } else if (-place <= decimals) {
            fracPart[static_cast<std::size_t>(-place - 1)] = c;
        }
    }
    if (intPart.empty())
        intPart = "0";
    return decimals > 0 ? intPart + "." + fracPart : intPart;
}

double toDouble(const Decimal& value)
{
    if (value.isZero())
        return 0.0;
    std::string text = value.digits + "e" + std::to_string(value.exponent);
    double result = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), result);
    if (res.ec == std::errc::result_out_of_range)
        result = std::numeric_limits<double>::infinity();
    return value.negative ? -result : result;
}

double roundToDecimals(double value, int decimals)
{
    const std::optional<Decimal> d = decimalOf(value);
    if (!d)
        return value;
    return toDouble(roundDecimal(*d, decimals));
}

double roundTo(double value, double step)
{
    if (!std::isfinite(value) || !std::isfinite(step) || !(step > 0))
        return value;
    const Decimal s = *decimalOf(step);
    // A step whose digits are "1" is a power of ten: 0.01 rounds to 2 decimals, and 10 rounds to
    // -1.
    if (s.digits == "1")
        return roundToDecimals(value, -s.exponent);

    // Any other step: the nearest multiple. The quotient carries binary noise
    // (0.15 / 0.05 = 2.9999999999999996), so it is first cleaned to nine decimals and only
    // then rounded to a whole number; the product is written with the step's decimals.
    const double q = roundToDecimals(roundToDecimals(value / step, 9), 0);
    const int stepDecimals = std::max(0, -s.exponent);
    return roundToDecimals(q * step, stepDecimals);
}

std::string formatFixed(double value, int decimals)
{
    const std::optional<Decimal> d = decimalOf(value);
    if (!d)
        return {};
    const Decimal r = roundDecimal(*d, std::max(decimals, 0));
    const std::string text = fixedText(r, decimals);
    // A rounded zero is never negative, so "-0.00" cannot appear.
    return r.negative && !r.isZero() ? "-" + text : text;
}

} // namespace zolvar::runtime

#pragma once

// Decimal rounding of amounts, prices and quantities.
//
// Every rounding in the program works on the value's shortest decimal form, the text that
// reads back as the same double (std::to_chars): a user who typed 68.25 and sees 68.25
// expects 68.3 at one decimal, although the double nearest 68.25 happens to be exact and
// 1.005 is stored as 1.00499999999999989... . Rounding that text half away from zero gives
// the answer a person with a pencil would, and the pictures use the same code so that a
// printed figure always equals the rounded stored one.

#include <optional>
#include <string>

namespace zolvar::runtime {

/**
 * A decimal number as text digits: value = (negative ? -1 : 1) * digits * 10^exponent.
 * `digits` holds decimal digits without leading zeros; it is empty for zero.
 */
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

/** The shortest round-trip decimal form of a finite double; nullopt for NaN and infinities. */
std::optional<Decimal> decimalOf(double value);

/**
 * The decimal rounded half away from zero to `decimals` places after the point; a negative
 * count rounds to tens (-1), hundreds (-2) ... A result of zero is never negative.
 */
Decimal roundDecimal(const Decimal& value, int decimals);

/**
 * The absolute value as plain text with exactly `decimals` places ("0.50", "1234", "0.001"),
 * no sign, no exponent, no grouping. Digits beyond `decimals` are cut, so round first.
 */
std::string fixedText(const Decimal& value, int decimals);

/** The nearest double to the decimal. */
double toDouble(const Decimal& value);

/** `value` rounded half away from zero to `decimals` places (negative: to tens ...). */
double roundToDecimals(double value, int decimals);

/**
 * `value` rounded half away from zero to the nearest multiple of `step`: 0.01, 0.1, 10,
 * 0.0001 and any other power of ten round exactly on the decimal form; other steps (0.05,
 * 0.25, 2.5) give the nearest multiple, written with the step's own decimals. A step that is
 * zero, negative or not finite leaves the value unchanged; so do NaN and infinities.
 */
double roundTo(double value, double step);

/**
 * The value rounded to `decimals` (>= 0) places as text with a leading "-" for negatives
 * ("-1.01", "68.3", "0.00"); "" for NaN and infinities. A handy form for files and messages.
 */
std::string formatFixed(double value, int decimals);

} // namespace zolvar::runtime

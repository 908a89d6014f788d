/*
 * Each reckoning converts its doubles to Amount, works there, and converts the result back; the
 * two unit functions split and rebuild a field whose sixth character is a code.
 */
#include "documents/line_arithmetic.h"

#include "runtime/amount.h"

#include <algorithm>
#include <cmath>

namespace zolvar::documents {

using runtime::Amount;

namespace {

Amount exact(double v) { return Amount::fromReal(v); }

} // namespace

PackagesAndPieces splitIntoPackages(double quantity, double packSize)
{
    // A zero size would divide by zero; returning everything as pieces keeps 0 × size + pieces
    // equal to the quantity.
    if (packSize == 0)
        return {0, quantity};
    const double places = std::floor(quantity / packSize);
    // Quantity 25, size 12: places = floor(25 / 12) = 2, pieces = 25 − 2 × 12 = 1.
    return {places, (exact(quantity) - exact(places).times(exact(packSize))).toReal()};
}

double quantityOf(double places, double packSize, double pieces)
{
    return (exact(places).times(exact(packSize)) + exact(pieces)).toReal();
}

double cappedPackSize(double packSize)
{
    return std::clamp(packSize, 0.0, kMaxPackSize);
}

std::int16_t packSizeHundredths(double packSize)
{
    // Size 2.5 gives 250; after cappedPackSize the largest is 300 → 30000, which fits int16.
    return static_cast<std::int16_t>(std::trunc(exact(packSize).times(100).toReal()));
}

double lineSum(double price, double quantity)
{
    return exact(price).times(exact(quantity)).toReal();
}

std::string unitEntry(std::string_view stored)
{
    std::string out(stored.substr(0, std::min<std::size_t>(5, stored.size())));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string packedUnit(const std::string& entry, char code)
{
    std::string u = entry.substr(0, std::min<std::size_t>(5, entry.size()));
    u.resize(5, ' ');
    u.push_back(code);
    return u;
}

} // namespace zolvar::documents

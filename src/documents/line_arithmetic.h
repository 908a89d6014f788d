#pragma once

// What the receipt and the sale line forms reckon alike: a quantity as whole packages and loose
// pieces, the package size cap and its stored hundredths, the line sum, and the two unit
// entries that share their field with a code character. Exact decimal arithmetic throughout:
// 12.34 pieces are 1234 hundredths, never 1233 from a binary product.

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvar::documents {

/** Pieces per package are at most this many. */
inline constexpr double kMaxPackSize = 300;

struct PackagesAndPieces {
    double places = 0; ///< whole packages
    double pieces = 0; ///< loose pieces
};

/** `quantity` as whole packages of `packSize` and the pieces left over; without a package size
 *  every piece is loose, so that places × size + pieces is still the quantity. */
PackagesAndPieces splitIntoPackages(double quantity, double packSize);
/** places × packSize + pieces, exactly. */
double quantityOf(double places, double packSize, double pieces);
/** The package size kept within 0 … kMaxPackSize. */
double cappedPackSize(double packSize);
/** The stored package size (`CALC_UNIT`): hundredths of a piece, truncated. */
std::int16_t packSizeHundredths(double packSize);
/** price × quantity, exactly. */
double lineSum(double price, double quantity);

/** A unit entry as the form shows it: the first five characters of the stored field, without
 *  trailing blanks (character 6 is a code, not part of the unit). */
std::string unitEntry(std::string_view stored);
/** The stored field again: five characters of the entry, blank-padded, then `code`. */
std::string packedUnit(const std::string& entry, char code);

} // namespace zolvar::documents

#pragma once

// The checksum every record carries in its `_sum` column. SQLite keeps no page checksums: a bit
// flipped on the disk in a record's bytes would otherwise be read, indexed and copied on as if
// it were the value written. The sum covers the record id, the version and every field in a
// canonical encoding (a type byte, then integers as int64 little-endian, reals as their 8
// bytes, text as a 32-bit little-endian length and its UTF-8 bytes), under CRC-32C, which
// catches every flip of one, two or three bits and every burst up to 32 bits.

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace zolvar::platform::isam {

/** Name of the SQL function zolvar_sum(id, ver, field...) registered on every connection. */
inline constexpr const char* kSumFunction = "zolvar_sum";

/** CRC-32C of `n` values as the canonical encoding describes them. */
std::uint32_t recordSum(sqlite3_value** values, int n);

/** The same over the result columns [first, first + n) of a statement standing on a row. */
std::uint32_t recordSum(sqlite3_stmt* s, int first, int n);

/** The same as the first, always without the processor's CRC instruction: the reference the
 *  fast path is tested against. */
std::uint32_t softwareRecordSum(sqlite3_value** values, int n);

/** One value of the canonical encoding held by the program itself (the server engine computes
 *  every record's sum outside the database): `type` is SQLITE_INTEGER, SQLITE_FLOAT or
 *  SQLITE_TEXT, so a record sums alike on either engine. */
struct SumValue {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

/** The same sum over values held by the program. */
std::uint32_t recordSum(std::span<const SumValue> values);

/** Register zolvar_sum on a connection. */
int registerSumFunction(sqlite3* db);

} // namespace zolvar::platform::isam

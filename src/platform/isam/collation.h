#pragma once

// The ordering of text in keys. Keys compare without letter case for Latin and Cyrillic; the
// order follows the Windows-1251 code page (digits, Latin, Cyrillic) except that Ё sorts right
// after Е, and the Ukrainian and Belarusian letters right after their nearest Russian letter,
// which is where a reader of a Russian list looks for them.
//
// The name carries a version: any change of the ordering must get a new name, and files built
// with the old one are re-indexed.

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace zolvar::platform::isam {

inline constexpr const char* kNoCaseCollation = "ZOLVAR_CI_1";

/** Compare two UTF-8 texts the way keys do: <0, 0, >0. */
int compareNoCase(std::string_view a, std::string_view b);

/** The same order over Windows-1251 bytes (a record buffer's text, blanks clipped). */
int compareNoCaseCp1251(std::string_view a, std::string_view b);

/** A byte string whose memcmp order (shorter first on a common prefix) is the order of
 *  compareNoCase: indexes of engines that cannot run our collation sort by it. Each character
 *  becomes its weight in two bytes (three, high bit set, for characters outside the code page). */
std::string sortKey(std::string_view utf8);

/** The same from Windows-1251 bytes (a record buffer's text, blanks clipped). */
std::string sortKeyCp1251(std::string_view text);

/** Register the collation on a connection (also for tools that open a file through us). */
int registerCollations(sqlite3* db);

} // namespace zolvar::platform::isam

#pragma once

// Windows-1251, the code page of every stored text, the settings file and the text files
// the program reads and writes. Text becomes Unicode (UTF-8 here) only at the edges:
// windows, SQLite columns, JSON, standard output.

#include <string>
#include <string_view>

namespace zolvar::platform::cp1251 {

/** Unicode code point of a Windows-1251 byte (0x98, unassigned, maps to U+0098 so it round-trips). */
char32_t toUnicode(unsigned char c);

/** Windows-1251 byte of a code point, or -1 when the code page has none. */
int fromUnicode(char32_t cp);

/** Windows-1251 bytes to UTF-8. */
std::string toUtf8(std::string_view cp1251);
void appendUtf8(std::string& out, std::string_view cp1251);

/**
 * UTF-8 to Windows-1251. A character the code page lacks becomes "?", and so does every
 * byte of a malformed UTF-8 sequence: text from outside never stops the program.
 */
std::string fromUtf8(std::string_view utf8);

/**
 * Decode one character of UTF-8 text at s[i] (advancing i past it) into its Windows-1251 byte,
 * "?" when the code page lacks it or the sequence is malformed. The one decoder behind
 * fromUtf8 and the table driver's column reads, which may not allocate.
 */
char nextFromUtf8(const unsigned char* s, std::size_t n, std::size_t& i);

/** Upper and lower case of a Windows-1251 byte: Latin, Cyrillic with Ё/ё, and the Ukrainian and
 *  Belarusian letters of the code page. Other bytes are returned unchanged. */
char toUpper(char c);
char toLower(char c);
std::string upper(std::string_view cp1251);
std::string lower(std::string_view cp1251);

/** Shorthand for literals in code: the program's own texts are written in UTF-8 source. */
inline std::string operator""_cp(const char* s, std::size_t n) { return fromUtf8(std::string_view(s, n)); }

} // namespace zolvar::platform::cp1251

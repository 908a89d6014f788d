/*
 * Converts single bytes of the code page to Unicode and back, and changes their case. The
 * conversions rest on the 128-entry table kHigh and on two tables built at compile time, one for
 * case and one for reverse lookup. UTF-8 text is encoded from kHigh and decoded one character at a
 * time by nextFromUtf8, which then looks the code point up in kReverse. Bytes below 0x80 pass
 * through all conversions unchanged.
 */
#include "platform/codepage.h"

#include <array>
#include <cstdint>

namespace zolvar::platform::cp1251 {

namespace {

// Indexed by byte minus 0x80: entry i is the code point of byte 0x80 + i.
constexpr std::array<char16_t, 128> kHigh{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Both tables start as the identity so that every byte without a pair maps to itself. Only the
// pairs added afterwards differ: up maps a lower-case byte to its upper case and low does the
// reverse.
struct CaseTables {
    std::array<unsigned char, 256> up{};
    std::array<unsigned char, 256> low{};
    constexpr CaseTables()
    {
        for (int i = 0; i < 256; ++i) {
            up[i] = static_cast<unsigned char>(i);
            low[i] = static_cast<unsigned char>(i);
        }
        // pair(u, l) writes only up[l] and low[u], so toUpper on an upper-case byte and toLower on
        // a lower-case byte stay the identity.
        auto pair = [this](int u, int l) {
            up[l] = static_cast<unsigned char>(u);
            low[u] = static_cast<unsigned char>(l);
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        // Upper case 0xC0..0xDF pairs with lower case 0xE0..0xFF. For example, 0xC5 pairs with
        // 0xE5.
        for (int c = 0xC0; c <= 0xDF; ++c)
            pair(c, c + 32);
        // Ђ ђ, Ѓ ѓ, Љ љ, Њ њ, Ќ ќ, Ћ ћ, Џ џ, Ў ў, Ј ј, Ґ ґ, Ё ё, Є є, Ї ї, І і, Ѕ ѕ
        const int pairs[][2] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
                                {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
                                {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
        for (const auto& p : pairs)
            pair(p[0], p[1]);
    }
};
constexpr CaseTables kCase;

struct ReverseMap {
    // The three ranges the upper half of the code page comes from, filled from kHigh: Cyrillic
    // U+0400..U+0491, Latin-1 U+0080..U+00FF and punctuation U+2010..U+212F ("№", "«", "…").
    // The table driver's collation decodes every compared character through here.
    std::array<std::int16_t, 0x92> cyr{};
    std::array<std::int16_t, 0x80> latin{};
    std::array<std::int16_t, 0x120> punct{};
    constexpr ReverseMap()
    {
        for (auto& v : cyr)
            v = -1;
        for (auto& v : latin)
            v = -1;
        for (auto& v : punct)
            v = -1;
        // Each byte 0x80..0xFF is written into the one range its code point falls in. Any code
        // point that no byte maps to keeps -1, and fromUnicode passes that -1 on.
        for (int i = 0; i < 128; ++i) {
            const char16_t u = kHigh[i];
            const auto b = static_cast<std::int16_t>(0x80 + i);
            if (u >= 0x400 && u < 0x492)
                cyr[u - 0x400] = b;
            else if (u >= 0x80 && u < 0x100)
                latin[u - 0x80] = b;
            else if (u >= 0x2010 && u < 0x2130)
                punct[u - 0x2010] = b;
        }
    }
};
constexpr ReverseMap kReverse;

// Writes at most three bytes, which covers every code point in kHigh. For example, cp 0x400 is
// below 0x800, so it takes two bytes: 0xC0|0x10 = 0xD0, then 0x80|0x00 = 0x80.
void appendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

char32_t toUnicode(unsigned char c)
{
    // Bytes below 0x80 are their own code points, and the rest are read from kHigh.
    return c < 0x80 ? c : kHigh[c - 0x80];
}

int fromUnicode(char32_t cp)
{
    // Ranges are checked in order: ASCII is the identity, and each of the three reverse ranges is
    // offset by its first code point. A code point outside all of them returns -1.
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x400 && cp < 0x492)
        return kReverse.cyr[cp - 0x400];
    if (cp >= 0x80 && cp < 0x100)
        return kReverse.latin[cp - 0x80];
    if (cp >= 0x2010 && cp < 0x2130)
        return kReverse.punct[cp - 0x2010];
    return -1;
}

void appendUtf8(std::string& out, std::string_view s)
{
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            appendCodePoint(out, kHigh[c - 0x80]);
    }
}

std::string toUtf8(std::string_view s)
{
    std::string out;
    // Only a hint: a byte whose code point is U+0800 or above becomes three UTF-8 bytes, so the
    // string may still grow.
    out.reserve(s.size() * 2);
    appendUtf8(out, s);
    return out;
}

// The lead byte gives the length and its payload bits. Each continuation byte adds six more bits.
// For example, 0xD0 0x80 gives len 2, cp 0x10, then (0x10<<6)|0 = 0x400, and i moves on by 2. A
// four-byte sequence decodes normally, but fromUnicode returns -1 for it, so it becomes "?".
char nextFromUtf8(const unsigned char* s, std::size_t n, std::size_t& i)
{
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return static_cast<char>(c);
    }
    std::size_t len;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        // A stray continuation byte or an invalid lead byte uses up one byte. Each such byte
        // therefore yields its own "?".
        ++i;
        return '?';
    }
    // A sequence cut short by the end of the text also uses up only its lead byte. The following
    // bytes are then read as characters of their own.
    if (i + len > n) {
        ++i;
        return '?';
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = s[i + k];
        // On a bad continuation byte only the lead byte is skipped, so that next call starts again
        // at the byte that broke the sequence.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return '?';
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    const int b = fromUnicode(cp);
    return b < 0 ? '?' : static_cast<char>(b);
}

std::string fromUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = 0;
    // Each call advances i by at least one byte, so the loop always ends.
    while (i < s.size())
        out.push_back(nextFromUtf8(p, s.size(), i));
    return out;
}

char toUpper(char c)
{
    return static_cast<char>(kCase.up[static_cast<unsigned char>(c)]);
}

char toLower(char c)
{
    return static_cast<char>(kCase.low[static_cast<unsigned char>(c)]);
}

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = toUpper(c);
    return out;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = toLower(c);
    return out;
}

} // namespace zolvar::platform::cp1251

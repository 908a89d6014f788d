#include "platform/isam/collation.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace zolvar::platform::isam {

namespace {

// Weight of a Windows-1251 byte: its upper-case byte × 4, with a few letters moved next to the
// Russian letter they follow in the alphabet (+1, +2).
struct WeightTable {
    std::array<std::uint16_t, 256> w{};
    WeightTable()
    {
        for (int b = 0; b < 256; ++b)
            w[b] = static_cast<std::uint16_t>(static_cast<unsigned char>(cp1251::toUpper(static_cast<char>(b))) * 4);
        auto after = [this](int letter, int upperBase, int step) {
            w[letter] = static_cast<std::uint16_t>(upperBase * 4 + step);
            const int low = static_cast<unsigned char>(cp1251::toLower(static_cast<char>(letter)));
            w[low] = w[letter];
        };
        after(0xA8, 0xC5, 1); // Ё after Е
        after(0xAA, 0xC5, 2); // Є after Е (and Ё)
        after(0xA5, 0xC3, 1); // Ґ after Г
        after(0xB2, 0xC8, 1); // І after И
        after(0xAF, 0xC8, 2); // Ї after І
        after(0xA1, 0xD3, 1); // Ў after У
    }
};

const WeightTable& weights()
{
    static const WeightTable t;
    return t;
}

// Next weight from UTF-8 text; advances i. Characters outside the code page sort after it.
inline std::uint32_t nextWeight(const unsigned char* s, std::size_t n, std::size_t& i, const WeightTable& t)
{
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return t.w[c];
    }
    char32_t cp = 0;
    std::size_t len = 1;
    if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        ++i;
        return 0x20000u + c;
    }
    if (i + len > n) {
        ++i;
        return 0x20000u + c;
    }
    for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    const int b = cp1251::fromUnicode(cp);
    if (b >= 0)
        return t.w[static_cast<unsigned char>(b)];
    return 0x10000u + static_cast<std::uint32_t>(cp);
}

int collate(void*, int na, const void* pa, int nb, const void* pb)
{
    const auto* a = static_cast<const unsigned char*>(pa);
    const auto* b = static_cast<const unsigned char*>(pb);
    const auto& t = weights();
    std::size_t i = 0;
    std::size_t j = 0;
    const auto la = static_cast<std::size_t>(na);
    const auto lb = static_cast<std::size_t>(nb);
    while (i < la && j < lb) {
        // Fast path for plain ASCII, the bulk of codes and Latin names.
        if (a[i] < 0x80 && b[j] < 0x80) {
            const std::uint16_t wa = t.w[a[i]];
            const std::uint16_t wb = t.w[b[j]];
            if (wa != wb)
                return wa < wb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const std::uint32_t wa = nextWeight(a, la, i, t);
        const std::uint32_t wb = nextWeight(b, lb, j, t);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i < la)
        return 1;
    if (j < lb)
        return -1;
    return 0;
}

void collationNeeded(void*, sqlite3* db, int, const char* name)
{
    if (std::strcmp(name, kNoCaseCollation) == 0)
        sqlite3_create_collation_v2(db, kNoCaseCollation, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace

int compareNoCase(std::string_view a, std::string_view b)
{
    return collate(nullptr, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data());
}

int compareNoCaseCp1251(std::string_view a, std::string_view b)
{
    const auto& t = weights();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t wa = t.w[static_cast<unsigned char>(a[i])];
        const std::uint16_t wb = t.w[static_cast<unsigned char>(b[i])];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

namespace {

// Weights below 0x8000 (every character of the code page) take two bytes, the others three
// with the high bit set: the codes are prefix-free and sort as their weights.
void appendWeight(std::string& out, std::uint32_t w)
{
    if (w < 0x8000) {
        out += static_cast<char>(w >> 8);
        out += static_cast<char>(w & 0xFF);
    } else {
        out += static_cast<char>(0x80 | (w >> 16));
        out += static_cast<char>((w >> 8) & 0xFF);
        out += static_cast<char>(w & 0xFF);
    }
}

} // namespace

std::string sortKey(std::string_view utf8)
{
    const auto& t = weights();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::string out;
    out.reserve(utf8.size() * 2);
    std::size_t i = 0;
    while (i < utf8.size())
        appendWeight(out, nextWeight(s, utf8.size(), i, t));
    return out;
}

std::string sortKeyCp1251(std::string_view text)
{
    const auto& t = weights();
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text)
        appendWeight(out, t.w[static_cast<unsigned char>(c)]);
    return out;
}

int registerCollations(sqlite3* db)
{
    const int rc = sqlite3_create_collation_v2(db, kNoCaseCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_collation_needed(db, nullptr, collationNeeded);
}

} // namespace zolvar::platform::isam

#include "platform/isam/record_sum.h"

#include <array>
#include <cstring>

namespace zolvar::platform::isam {

namespace {

// Slicing-by-8 tables of the reflected Castagnoli polynomial.
struct CrcTables {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    CrcTables()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[0][i] = c;
        }
        for (std::size_t s = 1; s < 8; ++s)
            for (std::size_t i = 0; i < 256; ++i)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

const CrcTables& tables()
{
    static const CrcTables t;
    return t;
}

class Crc {
public:
    void bytes(const void* data, std::size_t n)
    {
        const auto& t = tables().t;
        const auto* p = static_cast<const unsigned char*>(data);
        std::uint32_t c = m_crc;
        while (n >= 8) {
            std::uint32_t lo;
            std::uint32_t hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + 4, 4);
            lo ^= c;
            c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
                t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
            p += 8;
            n -= 8;
        }
        while (n-- > 0)
            c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
        m_crc = c;
    }
    void byte(unsigned char b) { bytes(&b, 1); }
    void le64(std::uint64_t v)
    {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(v >> (8 * i));
        bytes(b, 8);
    }
    std::uint32_t value() const { return ~m_crc; }

private:
    std::uint32_t m_crc = 0xFFFFFFFFu;
};

// The value's type is part of the encoding: a flip that turns a stored integer into a real of
// the same bytes is a change.
void addValue(Crc& crc, int type, sqlite3_int64 i, double d, const unsigned char* text, int n)
{
    crc.byte(static_cast<unsigned char>(type));
    switch (type) {
    case SQLITE_INTEGER:
        crc.le64(static_cast<std::uint64_t>(i));
        break;
    case SQLITE_FLOAT: {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        crc.le64(bits);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto len = static_cast<std::uint32_t>(n);
        unsigned char b[4] = {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                              static_cast<unsigned char>(len >> 16), static_cast<unsigned char>(len >> 24)};
        crc.bytes(b, 4);
        if (n > 0)
            crc.bytes(text, static_cast<std::size_t>(n));
        break;
    }
    default:
        break;
    }
}

void sumFunction(sqlite3_context* ctx, int n, sqlite3_value** values)
{
    sqlite3_result_int64(ctx, recordSum(values, n));
}

} // namespace

std::uint32_t recordSum(sqlite3_value** values, int n)
{
    Crc crc;
    for (int k = 0; k < n; ++k) {
        sqlite3_value* v = values[k];
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const unsigned char* t = type == SQLITE_TEXT ? sqlite3_value_text(v)
                                                         : static_cast<const unsigned char*>(sqlite3_value_blob(v));
            addValue(crc, type, 0, 0, t, sqlite3_value_bytes(v));
        } else {
            addValue(crc, type, type == SQLITE_INTEGER ? sqlite3_value_int64(v) : 0,
                     type == SQLITE_FLOAT ? sqlite3_value_double(v) : 0, nullptr, 0);
        }
    }
    return crc.value();
}

std::uint32_t recordSum(sqlite3_stmt* s, int first, int n)
{
    Crc crc;
    for (int col = first; col < first + n; ++col) {
        const int type = sqlite3_column_type(s, col);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const unsigned char* t = type == SQLITE_TEXT ? sqlite3_column_text(s, col)
                                                         : static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
            addValue(crc, type, 0, 0, t, sqlite3_column_bytes(s, col));
        } else {
            addValue(crc, type, type == SQLITE_INTEGER ? sqlite3_column_int64(s, col) : 0,
                     type == SQLITE_FLOAT ? sqlite3_column_double(s, col) : 0, nullptr, 0);
        }
    }
    return crc.value();
}

int registerSumFunction(sqlite3* db)
{
    return sqlite3_create_function_v2(db, kSumFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sumFunction,
                                      nullptr, nullptr, nullptr);
}

} // namespace zolvar::platform::isam

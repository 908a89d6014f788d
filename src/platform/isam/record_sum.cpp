/*
 * Computes a CRC-32C over a record's values in a fixed per-type encoding, so the same values give
 * the same 32-bit sum whether they arrive as SQL function arguments, as the columns of a stepped
 * statement or as SumValue items held by the program. Three small adapters expose one
 * type/i/d/text/blob/bytes interface, and sumOf walks them with either the table-driven SoftCrc
 * or, on x86-64 processors reporting SSE 4.2, the instruction-based HardCrc; both produce the same
 * bits. dispatch makes that choice on each call from a CPU check cached once, and sumFunction
 * exposes the result to SQL under kSumFunction.
 */
#include "platform/isam/record_sum.h"

#include <array>
#include <cstring>

namespace zolvar::platform::isam {

namespace {

// Slicing-by-8 tables of the reflected Castagnoli polynomial.
struct CrcTables {
    // t[s][i] is the CRC step for byte i followed by s zero bytes, so one lookup per table
    // advances the CRC over eight bytes at once.
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    CrcTables()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[0][i] = c;
        }
        // Each further row extends the previous one by one zero byte: shift out a byte and fold
        // the dropped low byte through row 0.
        for (std::size_t s = 1; s < 8; ++s)
            for (std::size_t i = 0; i < 256; ++i)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

const CrcTables& tables()
{
    // Built once on first use; a local static's initialisation is thread-safe in C++, so
    // concurrent first calls share one table set.
    static const CrcTables t;
    return t;
}

// Software CRC-32C, slicing by 8: the path of every machine without the instruction.
struct SoftCrc {
    static std::uint32_t bytes(std::uint32_t c, const unsigned char* p, std::size_t n)
    {
        const auto& t = tables().t;
        // The running CRC is xored into the first four bytes; those lie furthest from the end of
        // the block, so they use the tables with the most trailing zeros, t[7] to t[4]. Example: n
        // = 11 runs one block, then three single bytes below.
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
        return c;
    }
    static std::uint32_t byte(std::uint32_t c, unsigned char b) { return (c >> 8) ^ tables().t[0][(c ^ b) & 0xFF]; }
    // Least significant byte first, so this path hashes the same bytes the 64-bit instruction
    // takes from a register.
    static std::uint32_t le64(std::uint32_t c, std::uint64_t v)
    {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(v >> (8 * i));
        return bytes(c, b, 8);
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The SSE 4.2 instruction computes the same reflected Castagnoli CRC, eight bytes a cycle or
// so: every record read is summed, so this is most of what a long pass over a table costs
// beyond SQLite itself. Chosen at run time, so the program still runs on a machine without it.
#define ZOLVAR_HW_CRC 1
struct HardCrc {
    __attribute__((target("sse4.2"))) static std::uint32_t bytes(std::uint32_t c, const unsigned char* p,
                                                                  std::size_t n)
    {
        while (n >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            c = static_cast<std::uint32_t>(__builtin_ia32_crc32di(c, v));
            p += 8;
            n -= 8;
        }
        while (n-- > 0)
            c = __builtin_ia32_crc32qi(c, *p++);
        return c;
    }
    __attribute__((target("sse4.2"))) static std::uint32_t byte(std::uint32_t c, unsigned char b)
    {
        return __builtin_ia32_crc32qi(c, b);
    }
    __attribute__((target("sse4.2"))) static std::uint32_t le64(std::uint32_t c, std::uint64_t v)
    {
        return static_cast<std::uint32_t>(__builtin_ia32_crc32di(c, v)); // little-endian host
    }
};
#endif

// The value's type is part of the encoding: a flip that turns a stored integer into a real of
// the same bytes is a change.
template <class Impl>
std::uint32_t addValue(std::uint32_t c, int type, sqlite3_int64 i, double d, const unsigned char* text, int n)
{
    // Every value starts with its SQLite type code, so a null (only that byte) differs from an
    // empty text, which adds a zero length. Example: text "ab" adds the type byte, 02 00 00 00 and
    // both characters, seven bytes; an integer adds nine.
    c = Impl::byte(c, static_cast<unsigned char>(type));
    switch (type) {
    case SQLITE_INTEGER:
        return Impl::le64(c, static_cast<std::uint64_t>(i));
    case SQLITE_FLOAT: {
        std::uint64_t bits;
        // The raw bits of the double are hashed, so 0.0 and -0.0 sum differently.
        std::memcpy(&bits, &d, sizeof bits);
        return Impl::le64(c, bits);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The length goes before the bytes, so moving a byte between two adjacent texts changes
        // the sum; with n of 0 the text pointer is not read.
        const auto len = static_cast<std::uint32_t>(n);
        unsigned char b[4] = {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                              static_cast<unsigned char>(len >> 16), static_cast<unsigned char>(len >> 24)};
        c = Impl::bytes(c, b, 4);
        return n > 0 ? Impl::bytes(c, text, static_cast<std::size_t>(n)) : c;
    }
    default:
        return c;
    }
}

// Values as SQL function arguments or as the columns of a statement standing on a row.
struct ArgValues {
    sqlite3_value** v;
    int type(int k) const { return sqlite3_value_type(v[k]); }
    sqlite3_int64 i(int k) const { return sqlite3_value_int64(v[k]); }
    double d(int k) const { return sqlite3_value_double(v[k]); }
    const unsigned char* text(int k) const { return sqlite3_value_text(v[k]); }
    const unsigned char* blob(int k) const { return static_cast<const unsigned char*>(sqlite3_value_blob(v[k])); }
    int bytes(int k) const { return sqlite3_value_bytes(v[k]); }
};
struct ColumnValues {
    sqlite3_stmt* s;
    int type(int k) const { return sqlite3_column_type(s, k); }
    sqlite3_int64 i(int k) const { return sqlite3_column_int64(s, k); }
    double d(int k) const { return sqlite3_column_double(s, k); }
    const unsigned char* text(int k) const { return sqlite3_column_text(s, k); }
    const unsigned char* blob(int k) const { return static_cast<const unsigned char*>(sqlite3_column_blob(s, k)); }
    int bytes(int k) const { return sqlite3_column_bytes(s, k); }
};

struct PlainValues {
    // A blob is read from the same text view, since by the header's rule the program holds only
    // integers, reals and text.
    std::span<const SumValue> v;
    int type(int k) const { return v[static_cast<std::size_t>(k)].type; }
    sqlite3_int64 i(int k) const { return v[static_cast<std::size_t>(k)].integer; }
    double d(int k) const { return v[static_cast<std::size_t>(k)].real; }
    const unsigned char* text(int k) const
    {
        return reinterpret_cast<const unsigned char*>(v[static_cast<std::size_t>(k)].text.data());
    }
    const unsigned char* blob(int k) const { return text(k); }
    int bytes(int k) const { return static_cast<int>(v[static_cast<std::size_t>(k)].text.size()); }
};

template <class Impl, class Values>
std::uint32_t sumOf(const Values& v, int first, int n)
{
    // Start at all ones and invert at the end; the whole record is one stream in column order, so
    // reordering values changes the result.
    std::uint32_t c = 0xFFFFFFFFu;
    for (int k = first; k < first + n; ++k) {
        const int type = v.type(k);
        switch (type) {
        case SQLITE_TEXT: {
            // The pointer is taken before the size: SQLite may convert a value when its text is
            // requested, and the byte count read afterwards then matches that text.
            const unsigned char* t = v.text(k);
            c = addValue<Impl>(c, type, 0, 0, t, v.bytes(k));
            break;
        }
        case SQLITE_BLOB: {
            const unsigned char* t = v.blob(k);
            c = addValue<Impl>(c, type, 0, 0, t, v.bytes(k));
            break;
        }
        case SQLITE_INTEGER:
            c = addValue<Impl>(c, type, v.i(k), 0, nullptr, 0);
            break;
        case SQLITE_FLOAT:
            c = addValue<Impl>(c, type, 0, v.d(k), nullptr, 0);
            break;
        default:
            c = addValue<Impl>(c, type, 0, 0, nullptr, 0);
            break;
        }
    }
    return ~c;
}

bool hardwareCrc()
{
#ifdef ZOLVAR_HW_CRC
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
#else
    return false;
#endif
}

template <class Values>
std::uint32_t dispatch(const Values& v, int first, int n)
{
#ifdef ZOLVAR_HW_CRC
    if (hardwareCrc())
        return sumOf<HardCrc>(v, first, n);
#endif
    return sumOf<SoftCrc>(v, first, n);
}

void sumFunction(sqlite3_context* ctx, int n, sqlite3_value** values)
{
    // Returned as a non-negative 64-bit integer, 0 to 4294967295, so the stored value equals a
    // uint32_t sum widened in C++.
    sqlite3_result_int64(ctx, recordSum(values, n));
}

} // namespace

std::uint32_t recordSum(sqlite3_value** values, int n)
{
    return dispatch(ArgValues{values}, 0, n);
}

std::uint32_t recordSum(sqlite3_stmt* s, int first, int n)
{
    return dispatch(ColumnValues{s}, first, n);
}

std::uint32_t recordSum(std::span<const SumValue> values)
{
    return dispatch(PlainValues{values}, 0, static_cast<int>(values.size()));
}

std::uint32_t softwareRecordSum(sqlite3_value** values, int n)
{
    // Bypasses dispatch, so tests can compare it with recordSum on machines that take the hardware
    // path.
    return sumOf<SoftCrc>(ArgValues{values}, 0, n);
}

int registerSumFunction(sqlite3* db)
{
    // An argument count of -1 accepts any number of values; SQLITE_DETERMINISTIC lets SQLite use
    // the function where deterministic results are required.
    return sqlite3_create_function_v2(db, kSumFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sumFunction,
                                      nullptr, nullptr, nullptr);
}

} // namespace zolvar::platform::isam

#pragma once

// The description of a fixed-layout record: what the keyed-table driver, the record
// buffers, the filter evaluator, the placeholders and the generic windows all read.
// There is one such description per table (see store/catalogue.cpp) and no second copy
// of any layout anywhere.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zolvar::platform {

enum class FieldType : std::uint8_t { Byte, Short, Long, Real, String };

/** One field: full name with prefix ("VIN:CALC"), type, width in the record, offset in the struct. */
struct FieldDesc {
    std::string_view name;
    FieldType type;
    std::uint16_t width;
    std::size_t offset;

    /** The name after the colon ("CALC" for "VIN:CALC"). */
    std::string_view shortName() const
    {
        const auto colon = name.find(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
};

/** One key: components are indexes into the layout's fields, all ascending. */
struct KeyDesc {
    std::string_view name;
    std::uint8_t count;
    std::array<std::uint8_t, 8> components;
    bool unique;
    bool caseSensitive;
    bool optional;

    std::span<const std::uint8_t> parts() const { return {components.data(), count}; }
    std::string_view shortName() const
    {
        const auto colon = name.find(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
};

enum class TableDriver : std::uint8_t { Isam, Ascii };

struct RecordLayout {
    std::string_view label;           ///< "VINAP"
    std::string_view prefix;          ///< "VIN" (without the colon)
    std::string_view defaultFileName; ///< "\VINAP.DAT"
    TableDriver driver;
    std::span<const FieldDesc> fields;
    std::span<const KeyDesc> keys;
    std::size_t structSize; ///< sizeof the record struct in memory
    std::size_t recordSize; ///< the record size on the catalogue's terms: the sum of the field widths

    /** Index of a field by full ("VIN:CALC") or short ("CALC") name, case-insensitive; -1 if none. */
    int fieldIndex(std::string_view name) const;
    /** Index of a key by full or short name, case-insensitive; -1 if none. */
    int keyIndex(std::string_view name) const;
};

/** ASCII-only case-insensitive equality, for names of tables, fields and keys. */
bool equalsNoCaseAscii(std::string_view a, std::string_view b);

} // namespace zolvar::platform

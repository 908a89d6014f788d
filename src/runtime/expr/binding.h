#pragma once

// How a filter expression reaches the values it names. A name ("VIN:SKLAD", "GLO:Group",
// "DATE_KAS") is resolved once, when the expression is compiled, to a typed address; every
// evaluation afterwards reads that address directly. So whatever a binding points at (a
// record buffer, a program-wide value, a window's local value) must stay where it is for as
// long as the compiled expression is used; only its contents may change between evaluations.

#include "platform/record_layout.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zolvar::runtime::expr {

/**
 * A typed place to read at evaluation time. The types are those of the record layouts:
 * Byte = std::uint8_t, Short = std::int16_t, Long = std::int32_t (also day numbers),
 * Real = double, String = `width` bytes of blank-padded Windows-1251 text.
 */
struct Binding {
    platform::FieldType type;
    const void* address;
    std::uint16_t width;
};

/** Maps a name used in an expression to its binding. Names are compared without letter case. */
class NameResolver {
public:
    virtual ~NameResolver();
    /** The binding of `name`, or nullopt when this resolver does not know it. */
    virtual std::optional<Binding> resolve(std::string_view name) const = 0;
};

} // namespace zolvar::runtime::expr

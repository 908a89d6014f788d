#pragma once

// The compiled form of an expression: a flat array of nodes, children referred to by index.
// Every node's result kind (number or text) is fixed at compile time, so evaluation never
// has to ask what it holds, and every text a node builds has its room reserved beforehand.

#include <cstdint>

namespace zolvar::runtime::expr::detail {

enum class Op : std::uint8_t {
    // numbers
    Number,     ///< constant `number`
    LoadByte,   ///< unsigned 8-bit at `address`
    LoadShort,  ///< signed 16-bit at `address`
    LoadLong,   ///< signed 32-bit at `address`
    LoadReal,   ///< double at `address`
    ToNumber,   ///< text a read as a number
    IsNotBlank, ///< text a as a condition: 1 when it holds anything but blanks
    Negate,
    Add,
    Subtract,
    Multiply,
    Divide,
    Not,
    And,
    Or,
    CompareNumbers, ///< a `compare` b, numerically
    CompareTexts,   ///< a `compare` b, as texts without trailing blanks
    Len,
    Month,
    Year,
    Day,
    Abs,
    Int,
    Round, ///< a rounded to step b
    // texts
    Text,       ///< literal: `length` bytes at `offset` of the literal pool
    LoadString, ///< `length` bytes at `address`
    ToText,     ///< number a written out, into scratch at `offset`
    Clip,
    Upper, ///< into scratch at `offset`
    Lower, ///< into scratch at `offset`
    Sub,   ///< text a from position b, c bytes
};

enum class Compare : std::uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct Node {
    Op op = Op::Number;
    Compare compare = Compare::Equal;
    std::int32_t a = -1;
    std::int32_t b = -1;
    std::int32_t c = -1;
    double number = 0;
    const void* address = nullptr;
    std::uint32_t offset = 0;
    /** For text nodes: the longest text the node can produce (exact for Text and LoadString). */
    std::uint32_t length = 0;

    bool isText() const { return op >= Op::Text; }
};

/** Room for any double written by std::to_chars in its shortest form. */
inline constexpr std::uint32_t kNumberTextRoom = 32;

} // namespace zolvar::runtime::expr::detail

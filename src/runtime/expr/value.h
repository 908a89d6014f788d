#pragma once

// The result of evaluating an expression: a number or a text.

#include <string_view>

namespace zolvar::runtime::expr {

struct Value {
    enum class Kind : unsigned char { Number, String };

    Kind kind = Kind::Number;
    /** The value when kind is Number. Comparisons and AND/OR/NOT give 1 or 0. */
    double number = 0;
    /**
     * The value when kind is String: Windows-1251 bytes. It points into the bound data or into
     * the expression's own scratch space, so it stays valid only until the next evaluation of
     * the same expression or a change of the bound data.
     */
    std::string_view text;

    bool isString() const { return kind == Kind::String; }
};

} // namespace zolvar::runtime::expr

#pragma once

// Splits the text of a filter expression into tokens. Internal to the expression compiler.

#include "runtime/expr/compile_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::runtime::expr::detail {

enum class TokenKind : unsigned char {
    Number,  ///< 12, 0.009, .5
    String,  ///< 'text' with '' standing for one quote
    Name,    ///< GLO:Group, VIN:SKLAD, DATE_KAS, BRW1::Sort2:Save:VAL:VALUTA, CLIP
    And,     ///< AND (any case)
    Or,      ///< OR
    Not,     ///< NOT or ~
    Equal,   ///< =
    NotEqual,     ///< <> ~=
    Less,         ///< <
    LessEqual,    ///< <= =<
    Greater,      ///< >
    GreaterEqual, ///< >= =>
    Plus,
    Minus,
    Star,
    Slash,
    LeftParen,
    RightParen,
    Comma,
    End,
};

struct Token {
    TokenKind kind;
    std::size_t position; ///< 1-based byte position in the text
    std::string text;     ///< the name as written, or the unquoted string literal
    double number = 0;
};

/** Tokens of `text`, ending with an End token; or the first lexical error. */
std::optional<CompileError> tokenize(std::string_view text, std::vector<Token>& tokens);

/** How a token is shown in an error message: "'AND'", "')'", "end of expression". */
std::string describe(const Token& token);

} // namespace zolvar::runtime::expr::detail

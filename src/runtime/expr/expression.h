#pragma once

// Filter expressions stored as text, e.g.
//   CLIP(UPPER(ASS:GROUP)) = CLIP(UPPER(GLO:Groups)) OR CLIP(GLO:Groups) = ''
// compiled once against the names they use and then evaluated per record.
//
// The language:
// - names: letters, digits, "_" and ":" ("VIN:SKLAD", "GLO:Group", "DATE_KAS",
//   "BRW1::Sort2:Save:VAL:VALUTA"), any letter case; a name must be known to the resolver;
// - literals: 'text' ('' is an empty text, a doubled quote inside stands for one quote) and
//   decimal numbers (12, 0.009, .5);
// - operators, loosest first: OR; AND; comparisons = <> < > <= >= (also ~= =< => ~< ~> and
//   NOT =, NOT <, NOT >); + -; * /; unary - and NOT (~). NOT binds tighter than a comparison,
//   as in the 4GL these filters come from: NOT A = B means (NOT A) = B, so write NOT (A = B);
// - functions, any letter case: CLIP(s) UPPER(s) LOWER(s) SUB(s,start,length) LEN(s)
//   MONTH(d) YEAR(d) DAY(d) ABS(n) INT(n) ROUND(n,step).
//
// Values are numbers (double) or texts (Windows-1251 bytes). The rules:
// - Text fields are their full width, blanks included (SUB and LEN see them); comparing two
//   texts ignores trailing blanks and is otherwise byte by byte, letter case included
//   ("abc" = "abc  ", "abc" <> "ABC"; use UPPER to ignore case). UPPER and LOWER know the
//   Cyrillic letters of Windows-1251.
// - Comparing a number with a text compares numbers: the text is read as a number. A text
//   that is not a number (after leading and trailing blanks are dropped) reads as 0, and so
//   does an empty one. A text function given a number gets its shortest decimal form ("5",
//   "0.25").
// - As a condition (AND, OR, NOT, the whole filter) a number is true when it is not 0 and a
//   text when it holds anything but blanks. Comparisons, AND, OR and NOT give 1 or 0. AND
//   and OR stop as soon as the result is known.
// - Division by zero gives 0: a filter over records with an empty divisor must keep
//   working rather than stop the list.
// - SUB(s, start, length) counts from 1; a negative start counts from the end (-1 is the
//   last byte); the part of the range that lies outside the text is dropped, so the result
//   may be shorter or empty. INT truncates towards zero. ROUND(n, step) rounds half away from
//   zero on the shortest decimal form of n (ROUND(1.005, 0.01) = 1.01). MONTH, YEAR and DAY
//   take a day number and give 0 for "no date".
// - An empty or blank text compiles to an expression that is always true (a list tab
//   without a filter).
// - Evaluation allocates no memory, with one exception: ROUND goes through the program's
//   decimal rounding, which may build its digits on the heap. No stored filter uses it.

#include "runtime/expr/binding.h"
#include "runtime/expr/compile_error.h"
#include "runtime/expr/node.h"
#include "runtime/expr/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::runtime::expr {

/** What compile() gives: the expression, or the reason it did not compile. */
class CompileResult;

/**
 * A compiled filter expression. It keeps the addresses its names were bound to and reads
 * them on every evaluation, so the bound buffers and values must outlive it.
 *
 * Evaluation allocates no memory (ROUND aside): texts that functions build go into scratch
 * space sized at compile time. For the same reason an expression must not be evaluated from
 * two threads at once; copies are independent.
 */
class Expression {
public:
    /** No filter: test() is always true, evaluate() gives 1. */
    Expression() = default;

    /** Compile `text` (Windows-1251), resolving every name through `resolver`. */
    static CompileResult compile(std::string_view text, const NameResolver& resolver);

    /** The value as a condition: true for a non-zero number or a text that is not blank. */
    bool test() const;

    /** The value itself; a text value stays valid until the next evaluation (see Value). */
    Value evaluate() const;

    /** The text the expression was compiled from. */
    const std::string& text() const { return m_text; }

private:
    friend class Compiler;

    double number(std::int32_t index) const;
    std::string_view string(std::int32_t index) const;

    std::string m_text;
    std::vector<detail::Node> m_nodes;
    std::int32_t m_root = -1; ///< -1: always true
    std::string m_literals;
    mutable std::vector<char> m_scratch;
};

class CompileResult {
public:
    explicit operator bool() const { return m_expression.has_value(); }
    bool ok() const { return m_expression.has_value(); }

    /** The compiled expression; only when ok(). */
    const Expression& expression() const& { return *m_expression; }
    Expression expression() && { return std::move(*m_expression); }
    const Expression& operator*() const& { return *m_expression; }
    const Expression* operator->() const { return &*m_expression; }

    /** The error; only when !ok(). */
    const CompileError& error() const { return *m_error; }

private:
    friend class Expression;
    std::optional<Expression> m_expression;
    std::optional<CompileError> m_error;
};

} // namespace zolvar::runtime::expr

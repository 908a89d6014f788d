#pragma once

// Turns the text of a filter expression into the node array of an Expression. Internal: use
// Expression::compile().

#include "runtime/expr/expression.h"
#include "runtime/expr/lexer.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zolvar::runtime::expr {

class Compiler {
public:
    Compiler(const NameResolver& resolver, Expression& out);

    /** Parse and bind `text` into the expression given to the constructor; the error, if any. */
    std::optional<CompileError> run(std::string_view text);

private:
    struct Failure {
        CompileError error;
    };
    [[noreturn]] void fail(std::size_t position, std::string what) const;

    const detail::Token& peek() const { return m_tokens[m_pos]; }
    const detail::Token& take() { return m_tokens[m_pos++]; }
    void expect(detail::TokenKind kind, const char* what);

    std::int32_t parseOr();
    std::int32_t parseAnd();
    std::int32_t parseComparison();
    std::int32_t parseAdditive();
    std::int32_t parseMultiplicative();
    std::int32_t parseUnary();
    std::int32_t parsePrimary();
    std::int32_t parseName(const detail::Token& name);
    std::int32_t parseCall(const detail::Token& name);

    /** The child as a number / a text / a condition, with a conversion node when needed. */
    std::int32_t asNumber(std::int32_t index);
    std::int32_t asText(std::int32_t index);
    std::int32_t asCondition(std::int32_t index);

    std::int32_t add(detail::Node node, std::size_t position);
    std::uint32_t reserveScratch(std::uint32_t length);
    /** Position of the token just taken, for errors about nodes the compiler adds itself. */
    std::size_t here() const;
    bool isText(std::int32_t index) const { return m_out.m_nodes[static_cast<std::size_t>(index)].isText(); }

    const NameResolver& m_resolver;
    Expression& m_out;
    std::vector<detail::Token> m_tokens;
    std::size_t m_pos = 0;
    std::size_t m_depth = 0;          ///< nesting of the descent, to refuse absurd inputs before the stack runs out
    std::vector<std::uint16_t> m_height; ///< height of each node's subtree, which bounds evaluation recursion
    std::uint32_t m_scratchSize = 0;
};

} // namespace zolvar::runtime::expr

/*
 * Compiles filter text into a flat node array inside Expression by recursive descent. Each level
 * from parseOr down to parsePrimary returns the index of its node, and children are always added
 * before their parent. Names are resolved once into typed load nodes, and calls are checked
 * against a fixed table of functions with argument counts and kinds. Where an operator needs the
 * other kind, the compiler inserts conversion nodes between text and number. Text results that
 * need room reserve ranges of one scratch buffer, which is sized after parsing. Errors are thrown
 * as Failure internally and returned by run() as a CompileError.
 */
#include "runtime/expr/compiler.h"

#include "platform/record_layout.h"

#include <algorithm>
#include <array>

namespace zolvar::runtime::expr {

using detail::Compare;
using detail::Node;
using detail::Op;
using detail::Token;
using detail::TokenKind;

namespace {

// Filters are a line or two long. These bounds only stop a damaged or hostile text from
// running the parser or the evaluator out of stack.
constexpr std::size_t kMaxDepth = 200;
// kMaxDepth bounds parser recursion through parentheses, unary operators and calls. kMaxHeight
// bounds the tree height, which also grows with flat chains: a+b+c+... adds one level per operator
// with no extra recursion.
constexpr std::uint16_t kMaxHeight = 200;

// Each function argument is converted to its Arg kind before the call node is built.
enum class Arg : std::uint8_t { Number, Text };

struct Function {
    std::string_view name;
    Op op;
    std::uint8_t count;
    std::array<Arg, 3> args;
};

// count is the exact number of arguments. Entries of args past count are unused.
constexpr std::array<Function, 11> kFunctions{{
    {"CLIP", Op::Clip, 1, {Arg::Text}},
    {"UPPER", Op::Upper, 1, {Arg::Text}},
    {"LOWER", Op::Lower, 1, {Arg::Text}},
    {"SUB", Op::Sub, 3, {Arg::Text, Arg::Number, Arg::Number}},
    {"LEN", Op::Len, 1, {Arg::Text}},
    {"MONTH", Op::Month, 1, {Arg::Number}},
    {"YEAR", Op::Year, 1, {Arg::Number}},
    {"DAY", Op::Day, 1, {Arg::Number}},
    {"ABS", Op::Abs, 1, {Arg::Number}},
    {"INT", Op::Int, 1, {Arg::Number}},
    {"ROUND", Op::Round, 2, {Arg::Number, Arg::Number}},
}};

std::optional<Compare> comparisonOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Equal:
        return Compare::Equal;
    case TokenKind::NotEqual:
        return Compare::NotEqual;
    case TokenKind::Less:
        return Compare::Less;
    case TokenKind::LessEqual:
        return Compare::LessEqual;
    case TokenKind::Greater:
        return Compare::Greater;
    case TokenKind::GreaterEqual:
        return Compare::GreaterEqual;
    default:
        return std::nullopt;
    }
}

// This gives the comparison that NOT turns an operator into, so NOT < means >=. The return after
// the switch is reached only for a value outside the enum.
Compare negated(Compare c)
{
    switch (c) {
    case Compare::Equal:
        return Compare::NotEqual;
    case Compare::NotEqual:
        return Compare::Equal;
    case Compare::Less:
        return Compare::GreaterEqual;
    case Compare::LessEqual:
        return Compare::Greater;
    case Compare::Greater:
        return Compare::LessEqual;
    case Compare::GreaterEqual:
        return Compare::Less;
    }
    return c;
}

std::string arguments(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

} // namespace

Compiler::Compiler(const NameResolver& resolver, Expression& out)
    : m_resolver(resolver)
    , m_out(out)
{
}

// Failure is caught only in run(), which unwinds the whole parse on the first error.
void Compiler::fail(std::size_t position, std::string what) const
{
    what += " at " + std::to_string(position);
    throw Failure{CompileError{std::move(what), position}};
}

void Compiler::expect(TokenKind kind, const char* what)
{
    // The token is consumed only when it matches.
    if (peek().kind != kind)
        fail(peek().position, std::string("expected ") + what + " but found " + describe(peek()));
    ++m_pos;
}

std::optional<CompileError> Compiler::run(std::string_view text)
{
    m_out.m_text = std::string(text);
    if (auto error = detail::tokenize(text, m_tokens))
        return error;
    // A single token is just the closing End token, so blank text compiles to no filter with root
    // -1.
    if (m_tokens.size() == 1) {
        m_out.m_root = -1; // nothing but blanks: no filter
        return std::nullopt;
    }
    try {
        m_out.m_root = parseOr();
        // parseOr stops at the first token it cannot use. A leftover token, as in "A B", means two
        // operands with no operator between them.
        if (peek().kind != TokenKind::End)
            fail(peek().position, "expected an operator but found " + describe(peek()));
    } catch (const Failure& failure) {
        return failure.error;
    }
    // The scratch buffer is created once, blank-filled, with the sum of all reserveScratch
    // lengths.
    m_out.m_scratch.assign(m_scratchSize, ' ');
    return std::nullopt;
}

std::int32_t Compiler::add(Node node, std::size_t position)
{
    std::uint16_t height = 0;
    // A child index of -1 means no child. Existing children are already in m_height because they
    // were added first.
    for (std::int32_t child : {node.a, node.b, node.c}) {
        if (child >= 0)
            height = std::max(height, m_height[static_cast<std::size_t>(child)]);
    }
    // Each new node stands one level above its tallest child. A chain of 200 binary operators
    // therefore reaches the limit.
    if (height + 1 > kMaxHeight)
        fail(position, "expression too long or nested too deeply");
    m_out.m_nodes.push_back(node);
    m_height.push_back(static_cast<std::uint16_t>(height + 1));
    return static_cast<std::int32_t>(m_out.m_nodes.size() - 1);
}

std::size_t Compiler::here() const
{
    // This is the position of the last consumed token. Conversion nodes use it because they are
    // added after their operand has been parsed.
    return m_tokens[m_pos > 0 ? m_pos - 1 : 0].position;
}

std::uint32_t Compiler::reserveScratch(std::uint32_t length)
{
    // The scratch area is allocated by bumping an offset. Reserving 10 and then 5 gives offsets 0
    // and 10 and a total of 15.
    const std::uint32_t offset = m_scratchSize;
    m_scratchSize += length;
    return offset;
}

std::int32_t Compiler::asNumber(std::int32_t index)
{
    // A number node is returned unchanged; only text gets a ToNumber node.
    if (!isText(index))
        return index;
    Node node;
    node.op = Op::ToNumber;
    node.a = index;
    return add(node, here());
}

std::int32_t Compiler::asText(std::int32_t index)
{
    if (isText(index))
        return index;
    Node node;
    node.op = Op::ToText;
    node.a = index;
    // A number turned into text needs scratch room for its formatted digits.
    node.length = detail::kNumberTextRoom;
    node.offset = reserveScratch(node.length);
    return add(node, here());
}

std::int32_t Compiler::asCondition(std::int32_t index)
{
    // Text used as a condition is true when it is not blank.
    if (!isText(index))
        return index;
    Node node;
    node.op = Op::IsNotBlank;
    node.a = index;
    return add(node, here());
}

std::int32_t Compiler::parseOr()
{
    std::int32_t left = parseAnd();
    while (peek().kind == TokenKind::Or) {
        // The loop builds left-associative nodes, so A OR B OR C becomes (A OR B) OR C.
        const std::size_t position = take().position;
        Node node;
        node.op = Op::Or;
        node.a = asCondition(left);
        node.b = asCondition(parseAnd());
        left = add(node, position);
    }
    return left;
}

std::int32_t Compiler::parseAnd()
{
    std::int32_t left = parseComparison();
    while (peek().kind == TokenKind::And) {
        const std::size_t position = take().position;
        Node node;
        node.op = Op::And;
        node.a = asCondition(left);
        node.b = asCondition(parseComparison());
        left = add(node, position);
    }
    return left;
}

std::int32_t Compiler::parseComparison()
{
    std::int32_t left = parseAdditive();
    for (;;) {
        const Token& token = peek();
        std::optional<Compare> compare = comparisonOf(token.kind);
        std::size_t skip = 1;
        // "NOT =", "NOT <" and "NOT >" are comparisons too.
        if (!compare && token.kind == TokenKind::Not && m_pos + 1 < m_tokens.size()) {
            const TokenKind following = m_tokens[m_pos + 1].kind;
            if (following == TokenKind::Equal || following == TokenKind::Less || following == TokenKind::Greater) {
                compare = negated(*comparisonOf(following));
                skip = 2;
            }
        }
        if (!compare)
            return left;
        const std::size_t position = token.position;
        // A skip of 2 consumes both NOT and the operator.
        m_pos += skip;
        const std::int32_t right = parseAdditive();
        Node node;
        node.compare = *compare;
        // Two texts compare as text. One text and one number compare as numbers, with the text
        // converted.
        if (isText(left) && isText(right)) {
            node.op = Op::CompareTexts;
            node.a = left;
            node.b = right;
        } else {
            node.op = Op::CompareNumbers;
            node.a = asNumber(left);
            node.b = asNumber(right);
        }
        left = add(node, position);
    }
}

std::int32_t Compiler::parseAdditive()
{
    std::int32_t left = parseMultiplicative();
    while (peek().kind == TokenKind::Plus || peek().kind == TokenKind::Minus) {
        const Token& token = take();
        Node node;
        node.op = token.kind == TokenKind::Plus ? Op::Add : Op::Subtract;
        node.a = asNumber(left);
        node.b = asNumber(parseMultiplicative());
        left = add(node, token.position);
    }
    return left;
}

std::int32_t Compiler::parseMultiplicative()
{
    std::int32_t left = parseUnary();
    while (peek().kind == TokenKind::Star || peek().kind == TokenKind::Slash) {
        const Token& token = take();
        Node node;
        node.op = token.kind == TokenKind::Star ? Op::Multiply : Op::Divide;
        node.a = asNumber(left);
        node.b = asNumber(parseUnary());
        left = add(node, token.position);
    }
    return left;
}

std::int32_t Compiler::parseUnary()
{
    const Token& token = peek();
    if (token.kind != TokenKind::Minus && token.kind != TokenKind::Plus && token.kind != TokenKind::Not)
        return parsePrimary();
    // Each prefix operator recurses, so "- - - x" uses three levels of depth.
    if (++m_depth > kMaxDepth)
        fail(token.position, "expression too long or nested too deeply");
    ++m_pos;
    const std::int32_t operand = parseUnary();
    --m_depth;
    // Unary plus adds no node; it only forces a number.
    if (token.kind == TokenKind::Plus)
        return asNumber(operand);
    Node node;
    if (token.kind == TokenKind::Minus) {
        node.op = Op::Negate;
        node.a = asNumber(operand);
    } else {
        node.op = Op::Not;
        // NOT takes a condition, so a text operand first becomes an IsNotBlank test.
        node.a = asCondition(operand);
    }
    return add(node, token.position);
}

std::int32_t Compiler::parsePrimary()
{
    const Token& token = take();
    switch (token.kind) {
    case TokenKind::Number: {
        Node node;
        node.op = Op::Number;
        node.number = token.number;
        return add(node, token.position);
    }
    case TokenKind::String: {
        Node node;
        node.op = Op::Text;
        // All literals share one string, and each node holds an offset and length into it.
        node.offset = static_cast<std::uint32_t>(m_out.m_literals.size());
        node.length = static_cast<std::uint32_t>(token.text.size());
        m_out.m_literals += token.text;
        return add(node, token.position);
    }
    case TokenKind::Name:
        // A name followed by '(' is a function call; any other name is a value.
        if (peek().kind == TokenKind::LeftParen)
            return parseCall(token);
        return parseName(token);
    case TokenKind::LeftParen: {
        if (++m_depth > kMaxDepth)
            fail(token.position, "expression too long or nested too deeply");
        const std::int32_t inner = parseOr();
        expect(TokenKind::RightParen, "')'");
        --m_depth;
        // Parentheses add no node of their own; they only group.
        return inner;
    }
    default:
        // fail() always throws, so control never falls off the end of this function.
        fail(token.position, "unexpected " + describe(token));
    }
}

std::int32_t Compiler::parseName(const Token& name)
{
    const std::optional<Binding> binding = m_resolver.resolve(name.text);
    // A binding with a null address counts as an unknown name.
    if (!binding || binding->address == nullptr)
        fail(name.position, "unknown name '" + name.text + "'");
    Node node;
    node.address = binding->address;
    switch (binding->type) {
    case platform::FieldType::Byte:
        node.op = Op::LoadByte;
        break;
    case platform::FieldType::Short:
        node.op = Op::LoadShort;
        break;
    case platform::FieldType::Long:
        node.op = Op::LoadLong;
        break;
    case platform::FieldType::Real:
        node.op = Op::LoadReal;
        break;
    case platform::FieldType::String:
        // A zero-width text binding is rejected before a load node is made for it.
        if (binding->width == 0)
            fail(name.position, "name '" + name.text + "' is bound to an empty text");
        node.op = Op::LoadString;
        node.length = binding->width;
        break;
    }
    return add(node, name.position);
}

std::int32_t Compiler::parseCall(const Token& name)
{
    // Function names match without regard to ASCII letter case.
    const auto function = std::find_if(kFunctions.begin(), kFunctions.end(),
        [&name](const Function& f) { return platform::equalsNoCaseAscii(f.name, name.text); });
    if (function == kFunctions.end())
        fail(name.position, "unknown function '" + name.text + "'");
    // Argument lists parse recursively through parseOr, so a call also counts toward the depth
    // limit.
    if (++m_depth > kMaxDepth)
        fail(name.position, "expression too long or nested too deeply");
    expect(TokenKind::LeftParen, "'('");
    std::vector<std::int32_t> args;
    if (peek().kind != TokenKind::RightParen) {
        args.push_back(parseOr());
        while (peek().kind == TokenKind::Comma) {
            ++m_pos;
            args.push_back(parseOr());
        }
    }
    // This names the unexpected token more precisely than expect() would.
    if (peek().kind != TokenKind::RightParen && peek().kind != TokenKind::Comma)
        fail(peek().position, "expected ',' or ')' but found " + describe(peek()));
    expect(TokenKind::RightParen, "')'");
    --m_depth;
    // The argument count is checked after all arguments are parsed, so the message can report what
    // was given, e.g. "SUB: 3 arguments expected, 2 given".
    if (args.size() != function->count) {
        fail(name.position, "wrong number of arguments for " + std::string(function->name) + ": "
                                + arguments(function->count) + " expected, " + std::to_string(args.size()) + " given");
    }
    Node node;
    node.op = function->op;
    std::int32_t* slots[3] = {&node.a, &node.b, &node.c};
    // Each argument is converted to the kind the table lists for its slot.
    for (std::size_t i = 0; i < args.size(); ++i)
        *slots[i] = function->args[i] == Arg::Text ? asText(args[i]) : asNumber(args[i]);
    if (node.isText()) {
        // Every text function here gives at most as many bytes as its text argument holds.
        node.length = m_out.m_nodes[static_cast<std::size_t>(node.a)].length;
        if (node.op == Op::Upper || node.op == Op::Lower)
            node.offset = reserveScratch(node.length);
    }
    return add(node, name.position);
}

} // namespace zolvar::runtime::expr

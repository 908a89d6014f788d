/*
 * Evaluates a compiled Expression by walking its flat node array from the root. number() handles
 * every numeric op and string() every text op, and each calls the other at the nodes that convert
 * between the two kinds. compile() hands the text to Compiler, which fills the nodes, the literal
 * pool and the size of the scratch buffer. Evaluation reads the bound addresses again on every
 * call. Texts built along the way (ToText, Upper, Lower) go into m_scratch at offsets fixed during
 * compilation, so a returned view lasts only until the next evaluation.
 */
#include "runtime/expr/expression.h"

#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/expr/compiler.h"
#include "runtime/fixed_string.h"
#include "runtime/rounding.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zolvar::runtime::expr {

using detail::Compare;
using detail::Node;
using detail::Op;

namespace {

// Reads a T from an address that may be unaligned and widens it to double; a uint8_t holding 200
// gives 200.0.
template <class T>
double load(const void* address)
{
    // memcpy, not a cast: a binding may point at any byte of a record.
    T value;
    std::memcpy(&value, address, sizeof value);
    return static_cast<double>(value);
}

// Maps a three-way result (negative, zero, positive, as string_view::compare gives) onto the
// operator; "abc" against "abd" is negative, so Less holds.
bool holds(Compare compare, int order)
{
    switch (compare) {
    case Compare::Equal:
        return order == 0;
    case Compare::NotEqual:
        return order != 0;
    case Compare::Less:
        return order < 0;
    case Compare::LessEqual:
        return order <= 0;
    case Compare::Greater:
        return order > 0;
    case Compare::GreaterEqual:
        return order >= 0;
    }
    return false;
}

// Plain IEEE operators: with a NaN operand every comparison is false except NotEqual, which is
// true.
bool holds(Compare compare, double x, double y)
{
    switch (compare) {
    case Compare::Equal:
        return x == y;
    case Compare::NotEqual:
        return x != y;
    case Compare::Less:
        return x < y;
    case Compare::LessEqual:
        return x <= y;
    case Compare::Greater:
        return x > y;
    case Compare::GreaterEqual:
        return x >= y;
    }
    return false;
}

/** A text read as a number the way a 4GL does it: surrounding blanks ignored, anything else makes it 0. */
double textToNumber(std::string_view s)
{
    // clip drops trailing blanks and the loop drops leading ones, so " 12 " becomes "12".
    s = clip(s);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    bool negative = false;
    // Only one sign is taken, so "--5" fails the digit check below and reads as 0.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and hexadecimal forms; a text field holding
    // "nan" is not a number to this program.
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.'))
        return 0;
    double value = 0;
    // from_chars must use up the whole remainder: "12abc" stops at 'a' and reads as 0.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return 0;
    return negative ? -value : value;
}

/** A number as a day number for the calendar functions; anything out of range is "no date". */
std::int32_t toDate(double value)
{
    // Written as a negated range test so that NaN also gives 0; -1 and 3e9 both become "no date",
    // and 45000.7 becomes day 45000.
    if (!(value >= 0 && value <= std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(value);
}

/** A number as a position or length for SUB, truncated and kept within a safe range. */
long long toCount(double value)
{
    // A NaN cast to an integer is undefined, so it becomes 0. The clamp to ±1e12 keeps the cast in
    // range and keeps start + length in Sub from overflowing.
    if (std::isnan(value))
        return 0;
    constexpr double limit = 1e12;
    return static_cast<long long>(std::trunc(std::clamp(value, -limit, limit)));
}

} // namespace

// The expression is built locally and moved in only on success, so the result holds exactly one of
// expression and error.
CompileResult Expression::compile(std::string_view text, const NameResolver& resolver)
{
    CompileResult result;
    Expression expression;
    Compiler compiler(resolver, expression);
    if (auto error = compiler.run(text))
        result.m_error = std::move(*error);
    else
        result.m_expression = std::move(expression);
    return result;
}

bool Expression::test() const
{
    if (m_root < 0)
        return true;
    // A text root is true unless it clips to empty, so an all-blank field counts as false.
    if (m_nodes[static_cast<std::size_t>(m_root)].isText())
        return !clip(string(m_root)).empty();
    return number(m_root) != 0;
}

Value Expression::evaluate() const
{
    Value value;
    if (m_root < 0) {
        value.number = 1;
    } else if (m_nodes[static_cast<std::size_t>(m_root)].isText()) {
        value.kind = Value::Kind::String;
        value.text = string(m_root);
    } else {
        value.number = number(m_root);
    }
    return value;
}

double Expression::number(std::int32_t index) const
{
    const Node& n = m_nodes[static_cast<std::size_t>(index)];
    switch (n.op) {
    case Op::Number:
        return n.number;
    case Op::LoadByte:
        // Unsigned, so a bool flag reads as 0 or 1 and a byte of 255 reads as 255, not -1.
        return load<std::uint8_t>(n.address);
    case Op::LoadShort:
        return load<std::int16_t>(n.address);
    case Op::LoadLong:
        return load<std::int32_t>(n.address);
    case Op::LoadReal:
        return load<double>(n.address);
    case Op::ToNumber:
        return textToNumber(string(n.a));
    case Op::IsNotBlank:
        return clip(string(n.a)).empty() ? 0 : 1;
    case Op::Negate:
        return -number(n.a);
    case Op::Add:
        return number(n.a) + number(n.b);
    case Op::Subtract:
        return number(n.a) - number(n.b);
    case Op::Multiply:
        return number(n.a) * number(n.b);
    // A divisor of 0 or -0 gives 0 instead of inf or NaN: 5 / 0 is 0.
    case Op::Divide: {
        const double dividend = number(n.a);
        const double divisor = number(n.b);
        return divisor == 0 ? 0 : dividend / divisor;
    }
    case Op::Not:
        return number(n.a) == 0 ? 1 : 0;
    case Op::And:
        // The built-in && and || stop early, so b is not evaluated when a already decides the
        // result.
        return number(n.a) != 0 && number(n.b) != 0 ? 1 : 0;
    case Op::Or:
        return number(n.a) != 0 || number(n.b) != 0 ? 1 : 0;
    case Op::CompareNumbers:
        return holds(n.compare, number(n.a), number(n.b)) ? 1 : 0;
    case Op::CompareTexts: {
        // string_view compares bytes as unsigned char, so Cyrillic sorts after Latin.
        const int order = clip(string(n.a)).compare(clip(string(n.b)));
        return holds(n.compare, order) ? 1 : 0;
    }
    case Op::Len:
        // Counts the text unclipped: a 20-byte field holding "abc" gives 20.
        return static_cast<double>(string(n.a).size());
    case Op::Month:
        return monthOf(toDate(number(n.a)));
    case Op::Year:
        return yearOf(toDate(number(n.a)));
    case Op::Day:
        return dayOf(toDate(number(n.a)));
    case Op::Abs:
        return std::fabs(number(n.a));
    case Op::Int:
        // trunc rounds towards zero: -2.7 gives -2.
        return std::trunc(number(n.a));
    case Op::Round: {
        const double value = number(n.a);
        return roundTo(value, number(n.b));
    }
    case Op::Text:
    case Op::LoadString:
    case Op::ToText:
    case Op::Clip:
    case Op::Upper:
    case Op::Lower:
    case Op::Sub:
        break; // the compiler puts a ToNumber above every text used as a number
    }
    return 0;
}

std::string_view Expression::string(std::int32_t index) const
{
    const Node& n = m_nodes[static_cast<std::size_t>(index)];
    switch (n.op) {
    case Op::Text:
        return std::string_view(m_literals).substr(n.offset, n.length);
    case Op::LoadString:
        // A field binding is its full width, trailing blanks included.
        return {static_cast<const char*>(n.address), n.length};
    case Op::ToText: {
        double value = number(n.a);
        if (value == 0)
            value = 0; // no "-0"
        // Writes the shortest decimal form (0.25 gives "0.25") into this node's reserved room; if
        // it does not fit, the result is an empty text.
        char* out = m_scratch.data() + n.offset;
        const auto [end, ec] = std::to_chars(out, out + n.length, value);
        return ec == std::errc() ? std::string_view(out, static_cast<std::size_t>(end - out)) : std::string_view();
    }
    case Op::Clip:
        // Returns a narrower view of the child's text, with no copy.
        return clip(string(n.a));
    case Op::Upper:
    case Op::Lower: {
        const std::string_view source = string(n.a);
        char* out = m_scratch.data() + n.offset;
        const bool upper = n.op == Op::Upper;
        // Converts byte by byte into the node's scratch room, which is sized at compile time to
        // the longest text the child can give.
        for (std::size_t i = 0; i < source.size(); ++i)
            out[i] = upper ? platform::cp1251::toUpper(source[i]) : platform::cp1251::toLower(source[i]);
        return {out, source.size()};
    }
    case Op::Sub: {
        const std::string_view source = string(n.a);
        const long long size = static_cast<long long>(source.size());
        long long start = toCount(number(n.b));
        const long long length = toCount(number(n.c));
        // A negative start counts from the end: with 10 bytes, -1 becomes 10.
        if (start < 0)
            start += size + 1;
        // For "ABCDE" and SUB(s, -2, 5): start becomes 4, first is 4 and last is min(8, 5) = 5,
        // giving "DE". SUB(s, 0, 3) gives first 1 and last 2, which is "AB".
        const long long first = std::max(start, 1LL);
        const long long last = std::min(start + length - 1, size);
        if (length <= 0 || first > last)
            return {};
        return source.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    }
    default:
        break; // the compiler puts a ToText above every number used as a text
    }
    return {};
}

} // namespace zolvar::runtime::expr

/*
 * Scans filter text left to right into Tokens. Blanks are skipped, and each remaining byte starts
 * a name or keyword, a number, a quoted string or an operator. Positions are stored 1-based. The
 * first lexical error stops the scan and returns a CompileError whose message ends with that
 * position; the tokens pushed so far stay in the vector. A scan that succeeds always ends with an
 * End token, so the list is never empty.
 */
#include "runtime/expr/lexer.h"

#include "platform/record_layout.h"

#include <charconv>

namespace zolvar::runtime::expr::detail {

namespace {

// ASCII letters and '_' only, so a Cyrillic byte outside quotes ends in the unexpected-character
// error.
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ':' counts as a name character, so "BRW1::Sort2:Save" is one Name token.
bool isNameChar(char c)
{
    return isLetter(c) || isDigit(c) || c == ':';
}

CompileError errorAt(std::size_t position, std::string what)
{
    what += " at " + std::to_string(position);
    return {std::move(what), position};
}

} // namespace

std::optional<CompileError> tokenize(std::string_view text, std::vector<Token>& tokens)
{
    tokens.clear();
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Turns the 0-based start into the 1-based position kept in Token.
    auto push = [&tokens](TokenKind kind, std::size_t start, std::string s = {}, double number = 0) {
        tokens.push_back(Token{kind, start + 1, std::move(s), number});
    };
    while (i < n) {
        const char c = text[i];
        const std::size_t start = i;
        // Tabs and line breaks can come with a filter pasted from elsewhere; they separate like blanks.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // Keywords are matched against the whole word in any case: "and" is And, "ANDY" is a Name.
        // The spelling is kept for error messages.
        if (isLetter(c)) {
            while (i < n && isNameChar(text[i]))
                ++i;
            std::string word(text.substr(start, i - start));
            if (platform::equalsNoCaseAscii(word, "AND"))
                push(TokenKind::And, start, std::move(word));
            else if (platform::equalsNoCaseAscii(word, "OR"))
                push(TokenKind::Or, start, std::move(word));
            else if (platform::equalsNoCaseAscii(word, "NOT"))
                push(TokenKind::Not, start, std::move(word));
            else
                push(TokenKind::Name, start, std::move(word));
            continue;
        }
        // A number starts with a digit, or with a dot followed by a digit; a lone '.' reaches the
        // unexpected-character error.
        if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(text[i + 1]))) {
            while (i < n && isDigit(text[i]))
                ++i;
            if (i < n && text[i] == '.') {
                ++i;
                while (i < n && isDigit(text[i]))
                    ++i;
            }
            // Digits running straight into a letter, colon or second dot make the whole run an
            // error: "1e5", "12AB" and "1.2.3" are each reported as a malformed number.
            if (i < n && (isNameChar(text[i]) || text[i] == '.')) {
                while (i < n && (isNameChar(text[i]) || text[i] == '.'))
                    ++i;
                return errorAt(start + 1, "malformed number '" + std::string(text.substr(start, i - start)) + "'");
            }
            double value = 0;
            const std::string_view digits = text.substr(start, i - start);
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec != std::errc() || end != digits.data() + digits.size())
                return errorAt(start + 1, "malformed number '" + std::string(digits) + "'");
            push(TokenKind::Number, start, std::string(digits), value);
            continue;
        }
        // A doubled quote stands for one quote ('it''s' gives it's, '' gives an empty text). A
        // missing closing quote is reported at the opening quote.
        if (c == '\'') {
            std::string literal;
            ++i;
            for (;;) {
                if (i >= n)
                    return errorAt(start + 1, "unterminated string");
                if (text[i] == '\'') {
                    if (i + 1 < n && text[i + 1] == '\'') {
                        literal += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += text[i++];
            }
            push(TokenKind::String, start, std::move(literal));
            continue;
        }
        // At the end of the text next is '\0', which matches no second character, so the
        // single-character token is used.
        const char next = i + 1 < n ? text[i + 1] : '\0';
        auto two = [&](TokenKind kind) {
            push(kind, start, std::string(text.substr(start, 2)));
            i += 2;
        };
        auto one = [&](TokenKind kind) {
            push(kind, start, std::string(1, c));
            i += 1;
        };
        switch (c) {
        case '=':
            if (next == '<')
                two(TokenKind::LessEqual);
            else if (next == '>')
                two(TokenKind::GreaterEqual);
            else
                one(TokenKind::Equal);
            break;
        case '<':
            if (next == '>')
                two(TokenKind::NotEqual);
            else if (next == '=')
                two(TokenKind::LessEqual);
            else
                one(TokenKind::Less);
            break;
        case '>':
            if (next == '=')
                two(TokenKind::GreaterEqual);
            else
                one(TokenKind::Greater);
            break;
        // "~<" becomes GreaterEqual and "~>" becomes LessEqual. The token text stays as written,
        // so messages quote the user's spelling.
        case '~':
            // "~=", "~<" and "~>" are the negated comparisons; a lone "~" is NOT.
            if (next == '=')
                two(TokenKind::NotEqual);
            else if (next == '<')
                two(TokenKind::GreaterEqual);
            else if (next == '>')
                two(TokenKind::LessEqual);
            else
                one(TokenKind::Not);
            break;
        case '+':
            one(TokenKind::Plus);
            break;
        case '-':
            one(TokenKind::Minus);
            break;
        case '*':
            one(TokenKind::Star);
            break;
        case '/':
            one(TokenKind::Slash);
            break;
        case '(':
            one(TokenKind::LeftParen);
            break;
        case ')':
            one(TokenKind::RightParen);
            break;
        case ',':
            one(TokenKind::Comma);
            break;
        // Printable ASCII is shown in quotes and any other byte by its decimal value, e.g. "byte
        // 200".
        default: {
            const unsigned char u = static_cast<unsigned char>(c);
            std::string shown = (u >= 0x20 && u < 0x7F) ? "'" + std::string(1, c) + "'" : "byte " + std::to_string(u);
            return errorAt(start + 1, "unexpected character " + shown);
        }
        }
    }
    // End's position is one past the last byte, so an error at the end of the text points just
    // beyond it.
    push(TokenKind::End, n);
    return std::nullopt;
}

std::string describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::End:
        return "end of expression";
    case TokenKind::String:
        return "string '" + token.text + "'";
    default:
        return "'" + token.text + "'";
    }
}

} // namespace zolvar::runtime::expr::detail

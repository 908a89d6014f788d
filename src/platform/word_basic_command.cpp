/*
 * Turns a WordBasic command text into a lower-cased name and a list of arguments. Each argument is
 * quoted text, a number, or empty when it was left out. commandName() only reads the name and
 * never throws, so callers can refuse unknown commands before parse() reports syntax. Every error
 * throws WordBasicError quoting the whole command text. marginTwips() converts a margin argument
 * in points, inches, centimetres or millimetres to twips.
 */
#include "platform/word_basic_command.h"

#include "platform/word_basic.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zolvar::platform::wordbasic {

namespace {

std::string quoted(const std::string& s) { return "«" + s + "»"; }

// Only space and tab count as blanks, both between tokens and at the ends.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

[[noreturn]] void syntaxError(const std::string& text, const std::string& why)
{
    throw WordBasicError("Не удалось разобрать команду " + quoted(text) + ": " + why + ".");
}

// from_chars refuses a leading '+', so it is skipped here. The whole string must be consumed, and
// infinities and NaN are refused. "+2.5" gives 2.5, but "2.5cm" fails.
bool parseNumber(const std::string& s, double& out)
{
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    const auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

} // namespace

std::string Command::stringArg(size_t i) const
{
    // An index past the end or an empty argument gives an empty text rather than an error.
    if (i >= args.size() || args[i].empty())
        return {};
    if (args[i].kind != Argument::Kind::Text)
        syntaxError(text, "аргумент " + std::to_string(i + 1) + " должен быть текстом в кавычках");
    return args[i].value;
}

double Command::numberArg(size_t i) const
{
    double v = 0;
    // Unlike stringArg(), a missing or empty argument here is an error.
    if (i >= args.size() || args[i].kind != Argument::Kind::Number || !parseNumber(args[i].value, v))
        syntaxError(text, "аргумент " + std::to_string(i + 1) + " должен быть числом");
    return v;
}

// Gives an empty name when the text does not start with a letter. "  FileSaveAs(\"a\")" gives
// "filesaveas".
std::string commandName(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::string name;
    if (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '$'))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
    return name;
}

Command parse(const std::string& text)
{
    Command c;
    c.text = text;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    const size_t nameStart = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '$'))
        c.name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
    // Names must start with a letter, so "1abc" is refused.
    if (c.name.empty() || !std::isalpha(static_cast<unsigned char>(text[nameStart])))
        syntaxError(text, "нет имени команды");
    while (i < n && isBlank(text[i]))
        ++i;
    if (i == n)
        return c;

    // Arguments may also follow the name without parentheses, as in FileSaveAs "a.doc".
    const bool parens = text[i] == '(';
    if (parens)
        ++i;
    bool closed = !parens;
    for (;;) {
        while (i < n && isBlank(text[i]))
            ++i;
        Argument a;
        // Quoted text runs to the next double quote, and no escape form is recognised.
        if (i < n && text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                syntaxError(text, "нет закрывающей кавычки");
            a.kind = Argument::Kind::Text;
            a.value = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            // An unquoted token runs to a comma, ')' or blank and must be a number. An empty token
            // is an argument left out, so "FilePageSetup(,,1)" gives two empty arguments and then
            // 1.
            while (i < n && text[i] != ',' && text[i] != ')' && !isBlank(text[i]))
                a.value += text[i++];
            if (!a.value.empty()) {
                double v = 0;
                if (!parseNumber(a.value, v))
                    syntaxError(text, "непонятный аргумент " + quoted(a.value));
                a.kind = Argument::Kind::Number;
            }
        }
        c.args.push_back(std::move(a));
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == ',') {
            ++i;
            continue;
        }
        if (parens && i < n && text[i] == ')') {
            ++i;
            closed = true;
        }
        break;
    }
    while (i < n && isBlank(text[i]))
        ++i;
    if (!closed)
        syntaxError(text, "нет закрывающей скобки");
    if (i != n)
        syntaxError(text, "лишний текст после аргументов");
    // "CountWindows()" has no arguments, not one left out.
    if (c.args.size() == 1 && c.args[0].empty())
        c.args.clear();
    return c;
}

int marginTwips(const Argument& a, const std::string& commandText)
{
    double value = 0;
    double twipsPerUnit = 20; // points
    // parse() has already validated a Number argument, so the result is not checked again.
    if (a.kind == Argument::Kind::Number) {
        parseNumber(a.value, value);
    } else {
        std::string s = a.value;
        while (!s.empty() && isBlank(s.back()))
            s.pop_back();
        size_t numEnd = 0;
        // The number takes the leading digits, signs, points and commas, and a comma counts as a
        // decimal point. "2,5 cm" gives 2.5 × 1440 / 2.54 ≈ 1417.3, which rounds to 1417 twips.
        while (numEnd < s.size() && (std::isdigit(static_cast<unsigned char>(s[numEnd])) || s[numEnd] == '.' ||
                                     s[numEnd] == ',' || s[numEnd] == '-' || s[numEnd] == '+'))
            ++numEnd;
        std::string number = s.substr(0, numEnd);
        for (char& ch : number)
            if (ch == ',')
                ch = '.';
        std::string unit = s.substr(numEnd);
        while (!unit.empty() && isBlank(unit.front()))
            unit.erase(unit.begin());
        for (char& ch : unit)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Accepted units are cm, mm, in or ", and pt or no unit means points.
        if (unit == "cm")
            twipsPerUnit = 1440 / 2.54;
        else if (unit == "mm")
            twipsPerUnit = 144 / 2.54;
        else if (unit == "in" || unit == "\"")
            twipsPerUnit = 1440;
        else if (unit == "pt" || unit.empty())
            twipsPerUnit = 20;
        else
            syntaxError(commandText, "неизвестная единица поля страницы " + quoted(a.value));
        if (!parseNumber(number, value))
            syntaxError(commandText, "неверное поле страницы " + quoted(a.value));
    }
    const double twips = value * twipsPerUnit;
    if (twips < 0 || twips > 31680) // up to 22 inches: more than any paper
        syntaxError(commandText, "неверное поле страницы " + quoted(a.value));
    // lround rounds halves away from zero.
    return static_cast<int>(std::lround(twips));
}

} // namespace zolvar::platform::wordbasic

/*
 * Compiles picture codes into a Picture's fields and then uses those fields both to format doubles
 * as fixed-width text and to read typed entry text back into doubles. compileInto is the one
 * parser behind the throwing constructor and the optional-returning compile; it dispatches on the
 * first letter and fills width, decimals, separator, fill, format and the blank-zero flag. format
 * and parse switch on the kind and hand off to one formatter or parser per kind. Number formatting
 * and parsing both go through the Decimal rounding helpers, and parseNumber re-formats its own
 * result to reject entries wider than the picture.
 */
#include "runtime/picture.h"

#include "runtime/date.h"
#include "runtime/rounding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace zolvar::runtime {

namespace {

// Upper bounds for number width, number decimals and string width; compileInto rejects codes that
// exceed them.
constexpr int kMaxWidth = 255;
constexpr int kMaxDecimals = 30;
constexpr int kMaxTextWidth = 4096;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Blank in the program's text: space, tab, and the Windows-1251 no-break space.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\xA0';
}

// Strips only the characters isBlank accepts, so a newline stays in the text and later makes the
// parse fail.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads an unsigned decimal number at `pos`; false when there is none or it is too large.
bool readNumber(std::string_view s, std::size_t& pos, int& out)
{
    const std::size_t start = pos;
    long long v = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        v = v * 10 + (s[pos] - '0');
        // The cap keeps v far from int overflow on long digit runs; callers then apply their own
        // tighter ranges.
        if (v > 100000)
            return false;
        ++pos;
    }
    out = static_cast<int>(v);
    // pos is left at the first non-digit so the caller continues from there; an empty run fails
    // even though out is set to 0.
    return pos > start;
}

// Separator characters of date and time pictures.
std::optional<char> dateSeparator(char c)
{
    // Maps the code's separator character to the printed one: a backtick prints a comma and an
    // underscore prints a blank.
    switch (c) {
    case '.':
    case '-':
    case '/':
    case ':':
        return c;
    case '`':
        return ',';
    case '_':
        return ' ';
    default:
        return std::nullopt;
    }
}

std::string cutOrPad(std::string_view text, int width)
{
    // The result is always exactly width bytes: "abc" at width 5 gives "abc  ", and "abcdef" gives
    // "abcde".
    std::string out(text.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

std::string twoDigits(int v)
{
    // Keeps only the last two decimal digits of a non-negative value, so 7 gives "07" and 2004
    // gives "04".
    return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// The groups of digits in typed date or time text; false when anything else than digits and
// the accepted separators appears.
bool digitGroups(std::string_view s, std::vector<std::string_view>& groups)
{
    std::size_t i = 0;
    while (i < s.size()) {
        if (isDigit(s[i])) {
            const std::size_t start = i;
            while (i < s.size() && isDigit(s[i]))
                ++i;
            groups.push_back(s.substr(start, i - start));
        } else if (s[i] == '.' || s[i] == '/' || s[i] == '-' || s[i] == ',' || s[i] == ':' || isBlank(s[i])) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int toInt(std::string_view digits)
{
    // Expects only digits, as digitGroups produces; callers limit groups to 4 digits, so the value
    // stays small.
    int v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

// A two-digit year lands in the window from 79 years before to 20 years after this year.
int expandYear(int yy)
{
    const int thisYear = yearOf(today());
    // Starts in the current century, then moves one century if the result falls outside the
    // window. If this year ends in 24, yy 50 first lands more than 20 years ahead and drops a
    // century; yy 03 stays in the current century.
    int year = thisYear - thisYear % 100 + yy;
    if (year > thisYear + 20)
        year -= 100;
    else if (year < thisYear - 79)
        year += 100;
    return year;
}

} // namespace

Picture::Picture(std::string_view code)
{
    if (!compileInto(code, *this))
        throw std::invalid_argument("not a picture: " + std::string(code));
}

std::optional<Picture> Picture::compile(std::string_view code)
{
    Picture p;
    if (!compileInto(code, p))
        return std::nullopt;
    return p;
}

bool Picture::compileInto(std::string_view code, Picture& p)
{
    if (!code.empty() && code.front() == '@')
        code.remove_prefix(1);
    // m_code is stored before the empty check, so it holds the code, without any leading '@', even
    // when compilation fails.
    p.m_code = std::string(code);
    if (code.empty())
        return false;
    // pos starts after the kind letter. Each branch ends with atEnd(), so any trailing character
    // rejects the whole code.
    std::size_t pos = 1;
    const char letter = lower(code[0]);
    const auto atEnd = [&] { return pos == code.size(); };
    const auto peek = [&] { return pos < code.size() ? code[pos] : '\0'; };

    // The parts must come in this order. For example, "n-_15.2B" gives the sign, blank fill, width
    // 15, a '.' separator with 2 decimals, and blank-when-zero.
    if (letter == 'n') {
        p.m_kind = Kind::Number;
        if (peek() == '-') {
            p.m_sign = true;
            ++pos;
        }
        // '_' is consumed but leaves the default Fill::Blank.
        if (peek() == '_') {
            ++pos;
        } else if (peek() == '*') {
            p.m_fill = Fill::Asterisk;
            ++pos;
        } else if (peek() == '0') {
            p.m_fill = Fill::Zero;
            ++pos;
        }
        if (!readNumber(code, pos, p.m_width) || p.m_width < 1 || p.m_width > kMaxWidth)
            return false;
        if (peek() == '.' || peek() == '`' || lower(peek()) == 'v') {
            const char sep = lower(peek());
            ++pos;
            // A separator must be followed by digits, so "n7." fails.
            if (!readNumber(code, pos, p.m_decimals) || p.m_decimals > kMaxDecimals)
                return false;
            p.m_implied = sep == 'v';
            // A backtick is stored as ',' and 'v' as '\0'; decimalSeparator() reads this field.
            p.m_separator = sep == '`' ? ',' : sep == 'v' ? '\0' : '.';
        }
        if (lower(peek()) == 'b') {
            p.m_blankZero = true;
            ++pos;
        }
        return atEnd();
    }

    if (letter == 'd' || letter == 't') {
        const bool date = letter == 'd';
        p.m_kind = date ? Kind::Date : Kind::Time;
        p.m_separator = date ? '/' : ':';
        // A '0' is skipped only when another digit follows. "d05" reads as format 5, while "d0"
        // reads format 0 and is rejected below.
        if (peek() == '0' && pos + 1 < code.size() && isDigit(code[pos + 1]))
            ++pos; // zero-filled: already the only form
        if (!readNumber(code, pos, p.m_format))
            return false;
        if (date) {
            if (p.m_format != 1 && p.m_format != 2 && p.m_format != 5 && p.m_format != 6)
                return false;
            // The width is the printed length: two-digit years give 8 characters (mm/dd/yy) and
            // four-digit years give 10.
            p.m_width = (p.m_format == 1 || p.m_format == 5) ? 8 : 10;
        } else {
            if (p.m_format != 1 && p.m_format != 4)
                return false;
            // t1 prints hh:mm in 5 characters, and t4 prints hh:mm:ss in 8.
            p.m_width = p.m_format == 1 ? 5 : 8;
        }
        // Any character here other than B must be a valid separator.
        if (!atEnd() && lower(peek()) != 'b') {
            const std::optional<char> sep = dateSeparator(peek());
            if (!sep)
                return false;
            p.m_separator = *sep;
            ++pos;
        }
        if (lower(peek()) == 'b') {
            p.m_blankZero = true;
            ++pos;
        }
        return atEnd();
    }

    if (letter == 's') {
        p.m_kind = Kind::String;
        // A string picture takes only a width, so "s0" and "s5x" both fail.
        return readNumber(code, pos, p.m_width) && p.m_width >= 1 && p.m_width <= kMaxTextWidth && atEnd();
    }
    return false;
}

std::string Picture::format(double value) const
{
    switch (m_kind) {
    case Kind::Number:
        return formatNumber(value);
    case Kind::Date:
        return formatDate(value);
    case Kind::Time:
        return formatTime(value);
    case Kind::String: {
        const std::optional<Decimal> d = decimalOf(value);
        if (!d)
            return cutOrPad("", m_width);
        // The shortest text that reads back as the value, without an exponent.
        const int places = std::max(0, -d->exponent);
        return cutOrPad(formatFixed(value, places), m_width);
    }
    }
    return {};
}

std::string Picture::format(std::string_view text) const
{
    if (m_kind == Kind::String)
        return cutOrPad(text, m_width);
    // Text that parses is re-formatted, so "9.05" under t1 becomes "09:05"; otherwise the raw text
    // is only fitted to the width.
    if (const std::optional<double> v = parse(text))
        return format(*v);
    return cutOrPad(text, m_width);
}

std::string Picture::formatNumber(double value) const
{
    const std::string overflow(static_cast<std::size_t>(m_width), '#');
    const std::optional<Decimal> d = decimalOf(value);
    if (!d)
        return overflow;
    // The blank-zero check uses the rounded value, so 0.004 under a 2-decimal B picture prints
    // blanks.
    const Decimal r = roundDecimal(*d, m_decimals);
    if (r.isZero() && m_blankZero)
        return std::string(static_cast<std::size_t>(m_width), ' ');

    std::string body = fixedText(r, m_decimals);
    if (m_decimals > 0) {
        // fixedText always writes '.' just before the decimals; that point is replaced with the
        // picture's separator or, for implied decimals, removed.
        const std::size_t point = body.size() - static_cast<std::size_t>(m_decimals) - 1;
        if (m_implied)
            body.erase(point, 1);
        else
            body[point] = m_separator;
    }
    // A value that rounds to zero prints without a minus.
    const bool negative = r.negative && !r.isZero();
    const std::size_t needed = body.size() + (negative ? 1 : 0);
    if (needed > static_cast<std::size_t>(m_width))
        return overflow;
    // Worked example: -12.345 in n-_8.2 rounds to 12.35, and with the minus needs 6 characters,
    // leaving 2 pad characters: "  -12.35".
    const std::size_t pad = static_cast<std::size_t>(m_width) - needed;
    const std::string sign = negative ? "-" : "";
    // With zero fill the minus goes before the zeros ("-0012.35"); with asterisk fill it goes
    // after the asterisks ("**-12.35").
    switch (m_fill) {
    case Fill::Zero:
        return sign + std::string(pad, '0') + body;
    case Fill::Asterisk:
        return std::string(pad, '*') + sign + body;
    case Fill::Blank:
        break;
    }
    return std::string(pad, ' ') + sign + body;
}

std::string Picture::formatDate(double value) const
{
    const std::string blank(static_cast<std::size_t>(m_width), ' ');
    // Day 0 ("no date"), negatives and anything past lastDate() print blanks whether or not the
    // picture has B.
    if (!std::isfinite(value) || value < 1 || value > lastDate())
        return blank;
    const Ymd ymd = splitDate(static_cast<std::int32_t>(value));
    if (ymd.year == 0)
        return blank;
    const std::string day = twoDigits(ymd.day);
    const std::string month = twoDigits(ymd.month);
    const bool longYear = m_format == 2 || m_format == 6;
    const std::string year = longYear ? std::to_string(ymd.year) : twoDigits(ymd.year % 100);
    const std::string sep(1, m_separator);
    // Formats 1 and 2 put the month first; formats 5 and 6 put the day first.
    if (m_format == 1 || m_format == 2)
        return month + sep + day + sep + year;
    return day + sep + month + sep + year;
}

std::string Picture::formatTime(double value) const
{
    // Values outside one day print '#'; the cast below truncates fractions of a hundredth.
    if (!std::isfinite(value) || value < 0 || value >= kTicksPerDay)
        return std::string(static_cast<std::size_t>(m_width), '#');
    const auto t = static_cast<std::int32_t>(value);
    if (t == 0 && m_blankZero)
        return std::string(static_cast<std::size_t>(m_width), ' ');
    const std::string sep(1, m_separator);
    std::string out = twoDigits(hoursOf(t)) + sep + twoDigits(minutesOf(t));
    if (m_format == 4)
        out += sep + twoDigits(secondsOf(t));
    return out;
}

std::optional<double> Picture::parse(std::string_view typed) const
{
    switch (m_kind) {
    case Kind::Number:
        return parseNumber(typed);
    case Kind::Date:
        return parseDate(typed);
    case Kind::Time:
        return parseTime(typed);
    case Kind::String:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> Picture::parseNumber(std::string_view typed) const
{
    std::string_view s = trim(typed);
    // A blank entry stores 0.
    if (s.empty())
        return 0.0;
    // What an asterisk-filled field showed may come back as it was printed.
    if (m_fill == Fill::Asterisk)
        while (!s.empty() && s.front() == '*')
            s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    bool negative = false;
    // A value takes one sign, either leading or as a trailing minus. In "-5-" the second minus
    // reaches the digit loop and fails.
    if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s = trim(s.substr(1));
    } else if (s.back() == '-') {
        negative = true;
        s = trim(s.substr(0, s.size() - 1));
    }
    Decimal d;
    d.negative = negative;
    bool separatorSeen = false;
    bool digitSeen = false;
    int fractionDigits = 0;
    for (char c : s) {
        if (isDigit(c)) {
            digitSeen = true;
            if (separatorSeen)
                ++fractionDigits;
            // "007.5" gives digits "75" with one fraction digit, so its exponent is -1, meaning
            // 7.5.
            if (c != '0' || !d.digits.empty()) // leading zeros only move the exponent
                d.digits.push_back(c);
        } else if ((c == '.' || c == ',') && !separatorSeen) {
            separatorSeen = true;
        } else {
            return std::nullopt;
        }
    }
    // Rejects text with no digit at all, such as "." or "-", and bounds the exponent.
    if (!digitSeen || fractionDigits > 400)
        return std::nullopt;
    // "1234" in an n7v2 entry is 12.34: the decimals are implied.
    d.exponent = -((m_implied && !separatorSeen) ? m_decimals : fractionDigits);
    // Rounding to the picture's decimals means "1.005" under n8.2 is stored as 1.01.
    double value = toDouble(roundDecimal(d, m_decimals));
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        value = 0.0; // never minus zero
    // An entry cannot hold more than its picture shows.
    if (formatNumber(value).front() == '#')
        return std::nullopt;
    return value;
}

std::optional<double> Picture::parseDate(std::string_view typed) const
{
    const std::string_view s = trim(typed);
    // Empty text is 0, the "no date" value.
    if (s.empty())
        return 0.0;
    std::vector<std::string_view> groups;
    if (!digitGroups(s, groups) || groups.empty() || groups.size() > 3)
        return std::nullopt;
    if (groups.size() == 1) {
        // Digits only: ddmmyy or ddmmyyyy (mmddyy... for the month-first pictures).
        const std::string_view g = groups[0];
        if (g.size() != 6 && g.size() != 8)
            return std::nullopt;
        // "010524" splits into "01", "05" and "24"; with 8 digits, the year group has 4 digits.
        groups = {g.substr(0, 2), g.substr(2, 2), g.substr(4)};
    }
    for (std::string_view g : groups)
        if (g.size() > 4)
            return std::nullopt;
    const bool monthFirst = m_format == 1 || m_format == 2;
    const int first = toInt(groups[0]);
    const int second = toInt(groups[1]);
    const int day = monthFirst ? second : first;
    const int month = monthFirst ? first : second;
    // With only two groups, the date falls in the current year.
    int year = yearOf(today());
    if (groups.size() == 3) {
        const std::string_view y = groups[2];
        // Years of one or two digits are expanded into the window, and four digits are taken as
        // given; three digits are refused.
        if (y.size() == 3)
            return std::nullopt;
        year = y.size() <= 2 ? expandYear(toInt(y)) : toInt(y);
    }
    const std::int32_t date = makeDate(year, month, day);
    // A result of 0 from makeDate is refused.
    if (date == 0)
        return std::nullopt;
    return static_cast<double>(date);
}

std::optional<double> Picture::parseTime(std::string_view typed) const
{
    const std::string_view s = trim(typed);
    if (s.empty())
        return 0.0;
    std::vector<std::string_view> groups;
    if (!digitGroups(s, groups) || groups.empty() || groups.size() > 3)
        return std::nullopt;
    // A lone group of 1 or 2 digits is hours only, so "9" means 9:00.
    if (groups.size() == 1 && (groups[0].size() == 3 || groups[0].size() == 4)) {
        // "905" or "0905": the last two digits are the minutes.
        const std::string_view g = groups[0];
        // "905" splits into "9" and "05", and "0905" into "09" and "05".
        groups = {g.substr(0, g.size() - 2), g.substr(g.size() - 2)};
    }
    // Parts that were not typed stay 0, meaning minutes and seconds.
    int parts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // A group longer than two digits, as in "123:00", fails.
        if (groups[i].size() > 2)
            return std::nullopt;
        parts[i] = toInt(groups[i]);
    }
    const std::int32_t t = makeTime(parts[0], parts[1], parts[2]);
    // A negative result from makeTime is refused.
    if (t < 0)
        return std::nullopt;
    return static_cast<double>(t);
}

std::string formatPicture(double value, std::string_view code)
{
    // A bad code throws std::invalid_argument from the constructor.
    return Picture(code).format(value);
}

std::string numberPicture(int totalDigits, int decimals)
{
    // For example, (15, 2) gives "@n-_15.2", which is 8 characters.
    std::string p = "@n-_" + std::to_string(totalDigits) + "." + std::to_string(decimals);
    if (p.size() > 10)
        p.resize(10);
    return p;
}

} // namespace zolvar::runtime

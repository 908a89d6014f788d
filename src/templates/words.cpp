#include "templates/words.h"

#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/fixed_string.h"
#include "runtime/rounding.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zolvar::templates {

namespace {

using platform::cp1251::fromUtf8;

// Every word carries its own leading blank: that blank separates it from what precedes it,
// which is why two blanks end up between groups ("одна тысяча  двести").
struct WordTables {
    std::vector<std::string> hundreds;  // 1-9
    std::vector<std::string> teens;     // 10-19
    std::vector<std::string> tens;      // 2-9 at index 2-9
    std::vector<std::string> feminine;  // 1-9
    std::vector<std::string> masculine; // 1-9
    std::array<std::string, 3> billions, millions, thousands, currency, kopecks;
    std::string minus;
};

std::vector<std::string> convert(std::initializer_list<const char*> words)
{
    std::vector<std::string> out;
    for (const char* w : words)
        out.push_back(fromUtf8(w));
    return out;
}

std::array<std::string, 3> forms(const char* one, const char* few, const char* many)
{
    return {fromUtf8(one), fromUtf8(few), fromUtf8(many)};
}

WordTables makeRussian()
{
    WordTables t;
    t.hundreds = convert({" сто", " двести", " триста", " четыреста", " пятьсот", " шестьсот", " семьсот",
                          " восемьсот", " девятьсот"});
    t.teens = convert({" десять", " одиннадцать", " двенадцать", " тринадцать", " четырнадцать",
                       " пятнадцать", " шестнадцать", " семнадцать", " восемнадцать", " девятнадцать"});
    t.tens = convert({"", "", " двадцать", " тридцать", " сорок", " пятьдесят", " шестьдесят", " семьдесят",
                      " восемьдесят", " девяносто"});
    t.feminine =
        convert({" одна", " две", " три", " четыре", " пять", " шесть", " семь", " восемь", " девять"});
    t.masculine = t.feminine;
    t.masculine[0] = fromUtf8(" один");
    t.masculine[1] = fromUtf8(" два");
    t.billions = forms(" миллиард", " миллиарда", " миллиардов");
    t.millions = forms(" миллион", " миллиона", " миллионов");
    t.thousands = forms(" тысяча", " тысячи", " тысяч");
    t.currency = forms(" рубль", " рубля", " рублей");
    t.kopecks = forms(" копейка", " копейки", " копеек");
    t.minus = fromUtf8("минус");
    return t;
}

// The Ukrainian words are kept exactly as the documents have always printed them: the letter
// "i" is the Latin i and the apostrophe is the grave accent, because the printer fonts these
// documents were designed for had no Ukrainian letters.
WordTables makeUkrainian()
{
    WordTables t;
    t.hundreds = convert({" сто", " двiстi", " триста", " чотириста", " п`ятьсот", " шiстсот", " сiмсот",
                          " вiсiмсот", " дев`ятсот"});
    t.teens = convert({" десять", " одиннадцять", " дванадцять", " тринадцять", " чотирнадцять",
                       " п`ятнадцять", " шiстнадцять", " сiмнадцять", " вiсiмнадцять", " дев`ятнадцять"});
    t.tens = convert({"", "", " двадцять", " тридцять", " сорок", " п`ятдесят", " шiстдесят", " сiмдесят",
                      " вiсiмдесят", " дев`яносто"});
    t.feminine =
        convert({" одна", " двi", " три", " чотири", " п`ять", " шiсть", " сiм", " вiсiм", " дев`ять"});
    // The currency (гривня) is feminine, and the old tables used the feminine words for every
    // group; kept so that printed documents read as they always have ("Одна мiльйон").
    t.masculine = t.feminine;
    t.billions = forms(" мiльярд", " мiльярда", " мiльярдiв");
    t.millions = forms(" мiльйон", " мiльйона", " мiльйонiв");
    t.thousands = forms(" тисяча", " тисячi", " тисяч");
    t.currency = forms(" гривня", " гривнi", " гривень");
    t.kopecks = forms(" копiйка", " копiйки", " копiйок");
    t.minus = fromUtf8("мiнус");
    return t;
}

const WordTables& tables(Language language)
{
    static const WordTables russian = makeRussian();
    static const WordTables ukrainian = makeUkrainian();
    return language == Language::Ukrainian ? ukrainian : russian;
}

/** Form 0 ("тысяча"), 1 ("тысячи") or 2 ("тысяч") for a number by its last two digits. */
int formOf(std::int64_t n)
{
    const int t = static_cast<int>(n / 10 % 10);
    const int u = static_cast<int>(n % 10);
    if (t != 1 && u == 1)
        return 0;
    if (t != 1 && u >= 2 && u <= 4)
        return 1;
    return 2;
}

/** Words of a group 0-999, each with its leading blank. */
std::string groupWords(int g, bool feminine, const WordTables& t)
{
    std::string out;
    const int h = g / 100;
    const int tens = g % 100 / 10;
    const int u = g % 10;
    if (h > 0)
        out += t.hundreds[h - 1];
    if (tens == 1) {
        out += t.teens[u];
    } else {
        if (tens >= 2)
            out += t.tens[tens];
        if (u > 0)
            out += (feminine ? t.feminine : t.masculine)[u - 1];
    }
    return out;
}

/** Join a group to the text: the text without its trailing blanks, a blank, the group's words
 *  (each with its own leading blank) and the scale word. */
void appendGroup(std::string& text, const std::string& words, std::string_view scale = {})
{
    text.resize(runtime::clip(text).size());
    text += ' ';
    text += words;
    text += scale;
}

/** The words of a whole number N >= 0, not yet capitalised, possibly with leading blanks. */
std::string wholeWords(std::int64_t n, const WordTables& t)
{
    std::string text;
    if (n > 999'999'999) {
        // Amounts of a thousand billions and more write the billions count as a number of
        // its own ("одна тысяча миллиардов") instead of overflowing the group rule.
        const std::int64_t g = n / 1'000'000'000;
        text = g > 999 ? wholeWords(g, t) : groupWords(static_cast<int>(g), false, t);
        text.resize(runtime::clip(text).size());
        text += t.billions[formOf(g)];
    }
    n %= 1'000'000'000;
    if (n > 999'999) {
        const std::int64_t g = n / 1'000'000;
        appendGroup(text, groupWords(static_cast<int>(g), false, t), t.millions[formOf(g)]);
    }
    n %= 1'000'000;
    if (n > 999) {
        const std::int64_t g = n / 1000;
        appendGroup(text, groupWords(static_cast<int>(g), true, t), t.thousands[formOf(g)]);
    }
    n %= 1000;
    if (n > 0)
        appendGroup(text, groupWords(static_cast<int>(n), false, t));
    return text;
}

std::string_view trimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

} // namespace

std::string AmountInWords(double amount, bool withCurrency, Language language)
{
    const WordTables& t = tables(language);

    // Whole roubles and kopecks from the amount rounded to kopecks on its decimal form: taking
    // the fraction of the double instead turns 5.99 into 99.00000000000002 kopecks, which
    // would carry into a sixth rouble.
    const std::optional<runtime::Decimal> dec = runtime::decimalOf(amount);
    if (!dec)
        return {};
    // Without currency the fraction is dropped, after the same rounding, so that a sum of
    // quantities of 2.9999999999999996 still reads "Три".
    const runtime::Decimal rounded = runtime::roundDecimal(*dec, 2);
    const std::string fixed = runtime::fixedText(rounded, 2); // "1234.56"
    const std::size_t point = fixed.find('.');
    const std::string_view whole = std::string_view(fixed).substr(0, point);
    if (whole.size() > 15)
        return {};
    std::int64_t n = 0;
    for (char c : whole)
        n = n * 10 + (c - '0');
    const int k = withCurrency ? std::stoi(fixed.substr(point + 1, 2)) : 0;
    const bool negative = rounded.negative && (n > 0 || k > 0);

    std::string text(trimLeft(wholeWords(n, t)));
    if (negative) {
        // The sign word goes first, as a person writes "минус пять рублей" on a form.
        text = text.empty() ? t.minus : t.minus + " " + text;
    }
    if (!text.empty())
        text[0] = platform::cp1251::toUpper(text[0]);

    if (!withCurrency)
        return text;

    // The currency word follows the last two digits of the whole amount: 11-14 and endings
    // 0, 5-9 take the plural, 1 the singular, 2-4 the paucal form.
    text += t.currency[formOf(n)];
    if (k > 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", k);
        const int kk = k > 19 ? k % 10 : k;
        const int form = kk == 1 ? 0 : (kk >= 2 && kk <= 4 ? 1 : 2);
        text += ' ';
        text += digits;
        text += t.kopecks[form];
    }
    return text;
}

std::string MonthName(int month)
{
    static const std::vector<std::string> names =
        convert({"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь",
                 "октябрь", "ноябрь", "декабрь"});
    if (month < 1 || month > 12)
        return {};
    return names[month - 1];
}

std::string DateInWords(std::int32_t date)
{
    static const std::vector<std::string> genitive =
        convert({" января ", " февраля ", " марта ", " апреля ", " мая ", " июня ", " июля ", " августа ",
                 " сентября ", " октября ", " ноября ", " декабря "});
    const runtime::Ymd d = runtime::splitDate(date);
    if (d.month < 1 || d.month > 12)
        return {};
    char day[8];
    char year[8];
    std::snprintf(day, sizeof day, "%2d", d.day);
    std::snprintf(year, sizeof year, "%04d", d.year);
    return std::string(day) + genitive[d.month - 1] + year + fromUtf8(" г.");
}

} // namespace zolvar::templates

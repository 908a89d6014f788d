/*
 * Checks AmountInWords against one table of Russian and Ukrainian cases, then the out-of-range and
 * not-a-number inputs, then MonthName and DateInWords. The functions return code-page text, so
 * most checks convert it with toUtf8 before comparing it with the UTF-8 literals.
 */
#include "templates/words.h"

#include "platform/codepage.h"
#include "runtime/date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zolvar::templates {
namespace {

using platform::cp1251::toUtf8;

// One row of the table: the amount, whether the currency and kopeck words are added, the language,
// and the expected text in UTF-8.
struct WordsCase {
    double amount;
    bool withCurrency;
    Language language;
    const char* expected; // UTF-8
};

// Short aliases for the table rows and the trace label.
constexpr Language RU = Language::Russian;
constexpr Language UA = Language::Ukrainian;

// One table for both languages: the documented examples, the group boundaries and the
// word-form boundaries (1, 2-4, 5-20, 11-14 in every position that chooses a form).
const WordsCase kCases[] = {
    {1234.56, true, RU, "Одна тысяча  двести тридцать четыре рубля 56 копеек"},
    {21, true, RU, "Двадцать один рубль"},
    {11, true, RU, "Одиннадцать рублей"},
    {12, true, RU, "Двенадцать рублей"},
    {13, true, RU, "Тринадцать рублей"},
    {14, true, RU, "Четырнадцать рублей"},
    {111, true, RU, "Сто одиннадцать рублей"},
    {2000, true, RU, "Две тысячи рублей"},
    {11000, true, RU, "Одиннадцать тысяч рублей"},
    {21000, true, RU, "Двадцать одна тысяча рублей"},
    {1000000, true, RU, "Один миллион рублей"},
    {1001002, true, RU, "Один миллион  одна тысяча  два рубля"},
    {14000000, true, RU, "Четырнадцать миллионов рублей"},
    {2147483647, true, RU,
     "Два миллиарда  сто сорок семь миллионов  четыреста восемьдесят три тысячи  шестьсот сорок семь рублей"},
    {1e12, true, RU, "Одна тысяча миллиардов рублей"},
    {5.05, true, RU, "Пять рублей 05 копеек"},
    {5.00, true, RU, "Пять рублей"},
    {0.50, true, RU, " рублей 50 копеек"},
    {0.21, true, RU, " рублей 21 копейка"},
    {0.03, true, RU, " рублей 03 копейки"},
    {0.12, true, RU, " рублей 12 копеек"},
    {3.995, true, RU, "Четыре рубля"},
    {5.99, true, RU, "Пять рублей 99 копеек"}, // the double's fraction is 99.00000000000002 kopecks
    {1.005, true, RU, "Один рубль 01 копейка"},
    {-5.5, true, RU, "Минус пять рублей 50 копеек"},
    {-0.5, true, RU, "Минус рублей 50 копеек"},
    {12.7, false, RU, "Двенадцать"},
    {2.9999999999999996, false, RU, "Три"},
    {0, false, RU, ""},
    {-3, false, RU, "Минус три"},
    {2, true, UA, "Двi гривнi"},
    {21, true, UA, "Двадцять одна гривня"},
    {11, true, UA, "Одиннадцять гривень"},
    {14, true, UA, "Чотирнадцять гривень"},
    {111, true, UA, "Сто одиннадцять гривень"},
    {1000000, true, UA, "Одна мiльйон гривень"},
    {1234.56, true, UA, "Одна тисяча  двiстi тридцять чотири гривнi 56 копiйок"},
    {2147483647, true, UA,
     "Двi мiльярда  сто сорок сiм мiльйонiв  чотириста вiсiмдесят три тисячi  шiстсот сорок сiм гривень"},
    {5.01, true, UA, "П`ять гривень 01 копiйка"},
    {0.5, true, UA, " гривень 50 копiйок"},
    {-1, true, UA, "Мiнус одна гривня"},
    {1, false, UA, "Одна"},
};

// The rows also show the rules to keep: number groups are joined by two spaces, a zero whole part
// leaves only a leading blank, and 3.995 rounds up to four roubles with no kopecks. Without
// currency, 12.7 loses its fraction, yet 2.9999999999999996 still gives "Три".
TEST(AmountInWords, TableOfCasesInBothLanguages)
{
    for (const WordsCase& c : kCases) {
        // The loop keeps going after a failed row, so each failure is labelled with its amount,
        // currency flag and language.
        SCOPED_TRACE(testing::Message() << c.amount << (c.withCurrency ? " with" : " without")
                                        << " currency, " << (c.language == RU ? "ru" : "ua"));
        EXPECT_EQ(toUtf8(AmountInWords(c.amount, c.withCurrency, c.language)), c.expected);
    }
}

TEST(AmountInWords, UkrainianUsesLatinIAndGraveAccent)
{
    // 'i', '`' and '\'' are ASCII, so they can be searched for in the code-page text without
    // converting it.
    const std::string text = AmountInWords(5.5, true, UA); // "П`ять гривень 50 копiйок"
    EXPECT_NE(text.find('`'), std::string::npos);
    EXPECT_NE(text.find('i'), std::string::npos);
    EXPECT_EQ(text.find('\''), std::string::npos);
}

TEST(AmountInWords, OutOfRangeAndNotANumberGiveEmptyText)
{
    // 1e12 is still worded in the table, but 1e15 gives empty text. The language argument is left
    // to its default here.
    EXPECT_EQ(AmountInWords(1e15, true), "");
    EXPECT_EQ(AmountInWords(std::nan(""), true), "");
    EXPECT_EQ(AmountInWords(-std::numeric_limits<double>::infinity(), false), "");
}

TEST(DateWords, MonthNamesAndDatesInWords)
{
    // MonthName gives the nominative form and an empty string outside 1..12. DateInWords uses the
    // genitive month, pads a one-digit day with a leading space (" 5") and returns empty text for
    // date 0.
    EXPECT_EQ(toUtf8(MonthName(1)), "январь");
    EXPECT_EQ(toUtf8(MonthName(12)), "декабрь");
    EXPECT_EQ(MonthName(0), "");
    EXPECT_EQ(MonthName(13), "");
    EXPECT_EQ(toUtf8(DateInWords(runtime::makeDate(2004, 1, 5))), " 5 января 2004 г.");
    EXPECT_EQ(toUtf8(DateInWords(runtime::makeDate(2026, 12, 25))), "25 декабря 2026 г.");
    EXPECT_EQ(DateInWords(0), "");
}

} // namespace
} // namespace zolvar::templates

#pragma once

// Amounts, counts and dates written out in words for printed documents ("сумма прописью").
// Every text here is Windows-1251, like all text inside the program.

#include <cstdint>
#include <string>

namespace zolvar::templates {

/** Language of amounts in words: the "Language" setting of section "Other". */
enum class Language { Russian = 1, Ukrainian = 2 };

/** Language from the setting's number; anything but 2 is Russian, the default. */
inline Language languageFromSetting(int value)
{
    return value == 2 ? Language::Ukrainian : Language::Russian;
}

/**
 * The amount written out in words, first letter in upper case.
 *
 * With currency: the whole part in words, the currency word chosen by the last two digits of the
 * whole part, and, when there are kopecks, a blank, the kopecks as two digits and the kopeck
 * word: 1234.56 gives "Одна тысяча  двести тридцать четыре рубля 56 копеек" (two blanks between
 * groups). Without currency: the whole part alone, the fraction dropped (12.7 gives
 * "Двенадцать").
 *
 * The amount is first rounded to whole kopecks on its decimal form, so 5.99 stays 5 roubles
 * 99 kopecks and 3.995 becomes "Четыре рубля".
 *
 * A negative amount is written as its absolute value preceded by the sign word: "Минус пять
 * рублей 50 копеек" ("Мiнус ..." in Ukrainian), the kopecks included.
 *
 * A zero whole part has no words: 0.50 gives " рублей 50 копеек" (with its leading blank), and
 * 0 without currency gives "". Amounts of 10^15 and above, NaN and infinities give "".
 */
std::string AmountInWords(double amount, bool withCurrency, Language language = Language::Russian);

/** Nominative month name in lower case ("январь" ...); "" for a number outside 1-12. */
std::string MonthName(int month);

/**
 * The date with the month name: the day in two characters (a blank before a one-digit day),
 * the genitive month with a blank on each side, the four-digit year and " г.":
 * 5 January 2004 gives " 5 января 2004 г.". "" for an empty date.
 */
std::string DateInWords(std::int32_t date);

} // namespace zolvar::templates

/*
 * Implements the reference-table rules. A small table holds the fixed currency names as UTF-8 and
 * converts them to Windows-1251 on use, and key descriptions are looked up by case-insensitive
 * name.
 */
#include "goods/reference_rules.h"

#include "platform/codepage.h"
#include "platform/record_layout.h"

namespace zolvar::goods {

using platform::cp1251::operator""_cp;

namespace {

struct FixedName {
    char letter;
    const char* utf8;
};
constexpr std::array<FixedName, 3> kFixedNames{{{'$', "Доллар"}, {'D', "Нем.марка"}, {'E', "ЕВРО"}}};

} // namespace

CurrencyName currencyNameFor(char letter, std::string_view currentName)
{
    // A fixed letter always gets its fixed name, whatever was typed.
    for (const auto& f : kFixedNames) {
        if (f.letter == letter)
            return {platform::cp1251::fromUtf8(f.utf8), false};
    }
    // For any other letter, a typed name equal to a fixed one is cleared, so "ЕВРО" cannot stay
    // under "P"; the comparison uses the clipped typed name.
    const std::string_view typed = runtime::clip(currentName);
    for (const auto& f : kFixedNames) {
        if (typed == platform::cp1251::fromUtf8(f.utf8))
            return {std::string(), true};
    }
    return {std::string(typed), true};
}

void startNewRate(store::VALUTA& rate, std::int32_t workDate)
{
    rate.VALUTA = "$";
    rate.DATE = workDate;
    rate.NAME = "Доллар"_cp;
    rate.CURS = 0;
}

bool isValidVatLetter(char letter)
{
    // Only ASCII digits and capital letters pass; lower case is refused.
    return (letter >= '0' && letter <= '9') || (letter >= 'A' && letter <= 'Z');
}

std::string keyDescription(std::string_view keyName)
{
    using platform::equalsNoCaseAscii;
    if (equalsNoCaseAscii(keyName, "VAL:KEY_VALUT"))
        return "валюта - дата"_cp;
    if (equalsNoCaseAscii(keyName, "VAL:KEY_NAME"))
        return "дата - название"_cp;
    if (equalsNoCaseAscii(keyName, "NDS:KEY_LETTER"))
        return "по списку"_cp;
    if (equalsNoCaseAscii(keyName, "ASS:KEY_ASSID"))
        return "ID товара"_cp;
    return std::string(keyName);
}

} // namespace zolvar::goods

#pragma once

// The rules of the three small reference tables that are more than plain list-and-form
// machinery: the fixed currency names of the rate form, the VAT identifier check, the key
// descriptions of their duplicate-key warnings, and the list kinds of the pick lists.

#include "goods/goods_context.h"
#include "store/catalogue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolvar::goods {

/** List kinds of LSTTYPES (`GLO:Group_ID`). */
inline constexpr std::uint8_t kListGoodsGroups = 4;
inline constexpr std::uint8_t kListClientGroups = 5;
inline constexpr std::uint8_t kListPriceGroups = 10;

/** The generic pick list's filter: the entries of the kind the caller set. */
inline constexpr std::string_view kListFilter = "LIS:GROUP_ID = GLO:Group_ID";

/** The four letters of the rate form's radio group. "$", "D" and "E" have fixed names; the
 *  fourth (pound sterling here) is typed in. */
inline constexpr std::array<char, 4> kCurrencyLetters{'$', 'D', 'E', 'P'};

/** What the rate form shows for a letter: the name (Windows-1251) and whether it may be
 *  typed. */
struct CurrencyName {
    std::string name;
    bool editable = true;
};

/**
 * The name field of the rate form after a letter is chosen (and when it opens): "$" gives
 * "Доллар", "D" "Нем.марка", "E" "ЕВРО", all three not editable; any other letter keeps the
 * typed name unless it is one of those three, which is cleared, and makes it editable.
 */
CurrencyName currencyNameFor(char letter, std::string_view currentName);

/** A new rate record: letter "$", the working date, name "Доллар". */
void startNewRate(store::VALUTA& rate, std::int32_t workDate);

/** A VAT identifier is one character "0"-"9" or "A"-"Z". */
bool isValidVatLetter(char letter);
/** The warning for any other identifier (UTF-8; caption kErrorCaption); the form then closes
 *  without writing. */
inline constexpr std::string_view kVatLetterWarning = "Допустимые значения 0 - 9 или A - Z|Повторите ввод!";
inline constexpr std::string_view kErrorCaption = "Ошибка";

/**
 * The description of a key in the duplicate-key warning (Windows-1251): "валюта - дата" and
 * "дата - название" for the rate keys, "по списку" for the VAT key, "ID товара" for the goods
 * code; any other key is named by its own name.
 */
std::string keyDescription(std::string_view keyName);

/** A new pick-list entry starts in the kind the caller set. */
inline void startNewListEntry(store::LSTTYPES& entry, const GoodsContext& ctx)
{
    entry.NAME.clear();
    entry.GROUP_ID = ctx.Group_ID;
}

/** Price-list group entries (kind 10) take their name from the goods-group list instead of
 *  having it typed. */
inline bool entryNameIsChosen(std::uint8_t kind) { return kind == kListPriceGroups; }

} // namespace zolvar::goods

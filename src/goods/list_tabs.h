#pragma once

// The tabs of the goods lists: each is a key order and a filter stored as text, read by the
// list windows and by the totals pass, so both walk exactly the same rows.

#include <array>
#include <string_view>

namespace zolvar::goods {

struct ListTab {
    std::string_view title;  ///< UTF-8
    std::string_view tip;    ///< UTF-8
    std::string_view key;    ///< full key name
    std::string_view filter; ///< filter expression; empty = none
    std::string_view locatorField; ///< the field the incremental locator searches
};

/** Stock list "Ассортимент товара на складе". */
enum class StockTab { Group = 0, All = 1, AllByGroup = 2 };
inline constexpr std::array<ListTab, 3> kStockTabs{{
    {"Группа", "товары только выбранной группы", "VIN:KEY_NAME",
     "CLIP(UPPER(GLO:groups)) = CLIP(UPPER(VIN:sklad)) OR CLIP(GLO:Groups) = ''", "VIN:NAME"},
    {"Все", "все товары сортировка по алфавиту", "VIN:KEY_NAME", "", "VIN:NAME"},
    {"Все по группам", "все товары сортировка по группам", "VIN:KEY_HOST", "", "VIN:SKLAD"},
}};

/** Catalogue list "Карточки на товар". */
enum class CardTab { Group = 0, All = 1 };
inline constexpr std::array<ListTab, 2> kCardTabs{{
    {"Группа", "только выбранную группу", "ASS:KEY_NAME",
     "CLIP(UPPER(ASS:GROUP)) = CLIP(UPPER(GLO:Groups)) OR CLIP(GLO:Groups) = ''", "ASS:NAME"},
    {"Все", "весь товар", "ASS:KEY_NAME", "", "ASS:NAME"},
}};

inline const ListTab& stockTab(StockTab t) { return kStockTabs[static_cast<std::size_t>(t)]; }
inline const ListTab& cardTab(CardTab t) { return kCardTabs[static_cast<std::size_t>(t)]; }

} // namespace zolvar::goods

#pragma once

// Money movements (KASSA) as their list and form see them: the eight tabs of the list and
// which records each shows, the exact totals under the list, the numbering of a new movement,
// the remembered return term and the template kind a movement prints with.

#include "runtime/amount.h"
#include "store/catalogue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvar::platform {
class Profile;
}
namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

/** The tabs of "Оплата товара, расходы , доходы"; the number is also the selection mode the
 *  list template ("kassal") is printed with. */
enum class MovementTab : int {
    Today = 1,  ///< "Сегодня": the working date, every movement of the account
    All = 2,    ///< "Все"
    Payer = 3,  ///< "Плат./Пол.": the payer or receiver chosen (letter case ignored)
    Date = 4,   ///< "Дата": the date chosen
    Return = 5, ///< "Возврат": to be returned on the working date
    Type = 6,   ///< "Тип": the type chosen
    Goods = 7,  ///< "Товар/Услуга": the goods or service chosen
    Month = 8,  ///< "За месяц": the month of the date chosen
};

/** What the tabs compare with: the working context and the movement highlighted when a tab
 *  was chosen (NAME_KAS, DATE_KAS, NAME1_KAS, NAME2_KAS). Strings in Windows-1251. */
struct MovementSelection {
    std::int32_t account = 0;     ///< GLO:KASNUMBER
    std::int32_t workingDate = 0; ///< GLO:date
    std::string name;             ///< NAME_KAS
    std::int32_t date = 0;        ///< DATE_KAS
    std::string type;             ///< NAME1_KAS
    std::string goods;            ///< NAME2_KAS
};

/** The filter text of a tab, as the list compiles it. */
std::string_view movementFilter(MovementTab tab);

/** Whether the tab shows the movement: the same test as movementFilter(tab). */
bool shownInTab(const store::KASSA& k, MovementTab tab, const MovementSelection& sel);

/** Whether a movement counts in a total, a balance or a debt: not conditional (KAS:KKM) and
 *  its payer's name does not begin with "_". */
bool countsInTotals(const store::KASSA& k);

/** The totals under the list, exact: over the records the tab shows that count. */
struct MovementTotals {
    runtime::Amount paid;     ///< Σ KAS:SUMMA ("Выдано")
    runtime::Amount received; ///< Σ KAS:SUMMA1 ("Получено")
    runtime::Amount difference() const { return received - paid; }
    long shown = 0;           ///< records the tab shows, counted or not
};

/** The totals of one tab over the whole table; nullopt-like failure is reported as shown = -1
 *  (message shown through the store). */
MovementTotals movementTotals(store::DataStore& store, MovementTab tab, const MovementSelection& sel);

/** The number of a new movement: the highest KAS:ID + 1, 1 in an empty table; -1 when the
 *  table cannot be read (message shown). */
std::int32_t nextMovementId(store::DataStore& store);

/** The return term in days ("Other"/"DATE_RET", default 10). */
int returnTerm(const platform::Profile& profile);
/** Remember the term of a saved movement (KAS:DATE_RET − KAS:DATE) as the next default; a
 *  term below 0 or above 100 is remembered as 10. */
void rememberReturnTerm(platform::Profile& profile, std::int32_t date, std::int32_t dateRet);

/** The template kind a movement prints with: "kassal" (a list) for a number of 50 or above,
 *  otherwise an order, "kassai" when nothing was paid out (an income) and "kassao" else. */
std::string_view movementTemplateKind(int templateNumber, const store::KASSA& k);

} // namespace zolvar::money

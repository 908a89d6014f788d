#pragma once

// The accounts windows: the list "Список счетов" (make an account current, add, change,
// delete, the types of an account), the form "Ввод названия счета", the types list "Типы
// затрат и доходов" with its form "Тип затрат и доходов", and the daily balances of the
// current account "Остатки по счету" with its period, total and report.

#include "money/ui/money_session.h"
#include "runtime/request.h"
#include "store/catalogue.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace zolvar::money::ui {

using runtime::Request;
using runtime::Response;

/**
 * "Список счетов". "&Выбрать" (Enter, double-click) makes the highlighted account the current
 * one (session KASNUMBER and kasName) and closes the list; the chosen account also comes back
 * through `chosen`. "&Подробно" opens the types of the highlighted account.
 */
Response openAccountList(MoneySession& session, QWidget* parent, std::optional<store::NKASSA>* chosen = nullptr);

/** "Ввод названия счета" over the NKASSA buffer: Insert numbers the account at once (highest
 *  + 1). A name another account has is refused; an account that movements name is not
 *  deleted. */
Response runAccountForm(MoneySession& session, QWidget* parent, Request request);

/** "Типы затрат и доходов" of `account`; Request::Select picks one (through `chosen`). */
Response openTypeList(MoneySession& session, QWidget* parent, std::int32_t account, Request request = Request::None,
                      std::optional<store::TYPEID>* chosen = nullptr);

/** "Тип затрат и доходов" over the TYPEID buffer; Insert makes a type of `account`. */
Response runTypeForm(MoneySession& session, QWidget* parent, Request request, std::int32_t account);

/** "Остатки по счету" of the current account: tabs "Все" and "За период" ("Период с:" /
 *  "по:"), the total "Недостача:", change, delete and "&Печать". Request::Select picks a
 *  record (through `chosen`). */
Response openBalanceList(MoneySession& session, QWidget* parent, Request request = Request::None,
                         std::optional<store::PKASSA>* chosen = nullptr);

/** The report "Остатки" of the current account (all records, or the session's period when
 *  `all` is false) handed to the report viewer; false when none is registered (told). */
bool printBalances(MoneySession& session, QWidget* parent, bool all);

} // namespace zolvar::money::ui

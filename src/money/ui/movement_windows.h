#pragma once

// The money movements windows: the list "Оплата товара, расходы , доходы" of the current
// account with its eight tabs, totals and printing of cash orders and lists; the movement form
// "Оплата товара, расходы и доходы..." with its choice buttons; the payment purpose form
// "Назначение платежа"; the named lists of the movement form.

#include "money/movements.h"
#include "money/ui/money_session.h"
#include "runtime/request.h"
#include "store/catalogue.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace zolvar::money::ui {

using runtime::Request;
using runtime::Response;

/** The named lists of the movement form (LIS:GROUP_ID): "Товар/Услуга", "Документ:",
 *  "Примечание:". */
inline constexpr std::uint8_t kGoodsList = 1;
inline constexpr std::uint8_t kDocumentList = 2;
inline constexpr std::uint8_t kNoteList = 3;

/** The movements list of the current account (MoneySession::KASNUMBER). Request::Select
 *  shows "&Выбрать"; the picked movement comes back through `chosen`. */
Response openMovementList(MoneySession& session, QWidget* parent, Request request = Request::None,
                          std::optional<store::KASSA>* chosen = nullptr);

/** The movement form over the KASSA buffer. Insert: the date is the working date, the return
 *  date that plus the remembered term, the account the current one and the number the highest
 *  + 1 (taken again at OK when another workstation has used it meanwhile). Saving remembers
 *  the return term. Delete asks the standard question and deletes the movement with its
 *  payment purpose. */
Response runMovementForm(MoneySession& session, QWidget* parent, Request request);

/** "Назначение платежа" of movement `movementId` (DES:TYP 0): changed when it exists, added
 *  otherwise. */
Response runPurposeForm(MoneySession& session, QWidget* parent, std::int32_t movementId);

/**
 * "&Печать": the movement in the KASSA buffer (the highlighted one) printed with the template
 * remembered under "KasNumber": an order ("kassai" for an income, "kassao" otherwise) below
 * 50, the list "kassal" of the tab's selection from 50 on, handed to the report viewer.
 * False when nothing was shown (no viewer, no template file: the user has been told).
 */
bool printMovement(MoneySession& session, QWidget* parent, MovementTab tab);

/** A named list (kind 1-3) in select mode: the chosen entry. */
std::optional<store::LSTTYPES> pickMoneyListEntry(MoneySession& session, std::uint8_t kind, QWidget* parent);

} // namespace zolvar::money::ui

#pragma once

// The clients windows: the list "Список поставщиков и покупателей" with its balances, total and
// debtors report, the card "Данные или реквизиты", the pick list of client groups, and the
// debt computation with its small wait window.

#include "money/ui/clients_session.h"
#include "runtime/request.h"
#include "store/catalogue.h"

#include <optional>

class QWidget;

namespace zolvar::money::ui {

using runtime::Request;
using runtime::Response;

/** The clients list. Request::Select shows "*&Выбрать"; the picked client comes back by value
 *  through `chosen` (the table's buffer is no channel: whatever runs next may reuse it). */
Response openClientList(ClientsSession& session, QWidget* parent, Request request = Request::None,
                        std::optional<store::PRIVAT>* chosen = nullptr);

/**
 * The clients list in select mode, for the receipt and sale header forms: the chosen client
 * (its PRIVAT record, by value), or nullopt when the user closed the list without choosing.
 */
std::optional<store::PRIVAT> pickClient(ClientsSession& session, QWidget* parent);

/** The card "Данные или реквизиты" over the PRIVAT buffer (Insert: numbered at once, the
 *  reserved record removed again when the insert ends without saving). Delete asks the
 *  standard question and deletes without showing the card. */
Response runClientForm(ClientsSession& session, QWidget* parent, Request request);

/** The list of client groups (named list kind 5) in select mode: the chosen name. */
std::optional<store::LSTTYPES> pickClientGroup(ClientsSession& session, QWidget* parent);

/** The debt computation for every client (or the client of that Windows-1251 name) with the
 *  window "идет расчет долгов клиентов"; false when it failed (message shown). */
bool computeDebtsWithWindow(ClientsSession& session, QWidget* parent, std::string_view clientName = {});

/** The debtors and creditors report of GLO:Group (blank: all groups) with the progress window
 *  "Формирование отчета", handed to the report viewer. False when there is no viewer (message
 *  shown) or the user stopped it. */
bool printDebtors(ClientsSession& session, QWidget* parent);

} // namespace zolvar::money::ui

#pragma once

// The receipt windows: the list "Поступление товара", the header form, the lines list
// "Поступление - список товара" and the line form "Поступление - товар".

#include "documents/ui/document_session.h"
#include "runtime/amount.h"
#include "runtime/request.h"
#include "store/catalogue.h"

#include <optional>

class QWidget;

namespace zolvar::documents::ui {

using runtime::Request;
using runtime::Response;

/**
 * "Поступление товара": the receipts in the tabs "Сегодня", "Все", "Поставщик", "Дата" and
 * "Оплатить" (a storekeeper gets "Сегодня" only), the period, the working date, the two totals
 * and the count of the documents of the tab, the template's title, and the template buttons.
 * Request::Select shows "&Выбрать"; the picked header comes back by value through `chosen`.
 * Highlighting a document makes its supplier the current client (the PRIVAT buffer).
 */
Response openReceiptList(DocumentSession& session, QWidget* parent, Request request = Request::None,
                         std::optional<store::IINCRASE>* chosen = nullptr);

/**
 * The header form "Поступление товара" over the IINCRASE buffer (Change and Delete: the file's
 * current record). Insert reserves the next id at once and gives it back, with any lines, when
 * the insert ends without saving; OK saves through documents::saveReceiptHeader. Once the lines
 * list has left lines in the document the form can only be left with OK.
 */
Response runReceiptHeaderForm(DocumentSession& session, QWidget* parent, Request request);

/** What the lines list publishes for the header form. */
struct ReceiptLinesTotals {
    runtime::Amount purchase; ///< Σ INC:SUMMA
    runtime::Amount retail;   ///< Σ INC:PRICE1 × INC:CALC
    runtime::Amount quantity; ///< Σ INC:CALC
    int count = 0;
};

/** The totals of the lines of receipt `docId`, exactly (nullopt: unreadable, message shown). */
std::optional<ReceiptLinesTotals> receiptLinesTotals(store::DataStore& store, std::int32_t docId);

/** "Поступление - список товара" for the receipt in the IINCRASE buffer; returns its totals
 *  as the list left them. */
ReceiptLinesTotals openReceiptLines(DocumentSession& session, QWidget* parent);

/** The line form "Поступление - товар" over the INCRASE buffer; every save, change and delete
 *  posts the stock movement with the line. */
Response runReceiptLineForm(DocumentSession& session, QWidget* parent, Request request);

} // namespace zolvar::documents::ui

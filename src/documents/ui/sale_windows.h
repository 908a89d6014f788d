#pragma once

// The sale windows: the list "Продажа товара" with its note search "Фильтр по примечанию", the
// header form, the lines list "Продажа  - список товара ", the line form "Продажа - товар" and
// the quick-quantity window.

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
 * "Продажа товара": the sales of the tabs "Сегодня", "Все", "Покупатель", "Дата" and "Поиск"
 * (a storekeeper gets "Сегодня" only; a header with DDE:AUTO_D filled shows on "Поиск" alone,
 * when marked), the period, the working date, the amount due, paid and owed of the documents
 * of the tab and their count, the template's title, the template buttons, "Долг" and, with the
 * month-document preference, "Тип док.". Selecting "Поиск" first opens the note search.
 * Request::Select shows "&Выбрать"; the picked header comes back by value through `chosen`.
 * Highlighting a document makes its buyer the current client (the PRIVAT buffer).
 */
Response openSaleList(DocumentSession& session, QWidget* parent, Request request = Request::None,
                      std::optional<store::DDECRASE>* chosen = nullptr);

/** "Фильтр по примечанию": the text kept for the run; "&OK" with any text but "+" runs the
 *  marking pass under its progress window. True when the marks may have changed. */
bool runNoteSearch(DocumentSession& session, QWidget* parent);

/**
 * The header form "Продажа товара" over the DDECRASE buffer (Change and Delete: the file's
 * current record). Insert reserves the next id at once, takes the buyer "ПРОЧИЕ" when there is
 * one, and gives the document back, with any lines, when the insert ends without saving. OK
 * saves through documents::saveSaleHeader. Once the lines list has left lines in the document
 * the form can only be left with OK.
 */
Response runSaleHeaderForm(DocumentSession& session, QWidget* parent, Request request);

/** What the sale lines list publishes for the header form. */
struct SaleLinesTotals {
    runtime::Amount sum;      ///< Σ DEC:SUMMA
    runtime::Amount quantity; ///< Σ DEC:CALC
    int count = 0;
};

/** The totals of the lines of sale `docId`, exactly (nullopt: unreadable, message shown). */
std::optional<SaleLinesTotals> saleLinesTotals(store::DataStore& store, std::int32_t docId);

/** "Продажа  - список товара " for the sale in the DDECRASE buffer; returns its totals as the
 *  list left them. */
SaleLinesTotals openSaleLines(DocumentSession& session, QWidget* parent);

/** The line form "Продажа - товар" over the DECRASE buffer; every save, change and delete posts
 *  the stock movement with the line. */
Response runSaleLineForm(DocumentSession& session, QWidget* parent, Request request);

/** The quick-quantity window over the line in the DECRASE buffer (its current record): the
 *  name and "Кол-во"; OK posts the change with its stock movement. */
Response runQuickQuantity(DocumentSession& session, QWidget* parent);

} // namespace zolvar::documents::ui

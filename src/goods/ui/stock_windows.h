#pragma once

// The stock register windows: the list "Ассортимент товара на складе" with its totals, marks
// and report switches, the row form "Товар на складе" and the mark window "Поставить метки".

#include "goods/ui/goods_session.h"
#include "runtime/request.h"

class QWidget;

namespace zolvar::goods::ui {

using runtime::Request;
using runtime::Response;

/**
 * "Ассортимент товара на складе". In select mode (sale and receipt lines) a Completed response
 * leaves the chosen row in the VINAP buffer. The list opens on the last-used goods name.
 */
Response openStockList(GoodsSession& session, QWidget* parent, Request request = Request::None);

/** The main menu's "&На складе": clears the mark window's text, then opens the list. */
void openStockListFromMainMenu(GoodsSession& session, QWidget* parent);

/** The row form over the VINAP buffer (for Change/Delete the file's current record). */
Response runStockRowForm(GoodsSession& session, QWidget* parent, Request request);

/** "Поставить метки": asks for the name fragment; true with the text (Windows-1251) in
 *  session.markText when OK was pressed. */
bool askMarkText(GoodsSession& session, QWidget* parent);

} // namespace zolvar::goods::ui

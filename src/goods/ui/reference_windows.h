#pragma once

// The reference list windows: the generic pick list "Список" of LSTTYPES (any list kind), its
// entry form, the goods-group choice list, the currency rate list with its form, and the VAT
// list with its form. Each returns the response it closed with; in select mode a Completed
// response leaves the chosen record in the table's record buffer.

#include "goods/ui/goods_session.h"
#include "runtime/request.h"

#include <cstdint>

class QWidget;

namespace zolvar::goods::ui {

using runtime::Request;
using runtime::Response;

/** "Список": the entries of list kind `kind` (it becomes `GLO:Group_ID`), in name order. */
Response openPickList(GoodsSession& session, QWidget* parent, std::uint8_t kind, Request request = Request::Select);

/** "Выбери группу товара из списка": the entries of kind `GLO:Group_ID` in kind order. */
Response openGroupChoiceList(GoodsSession& session, QWidget* parent);

/** The entry form "Введи или выбери из списка" over the LSTTYPES buffer. */
Response runListEntryForm(GoodsSession& session, QWidget* parent, Request request);

/** "Список курсов валют". */
Response openCurrencyRates(GoodsSession& session, QWidget* parent, Request request = Request::Select);
/** The rate form "Курс валюты" over the VALUTA buffer. */
Response runRateForm(GoodsSession& session, QWidget* parent, Request request);

/** "Выбор НДС". */
Response openVatList(GoodsSession& session, QWidget* parent, Request request = Request::Select);
/** The VAT form "НДС" over the NDS buffer. */
Response runVatForm(GoodsSession& session, QWidget* parent, Request request);

} // namespace zolvar::goods::ui

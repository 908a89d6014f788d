#pragma once

// The reference list windows: the generic pick list "Список" of LSTTYPES (any list kind), its
// entry form, the goods-group choice list, the currency rate list with its form, and the VAT
// list with its form. Each returns the response it closed with; in select mode the chosen
// record comes back by value through `chosen` (the table's buffer is not a channel: whatever
// runs next may reuse it).

#include "goods/ui/goods_session.h"
#include "runtime/request.h"
#include "store/catalogue.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace zolvar::goods::ui {

using runtime::Request;
using runtime::Response;

/** "Список": the entries of list kind `kind` (it becomes `GLO:Group_ID`), in name order. */
Response openPickList(GoodsSession& session, QWidget* parent, std::uint8_t kind, Request request = Request::Select,
                      std::optional<store::LSTTYPES>* chosen = nullptr);

/** "Выбери группу товара из списка": the entries of kind `GLO:Group_ID` in kind order. */
Response openGroupChoiceList(GoodsSession& session, QWidget* parent, std::optional<store::LSTTYPES>* chosen = nullptr);

/** The entry form "Введи или выбери из списка" over the LSTTYPES buffer. */
Response runListEntryForm(GoodsSession& session, QWidget* parent, Request request);

/** "Список курсов валют". */
Response openCurrencyRates(GoodsSession& session, QWidget* parent, Request request = Request::Select,
                           std::optional<store::VALUTA>* chosen = nullptr);
/** The rate form "Курс валюты" over the VALUTA buffer. */
Response runRateForm(GoodsSession& session, QWidget* parent, Request request);

/** "Выбор НДС". */
Response openVatList(GoodsSession& session, QWidget* parent, Request request = Request::Select,
                     std::optional<store::NDS>* chosen = nullptr);
/** The VAT form "НДС" over the NDS buffer. */
Response runVatForm(GoodsSession& session, QWidget* parent, Request request);

/** The pick lists in select mode: the chosen record by value, nullopt when none was chosen. */
std::optional<store::LSTTYPES> pickListEntry(GoodsSession& session, QWidget* parent, std::uint8_t kind);
std::optional<store::VALUTA> pickCurrencyRate(GoodsSession& session, QWidget* parent);
std::optional<store::NDS> pickVat(GoodsSession& session, QWidget* parent);

} // namespace zolvar::goods::ui

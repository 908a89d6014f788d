#pragma once

// The goods catalogue windows: the list "Карточки на товар", the card form "Новый товар" and
// the pricing settings window "Выбор валюты, торг.надбавки и опт.скидки".

#include "goods/ui/goods_session.h"
#include "runtime/request.h"
#include "store/catalogue.h"

#include <optional>

class QWidget;

namespace zolvar::goods::ui {

using runtime::Request;
using runtime::Response;

/**
 * "Карточки на товар" (main menu "Новый  товар"). In select mode (from the stock row form and
 * the receipt line form) the chosen card comes back by value through `chosen`.
 */
Response openGoodsCatalogue(GoodsSession& session, QWidget* parent, Request request = Request::None,
                            std::optional<store::ASSORT>* chosen = nullptr);
/** The catalogue in select mode: the chosen card by value, nullopt when none was chosen. */
std::optional<store::ASSORT> pickCard(GoodsSession& session, QWidget* parent);

/** The card form over the ASSORT buffer (for Change/Delete the file's current record);
 *  `duplicateSource` fills a new card ("Дубль"). */
Response runCardForm(GoodsSession& session, QWidget* parent, Request request,
                     const store::ASSORT* duplicateSource = nullptr);

/** "Выбор валюты, торг.надбавки и опт.скидки". */
void openPricingSettings(GoodsSession& session, QWidget* parent);

} // namespace zolvar::goods::ui

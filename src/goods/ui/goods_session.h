#pragma once

// What the goods windows share for the whole run: the data store, the goods values of the
// working context, the values they read from the main window's context (working date, default
// VAT, pictures, firm preferences), and the memories that outlive one window (the ditto
// buffers of the card and stock row forms, the duplicate source of "Дубль", the text of the
// mark window). The main window makes one session and refreshes its context values before it
// opens a goods window.

#include "goods/card_editor.h"
#include "goods/goods_context.h"
#include "goods/stock_row_editor.h"
#include "runtime/expr/resolvers.h"
#include "store/data_store.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zolvar::goods::ui {

class GoodsSession {
public:
    GoodsSession(store::DataStore& store, GoodsContext& ctx);
    GoodsSession(const GoodsSession&) = delete;
    GoodsSession& operator=(const GoodsSession&) = delete;

    store::DataStore& store;
    GoodsContext& ctx;

    // ---- from the main window's working context
    std::int32_t workDate = 0;              ///< `GLO:date`
    double defaultVat = 18;                 ///< the firm's default VAT rate
    std::string pricePicture = "@n-_12.2";  ///< entries and columns of prices
    std::string quantityPicture = "@n-_10.2";
    int printXpos = 5;                      ///< printing geometry of the reports, mm
    int printYpos = 5;
    int printWidth = 190;
    int printHeight = 270;
    bool unitsAllowed = false;              ///< firm preference "Ед.изм.": unit fields shown
    bool wheelScrolling = true;             ///< firm preference "Мышь"
    /** Where the price-tag program "zolvcost.exe" is looked for before PATH. */
    std::vector<std::filesystem::path> programDirs;

    // ---- memories of the run
    CardDitto cardDitto;
    StockRowDitto stockDitto;
    store::ASSORT duplicateSource{};
    bool hasDuplicateSource = false;
    /** The name fragment of the mark window "Поставить метки" (Windows-1251). */
    std::string markText;

    /** The GLO: values for list filters: the goods values and `GLO:date`. */
    const runtime::expr::NamedValues& globals() const { return m_globals; }

private:
    runtime::expr::NamedValues m_globals;
};

} // namespace zolvar::goods::ui

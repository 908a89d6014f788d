#pragma once

// What the document windows share for the run: the data store, the goods and clients sessions
// whose pick lists they open, the values of the working context they read (working date and
// year, access level, period, pictures, preferences), the print context of the templates, the
// lines-changed flag and the ditto memories of the header and line forms.

#include "documents/stock_update.h"
#include "goods/ui/goods_session.h"
#include "money/ui/clients_session.h"
#include "runtime/expr/resolvers.h"
#include "store/catalogue.h"
#include "templates/print_context.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zolvar::documents::ui {

/** The beeps of the stock update as the computer's own sound. */
class BeepingWarnings final : public StockWarnings {
public:
    void beep(int times) override;
};

/** A receipt line's form values kept for Ctrl+' besides the line itself. */
struct ReceiptLineDitto {
    store::INCRASE line{};
    double packSize = 0, places = 0, pieces = 0, wholesale = 0;
};

/** A sale line's form values kept for Ctrl+' besides the line itself. */
struct SaleLineDitto {
    store::DECRASE line{};
    double packSize = 0, places = 0, pieces = 0, remainder = 0;
};

class DocumentSession {
public:
    DocumentSession(store::DataStore& store, goods::ui::GoodsSession& goods, money::ui::ClientsSession& clients);
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;

    store::DataStore& store;
    goods::ui::GoodsSession& goods;
    money::ui::ClientsSession& clients;

    // ---- from the main window's working context
    std::int32_t workDate = 0; ///< `GLO:date`; a storekeeper's list may move it (see below)
    int workYear = 0;
    bool storekeeper = false;
    std::int32_t periodBegin = 0; ///< `GLO:Beg_date` of the list opened (shown only)
    std::int32_t periodEnd = 0;   ///< `GLO:End_date`
    std::string pricePicture = "@n-_12.2";
    std::string quantityPicture = "@n-_10.2";
    bool unitsAllowed = false;
    double defaultVat = 18;
    bool wheelScrolling = true;
    /** The month-document preference ("Доп.фильтр" of the firm's flags): the sales list then
     *  offers "Тип док.". */
    bool monthDocuments = false;
    std::vector<std::filesystem::path> programDirs;
    /** The templates' view of the run; the list sets the chosen template's font and page. */
    templates::PrintContext print;

    /** The stock update's beeps; tests put a recorder here. */
    StockWarnings* warnings = &m_beeps;

    // ---- state of the run
    /** Set while lines were entered into an open header form: the form can then only be left
     *  with OK. */
    bool linesChanged = false;
    std::optional<store::IINCRASE> lastReceiptHeader;
    std::optional<ReceiptLineDitto> lastReceiptLine;
    std::optional<store::DDECRASE> lastSaleHeader;
    std::optional<SaleLineDitto> lastSaleLine;

    // ---- the sale entry options and modes, kept between documents for the run
    bool saleWholesale = false;    ///< "продажа по опт. ценам"
    bool saleByRemainders = false; ///< "ввод данных продаж по остаткам"
    bool quickQuantity = false;    ///< "Кол-во" of the sale lines list
    /** The text of "Фильтр по примечанию" (UTF-8), kept for the run. */
    std::string noteSearchText;

    /** The GLO: values for list filters (GLO:date). */
    const runtime::expr::NamedValues& globals() const { return m_globals; }

private:
    BeepingWarnings m_beeps;
    runtime::expr::NamedValues m_globals;
};

} // namespace zolvar::documents::ui

/*
 * DocumentCommands is a QObject parented to the main window, so Qt deletes it together with the
 * window. It owns the goods context, the goods and clients sessions and the document session. Each
 * command copies the working context into these sessions, runs its list, and then copies back the
 * working date and the two group filters.
 */
#include "documents/ui/document_commands.h"

#include "app/main_frame.h"
#include "documents/ui/document_session.h"
#include "documents/ui/receipt_windows.h"
#include "documents/ui/sale_windows.h"
#include "goods/goods_context.h"
#include "goods/ui/goods_session.h"
#include "money/ui/clients_session.h"
#include "store/data_store.h"
#include "templates/print_settings.h"
#include "widgets/action_registry.h"

#include <QObject>
#include <QWidget>

namespace zolvar::documents::ui {

namespace {

// What the document commands keep for the run; a child of the main window.
class DocumentCommands : public QObject {
public:
    // Members are constructed in declaration order: m_goods before m_goodsSession, and both
    // sessions before m_session. Reordering the declarations would hand the constructors
    // references to unconstructed objects.
    DocumentCommands(QWidget& window, store::DataStore& store, app::WorkingContext& ctx,
                     std::vector<std::filesystem::path> programDirs)
        : QObject(&window), m_window(window), m_store(store), m_ctx(ctx), m_goodsSession(store, m_goods),
          m_clients(store), m_session(store, m_goodsSession, m_clients)
    {
        m_session.programDirs = std::move(programDirs);
        // Both sessions get the same program directories.
        m_goodsSession.programDirs = m_session.programDirs;
    }

    void openReceipts()
    {
        // toSession must come before the list, which reads the session; fromSession must come
        // after it, because the list may change the working date.
        toSession(app::PeriodTable::Receipts);
        openReceiptList(m_session, &m_window);
        fromSession();
    }

    void openSales()
    {
        toSession(app::PeriodTable::Sales);
        openSaleList(m_session, &m_window);
        fromSession();
    }

private:
    void toSession(app::PeriodTable table)
    {
        DocumentSession& s = m_session;
        s.workDate = m_ctx.date;
        s.workYear = m_ctx.year;
        s.storekeeper = m_ctx.access == app::AccessLevel::Storekeeper;
        // A temporary MainFrame supplies the period; receipts and sales each have their own.
        const app::ListPeriod period = app::MainFrame(m_store, m_ctx).listPeriod(table);
        s.periodBegin = period.first;
        s.periodEnd = period.last;
        s.pricePicture = m_ctx.pricePicture;
        s.quantityPicture = m_ctx.quantityPicture;
        s.unitsAllowed = m_ctx.flags.units;
        s.defaultVat = m_ctx.nds;
        s.wheelScrolling = m_ctx.flags.mouseWheel;
        s.monthDocuments = m_ctx.flags.extraFilter;

        s.print = templates::printContextFromStore(m_store);
        s.print.workDate = m_ctx.date;
        s.print.workYear = m_ctx.year;
        s.print.kasNumber = m_ctx.kasNumber;
        s.print.language = templates::languageFromSetting(m_ctx.language);
        s.print.courierNew = m_ctx.flags.courierFont;
        s.print.bold = m_ctx.flags.boldFont;
        s.print.quantityPicture = m_ctx.quantityPicture;
        s.print.pricePicture = m_ctx.pricePicture;
        s.print.defaultVat = m_ctx.nds;
        s.print.xpos = m_ctx.xpos;
        s.print.ypos = m_ctx.ypos;
        s.print.width = m_ctx.width;
        s.print.height = m_ctx.height;

        m_goods.Groups = m_ctx.groups;
        // Any non-zero setting turns the option on.
        m_goods.PriceOpt = m_ctx.priceOpt != 0;
        m_goodsSession.workDate = m_ctx.date;
        m_goodsSession.defaultVat = m_ctx.nds;
        m_goodsSession.pricePicture = m_ctx.pricePicture;
        m_goodsSession.quantityPicture = m_ctx.quantityPicture;
        m_goodsSession.unitsAllowed = m_ctx.flags.units;
        m_goodsSession.wheelScrolling = m_ctx.flags.mouseWheel;
        m_goodsSession.printXpos = m_ctx.xpos;
        m_goodsSession.printYpos = m_ctx.ypos;
        m_goodsSession.printWidth = m_ctx.width;
        m_goodsSession.printHeight = m_ctx.height;

        m_clients.Group = m_ctx.group;
        // Clients follow the same storekeeper check as the documents.
        m_clients.storekeeper = s.storekeeper;
        m_clients.wheelScrolling = m_ctx.flags.mouseWheel;
    }

    void fromSession()
    {
        // Only the date and the two group filters flow back; the rest of the context is left as it
        // was.
        m_ctx.date = m_session.workDate;
        m_ctx.groups = m_goods.Groups.str();
        m_ctx.group = m_clients.Group.str();
    }

    QWidget& m_window;
    store::DataStore& m_store;
    app::WorkingContext& m_ctx;
    goods::GoodsContext m_goods;
    goods::ui::GoodsSession m_goodsSession;
    money::ui::ClientsSession m_clients;
    DocumentSession m_session;
};

} // namespace

void installDocumentCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                             app::WorkingContext& context, const std::vector<std::filesystem::path>& programDirs)
{
    // The object is owned by the window through its QObject parent, so the captured pointer is
    // valid while the window lives.
    auto* documents = new DocumentCommands(window, store, context, programDirs);
    commands.implement("receipts", [documents] { documents->openReceipts(); });
    commands.implement("sales", [documents] { documents->openSales(); });
}

} // namespace zolvar::documents::ui

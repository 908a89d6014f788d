/*
 * Connects the four goods commands of the main menu to the goods windows through one GoodsCommands
 * object that is a child of the main window. Each command brings a GoodsSession up to date from
 * the working context, runs its window and then copies the goods group and the wholesale-price
 * flag back into the context. The session is built on first use and kept, together with its
 * GoodsContext, for the rest of the run.
 */
#include "goods/ui/goods_commands.h"

#include "goods/goods_context.h"
#include "goods/ui/card_windows.h"
#include "goods/ui/goods_session.h"
#include "goods/ui/reference_windows.h"
#include "goods/ui/stock_windows.h"
#include "goods/ui/transfer_windows.h"
#include "store/data_store.h"
#include "widgets/action_registry.h"

#include <QObject>
#include <QWidget>

#include <memory>

namespace zolvar::goods::ui {

namespace {

// What the goods commands keep for the run; a child of the main window.
class GoodsCommands : public QObject {
public:
    // Keeps its own copy of programDirs; every session() call hands it to the session again.
    GoodsCommands(QWidget& window, store::DataStore& store, app::WorkingContext& ctx,
                  std::vector<std::filesystem::path> programDirs)
        : QObject(&window), m_window(window), m_store(store), m_ctx(ctx), m_programDirs(std::move(programDirs))
    {
    }

    void openStock()
    {
        openStockListFromMainMenu(session(), &m_window);
        fromSession();
    }

    void openCards()
    {
        openGoodsCatalogue(session(), &m_window);
        fromSession();
    }

    void importGoods()
    {
        openImportWindow(session(), &m_window);
        fromSession();
    }

    void pickGroup()
    {
        // Goods groups are list kind 4 of the pick lists; cancelling the choice means all groups.
        auto& s = session();
        // The group is set after session(), which copies the context's group over m_goods.Groups,
        // so the pick has the last word until fromSession stores it.
        if (const auto group = pickListEntry(s, &m_window, 4))
            m_goods.Groups = group->NAME.view();
        else
            m_goods.Groups = "";
        fromSession();
    }

private:
    /** The session brought up to date with the working context. */
    GoodsSession& session()
    {
        // PriceOpt is taken from the context only when the session is created; after that, m_goods
        // keeps its own value, and fromSession copies it back to the context.
        if (!m_session) {
            m_goods.PriceOpt = m_ctx.priceOpt != 0;
            m_session = std::make_unique<GoodsSession>(m_store, m_goods);
        }
        GoodsSession& s = *m_session;
        // Refreshed on every call, so a group chosen elsewhere in the program reaches the goods
        // windows.
        m_goods.Groups = m_ctx.groups;
        s.workDate = m_ctx.date;
        s.defaultVat = m_ctx.nds;
        s.pricePicture = m_ctx.pricePicture;
        s.quantityPicture = m_ctx.quantityPicture;
        s.printXpos = m_ctx.xpos;
        s.printYpos = m_ctx.ypos;
        s.printWidth = m_ctx.width;
        s.printHeight = m_ctx.height;
        s.unitsAllowed = m_ctx.flags.units;
        s.wheelScrolling = m_ctx.flags.mouseWheel;
        s.programDirs = m_programDirs;
        return s;
    }

    /** After a goods window: take back into the working context what it may have changed. */
    void fromSession()
    {
        m_ctx.groups = m_goods.Groups.str();
        // Stored as 1 or 0; any non-zero context value read at session creation counts as on.
        m_ctx.priceOpt = m_goods.PriceOpt ? 1 : 0;
    }

    QWidget& m_window;
    store::DataStore& m_store;
    app::WorkingContext& m_ctx;
    std::vector<std::filesystem::path> m_programDirs;
    GoodsContext m_goods;
    std::unique_ptr<GoodsSession> m_session;
};

} // namespace

void installGoodsCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                          app::WorkingContext& context, const std::vector<std::filesystem::path>& programDirs)
{
    // Owned by the window through QObject parenting; the registered lambdas hold the raw pointer,
    // which stays valid as long as the window exists.
    auto* goods = new GoodsCommands(window, store, context, programDirs);
    commands.implement("stock", [goods] { goods->openStock(); });
    commands.implement("goods", [goods] { goods->openCards(); });
    commands.implement("group", [goods] { goods->pickGroup(); });
    commands.implement("import", [goods] { goods->importGoods(); });
}

} // namespace zolvar::goods::ui

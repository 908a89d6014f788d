#include "money/ui/money_commands.h"

#include "money/ui/client_windows.h"
#include "money/ui/clients_session.h"
#include "store/data_store.h"
#include "widgets/action_registry.h"

#include <QObject>
#include <QWidget>

namespace zolvar::money::ui {

namespace {

// What the clients commands keep for the run; a child of the main window.
class MoneyCommands : public QObject {
public:
    MoneyCommands(QWidget& window, store::DataStore& store, app::WorkingContext& ctx)
        : QObject(&window), m_window(window), m_ctx(ctx), m_session(store)
    {
    }

    void openClients()
    {
        toSession();
        // A failed computation has told the user; the card file is still worth opening (the
        // balances are those of the last computation).
        computeDebtsWithWindow(m_session, &m_window);
        openClientList(m_session, &m_window);
        fromSession();
    }

    void showDebtors()
    {
        toSession();
        if (computeDebtsWithWindow(m_session, &m_window)) {
            // The menu's report covers every group, whatever the lists left in GLO:Group.
            const auto kept = m_session.Group;
            m_session.Group = "";
            printDebtors(m_session, &m_window);
            m_session.Group = kept;
        }
        fromSession();
    }

private:
    void toSession()
    {
        m_session.Group = m_ctx.group;
        m_session.storekeeper = m_ctx.access == app::AccessLevel::Storekeeper;
        m_session.wheelScrolling = m_ctx.flags.mouseWheel;
        m_session.reportFormat.xpos = m_ctx.xpos;
        m_session.reportFormat.ypos = m_ctx.ypos;
        m_session.reportFormat.width = m_ctx.width;
        m_session.reportFormat.height = m_ctx.height;
    }
    void fromSession() { m_ctx.group = m_session.Group.str(); }

    QWidget& m_window;
    app::WorkingContext& m_ctx;
    ClientsSession m_session;
};

} // namespace

void installMoneyCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                          app::WorkingContext& context, const std::vector<std::filesystem::path>&)
{
    auto* money = new MoneyCommands(window, store, context);
    commands.implement("clients", [money] { money->openClients(); });
    commands.implement("debts", [money] { money->showDebtors(); });
}

} // namespace zolvar::money::ui

/*
 * Wires the seven money and clients commands of the main window's registry to one MoneyCommands
 * object. That object is a QObject child of the window, so the window deletes it. Every command
 * follows the same order: toSession copies the working context into both sessions, the command
 * runs its windows, and fromSession copies GLO:Group and the current account back. MoneySession
 * keeps a reference to ClientsSession, so m_session must stay declared before m_money: members are
 * initialized in declaration order.
 */
#include "money/ui/money_commands.h"

#include "money/ui/account_windows.h"
#include "money/ui/balance_windows.h"
#include "money/ui/client_windows.h"
#include "money/ui/clients_session.h"
#include "money/ui/money_session.h"
#include "money/ui/movement_windows.h"
#include "store/data_store.h"
#include "widgets/action_registry.h"

#include <QObject>
#include <QWidget>

namespace zolvar::money::ui {

namespace {

// What the clients commands keep for the run; a child of the main window.
class MoneyCommands : public QObject {
public:
    // Both sessions are built over the same store, and the money session holds on to m_session for
    // the payer choice.
    MoneyCommands(QWidget& window, store::DataStore& store, app::WorkingContext& ctx,
                  const std::vector<std::filesystem::path>& programDirs)
        : QObject(&window), m_window(window), m_ctx(ctx), m_session(store), m_money(store, m_session)
    {
        // The directory list is copied once here; toSession does not refresh it.
        m_money.programDirs = programDirs;
    }

    void openMovements()
    {
        toSession();
        openMovementList(m_money, &m_window);
        fromSession();
    }

    void cashReport()
    {
        toSession();
        dailyCashReport(m_money, &m_window);
        fromSession();
    }

    void balances()
    {
        // Each command refreshes the sessions first, so a context change made since the previous
        // command is seen.
        toSession();
        // The list is worth opening after a failed computation too (it has said why).
        runComputeBalances(m_money, &m_window, {}, BalanceMode::CalcKassa);
        openAccountList(m_money, &m_window);
        fromSession();
    }

    void chooseAccount()
    {
        toSession();
        openAccountList(m_money, &m_window);
        fromSession();
    }

    void accountBalances()
    {
        toSession();
        openBalanceList(m_money, &m_window);
        fromSession();
    }

    void openClients()
    {
        toSession();
        // A failed computation has told the user; the card file is still worth opening (the
        // balances are those of the last computation).
        computeDebtsWithWindow(m_session, &m_window);
        // Opened whether or not the computation succeeded; the result of computeDebtsWithWindow is
        // ignored here.
        openClientList(m_session, &m_window);
        fromSession();
    }

    void showDebtors()
    {
        toSession();
        // The report is printed only after a successful computation; on failure the computation
        // has already shown its message.
        if (computeDebtsWithWindow(m_session, &m_window)) {
            // The menu's report covers every group, whatever the lists left in GLO:Group.
            const auto kept = m_session.Group;
            m_session.Group = "";
            printDebtors(m_session, &m_window);
            // Restoring the kept group means the fromSession call below hands back the list's
            // group, not the blank one used for the report.
            m_session.Group = kept;
        }
        fromSession();
    }

private:
    // The money session takes storekeeper, wheel scrolling and page geometry from the clients
    // session just filled, so both sessions agree for the command.
    void toSession()
    {
        m_session.Group = m_ctx.group;
        m_session.storekeeper = m_ctx.access == app::AccessLevel::Storekeeper;
        m_session.wheelScrolling = m_ctx.flags.mouseWheel;
        m_session.reportFormat.xpos = m_ctx.xpos;
        m_session.reportFormat.ypos = m_ctx.ypos;
        m_session.reportFormat.width = m_ctx.width;
        m_session.reportFormat.height = m_ctx.height;
        m_money.date = m_ctx.date;
        m_money.KASNUMBER = m_ctx.kasNumber;
        m_money.kasName = m_ctx.kasName;
        m_money.storekeeper = m_session.storekeeper;
        m_money.wheelScrolling = m_session.wheelScrolling;
        m_money.reportFormat = m_session.reportFormat;
    }
    // Only GLO:Group and the account number and name go back; the date, access level and geometry
    // are never written to the context.
    void fromSession()
    {
        m_ctx.group = m_session.Group.str();
        m_ctx.kasNumber = m_money.KASNUMBER;
        m_ctx.kasName = m_money.kasName;
    }

    QWidget& m_window;
    app::WorkingContext& m_ctx;
    ClientsSession m_session;
    MoneySession m_money;
};

} // namespace

void installMoneyCommands(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                          app::WorkingContext& context, const std::vector<std::filesystem::path>& programDirs)
{
    // The lambdas keep a raw pointer; the object is owned by `window` through its QObject parent.
    auto* money = new MoneyCommands(window, store, context, programDirs);
    commands.implement("clients", [money] { money->openClients(); });
    commands.implement("debts", [money] { money->showDebtors(); });
    commands.implement("money", [money] { money->openMovements(); });
    commands.implement("cashreport", [money] { money->cashReport(); });
    commands.implement("balances", [money] { money->balances(); });
    commands.implement("account", [money] { money->chooseAccount(); });
    commands.implement("accountbalances", [money] { money->accountBalances(); });
}

} // namespace zolvar::money::ui

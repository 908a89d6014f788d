/*
 * Runs ComputeBalances from the UI. For the daily cash report mode it first asks for the counted
 * cash in a dialog that shows the current account's balance of the working date, then checks
 * previousReportBlocked. Only after both does it run computeBalances under a wait window. The
 * account the computation settled on is then copied back into the session. dailyCashReport chains
 * this run with printing the "TODAYKASSA" report lines. The session's date, KASNUMBER, kasName and
 * countedCash are the state read and written.
 */
#include "money/ui/balance_windows.h"

#include "platform/codepage.h"
#include "store/data_store.h"
#include "templates/ui/template_windows.h"
#include "widgets/field_check.h"
#include "widgets/value_edit.h"
#include "widgets/wait_window.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zolvar::money::ui {

using namespace widgets;
using namespace platform::isam;

namespace {

/** The current account's balance of the working date, or a cleared one. */
store::PKASSA dayBalance(MoneySession& s)
{
    // Clears the record, sets the key components (account, working date) and gets by KEY_ID_DATE.
    // Any failed get, a missing day or a read error alike, clears it again, so the dialog then
    // shows the cleared sums.
    auto& t = s.store.open<store::PKASSA>();
    store::PKASSA p;
    t.file().clearRecord(&p);
    p.ID = s.KASNUMBER;
    p.DATE = s.date;
    if (t.file().get(store::PKASSA::layout().keyIndex("KEY_ID_DATE"), &p) != NoError)
        t.file().clearRecord(&p);
    return p;
}

/** "Информация" with the counted cash: true on "Выполнить" with a readable sum. */
bool askCountedCash(MoneySession& s, QWidget* parent)
{
    // The counted sum starts from the session's last value. s.countedCash changes only on
    // "Выполнить" with a readable sum, so "Отказаться" leaves the previous value.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("CountedCashWindow"));
    d.setWindowTitle(QStringLiteral("Информация"));
    auto* layout = new QVBoxLayout(&d);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* counted = new ValueEdit("n-_13.2", &d);
    counted->setObjectName(QStringLiteral("counted"));
    counted->setValue(s.countedCash);
    const store::PKASSA p = dayBalance(s);
    // The day's balance as it stands, for comparison; the computation writes it anew.
    auto* real = new ValueEdit("n-_13.2", &d);
    real->setObjectName(QStringLiteral("real"));
    real->setValue(p.SUMMA_REAL);
    real->setReadOnly(true);
    auto* calc = new ValueEdit("n-_13.2", &d);
    calc->setObjectName(QStringLiteral("calc"));
    calc->setValue(p.SUMMA_CALC);
    calc->setReadOnly(true);
    form->addRow(QStringLiteral("Сумма в кассе:"), counted);
    form->addRow(QStringLiteral("Сумма(реально):"), real);
    form->addRow(QStringLiteral("Сумма(посчитано):"), calc);
    auto* buttons = new QHBoxLayout;
    auto* go = new QPushButton(QStringLiteral("Выполнить"), &d);
    go->setObjectName(QStringLiteral("go"));
    go->setDefault(true);
    auto* refuse_ = new QPushButton(QStringLiteral("Отказаться"), &d);
    refuse_->setObjectName(QStringLiteral("refuse"));
    buttons->addStretch();
    buttons->addWidget(go);
    buttons->addWidget(refuse_);
    layout->addLayout(buttons);
    // Captures by reference; the dialog and its edits live on this stack frame for the whole of
    // exec().
    QObject::connect(go, &QPushButton::clicked, &d, [&] {
        const auto v = counted->value();
        // An unreadable sum shows the refusal and keeps the dialog open.
        if (!v) {
            refuse(s.store.messages(), counted, QStringLiteral("Сумма в кассе"), counted->takes());
            return;
        }
        s.countedCash = *v;
        d.accept();
    });
    QObject::connect(refuse_, &QPushButton::clicked, &d, &QDialog::reject);
    counted->setFocus();
    counted->selectAll();
    return d.exec() == QDialog::Accepted;
}

} // namespace

BalanceRun runComputeBalances(MoneySession& s, QWidget* parent, std::string_view name, BalanceMode mode)
{
    // Only the daily cash report asks and checks; every other mode computes at once.
    if (mode == BalanceMode::TodayKassa) {
        if (!askCountedCash(s, parent))
            return BalanceRun::Refused;
        // Checked only after the sum was accepted, so "Отказаться" returns Refused without the
        // check. A blocked report returns before anything is computed.
        if (const auto blocked = previousReportBlocked(s.store)) {
            notifyError(s.store.messages(), QString::fromStdString(*blocked));
            return BalanceRun::OldReport;
        }
    }
    // The context carries copies; computeBalances may set ctx.account and ctx.accountName, which
    // are read back below.
    BalanceContext ctx{s.date, s.KASNUMBER, s.kasName, s.countedCash};
    WaitWindow wait;
    wait.begin("Информация", "Подождите немного ...", std::string(balanceProgressText(mode)), 140);
    const bool ok = computeBalances(s.store, name, mode, ctx);
    wait.end();
    if (mode == BalanceMode::TodayKassa) {
        // The cash desk is the current account from now on, even when a later step failed.
        s.KASNUMBER = ctx.account;
        s.kasName = ctx.accountName;
    }
    return ok ? BalanceRun::Computed : BalanceRun::Failed;
}

// OldReport still prints, since the previous report's lines remain; Refused and Failed print
// nothing and return false.
bool dailyCashReport(MoneySession& s, QWidget* parent)
{
    const BalanceRun run = runComputeBalances(s, parent, {}, BalanceMode::TodayKassa);
    if (run != BalanceRun::Computed && run != BalanceRun::OldReport)
        return false;
    return templates::ui::PrintReportLines(s.store, "TODAYKASSA", parent);
}

} // namespace zolvar::money::ui

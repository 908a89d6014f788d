// The money windows on the offscreen platform over real table files: a payment to a supplier
// and an income entered by keyboard in the movements list, the totals under it, a cash order
// printed into a recording viewer; the daily cash report with a counted sum whose lines reach
// the viewer; an account made current from the accounts list.

#include "money/ui/account_windows.h"
#include "money/ui/balance_windows.h"
#include "money/ui/clients_session.h"
#include "money/ui/money_commands.h"
#include "money/ui/money_session.h"
#include "money/ui/movement_windows.h"
#include "app/working_context.h"
#include "platform/codepage.h"
#include "widgets/action_registry.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "templates/template_files.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"
#include "widgets/report_viewer.h"
#include "widgets/value_edit.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "support_gui/modal.h"
#include "support_gui/window_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace zolvar::money::ui::test {
namespace {

using widgets::FormWindow;
using widgets::ListWindow;
using widgets::PictureEdit;
using zolvar::test::onModal;
using zolvar::test::typeKeys;
using zolvar::test::activate;
using zolvar::test::enterThrough;
using zolvar::test::entry;
namespace cp = platform::cp1251;
namespace isam = platform::isam;

const std::int32_t kToday = runtime::makeDate(2026, 3, 10);

class MoneyWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy memory behind Ctrl+' is static and shared by every FormWindow, so it is cleared
        // before each test. Without this, a movement saved in an earlier test could be what Ctrl+'
        // copies in the income form below.
        FormWindow::clearDittoMemory();
        // Every message the windows raise goes to the recording sink. Tests read those messages
        // through sink.shown() and script the answers with sink.script().
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        // The year matches kToday, so the movements and reports of these tests all fall within the
        // store's working year.
        store->setYear(2026);
        clients = std::make_unique<ClientsSession>(*store);
        // The money session keeps a reference to the clients session, which opens the client
        // picker from the movement form. The clients member is declared before session, so session
        // is destroyed first and never outlives it.
        session = std::make_unique<MoneySession>(*store, *clients);
        // Every movement saved through the form takes this date: the first test asserts DATE ==
        // kToday.
        session->date = kToday;
        account(1, "КАССА");
        account(2, "Банк");
        // Account 1 is made current by both number and name. The movement list's "account" label
        // reads the name, giving "Счет: КАССА".
        session->KASNUMBER = 1;
        session->kasName = cp::fromUtf8("КАССА");
    }
    void TearDown() override { widgets::setReportViewer({}); }

    // Adds one NKASSA record. clearBuffer first, so no field of the previous add carries over into
    // this record.
    void account(std::int32_t number, const char* name)
    {
        auto& t = store->open<store::NKASSA>();
        t.clearBuffer();
        t.rec().NUMBER = number;
        t.rec().NAME.setUtf8(name);
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // Reads every KASSA record in KEY_ID order, so all[0] is the movement with the lowest ID.
    // setBefore puts the cursor ahead of the first key, and next() runs until it stops returning
    // NoError.
    std::vector<store::KASSA> movements()
    {
        std::vector<store::KASSA> out;
        auto& t = store->open<store::KASSA>();
        store::KASSA k;
        t.file().setBefore(store::KASSA::layout().keyIndex("KEY_ID"));
        while (t.file().next(&k) == isam::NoError)
            out.push_back(k);
        return out;
    }
    // Returns the text of the QLabel child with this object name, such as "paid", "received" or
    // "difference" under the movement list.
    QString label(QWidget* w, const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    // Members are destroyed in reverse order: session, clients, store, then the recorders, with
    // the temporary directory last. The store is therefore closed before its files are removed.
    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    std::unique_ptr<ClientsSession> clients;
    std::unique_ptr<MoneySession> session;
};

TEST_F(MoneyWindowsTest, PaymentToASupplierAndAnIncomeByKeyboardThenACashOrderPrinted)
{
    // Client 3 is the only client in the file. The picker's select button, clicked with no row
    // chosen, returns it, so the payment's PRV_IDX is expected to be 3.
    auto& c = store->open<store::PRIVAT>();
    c.clearBuffer();
    c.rec().NAME_IDX = 3;
    c.rec().NAME.setUtf8("Поставщик");
    ASSERT_EQ(c.file().add(c.buffer()), isam::NoError);
    // A movement type under account 1 with group "Товар", the same text that is later typed into
    // KAS:NAME1.
    auto& types = store->open<store::TYPEID>();
    types.clearBuffer();
    types.rec().KASNUMBER = 1;
    types.rec().GROUP.setUtf8("Товар");
    ASSERT_EQ(types.file().add(types.buffer()), isam::NoError);
    // A cash order template, remembered as the money template.
    std::filesystem::create_directories(dir.path() / "TEMPLATE");
    // The file is written in cp1251 with CRLF line ends. Its first line, which starts with '.',
    // produces no printed line: the viewer receives only the "Выдать" and "Сумма" lines, two in
    // all, as asserted further down.
    zolvar::test::writeFile(dir.path() / "TEMPLATE" / "kassao01.txt",
                            cp::fromUtf8(".    Ордер\r\nВыдать: @$КЛИЕНТ###############\r\nСумма: @$-СУММА########\r\n"));
    // Registers the template under the "kassa" kind, which the list's print button uses. The test
    // stops here if registering fails.
    ASSERT_TRUE(templates::rememberTemplate(*store, "kassa", 1));

    std::vector<std::string> printed;
    // The recording viewer keeps each report line converted to UTF-8 and returns true, as a viewer
    // that showed the report would.
    widgets::setReportViewer([&](QWidget*, const runtime::Report& report, const QString&) {
        for (const auto& l : report.lines())
            printed.push_back(cp::toUtf8(l));
        return true;
    });

    // The handler is armed before openMovementList, which blocks in the modal list. Everything
    // inside runs while the list is up, and its close button ends the call.
    onModal("MovementList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        activate(list);
        EXPECT_EQ(label(list, "account"), QStringLiteral("Счет: КАССА"));

        // The payment: the supplier chosen so that the debt counts, the type typed, 500 paid.
        onModal("MovementForm", [&](QWidget* f) {
            activate(f);
            EXPECT_EQ(f->focusWidget(), entry(f, "KAS:NAME"));
            // The handler for the picker is armed before the button that opens it is clicked. Its
            // select button returns the highlighted client, here the only one.
            onModal("ClientList", [&](QWidget* l) { static_cast<ListWindow*>(l)->selectButton()->click(); });
            f->findChild<QPushButton*>(QStringLiteral("payerDebt"))->click();
            EXPECT_EQ(f->focusWidget(), entry(f, "KAS:NAME"));
            // Enter moves from field to field. In order: KAS:NAME, KAS:NAME1, the goods field,
            // then KAS:SUMMA (paid out).
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            EXPECT_EQ(f->focusWidget(), entry(f, "KAS:NAME1"));
            typeKeys(f->focusWidget(), QStringLiteral("Товар"));
            QTest::keyClick(f->focusWidget(), Qt::Key_Return); // -> goods
            QTest::keyClick(f->focusWidget(), Qt::Key_Return); // -> paid out
            EXPECT_EQ(f->focusWidget(), entry(f, "KAS:SUMMA"));
            // Ctrl+A selects the 0.00 already in the field, so "500" replaces it instead of being
            // added to it.
            QTest::keyClick(f->focusWidget(), Qt::Key_A, Qt::ControlModifier); // over the 0.00 shown
            typeKeys(f->focusWidget(), QStringLiteral("500"));
            // Presses Enter through the remaining fields until the form closes and the movement is
            // saved.
            enterThrough(f);
        });
        QTest::keyClick(list->view(), Qt::Key_Insert);

        // The income: a name typed, the type copied from the last movement saved (Ctrl+').
        onModal("MovementForm", [&](QWidget* f) {
            activate(f);
            // The name is typed, not picked from the clients, so this movement keeps PRV_IDX 0
            // (asserted at the end of the test).
            typeKeys(f->focusWidget(), QStringLiteral("Иванов"));
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            // Ctrl+' copies the type from the last movement saved, the payment just entered, so
            // "Товар" appears without being typed.
            QTest::keyClick(f->focusWidget(), Qt::Key_Apostrophe, Qt::ControlModifier);
            EXPECT_EQ(entry(f, "KAS:NAME1")->text().trimmed(), QStringLiteral("Товар"));
            QTest::keyClick(f->focusWidget(), Qt::Key_Return); // -> goods
            QTest::keyClick(f->focusWidget(), Qt::Key_Return); // -> paid out
            // This movement takes one Enter more than the payment, so focus lands on KAS:SUMMA1
            // (received) instead of KAS:SUMMA.
            QTest::keyClick(f->focusWidget(), Qt::Key_Return); // -> received
            EXPECT_EQ(f->focusWidget(), entry(f, "KAS:SUMMA1"));
            QTest::keyClick(f->focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeKeys(f->focusWidget(), QStringLiteral("60.60"));
            enterThrough(f);
        });
        QTest::keyClick(list->view(), Qt::Key_Insert);

        EXPECT_EQ(list->model()->rowCount(), 2);
        EXPECT_EQ(label(list, "paid"), QStringLiteral("500.00"));
        EXPECT_EQ(label(list, "received"), QStringLiteral("60.60"));
        // The difference is received minus paid: 60.60 − 500.00 = −439.40.
        EXPECT_EQ(label(list, "difference"), QStringLiteral("-439.40"));

        // The payment highlighted (its row is the one of "Поставщик"), printed as an order.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (static_cast<const store::KASSA*>(list->model()->record(row))->SUMMA != 0)
                list->setCurrentRow(row);
        // The loop above highlights the row whose SUMMA is not zero, because the test does not
        // rely on the order of the rows. The order is then printed for the payment.
        list->findChild<QPushButton*>(QStringLiteral("print"))->click();
        list->closeButton()->click();
    });
    openMovementList(*session, nullptr);

    const auto all = movements();
    ASSERT_EQ(all.size(), 2u);
    // IDs follow the order of saving: the payment is 1 and the income is 2.
    EXPECT_EQ(all[0].ID, 1);
    EXPECT_EQ(cp::toUtf8(all[0].NAME.view()), "Поставщик");
    EXPECT_EQ(all[0].PRV_IDX, 3);
    EXPECT_EQ(cp::toUtf8(all[0].NAME1.view()), "Товар");
    EXPECT_EQ(all[0].SUMMA, 500);
    EXPECT_EQ(all[0].DATE, kToday);
    // For the payment, the form sets DATE_RET to ten days after DATE.
    EXPECT_EQ(all[0].DATE_RET, kToday + 10);
    EXPECT_EQ(all[0].KASNUMBER, 1);
    EXPECT_EQ(all[1].ID, 2);
    EXPECT_EQ(all[1].PRV_IDX, 0);
    EXPECT_EQ(all[1].SUMMA1, 60.6);

    ASSERT_EQ(printed.size(), 2u);
    // The client field is wider than "Поставщик", so the name is followed by padding. The check
    // only requires the line to start with the name and one space.
    EXPECT_EQ(printed[0].rfind("Выдать: Поставщик ", 0), 0u) << printed[0];
    EXPECT_NE(printed[1].find("500.00"), std::string::npos) << printed[1];
    // No message box came up anywhere on the way.
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(MoneyWindowsTest, TheDailyCashReportWithACountedSumReachesTheViewer)
{
    // Account 2 is made current beforehand, so the assertions below can show that the report
    // switches back to account 1.
    session->KASNUMBER = 2; // the report makes the cash desk current
    auto& sales = store->open<store::DDECRASE>();
    sales.clearBuffer();
    sales.rec().DOCID = 1;
    sales.rec().DATE = kToday;
    // A sale dated today, with 60.60 paid in cash. The report's "Продано за наличные" line shows
    // this sum.
    sales.rec().SUMMA = 60.6;
    sales.rec().SUMMA1 = 60.6;
    ASSERT_EQ(sales.file().add(sales.buffer()), isam::NoError);

    std::vector<std::string> shown;
    widgets::setReportViewer([&](QWidget*, const runtime::Report& report, const QString&) {
        for (const auto& l : report.lines())
            shown.push_back(cp::toUtf8(l));
        return true;
    });
    onModal("CountedCashWindow", [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Информация"));
        auto* counted = w->findChild<widgets::ValueEdit*>(QStringLiteral("counted"));
        // selectAll makes the typed 60.50 replace whatever the field held.
        counted->selectAll();
        typeKeys(counted, QStringLiteral("60.50"));
        w->findChild<QPushButton*>(QStringLiteral("go"))->click();
    });
    // dailyCashReport blocks while the counted-cash window is modal. It returns true once "go" was
    // clicked and the report reached the viewer.
    EXPECT_TRUE(dailyCashReport(*session, nullptr));

    EXPECT_EQ(session->KASNUMBER, 1);
    EXPECT_EQ(cp::toUtf8(session->kasName), "КАССА");
    EXPECT_EQ(session->countedCash, 60.5);
    ASSERT_GT(shown.size(), 10u);
    // The lines have fixed width: the caption is padded up to the colon and the sum is
    // right-aligned. The difference line shows 0.10, the gap between 60.60 sold and 60.50 counted.
    EXPECT_EQ(shown[3], " Продано за наличные      :        60.60");
    EXPECT_EQ(shown[8], " Сумма денег в кассе      :        60.50");
    EXPECT_EQ(shown[9], " Разница посчит.-машина   :         0.10");
    store::PKASSA p{};
    p.ID = 1;
    p.DATE = kToday;
    // Looks up the record for ID 1 on kToday through KEY_ID_DATE; on success, get fills p. The
    // counted sum must have been stored there.
    ASSERT_EQ(store->open<store::PKASSA>().file().get(store::PKASSA::layout().keyIndex("KEY_ID_DATE"), &p),
              isam::NoError);
    EXPECT_EQ(p.SUMMA_REAL, 60.5);

    // "Отказаться" computes nothing and prints nothing.
    shown.clear();
    onModal("CountedCashWindow", [&](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("refuse"))->click(); });
    // With "Отказаться" the call returns false, and the viewer receives no line.
    EXPECT_FALSE(dailyCashReport(*session, nullptr));
    EXPECT_TRUE(shown.empty());
}

TEST_F(MoneyWindowsTest, AnAccountMadeCurrentAndANameTakenTwiceRefused)
{
    onModal("AccountList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        activate(list);
        // A second "Банк" is refused; the form stays open and is cancelled.
        onModal("AccountForm", [&](QWidget* f) {
            activate(f);
            // "банк" in lower case is refused as a name already taken by "Банк", so the comparison
            // of names ignores letter case.
            typeKeys(f->focusWidget(), QStringLiteral("банк"));
            static_cast<FormWindow*>(f)->okButton()->click();
            // A refused OK leaves the form open. done(Rejected) closes it, so the list still holds
            // two rows.
            EXPECT_TRUE(f->isVisible());
            static_cast<QDialog*>(f)->done(QDialog::Rejected);
        });
        QTest::keyClick(list->view(), Qt::Key_Insert);
        EXPECT_EQ(list->model()->rowCount(), 2);
        list->setCurrentRow(1);
        // Selecting row 1, "Банк", makes account 2 current in the session and fills chosen.
        list->selectButton()->click();
    });
    std::optional<store::NKASSA> chosen;
    openAccountList(*session, nullptr, &chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(session->KASNUMBER, 2);
    EXPECT_EQ(cp::toUtf8(session->kasName), "Банк");
    ASSERT_FALSE(sink.shown().empty());
    // The refusal reached the sink as a message whose text contains "уже есть".
    EXPECT_NE(sink.shown().back().text.find("уже есть"), std::string::npos);
}

TEST_F(MoneyWindowsTest, APaymentPurposeEnteredAndDeletedWithItsMovement)
{
    auto& k = store->open<store::KASSA>();
    // Two movements in account 1, numbered 4 and 9. The gap shows that new numbers follow the
    // highest ID, not the count of records.
    for (int id : {4, 9}) {
        k.clearBuffer();
        k.rec().ID = id;
        k.rec().KASNUMBER = 1;
        k.rec().DATE = kToday;
        k.rec().NAME.setUtf8(id == 4 ? "Банк" : "Иванов");
        k.rec().SUMMA = 10;
        ASSERT_EQ(k.file().add(k.buffer()), isam::NoError);
    }
    // Reads every DESCRIPTOR record. It is called again after each step, so it always sees the
    // file as it is at that moment.
    const auto purposes = [&] {
        std::vector<store::DESCRIPTOR> out;
        auto& d = store->open<store::DESCRIPTOR>();
        store::DESCRIPTOR r;
        d.file().setBefore(-1);
        while (d.file().next(&r) == isam::NoError)
            out.push_back(r);
        return out;
    };
    onModal("MovementList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        activate(list);
        list->setCurrentRow(0); // "Банк", movement 4
        // The purpose saved from PurposeForm stays stored even though the movement form is then
        // cancelled: after the form closes, one DESCRIPTOR with ID 4 and TYP 0 exists.
        onModal("MovementForm", [&](QWidget* f) {
            onModal("PurposeForm", [&](QWidget* p) {
                activate(p);
                typeKeys(p->focusWidget(), QStringLiteral("Оплата по счету 12"));
                static_cast<FormWindow*>(p)->okButton()->click();
            });
            f->findChild<QPushButton*>(QStringLiteral("purposeButton"))->click();
            static_cast<FormWindow*>(f)->cancelButton()->click();
        });
        QTest::keyClick(list->view(), Qt::Key_Return);
        ASSERT_EQ(purposes().size(), 1u);
        EXPECT_EQ(purposes()[0].ID, 4);
        EXPECT_EQ(purposes()[0].TYP, 0);
        EXPECT_EQ(cp::toUtf8(purposes()[0].NAME_LONG1.view()), "Оплата по счету 12");

        sink.script({store::Button::Yes});
        // With "Yes" scripted for the confirmation, deleting movement 4 also removes its purpose.
        // Only movement 9 remains, and the DESCRIPTOR file ends up empty.
        QTest::keyClick(list->view(), Qt::Key_Delete);
        EXPECT_EQ(list->model()->rowCount(), 1);
        list->closeButton()->click();
    });
    openMovementList(*session, nullptr);
    const auto left = movements();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ID, 9);
    EXPECT_TRUE(purposes().empty());
    // The next movement is numbered after the highest.
    EXPECT_EQ(nextMovementId(*store), 10);
}

TEST_F(MoneyWindowsTest, TheMenuCommandsComputeOpenAndGiveTheCurrentAccountBack)
{
    auto& k = store->open<store::KASSA>();
    k.clearBuffer();
    k.rec().ID = 1;
    k.rec().KASNUMBER = 2;
    // A receipt in account 2 dated thirty days back. It shows in the balances and on the movement
    // list's "Все" tab.
    k.rec().DATE = kToday - 30;
    k.rec().SUMMA1 = 60.6;
    ASSERT_EQ(k.file().add(k.buffer()), isam::NoError);

    QWidget window;
    // The registry holds raw pointers to the actions. The map is declared before the registry, so
    // the actions outlive it.
    std::map<QString, std::unique_ptr<QAction>> actions;
    widgets::ActionRegistry registry;
    for (const char* id : {"money", "cashreport", "balances", "account", "accountbalances"}) {
        actions[id] = std::make_unique<QAction>();
        // Each action is declared disabled. installMoneyCommands is what enables all five, as the
        // loop below checks.
        registry.declare(id, actions[id].get(), false);
    }
    app::WorkingContext ctx;
    ctx.date = kToday;
    ctx.kasNumber = 1;
    ctx.kasName = cp::fromUtf8("КАССА");
    installMoneyCommands(registry, window, *store, ctx, {});
    for (const auto& [id, action] : actions)
        EXPECT_TRUE(action->isEnabled()) << id.toStdString();

    // "Остатки на счетах": the totals first, then the list, where the bank is made current.
    onModal("AccountList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        ASSERT_EQ(list->model()->rowCount(), 2);
        const auto* bank = static_cast<const store::NKASSA*>(list->model()->record(1));
        EXPECT_EQ(bank->SUMMA_I, 60.6);
        list->setCurrentRow(1);
        list->selectButton()->click();
    });
    // The "balances" command first computes the totals, so the "Банк" row already shows 60.6 in
    // SUMMA_I. Selecting that row then makes account 2 current in the working context.
    actions["balances"]->trigger();
    EXPECT_EQ(ctx.kasNumber, 2);
    EXPECT_EQ(cp::toUtf8(ctx.kasName), "Банк");

    // "&Деньги" on the account now current.
    onModal("MovementList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        EXPECT_EQ(label(list, "account"), QStringLiteral("Счет: Банк"));
        list->setCurrentTab(1); // "Все"
        EXPECT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(label(list, "received"), QStringLiteral("60.60"));
        list->closeButton()->click();
    });
    // "money" opens the movement list on the account now current. The thirty-day-old receipt
    // appears on tab 1, "Все", with 60.60 received.
    actions["money"]->trigger();
    EXPECT_TRUE(sink.shown().empty());
}

} // namespace
} // namespace zolvar::money::ui::test

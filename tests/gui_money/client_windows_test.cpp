// The clients windows on the offscreen platform over a real PRIVAT file: a card added by
// keyboard with a long address, changed, the insert cancelled, deleted from the list; the
// list's tabs, exact total, storekeeper view, select mode and the debtors report handed to a
// recording viewer.

#include "money/ui/client_windows.h"
#include "money/ui/clients_session.h"
#include "money/ui/money_commands.h"
#include "app/working_context.h"
#include "widgets/action_registry.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"
#include "widgets/report_viewer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "support_gui/modal.h"
#include "support_gui/window_input.h"
#include "support_gui/snapshot.h"

#include <gtest/gtest.h>

#include <memory>

namespace zolvar::money::ui::test {
namespace {

using widgets::FormWindow;
using widgets::ListWindow;
using widgets::PictureEdit;
using zolvar::test::onModal;
using zolvar::test::typeKeys;
using zolvar::test::activate;
using zolvar::test::entry;
namespace cp = platform::cp1251;

class ClientWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        session = std::make_unique<ClientsSession>(*store);
        session->clock = [] { return std::pair{runtime::makeDate(2026, 3, 5), runtime::makeTime(12, 0)}; };
    }
    void TearDown() override { widgets::setReportViewer({}); }

    void client(std::int16_t n, const char* name, const char* group, double owes, double owed)
    {
        auto& t = store->open<store::PRIVAT>();
        t.clearBuffer();
        t.rec().NAME_IDX = n;
        t.rec().NAME.setUtf8(name);
        t.rec().GROUP.setUtf8(group);
        t.rec().SUMMA_I = owes;
        t.rec().SUMMA_D = owed;
        ASSERT_EQ(t.file().add(t.buffer()), 0);
    }
    std::vector<store::PRIVAT> clients()
    {
        std::vector<store::PRIVAT> out;
        auto& t = store->open<store::PRIVAT>();
        store::PRIVAT r{};
        t.file().setBefore(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"));
        while (t.file().next(&r) == 0)
            out.push_back(r);
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    std::unique_ptr<ClientsSession> session;
};

// 45 characters: 30 go to PRI:ADRESS, 15 to PRI:DOCUMENT2.
const QString kAddress = QStringLiteral("г. Тверь, ул. Советская, дом 12, корпус 3, к5");

TEST_F(ClientWindowsTest, CardAddedByKeyboardChangedCancelledAndDeleted)
{
    ASSERT_EQ(kAddress.size(), 45);
    auto& lists = store->open<store::LSTTYPES>();
    for (auto [name, kind] : {std::pair{"Товары", 4}, std::pair{"Опт", 5}}) {
        lists.clearBuffer();
        lists.rec().NAME.setUtf8(name);
        lists.rec().GROUP_ID = static_cast<std::uint8_t>(kind);
        ASSERT_EQ(lists.file().add(lists.buffer()), 0);
    }
    bool checked = false;
    onModal("ClientList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        QTableView* view = list->view();
        activate(list);

        // Insert: the card is numbered at once; typed by keyboard, Enter through to OK.
        onModal("ClientForm", [&](QWidget* f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Данные или реквизиты"));
            EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("caption"))->text(), QStringLiteral("Добавление новых данных"));
            activate(f);
            // The keys go to the form's own focus: under load the form may not be the active
            // window yet, and Enter on the list behind it would open a form nobody answers.
            EXPECT_EQ(f->focusWidget(), entry(f, "PRI:NAME"));
            typeKeys(f->focusWidget(), QStringLiteral("Иванов"));
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            auto* address = f->findChild<QLineEdit*>(QStringLiteral("address"));
            EXPECT_EQ(f->focusWidget(), address);
            typeKeys(address, kAddress);
            for (int i = 0; i < 15 && f->isVisible(); ++i)
                QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(f->isVisible());
            if (f->isVisible())
                static_cast<QDialog*>(f)->done(QDialog::Rejected); // fail, never hang
        });
        QTest::keyClick(view, Qt::Key_Insert);
        auto all = clients();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].NAME_IDX, 1);
        EXPECT_EQ(all[0].NAME.utf8(), "Иванов");
        EXPECT_EQ(all[0].ADRESS.utf8(), kAddress.left(30).toStdString());
        EXPECT_EQ(all[0].DOCUMENT2.utf8(), kAddress.mid(30).toStdString());

        // Change: the address is shown whole again; the telephone is changed and the group
        // picked from the client groups (list kind 5 only).
        onModal("ClientForm", [&](QWidget* f) {
            EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("caption"))->text(), QStringLiteral("Редактирование данных"));
            EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("address"))->text(), kAddress);
            entry(f, "PRI:TELEPH")->setText(QStringLiteral("22-33-44"));
            onModal("PickList", [&](QWidget* p) {
                auto* groups = static_cast<ListWindow*>(p);
                EXPECT_EQ(groups->model()->rowCount(), 1);
                groups->selectButton()->click();
            });
            f->findChild<QPushButton*>(QStringLiteral("groupButton"))->click();
            EXPECT_EQ(entry(f, "PRI:GROUP")->text(), QStringLiteral("Опт"));
            EXPECT_EQ(entry(f, "PRI:TELEPH")->text(), QStringLiteral("22-33-44"));
            static_cast<FormWindow*>(f)->okButton()->click();
        });
        QTest::keyClick(view, Qt::Key_Return);
        all = clients();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].TELEPH.utf8(), "22-33-44");
        EXPECT_EQ(all[0].GROUP.utf8(), "Опт");
        EXPECT_EQ(all[0].DOCUMENT2.utf8(), kAddress.mid(30).toStdString());

        // Ctrl+' copies the whole address of the last card saved. An insert left without
        // saving removes the number it reserved.
        onModal("ClientForm", [&](QWidget* f) {
            EXPECT_EQ(clients().size(), 2u); // reserved while the card is open
            activate(f);
            auto* address = f->findChild<QLineEdit*>(QStringLiteral("address"));
            address->setFocus();
            QTest::keyClick(address, Qt::Key_Apostrophe, Qt::ControlModifier);
            EXPECT_EQ(address->text(), kAddress);
            sink.script({store::Button::No}); // "save changes?" No
            static_cast<FormWindow*>(f)->cancelButton()->click();
        });
        QTest::keyClick(view, Qt::Key_Insert);
        EXPECT_EQ(clients().size(), 1u);

        // Delete: the standard question, and the card goes without being shown.
        sink.clear();
        sink.script({store::Button::Yes});
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_EQ(sink.codes(), std::vector<int>{32});
        EXPECT_TRUE(clients().empty());
        EXPECT_EQ(list->model()->rowCount(), 0);
        checked = true;
        list->closeButton()->click();
    });
    openClientList(*session, nullptr);
    EXPECT_TRUE(checked);
}

TEST_F(ClientWindowsTest, TabsTotalSelectAndDebtorsReport)
{
    client(1, "Иванов", "Опт", 100.10, 30);   //  70.10
    client(2, "Петров", "Розница", 0.3, 0);   //   0.30
    client(3, "Сидоров", "опт", 0, 0.01);     //  -0.01
    std::vector<std::vector<std::string>> printed;
    widgets::setReportViewer([&](QWidget*, const runtime::Report& report, const QString& title) {
        EXPECT_EQ(title, QStringLiteral("Список должников и кредиторов"));
        std::vector<std::string> names;
        for (std::size_t i = 4; i + 1 < report.lines().size(); ++i)
            names.push_back(cp::toUtf8(report.lines()[i].substr(0, report.lines()[i].find("  "))));
        printed.push_back(names);
        return true;
    });

    bool checked = false;
    onModal("ClientList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        auto* total = list->findChild<QLabel*>(QStringLiteral("total"));
        auto* print = list->findChild<QPushButton*>(QStringLiteral("print"));
        ASSERT_TRUE(print->isEnabled());
        EXPECT_EQ(total->text(), QStringLiteral("70.39"));
        EXPECT_EQ(list->model()->data(list->model()->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("70.10"));
        zolvar::test::snapshot(list, "clients_list");

        // On "Все" the highlighted client's group becomes GLO:Group; "Группа" shows that group
        // whatever its letter case.
        list->setCurrentRow(0);
        EXPECT_EQ(session->Group.utf8(), "Опт");
        list->setCurrentTab(1);
        EXPECT_EQ(list->model()->rowCount(), 2);
        EXPECT_EQ(total->text(), QStringLiteral("70.09"));
        print->click(); // the group's report
        list->setCurrentTab(0);
        print->click(); // from "Все": every group
        EXPECT_TRUE(session->Group.empty());

        // The third tab: the marked clients.
        list->setCurrentRow(1);
        list->findChild<QPushButton*>(QStringLiteral("mark"))->click();
        list->setCurrentTab(2);
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(total->text(), QStringLiteral("0.30"));
        checked = true;
        list->closeButton()->click();
    });
    openClientList(*session, nullptr);
    ASSERT_TRUE(checked);
    EXPECT_EQ(printed, (std::vector<std::vector<std::string>>{{"Иванов", "Сидоров"}, {"Иванов", "Петров", "Сидоров"}}));

    // Select mode returns the highlighted client by value; the storekeeper sees no total and
    // no "&Печать".
    session->storekeeper = true;
    onModal("ClientList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        EXPECT_FALSE(list->findChild<QLabel*>(QStringLiteral("total"))->isVisibleTo(list));
        EXPECT_FALSE(list->findChild<QPushButton*>(QStringLiteral("print"))->isVisibleTo(list));
        EXPECT_EQ(list->selectButton()->text(), QStringLiteral("*&Выбрать"));
        list->setCurrentTab(0);
        list->setCurrentRow(1);
        list->selectButton()->click();
    });
    const auto chosen = pickClient(*session, nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->NAME_IDX, 2);
    EXPECT_EQ(chosen->NAME.utf8(), "Петров");
}

// The main menu's commands: both enabled by the clients' part; each recomputes the debts
// first ("Долги клиентов" then reports every group, and GLO:Group is left as it was).
TEST_F(ClientWindowsTest, MenuCommandsComputeTheDebtsFirst)
{
    client(1, "Иванов", "Опт", 0, 0);
    client(2, "Петров", "Розница", 0, 0);
    auto& sales = store->open<store::DDECRASE>();
    sales.clearBuffer();
    sales.rec().DOCID = 1;
    sales.rec().PRV_IDX = 1;
    sales.rec().SUMMA = 100;
    sales.rec().SUMMA1 = 30;
    ASSERT_EQ(sales.file().add(sales.buffer()), 0);

    QWidget window;
    QAction clientsCommand, debtsCommand;
    widgets::ActionRegistry registry;
    registry.declare("clients", &clientsCommand, false);
    registry.declare("debts", &debtsCommand, false);
    app::WorkingContext ctx;
    ctx.group = cp::fromUtf8("Розница");
    installMoneyCommands(registry, window, *store, ctx, {});
    ASSERT_TRUE(clientsCommand.isEnabled());
    ASSERT_TRUE(debtsCommand.isEnabled());

    std::vector<std::string> printed;
    widgets::setReportViewer([&](QWidget*, const runtime::Report& report, const QString&) {
        for (const auto& l : report.lines())
            printed.push_back(cp::toUtf8(l));
        return true;
    });
    debtsCommand.trigger();
    ASSERT_EQ(printed.size(), 6u);
    EXPECT_EQ(printed[4].substr(0, printed[4].find(' ')), "Иванов");
    EXPECT_EQ(printed[4].substr(printed[4].size() - 5), "70.00");
    EXPECT_EQ(ctx.group, cp::fromUtf8("Розница"));

    bool shown = false;
    onModal("ClientList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("total"))->text(), QStringLiteral("70.00"));
        EXPECT_TRUE(sink.shown().empty());
        // A client that a sale names keeps its card: deleted, its number would go to the next
        // new client together with the sale and the debt.
        list->setCurrentRow(0);
        list->deleteRecord();
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
        EXPECT_EQ(list->model()->rowCount(), 2);
        shown = true;
        list->closeButton()->click();
    });
    clientsCommand.trigger();
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace zolvar::money::ui::test

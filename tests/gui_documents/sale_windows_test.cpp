// The sale windows on the offscreen platform over real table files: a typical sale driven by
// keyboard from the menu command to the printed invoice (a buyer, two lines from stock — one
// by remainders —, a discount of 10 %, paid in part), checked against the stock, the header,
// the buyer's debt and the reconciliation of the stock with the documents; the tabs with their
// hidden documents and the note search; the header form's refusals.

#include "document_windows_fixture.h"

#include "documents/document_import.h"
#include "documents/stock_reconciliation.h"
#include "documents/ui/document_commands.h"
#include "documents/ui/document_session.h"
#include "documents/ui/sale_windows.h"
#include "goods/goods_context.h"
#include "goods/ui/goods_session.h"
#include "money/debts.h"
#include "money/ui/clients_session.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/engine_data_path.h"
#include "support/test_support.h"
#include "templates/template_files.h"
#include "widgets/action_registry.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"
#include "widgets/report_viewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "support_gui/modal.h"
#include "support_gui/snapshot.h"
#include "support_gui/window_input.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>

namespace zolvar::documents::ui::test {
namespace {

using widgets::FormWindow;
using widgets::ListWindow;
using zolvar::test::activate;
using zolvar::test::closeIfOpen;
using zolvar::test::enterThrough;
using zolvar::test::entry;
using zolvar::test::onModal;
using zolvar::test::typeKeys;
namespace cp = platform::cp1251;

// Returns the text of the QLabel with this object name inside w.
QString label(QWidget* w, const char* name) { return w->findChild<QLabel*>(QString::fromUtf8(name))->text(); }

// Adds the anonymous buyer ПРОЧИЕ as client 1, which a new sale takes as its default buyer, and
// Иванов as client 2.
class SaleWindowsTest : public DocumentWindowsTest {
protected:
    void SetUp() override
    {
        DocumentWindowsTest::SetUp();
        // The base setup skips the test when its data path requirement for the engine is not met.
        // Nothing may be added then.
        if (IsSkipped())
            return;
        client(1, "ПРОЧИЕ");
        client(2, "Иванов");
        // Clears the PRIVAT buffer, which client() left on the last added client, so no client is
        // current.
        store->open<store::PRIVAT>().clearBuffer();
    }
    // The typical sale installs a report viewer that captures a local vector by reference.
    // Resetting the viewer after every test keeps a later print from reaching that vector.
    void TearDown() override { widgets::setReportViewer({}); }

    // Reads one sale header through KEY_DOCID. A nonzero status from get() gives nullopt.
    std::optional<store::DDECRASE> header(std::int32_t docId)
    {
        auto& t = store->open<store::DDECRASE>();
        store::DDECRASE r{};
        r.DOCID = docId;
        if (t.file().get(store::DDECRASE::layout().keyIndex("KEY_DOCID"), &r) != 0)
            return std::nullopt;
        return r;
    }
};

/** The sale line form of an insert opens the stock list by itself: `row` rows down from the
 *  first is chosen there, then `form` fills the line (armed before the key that opens it). */
void lineFromStock(int row, std::function<void(QWidget*)> form)
{
    // seen records that the stock list opened. window turns null once the list widget is
    // destroyed, so both together mean the list has come and gone.
    struct Seen {
        bool seen = false;
        QPointer<QWidget> window;
    };
    auto answered = std::make_shared<Seen>();
    // Home, then row presses of Down, then Return. In the typical sale, butter is row 0, cheese
    // row 1 and bread row 2.
    onModal("StockList", [row, answered](QWidget* st) {
        activate(st);
        answered->seen = true;
        answered->window = st;
        auto* list = static_cast<ListWindow*>(st);
        QTest::keyClick(list->view(), Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        closeIfOpen(st);
    });
    // The form handler is held in a shared_ptr that it captures itself, so it can arm itself
    // again. It is set to null after its real run, which ends the self-reference.
    auto onForm = std::make_shared<std::function<void(QWidget*)>>();
    *onForm = [form, answered, onForm](QWidget* lf) {
        // Until the stock list has opened and closed, the SaleLineForm seen is still waiting on
        // that list, so the handler arms itself again.
        if (!answered->seen || !answered->window.isNull()) {
            onModal("SaleLineForm", *onForm); // still inside the stock list's own loop
            return;
        }
        activate(lf);
        QCoreApplication::processEvents(); // the form's own deferred focus
        form(lf);
        *onForm = nullptr;
    };
    // Armed for the line form the caller opens next, by Insert in the lines list or by
    // runSaleLineForm.
    onModal("SaleLineForm", *onForm);
}

// Runs the typical sale once for each engine, over table files and over the server database.
class SaleWindowsOnEngines : public SaleWindowsTest, public ::testing::WithParamInterface<zolvar::test::Engine> {
protected:
    zolvar::test::Engine engine() const override { return GetParam(); }
};

TEST_P(SaleWindowsOnEngines, TypicalSaleByKeyboardFromTheMenuToThePrintedInvoice)
{
    // Агроснаб as client 3 leaves indices 1 and 2 to the anonymous buyer and Иванов. The receipt
    // puts 20 butter, 40 cheese at 12 a package and 30 bread in stock.
    client(3, "Агроснаб");
    post(R"({"kind":"receipt","IIN:PRV_IDX":3,"lines":[
        {"INC:NAME":"Масло","INC:PRICE":10,"INC:PRICE1":14,"INC:CALC":20,"wholesale":12},
        {"INC:NAME":"Сыр","INC:PRICE":5,"INC:PRICE1":8,"INC:CALC":40,"INC:CALC_UNIT":1200,"wholesale":7},
        {"INC:NAME":"Хлеб","INC:PRICE":2,"INC:PRICE1":3,"INC:CALC":30,"wholesale":2.5}]})");
    ASSERT_EQ(stock(), (std::map<std::string, double>{{"Масло", 20}, {"Сыр", 40}, {"Хлеб", 30}}));
    std::filesystem::create_directories(dir.path() / "TEMPLATE");
    // The invoice template is written in cp1251 into TEMPLATE and then remembered as template 1 of
    // factou, for the list's print button.
    zolvar::test::writeFile(dir.path() / "TEMPLATE" / "factou01.txt",
                            cp::fromUtf8(".    Накладная\r\nНакладная @-Н_ДОК# @КЛИЕНТ############\r\n.DETAIL\r\n"
                                         "@-ТОВАР############ @-К####### @-СУММТ#######\r\n.END\r\n"
                                         "Итого @-СУММА########\r\n"));
    ASSERT_TRUE(templates::rememberTemplate(*store, "factou", 1));
    std::vector<std::string> printed;
    // The viewer keeps every report line, converted to UTF-8, and returns true. Nothing is shown.
    widgets::setReportViewer([&](QWidget*, const runtime::Report& report, const QString&) {
        for (const auto& l : report.lines())
            printed.push_back(cp::toUtf8(l));
        return true;
    });

    QWidget window;
    QAction salesAction;
    widgets::ActionRegistry registry;
    // The sales action starts out disabled, and installDocumentCommands has to enable it for the
    // menu path below.
    registry.declare(QStringLiteral("sales"), &salesAction, false);
    app::WorkingContext ctx;
    // The working date and year the installed commands receive.
    ctx.date = kWorkDate;
    ctx.year = 2026;
    installDocumentCommands(registry, window, *store, ctx, {});
    ASSERT_TRUE(salesAction.isEnabled());

    bool checked = false;
    // Armed before the action is triggered at the end. checked is set only if the list handler
    // runs to its end.
    onModal("SaleList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        activate(list);
        onModal("SaleHeaderForm", [&](QWidget* f) {
            auto* form = static_cast<FormWindow*>(f);
            activate(f);
            // No sale exists yet, so the number is 1, and the default buyer is the anonymous
            // client.
            EXPECT_EQ(entry(f, "DDE:DOCNUMBER")->text(), QStringLiteral("1"));
            EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("buyer"))->text(), QStringLiteral("ПРОЧИЕ"));
            // The buyer from the clients list, by keyboard: "Иванов" comes second by name.
            onModal("ClientList", [&](QWidget* c) {
                activate(c);
                auto* clientsList = static_cast<ListWindow*>(c);
                // By name the clients come as Агроснаб, Иванов, ПРОЧИЕ, so Home, then Down, lands
                // on Иванов.
                QTest::keyClick(clientsList->view(), Qt::Key_Home);
                QTest::keyClick(clientsList->view(), Qt::Key_Down);
                QTest::keyClick(clientsList->view(), Qt::Key_Return);
            });
            auto* choose = f->findChild<QPushButton*>(QStringLiteral("chooseBuyer"));
            EXPECT_EQ(f->focusWidget(), choose);
            QTest::keyClick(choose, Qt::Key_Return);
            EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("buyer"))->text(), QStringLiteral("Иванов"));
            auto* linesButton = f->findChild<QPushButton*>(QStringLiteral("linesButton"));
            // After the buyer is chosen, the focus moves to the lines button, possibly on a later
            // event, so the test waits for that.
            EXPECT_TRUE(QTest::qWaitFor([&] { return f->focusWidget() == linesButton; }));

            onModal("SaleLines", [&](QWidget* l) {
                auto* lines = static_cast<ListWindow*>(l);
                activate(l);
                EXPECT_EQ(l->windowTitle(), QStringLiteral("Продажа  - список товара "));
                // 1: cheese, 2 packages of 12 and 5 pieces.
                lineFromStock(1, [&](QWidget* lf) {
                    // The cheese stock row supplies the sale price of 8 and shows 40 in stock.
                    EXPECT_EQ(entry(lf, "DEC:NAME")->text().trimmed(), QStringLiteral("Сыр"));
                    EXPECT_EQ(entry(lf, "DEC:PRICE")->text().trimmed(), QStringLiteral("8.00"));
                    EXPECT_EQ(lf->findChild<QLineEdit*>(QStringLiteral("inStock"))->text().trimmed(), QStringLiteral("40.00"));
                    EXPECT_EQ(lf->focusWidget()->objectName(), QStringLiteral("places"));
                    typeKeys(lf->focusWidget(), QStringLiteral("2"));
                    QTest::keyClick(lf->focusWidget(), Qt::Key_Return);
                    typeKeys(lf->focusWidget(), QStringLiteral("5"));
                    QTest::keyClick(lf->focusWidget(), Qt::Key_Return);
                    // 2 packages of 12 and 5 pieces make 29, and 29 at 8 make 232.
                    EXPECT_EQ(entry(lf, "DEC:CALC")->text().trimmed(), QStringLiteral("29.00"));
                    EXPECT_EQ(entry(lf, "DEC:SUMMA")->text().trimmed(), QStringLiteral("232.00"));
                    zolvar::test::snapshot(lf, "sales_line_form");
                    enterThrough(lf);
                });
                // Insert opens the line form, which opens the stock list by itself. Saving the
                // line leaves 40 − 29 = 11 cheese.
                QTest::keyClick(lines->view(), Qt::Key_Insert);
                EXPECT_EQ(stock()["Сыр"], 11);

                // 2: bread by remainders, switched on in the line form: 10 of 30 stay.
                lineFromStock(2, [&](QWidget* lf) {
                    auto* option = lf->findChild<QCheckBox*>(QStringLiteral("byRemainders"));
                    option->setFocus();
                    // Space ticks the option. The form then shows the remainder entry and hides
                    // places.
                    QTest::keyClick(option, Qt::Key_Space);
                    auto* rest = lf->findChild<QLineEdit*>(QStringLiteral("remainder"));
                    EXPECT_TRUE(rest->isVisibleTo(lf));
                    EXPECT_FALSE(lf->findChild<QLineEdit*>(QStringLiteral("places"))->isVisibleTo(lf));
                    rest->setFocus();
                    rest->selectAll();
                    typeKeys(rest, QStringLiteral("10"));
                    QTest::keyClick(rest, Qt::Key_Return);
                    // The quantity sold is what leaves 10 of the 30 bread: 20, which at 3 a piece
                    // make 60.
                    EXPECT_EQ(entry(lf, "DEC:CALC")->text().trimmed(), QStringLiteral("20.00"));
                    enterThrough(lf);
                });
                QTest::keyClick(lines->view(), Qt::Key_Insert);
                EXPECT_EQ(lines->model()->rowCount(), 2);
                // 232 + 60 = 292 to pay, and 29 + 20 = 49 pieces.
                EXPECT_EQ(label(l, "totalSum"), QStringLiteral("292.00"));
                EXPECT_EQ(label(l, "totalQuantity"), QStringLiteral("49.00"));
                zolvar::test::snapshot(l, "sales_lines");
                QTest::keyClick(lines->view(), Qt::Key_Escape);
                closeIfOpen(l);
            });
            QTest::keyClick(linesButton, Qt::Key_Return);
            // The header total follows the lines once the list closes. The remainder option ticked
            // in the line form is also ticked on the header.
            EXPECT_EQ(entry(f, "DDE:SUMMA")->text().trimmed(), QStringLiteral("292.00"));
            EXPECT_TRUE(f->findChild<QCheckBox*>(QStringLiteral("byRemainders"))->isChecked())
                << "one option for the header and the line forms";
            // Once lines have moved the stock, Cancel is disabled.
            EXPECT_FALSE(form->cancelButton()->isEnabled());

            // More than 100 % off is refused before a line is touched.
            auto* percent = f->findChild<QLineEdit*>(QStringLiteral("discount"));
            // Pressing this button applies the percent typed in the discount entry to the lines.
            auto* discount = f->findChild<QPushButton*>(QStringLiteral("discountButton"));
            percent->setFocus();
            percent->selectAll();
            typeKeys(percent, QStringLiteral("150"));
            sink.clear();
            discount->setFocus();
            // 150 % is refused with one error message that names the field, and no line or total
            // changes.
            QTest::keyClick(discount, Qt::Key_Space);
            ASSERT_EQ(sink.shown().size(), 1u);
            EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
            EXPECT_NE(sink.shown()[0].text.find("Скидка(%)"), std::string::npos);
            EXPECT_EQ(entry(f, "DDE:SUMMA")->text().trimmed(), QStringLiteral("292.00"));
            sink.clear();

            // 10 % off: the lines list comes again with the new total.
            percent->setFocus();
            percent->selectAll();
            typeKeys(percent, QStringLiteral("10"));
            QTest::keyClick(percent, Qt::Key_Return);
            // Armed before the button is pressed. Applying 10 % brings up the lines list with
            // every line cut: 292 × 0.9 = 262.80.
            onModal("SaleLines", [&](QWidget* l) {
                activate(l);
                EXPECT_EQ(label(l, "totalSum"), QStringLiteral("262.80"));
                QTest::keyClick(static_cast<ListWindow*>(l)->view(), Qt::Key_Escape);
                closeIfOpen(l);
            });
            discount->setFocus();
            QTest::keyClick(discount, Qt::Key_Space);
            EXPECT_EQ(entry(f, "DDE:SUMMA")->text().trimmed(), QStringLiteral("262.80"));

            // Paid in part.
            auto* paid = entry(f, "DDE:SUMMA1");
            paid->setFocus();
            paid->selectAll();
            // 100 of the 262.80 are paid, and the rest becomes the buyer's debt.
            typeKeys(paid, QStringLiteral("100"));
            QTest::keyClick(paid, Qt::Key_Return);
            zolvar::test::snapshot(f, "sales_header_form");
            // Esc is ignored while lines exist, so the sale is saved with Return on OK.
            QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Escape);
            EXPECT_TRUE(f->isVisible()) << "lines were entered: only OK leaves";
            form->okButton()->setFocus();
            QTest::keyClick(form->okButton(), Qt::Key_Return);
            closeIfOpen(f);
        });
        QTest::keyClick(list->view(), Qt::Key_Insert);
        // The list totals for its one sale: 262.80 due, 100 paid, 262.80 − 100 = 162.80 owed.
        EXPECT_EQ(label(list, "count"), QStringLiteral("1"));
        EXPECT_EQ(label(list, "totalDue"), QStringLiteral("262.80"));
        EXPECT_EQ(label(list, "totalPaid"), QStringLiteral("100.00"));
        EXPECT_EQ(label(list, "totalOwed"), QStringLiteral("162.80"));
        EXPECT_EQ(label(list, "templateName"), QString()) << "factou01 is not in the template list";
        // "Долг" for the buyer of the highlighted sale.
        QTest::keyClick(list->view(), Qt::Key_Home);
        auto* debt = list->findChild<QPushButton*>(QStringLiteral("debt"));
        debt->setFocus();
        // Debt works out the balance of the highlighted sale's buyer, which is checked against the
        // core below.
        QTest::keyClick(debt, Qt::Key_Space);
        auto* print = list->findChild<QPushButton*>(QStringLiteral("print"));
        print->setFocus();
        // Print fills the template for the highlighted sale and hands the report to the viewer
        // installed above.
        QTest::keyClick(print, Qt::Key_Space);
        zolvar::test::snapshot(list, "sales_list");
        checked = true;
        list->closeButton()->click();
    });
    // Triggering the menu action opens the sale list, which the handler above answers.
    salesAction.trigger();
    EXPECT_TRUE(checked);

    // The invoice reached the viewer: buyer, both lines at the discounted prices, the total.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_NE(printed[0].find("Иванов"), std::string::npos) << printed[0];
    EXPECT_NE(printed[1].find("Сыр"), std::string::npos) << printed[1];
    EXPECT_NE(printed[1].find("208.80"), std::string::npos) << printed[1];
    EXPECT_NE(printed[2].find("54.00"), std::string::npos) << printed[2];
    EXPECT_NE(printed[3].find("262.80"), std::string::npos) << printed[3];

    const auto h = header(1);
    ASSERT_TRUE(h);
    // The buyer picked by keyboard is Иванов, client 2.
    EXPECT_EQ(h->PRV_IDX, 2);
    EXPECT_DOUBLE_EQ(h->SUMMA, 262.8);
    EXPECT_DOUBLE_EQ(h->SUMMA1, 100);
    // Butter is untouched, cheese is 40 − 29 = 11 and bread 30 − 20 = 10.
    EXPECT_EQ(stock(), (std::map<std::string, double>{{"Масло", 20}, {"Сыр", 11}, {"Хлеб", 10}}));
    // The buyer owes the unpaid part: "Долг" computed it, and the core computes the same.
    const auto buyer = [&] {
        // Reads Иванов's client record by KEY_NAME_IDX. A failed get is reported, and the record
        // is still returned.
        auto& t = store->open<store::PRIVAT>();
        store::PRIVAT r{};
        r.NAME_IDX = 2;
        EXPECT_EQ(t.file().get(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"), &r), 0);
        return r;
    };
    // The balance left by the Debt button is 262.80 − 100 = 162.80, compared as an Amount.
    EXPECT_EQ(money::balanceOf(buyer()), runtime::Amount::fromReal(162.8));
    // Recomputing the debts for this buyer's name returns 1 here and leaves the same balance.
    ASSERT_EQ(money::computeDebts(*store, cp::fromUtf8("Иванов")), 1);
    EXPECT_EQ(money::balanceOf(buyer()), runtime::Amount::fromReal(162.8));
    const StockReconciliation rec = reconcileStock(*store);
    EXPECT_EQ(rec.error, 0);
    EXPECT_TRUE(rec.differences.empty());
    // No message at all was shown after the discount refusal was cleared.
    EXPECT_TRUE(sink.shown().empty());
}

// engineName names each instance after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, SaleWindowsOnEngines,
                         ::testing::Values(zolvar::test::Engine::Sqlite, zolvar::test::Engine::Server),
                         zolvar::test::engineName);

TEST_F(SaleWindowsTest, HiddenDocumentsShowOnlyOnTheSearchTabWhenMarked)
{
    // Three sales with notes and no lines. The third is marked with AUTO_D "X", which the tests
    // treat as hidden.
    post(R"({"kind":"sale","DDE:DESCRIPTOR":"Молоко утром","lines":[]})");
    post(R"({"kind":"sale","DDE:DESCRIPTOR":"хлеб","lines":[]})");
    post(R"({"kind":"sale","DDE:DESCRIPTOR":"молоко","DDE:AUTO_D":"X","lines":[]})");
    const struct {
        const char* text;
        int marked; // rows on "Поиск"
    } searches[] = {{"молоко", 2}, {"+", 2}, {"сыр", 0}, {"", 3}};

    onModal("SaleList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        activate(list);
        // The first two tabs, today and all, leave the marked sale out and show 2 of the 3.
        const int shownOnEveryTab[] = {2, 2}; // "Сегодня", "Все"
        for (int tab = 0; tab < 2; ++tab) {
            list->setCurrentTab(tab);
            EXPECT_EQ(list->model()->rowCount(), shownOnEveryTab[tab]) << tab;
            EXPECT_EQ(label(list, "count"), QString::number(shownOnEveryTab[tab]));
        }
        // Each search text is typed in the note search window, and tab 4 then lists its matches,
        // the marked sale included. "молоко" matches two notes whatever the case of their letters,
        // "сыр" matches none, and an empty text lists all 3.
        for (const auto& s : searches) {
            SCOPED_TRACE(s.text);
            onModal("NoteSearch", [&](QWidget* d) {
                activate(d);
                auto* text = d->findChild<QLineEdit*>(QStringLiteral("noteText"));
                text->selectAll();
                typeKeys(text, QString::fromUtf8(s.text));
                // Typing an empty string changes nothing, so the entry is cleared to drop the
                // previous search text.
                if (!*s.text)
                    text->clear();
                if (&s == &searches[0])
                    zolvar::test::snapshot(d, "sales_note_search");
                QTest::keyClick(text, Qt::Key_Return);
            });
            list->setCurrentTab(4);
            EXPECT_EQ(list->model()->rowCount(), s.marked);
            EXPECT_EQ(label(list, "count"), QString::number(s.marked));
            // Back to tab 1 before the next search reopens tab 4.
            list->setCurrentTab(1);
        }
        // The last search was empty, and the session holds the last text typed.
        EXPECT_EQ(session->noteSearchText, "") << "the text is kept for the run";
        list->closeButton()->click();
    });
    openSaleList(*session, nullptr);
}

TEST_F(SaleWindowsTest, HeaderRefusesASaleWithoutBuyerAndTheDeleteOfOneWithLines)
{
    // 3 cheese come in and a sale takes 5, so the stock is allowed to fall below zero.
    post(R"({"kind":"receipt","IIN:PRV_IDX":2,"lines":[{"INC:NAME":"Сыр","INC:PRICE":5,"INC:PRICE1":8,"INC:CALC":3}]})");
    post(R"({"kind":"sale","DDE:PRV_IDX":2,"lines":[{"DEC:NAME":"Сыр","DEC:PRICE_IN":5,"DEC:PRICE_OUT":8,"DEC:CALC":5}]})");
    EXPECT_EQ(stock()["Сыр"], -2) << "selling 5 from 3";

    // A sale with lines is not deleted.
    auto& t = store->open<store::DDECRASE>();
    // Loads sale 1 into the header buffer, from which the Delete request below takes its sale.
    t.rec().DOCID = 1;
    ASSERT_EQ(t.file().get(store::DDECRASE::layout().keyIndex("KEY_DOCID"), t.buffer()), 0);
    onModal("SaleHeaderForm", [&](QWidget* f) {
        activate(f);
        sink.clear();
        static_cast<FormWindow*>(f)->okButton()->click();
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].text, "Сначала нужно удалить список товара");
        EXPECT_TRUE(f->isVisible());
        static_cast<FormWindow*>(f)->cancelButton()->click();
        closeIfOpen(f);
    });
    // The refused delete ends Cancelled, and the header stays.
    EXPECT_EQ(runSaleHeaderForm(*session, nullptr, Request::Delete), Response::Cancelled);
    EXPECT_TRUE(header(1));

    // Without the client "ПРОЧИЕ" a new sale has no buyer, and OK says so.
    auto& clientsTable = store->open<store::PRIVAT>();
    // Erases client 1, so no default buyer can be found, and then clears the buffer so no client
    // is current.
    clientsTable.rec().NAME_IDX = 1;
    ASSERT_EQ(clientsTable.file().get(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"), clientsTable.buffer()), 0);
    ASSERT_EQ(clientsTable.file().erase(), 0);
    clientsTable.clearBuffer();
    onModal("SaleHeaderForm", [&](QWidget* f) {
        activate(f);
        // Sale 1 exists, so the new sale is number 2, and its buyer is empty.
        EXPECT_EQ(entry(f, "DDE:DOCNUMBER")->text(), QStringLiteral("2"));
        EXPECT_TRUE(f->findChild<QLineEdit*>(QStringLiteral("buyer"))->text().isEmpty());
        sink.clear();
        static_cast<FormWindow*>(f)->okButton()->click();
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].text, "Поле Покупатель обязательно для заполнения");
        EXPECT_TRUE(f->isVisible());
        static_cast<FormWindow*>(f)->cancelButton()->click();
        closeIfOpen(f);
    });
    EXPECT_EQ(runSaleHeaderForm(*session, nullptr, Request::Insert), Response::Cancelled);
    // A cancelled insert stores no header under the number it showed.
    EXPECT_FALSE(header(2)) << "the reserved number went back";
}

TEST_F(SaleWindowsTest, MarkedStockRowsComeOnceAsLinesAndTheAnonymousBuyerPaysInFull)
{
    post(R"({"kind":"receipt","IIN:PRV_IDX":2,"lines":[
        {"INC:NAME":"Сыр","INC:PRICE":5,"INC:PRICE1":8,"INC:CALC":10},
        {"INC:NAME":"Хлеб","INC:PRICE":2,"INC:PRICE1":3,"INC:CALC":5},
        {"INC:NAME":"Масло","INC:PRICE":10,"INC:PRICE1":14,"INC:CALC":3}]})");
    // Marks every stock row except butter by setting DATE to 1 and writing the row back. The
    // addMarked button turns marked rows into sale lines.
    auto& stockTable = store->open<store::VINAP>();
    store::VINAP r{};
    stockTable.file().setBefore(-1);
    while (stockTable.file().next(&r) == 0) {
        if (r.NAME.utf8() == "Масло")
            continue;
        r.DATE = 1; // marked
        ASSERT_EQ(stockTable.file().put(&r), 0);
    }

    onModal("SaleHeaderForm", [&](QWidget* f) {
        activate(f);
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("buyer"))->text(), QStringLiteral("ПРОЧИЕ"));
        onModal("SaleLines", [&](QWidget* l) {
            auto* lines = static_cast<ListWindow*>(l);
            activate(l);
            auto* addMarked = l->findChild<QPushButton*>(QStringLiteral("addMarked"));
            auto* quick = l->findChild<QCheckBox*>(QStringLiteral("quickQuantity"));
            EXPECT_FALSE(quick->isChecked());
            addMarked->setFocus();
            QTest::keyClick(addMarked, Qt::Key_Space);
            // One line is added for each marked row, cheese and bread, and adding them ticks quick
            // quantity.
            EXPECT_EQ(lines->model()->rowCount(), 2);
            EXPECT_TRUE(quick->isChecked());
            // A second press adds nothing, because the first one cleared the marks.
            QTest::keyClick(addMarked, Qt::Key_Space); // the marks are gone: nothing more
            EXPECT_EQ(lines->model()->rowCount(), 2);

            // Cheese, first by name: 4 in the quick window.
            onModal("QuickQuantity", [&](QWidget* q) {
                activate(q);
                EXPECT_EQ(entry(q, "DEC:NAME")->text().trimmed(), QStringLiteral("Сыр"));
                auto* calc = entry(q, "DEC:CALC");
                EXPECT_EQ(q->focusWidget(), calc);
                calc->selectAll();
                typeKeys(calc, QStringLiteral("4"));
                enterThrough(q);
            });
            // With quick quantity ticked, Return on a row opens the QuickQuantity window armed
            // above. Cheese is the first row by name.
            lines->view()->setFocus();
            QTest::keyClick(lines->view(), Qt::Key_Home);
            QTest::keyClick(lines->view(), Qt::Key_Return);
            // 4 cheese at 8 make 32, and the bread line adds nothing to the sum.
            EXPECT_EQ(label(l, "totalSum"), QStringLiteral("32.00"));
            lines->closeButton()->click();
        });
        f->findChild<QPushButton*>(QStringLiteral("linesButton"))->click();
        auto* paid = entry(f, "DDE:SUMMA1");
        // The paid amount starts at the amount due.
        EXPECT_EQ(paid->text().trimmed(), QStringLiteral("32.00"));
        // Whatever is typed, "ПРОЧИЕ" pays the amount due.
        paid->setFocus();
        paid->selectAll();
        typeKeys(paid, QStringLiteral("10"));
        QTest::keyClick(paid, Qt::Key_Return);
        // The 10 typed above is not kept: the header is stored with 32 paid for the anonymous
        // buyer.
        static_cast<FormWindow*>(f)->okButton()->click();
        closeIfOpen(f);
    });
    EXPECT_EQ(runSaleHeaderForm(*session, nullptr, Request::Insert), Response::Completed);
    const auto h = header(1);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->PRV_IDX, 1);
    EXPECT_EQ(h->SUMMA, 32);
    EXPECT_EQ(h->SUMMA1, 32);
    // Cheese is 10 − 4 = 6, bread stays 5 because its line sold none, and butter stays 3 because
    // it was never marked.
    EXPECT_EQ(stock(), (std::map<std::string, double>{{"Масло", 3}, {"Сыр", 6}, {"Хлеб", 5}}));
    // After the sale, no stock row keeps its mark.
    stockTable.file().setBefore(-1);
    while (stockTable.file().next(&r) == 0)
        EXPECT_EQ(r.DATE, 0) << r.NAME.utf8();
}

TEST_F(SaleWindowsTest, StorekeeperAndMonthDocumentPreferenceShapeTheListAndSelectGivesTheSale)
{
    // The sale is dated 15.03.2026, which is also the period end set in every case.
    const std::int32_t end = runtime::makeDate(2026, 3, 15);
    post(R"({"kind":"sale","DDE:DATE":)" + std::to_string(end) + R"(,"lines":[]})");
    const struct {
        bool storekeeper, monthDocuments;
        int tabs;
    } cases[] = {{false, false, 5}, {false, true, 5}, {true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storekeeper << c.monthDocuments);
        // Reset in every round, because a storekeeper's list moves the working date.
        session->workDate = kWorkDate;
        session->storekeeper = c.storekeeper;
        session->monthDocuments = c.monthDocuments;
        session->periodEnd = end;
        onModal("SaleList", [&](QWidget* w) {
            auto* list = static_cast<ListWindow*>(w);
            activate(list);
            EXPECT_EQ(list->tabBar()->count(), c.tabs);
            EXPECT_EQ(list->findChild<QPushButton*>(QStringLiteral("editor"))->isVisibleTo(list), !c.storekeeper);
            EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("period"))->isVisibleTo(list), !c.storekeeper);
            EXPECT_EQ(list->findChild<QCheckBox*>(QStringLiteral("monthDocument"))->isVisibleTo(list), c.monthDocuments);
            // Other users open on today's tab, where the sale dated 15.03 does not show, so tab 1
            // is chosen.
            if (!c.storekeeper)
                list->setCurrentTab(1); // "Все"
            EXPECT_EQ(list->model()->rowCount(), 1) << "a storekeeper's list opens on the period end";
            QTest::keyClick(list->view(), Qt::Key_Return);
            closeIfOpen(w);
        });
        std::optional<store::DDECRASE> chosen;
        EXPECT_EQ(openSaleList(*session, nullptr, Request::Select, &chosen), Response::Completed);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->DOCID, 1);
        // Only the storekeeper's list moves the working date to the period end.
        EXPECT_EQ(session->workDate, c.storekeeper ? end : kWorkDate);
    }
}

} // namespace
} // namespace zolvar::documents::ui::test

namespace zolvar::documents::ui::test {

// The line form's group filter and VAT rate, picked from their lists (with units allowed): the
// group shows and a cancelled pick clears it; the rate shows and its letter is saved in
// character 6 of the unit beside the unit typed.
TEST_F(SaleWindowsTest, TheLineFormPicksTheGroupFilterAndTheVatRate)
{
    // A cheese stock row for the line form to pick, and sale 1 for the new line to join.
    post(R"({"kind":"receipt","IIN:PRV_IDX":2,"lines":[{"INC:NAME":"Сыр","INC:PRICE":5,"INC:PRICE1":8,"INC:CALC":3}]})");
    post(R"({"kind":"sale","DDE:PRV_IDX":2,"lines":[{"DEC:NAME":"Сыр","DEC:PRICE_IN":5,"DEC:PRICE_OUT":8,"DEC:CALC":1}]})");
    // One group and one VAT rate, letter B at 20, so each pick list has a single row to take.
    auto& groups = store->open<store::LSTTYPES>();
    groups.clearBuffer();
    groups.rec().NAME.setUtf8("Молочные");
    groups.rec().GROUP_ID = 4;
    ASSERT_EQ(groups.file().add(groups.buffer()), 0);
    auto& rates = store->open<store::NDS>();
    rates.clearBuffer();
    rates.rec().LETTER.setUtf8("B");
    rates.rec().NDS = 20;
    ASSERT_EQ(rates.file().add(rates.buffer()), 0);
    session->unitsAllowed = true;
    auto& headers = store->open<store::DDECRASE>();
    headers.rec().DOCID = 1;
    // Loads sale 1 into the header buffer, from which runSaleLineForm takes the document for the
    // new line.
    ASSERT_EQ(headers.file().get(store::DDECRASE::layout().keyIndex("KEY_DOCID"), headers.buffer()), 0);

    auto pickFirst = [](QWidget* l) {
        activate(l);
        QTest::keyClick(static_cast<ListWindow*>(l)->view(), Qt::Key_Return);
        closeIfOpen(l);
    };
    // Row 0 is the only stock row, cheese.
    lineFromStock(0, [&](QWidget* lf) {
        auto* groupFilter = lf->findChild<QLineEdit*>(QStringLiteral("groupFilter"));
        onModal("PickList", pickFirst);
        // The group pick list answers with its only row, Молочные.
        lf->findChild<QPushButton*>(QStringLiteral("groupButton"))->click();
        EXPECT_EQ(groupFilter->text(), QStringLiteral("Молочные"));
        onModal("PickList", [](QWidget* l) {
            activate(l);
            QTest::keyClick(static_cast<ListWindow*>(l)->view(), Qt::Key_Escape);
            closeIfOpen(l);
        });
        // Cancelling the second pick empties the filter.
        lf->findChild<QPushButton*>(QStringLiteral("groupButton"))->click();
        EXPECT_TRUE(groupFilter->text().isEmpty()) << "a cancelled pick means every group";

        onModal("VatList", pickFirst);
        lf->findChild<QPushButton*>(QStringLiteral("vatButton"))->click();
        // The rate's percentage is shown, formatted with two decimals.
        EXPECT_EQ(lf->findChild<QLabel*>(QStringLiteral("vat"))->text().trimmed(), QStringLiteral("20.00"));
        auto* unit = lf->findChild<QLineEdit*>(QStringLiteral("unit"));
        unit->setFocus();
        typeKeys(unit, QStringLiteral("кг"));
        static_cast<FormWindow*>(lf)->okButton()->click();
        closeIfOpen(lf);
    });
    // The insert opens the line form, which opens the stock list answered by lineFromStock, and OK
    // saves the line.
    EXPECT_EQ(runSaleLineForm(*session, nullptr, Request::Insert), Response::Completed);
    // The saved line is read from the DECRASE table buffer once the form has ended.
    const store::DECRASE saved = store->table<store::DECRASE>().rec();
    EXPECT_EQ(saved.NAME.utf8(), "Сыр");
    // UNIT in cp1251 holds the typed unit padded to five characters, with the rate letter as the
    // sixth: "кг", three spaces, "B".
    EXPECT_EQ(platform::cp1251::toUtf8(saved.UNIT.raw()), "кг   B");
}

} // namespace zolvar::documents::ui::test

namespace zolvar::documents::ui::test {

// Ctrl+' copies the field under the cursor from the header and the line saved last.
TEST_F(SaleWindowsTest, CtrlQuoteCopiesTheFieldFromTheLastHeaderAndLine)
{
    post(R"({"kind":"receipt","IIN:PRV_IDX":2,"lines":[{"INC:NAME":"Сыр","INC:PRICE":5,"INC:PRICE1":8,"INC:CALC":3}]})");
    // Only DOCUMENT is set on the remembered header. The fixture clears the form ditto memory in
    // SetUp, so every test starts without remembered fields.
    store::DDECRASE lastHeader{};
    lastHeader.DOCUMENT.setUtf8("Накл 5");
    session->lastSaleHeader = lastHeader;
    onModal("SaleHeaderForm", [&](QWidget* f) {
        activate(f);
        auto* document = entry(f, "DDE:DOCUMENT");
        document->setFocus();
        // Ctrl+' in the document entry copies that field from the session's last sale header.
        QTest::keyClick(document, Qt::Key_Apostrophe, Qt::ControlModifier);
        EXPECT_EQ(document->text().trimmed(), QStringLiteral("Накл 5"));
        static_cast<FormWindow*>(f)->cancelButton()->click();
        closeIfOpen(f);
    });
    // The form is cancelled, so nothing is stored.
    EXPECT_EQ(runSaleHeaderForm(*session, nullptr, Request::Insert), Response::Cancelled);

    SaleLineDitto lastLine;
    // Only PRICE is set on the remembered line, and that is the field copied below.
    lastLine.line.PRICE = 9.5;
    session->lastSaleLine = lastLine;
    auto& headers = store->open<store::DDECRASE>();
    headers.clearBuffer();
    // The header buffer is cleared and given DOCID 7, for which no sale is stored. The line form
    // is cancelled anyway.
    headers.rec().DOCID = 7;
    lineFromStock(0, [&](QWidget* lf) {
        auto* price = entry(lf, "DEC:PRICE");
        price->setFocus();
        QTest::keyClick(price, Qt::Key_Apostrophe, Qt::ControlModifier);
        // The copied 9.5 is shown with two decimals.
        EXPECT_EQ(price->text().trimmed(), QStringLiteral("9.50"));
        static_cast<FormWindow*>(lf)->cancelButton()->click();
        closeIfOpen(lf);
    });
    EXPECT_EQ(runSaleLineForm(*session, nullptr, Request::Insert), Response::Cancelled);
}

} // namespace zolvar::documents::ui::test

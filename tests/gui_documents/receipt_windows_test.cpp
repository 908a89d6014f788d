// The receipt windows on the offscreen platform over real table files: a receipt driven end to
// end by keyboard (supplier, three lines — one from stock —, a quantity changed, a line
// deleted, OK) checked against the stock and the reconciliation of the stock with the
// documents; the header form's rules; two workstations numbering at once.

#include "document_windows_fixture.h"

#include "documents/document_import.h"
#include "documents/stock_reconciliation.h"
#include "documents/ui/document_session.h"
#include "documents/ui/receipt_windows.h"
#include "goods/goods_context.h"
#include "goods/ui/goods_session.h"
#include "money/ui/clients_session.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"
#include "widgets/value_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "support_gui/modal.h"
#include "support_gui/window_input.h"
#include "support_gui/snapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>

namespace zolvar::documents::ui::test {
namespace {

using widgets::FormWindow;
using widgets::ListWindow;
using widgets::PictureEdit;
using zolvar::test::onModal;
using zolvar::test::typeKeys;
using zolvar::test::activate;
using zolvar::test::enterThrough;
using zolvar::test::closeIfOpen;
using zolvar::test::entry;

// Adds the two clients the receipt tests pick as suppliers, a helper that writes goods catalogue
// cards, and two read-back helpers for receipt lines and headers, all on top of the shared
// fixture.
class ReceiptWindowsTest : public DocumentWindowsTest {
protected:
    void SetUp() override
    {
        // The shared setup must run first, because it opens the store and the sessions that
        // client() writes through.
        DocumentWindowsTest::SetUp();
        // Index 1 is the supplier the keyboard test reaches with Home in the clients list, since
        // it comes first by name, and the index the saved header and lines are expected to carry.
        client(1, "Агроснаб");
        // client() leaves the last added client in the PRIVAT buffer, and the header form takes a
        // current client as its default supplier, so the next line clears that buffer.
        client(2, "Иванов");
        store->open<store::PRIVAT>().clearBuffer(); // no current client
    }

    // Adds one goods catalogue card. The keyboard test passes 1200 in CALC2 and reads it as 12
    // pieces a package, so 2 packages and 5 pieces give 29. The add must return 0 or the test
    // stops here.
    void card(std::int32_t id, const char* name, double price, double price1, double price2, std::int16_t calc2)
    {
        auto& t = store->open<store::ASSORT>();
        t.clearBuffer();
        t.rec().ASSID = id;
        t.rec().NAME.setUtf8(name);
        t.rec().GROUP.setUtf8("Продукты");
        t.rec().PRICE = price;
        t.rec().PRICE1 = price1;
        t.rec().PRICE2 = price2;
        t.rec().CALC2 = calc2;
        ASSERT_EQ(t.file().add(t.buffer()), 0);
    }
    // Collects the lines of one receipt by walking the whole INCRASE table and keeping the rows
    // whose DOCID matches. The result is in the table's walking order, not in the order the lines
    // were entered.
    std::vector<store::INCRASE> lines(std::int32_t docId)
    {
        std::vector<store::INCRASE> out;
        auto& t = store->open<store::INCRASE>();
        store::INCRASE r{};
        // Set before the first row, as the fixture's stock() does, so that the loop below reads
        // every row.
        t.file().setBefore(-1);
        while (t.file().next(&r) == 0)
            if (r.DOCID == docId)
                out.push_back(r);
        return out;
    }
    // Reads one receipt header through the KEY_DOCID index. Any nonzero status from get() gives
    // nullopt, which the tests use to check that a cancelled form stored no header.
    std::optional<store::IINCRASE> header(std::int32_t docId)
    {
        auto& t = store->open<store::IINCRASE>();
        store::IINCRASE r{};
        r.DOCID = docId;
        if (t.file().get(store::IINCRASE::layout().keyIndex("KEY_DOCID"), &r) != 0)
            return std::nullopt;
        return r;
    }
};

// The first receipt is posted directly. That makes the keyboard receipt number 2, puts 20 butter
// in stock to pick from, and adds 20 × 10 = 200 to the purchase total of the list.
TEST_F(ReceiptWindowsTest, ReceiptByKeyboardMovesTheStockAsItsDocumentsSay)
{
    card(1, "Сыр", 5, 7, 6, 1200); // 12 pieces a package
    card(2, "Хлеб", 2, 3, 2.5, 0);
    // Butter has no catalogue card, so the third line of the keyboard receipt has to come from the
    // stock list.
    post(R"({"kind":"receipt","IIN:PRV_IDX":2,"lines":[{"INC:NAME":"Масло","INC:PRICE":10,"INC:PRICE1":14,"INC:CALC":20,"wholesale":12}]})");
    ASSERT_EQ(stock()["Масло"], 20);

    // Set only at the very end of the list handler, so a handler that never ran or stopped early
    // fails the check after openReceiptList.
    bool checked = false;
    // Armed before openReceiptList. Each onModal handler runs inside the window it names, so every
    // nested handler below is armed before the key or click that opens its window.
    onModal("ReceiptList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        activate(list);
        onModal("ReceiptHeaderForm", [&](QWidget* f) {
            auto* form = static_cast<FormWindow*>(f);
            activate(f);
            // One receipt already exists, so the next number is 2.
            EXPECT_EQ(entry(f, "IIN:DOCNUMBER")->text(), QStringLiteral("2"));
            EXPECT_EQ(entry(f, "IIN:DATE")->text(), QStringLiteral("05.03.2026"));
            // The return date is the working date plus the default payment delay of 7 days: 05.03
            // + 7 gives 12.03.
            EXPECT_EQ(entry(f, "IIN:DATE_RET")->text(), QStringLiteral("12.03.2026"));
            // The supplier from the clients list, by keyboard.
            onModal("ClientList", [&](QWidget* c) {
                activate(c);
                auto* clientsList = static_cast<ListWindow*>(c);
                // Home, then Return, picks the first client by name, Агроснаб with index 1.
                QTest::keyClick(clientsList->view(), Qt::Key_Home);
                QTest::keyClick(clientsList->view(), Qt::Key_Return);
            });
            auto* choose = f->findChild<QPushButton*>(QStringLiteral("chooseSupplier"));
            // After activation the focus sits on chooseSupplier, so Return on it opens the
            // ClientList armed above.
            EXPECT_EQ(f->focusWidget(), choose);
            QTest::keyClick(choose, Qt::Key_Return);
            EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("supplier"))->text(), QStringLiteral("Агроснаб"));
            auto* linesButton = f->findChild<QPushButton*>(QStringLiteral("linesButton"));
            // Once a supplier is chosen, the form moves the focus to the lines button, possibly on
            // a later event, so the test waits for that.
            EXPECT_TRUE(QTest::qWaitFor([&] { return f->focusWidget() == linesButton; }));

            onModal("ReceiptLines", [&](QWidget* l) {
                auto* linesList = static_cast<ListWindow*>(l);
                activate(l);
                // Each line form of the insert loop opens the catalogue by itself: `catalogue`
                // answers it, then `form` fills the line (armed before the OK that opens it).
                auto nextLine = [&](std::function<void(ListWindow*)> catalogue, std::function<void(QWidget*)> form) {
                    // The catalogue's window is gone once the form has taken its choice.
                    struct Seen {
                        // seen tells that the catalogue opened at all. window is a QPointer and
                        // turns null once the catalogue widget is destroyed. Both together mean
                        // the catalogue has come and gone.
                        bool seen = false;
                        QPointer<QWidget> window;
                    };
                    // Shared between the catalogue handler and the form handler, both of which run
                    // after nextLine has returned.
                    auto answered = std::make_shared<Seen>();
                    // Captures catalogue by value and answered by shared pointer, because the
                    // local names of nextLine are gone by the time the catalogue opens.
                    onModal("GoodsCatalogue", [catalogue, answered](QWidget* g) {
                        activate(g);
                        answered->seen = true;
                        answered->window = g;
                        catalogue(static_cast<ListWindow*>(g));
                        closeIfOpen(g);
                    });
                    // The form handler is kept in a shared_ptr that it captures itself, so it can
                    // arm itself again under the same name. It is set to null after its one real
                    // run, which ends the self-reference.
                    auto onForm = std::make_shared<std::function<void(QWidget*)>>();
                    *onForm = [form, answered, onForm](QWidget* lf) {
                        // The first time the line form is seen, its catalogue has not yet been
                        // answered or is still open. In either case the handler arms itself again
                        // for the next ReceiptLineForm.
                        if (!answered->seen || !answered->window.isNull()) {
                            // Still inside the catalogue's own loop: come back when it has ended.
                            onModal("ReceiptLineForm", *onForm);
                            return;
                        }
                        activate(lf);
                        // The form moves the focus on a deferred event. Processing events first
                        // lets the focus checks in form see it.
                        QCoreApplication::processEvents(); // the form's own deferred focus
                        form(lf);
                        *onForm = nullptr; // break the cycle
                    };
                    onModal("ReceiptLineForm", *onForm);
                };
                // Builds a catalogue answer that goes to the first row (Home) or the last (End)
                // and takes it with Return. Any key other than End means Home.
                auto pickRow = [](int key) {
                    return [key](ListWindow* g) {
                        QTest::keyClick(g->view(), key == Qt::Key_End ? Qt::Key_End : Qt::Key_Home);
                        QTest::keyClick(g->view(), Qt::Key_Return);
                    };
                };
                auto noGoods = [](ListWindow* g) { QTest::keyClick(g->view(), Qt::Key_Escape); };
                // 1: cheese from the catalogue, 2 packages of 12 and 5 pieces.
                nextLine(pickRow(Qt::Key_Home), [&](QWidget* lf) {
                    // Cheese is the first card by name, so Home chose it.
                    EXPECT_EQ(entry(lf, "INC:NAME")->text().trimmed(), QStringLiteral("Сыр"));
                    EXPECT_EQ(lf->focusWidget()->objectName(), QStringLiteral("places"));
                    typeKeys(lf->focusWidget(), QStringLiteral("2"));
                    QTest::keyClick(lf->focusWidget(), Qt::Key_Return);
                    // Return in places moves to pieces. The quantity is worked out from both
                    // entries: 2 × 12 + 5 = 29.
                    EXPECT_EQ(lf->focusWidget()->objectName(), QStringLiteral("pieces"));
                    typeKeys(lf->focusWidget(), QStringLiteral("5"));
                    QTest::keyClick(lf->focusWidget(), Qt::Key_Return);
                    EXPECT_EQ(entry(lf, "INC:CALC")->text().trimmed(), QStringLiteral("29.00"));
                    // 29 at the card's purchase price of 5 give 145.
                    EXPECT_EQ(entry(lf, "INC:SUMMA")->text().trimmed(), QStringLiteral("145.00"));
                    // 2: bread, 10 pieces (the card has no package size: 1 piece).
                    nextLine(pickRow(Qt::Key_End), [&](QWidget* lf2) {
                        // Bread is the last card by name, reached with End. Its card has no
                        // package size, so 10 typed in places count as 10 pieces.
                        EXPECT_EQ(lf2->focusWidget()->objectName(), QStringLiteral("places"));
                        typeKeys(lf2->focusWidget(), QStringLiteral("10"));
                        // 3: no card; butter from the stock, 3 more.
                        nextLine(noGoods, [&](QWidget* lf3) {
                            // Armed inside the third form's handler, before the stock button opens
                            // the list. Home takes the first stock row, butter.
                            onModal("StockList", [&](QWidget* st) {
                                activate(st);
                                QTest::keyClick(static_cast<ListWindow*>(st)->view(), Qt::Key_Home);
                                QTest::keyClick(static_cast<ListWindow*>(st)->view(), Qt::Key_Return);
                                closeIfOpen(st);
                            });
                            auto* fromStock = lf3->findChild<QPushButton*>(QStringLiteral("stockButton"));
                            // Space on a focused button presses it, just as a click would.
                            fromStock->setFocus();
                            QTest::keyClick(fromStock, Qt::Key_Space); // a button beside an entry
                            // After the stock list closes, the focus comes back to the form.
                            // Processing events lets the deferred move to places happen before the
                            // checks.
                            activate(lf3);
                            QCoreApplication::processEvents(); // the cursor to the places
                            EXPECT_EQ(entry(lf3, "INC:NAME")->text().trimmed(), QStringLiteral("Масло"));
                            // The wholesale price comes from the butter stock row, which was
                            // posted with wholesale 12.
                            EXPECT_EQ(lf3->findChild<QLineEdit*>(QStringLiteral("wholesale"))->text().trimmed(),
                                      QStringLiteral("12.00"));
                            EXPECT_EQ(lf3->focusWidget()->objectName(), QStringLiteral("places"));
                            typeKeys(lf3->focusWidget(), QStringLiteral("3"));
                            // 4: nothing more: the form is left with Esc.
                            nextLine(noGoods, [](QWidget* lf4) {
                                QTest::keyClick(lf4->focusWidget() ? lf4->focusWidget() : lf4, Qt::Key_Escape);
                                closeIfOpen(lf4);
                            });
                            // Each line handler arms the next line before it finishes its own
                            // form. Finishing makes the insert loop open the next line form, so
                            // the handlers nest one inside another.
                            enterThrough(lf3);
                        });
                        enterThrough(lf2);
                    });
                    enterThrough(lf);
                });
                // Insert starts the insert loop. The nested handlers answer its four forms, and
                // the fourth, left with Esc, ends the loop with three rows.
                QTest::keyClick(linesList->view(), Qt::Key_Insert);
                ASSERT_EQ(linesList->model()->rowCount(), 3);
                // Each saved line moves the stock at once: cheese 0 + 29, bread 0 + 10, butter 20
                // + 3.
                EXPECT_EQ(stock()["Сыр"], 29);
                EXPECT_EQ(stock()["Хлеб"], 10);
                EXPECT_EQ(stock()["Масло"], 23);

                // Bread from 10 to 7: the row loses 3.
                onModal("ReceiptLineForm", [&](QWidget* lf) {
                    // Armed before the Return on the bread row below. The quantity entry is
                    // refilled with 7 and the form is saved.
                    activate(lf);
                    auto* calc = entry(lf, "INC:CALC");
                    calc->setFocus();
                    calc->selectAll();
                    typeKeys(calc, QStringLiteral("7"));
                    zolvar::test::snapshot(lf, "receipt_line_form");
                    enterThrough(lf);
                });
                linesList->view()->setFocus();
                QTest::keyClick(linesList->view(), Qt::Key_Home);
                // Steps down from the first row until the current record is bread. The three rows
                // bound the search.
                for (int row = 0; row < 3; ++row) {
                    if (static_cast<const store::INCRASE*>(linesList->model()->record(linesList->currentRow()))->NAME.utf8() == "Хлеб")
                        break;
                    QTest::keyClick(linesList->view(), Qt::Key_Down);
                }
                QTest::keyClick(linesList->view(), Qt::Key_Return);
                // Changing a saved line moves the stock by the difference: going from 10 to 7
                // takes 3 away.
                EXPECT_EQ(stock()["Хлеб"], 7);

                // The cheese line deleted: its 29 leave the stock, which beeps once at zero.
                onModal("ReceiptLineForm", [&](QWidget* lf) {
                    // Opened in delete mode by the Delete key below. The sink is scripted to
                    // answer Yes to the confirmation before OK is pressed.
                    activate(lf);
                    sink.script({store::Button::Yes});
                    QTest::keyClick(static_cast<FormWindow*>(lf)->okButton(), Qt::Key_Return);
                    closeIfOpen(lf);
                });
                QTest::keyClick(linesList->view(), Qt::Key_Home);
                for (int row = 0; row < 3; ++row) {
                    if (static_cast<const store::INCRASE*>(linesList->model()->record(linesList->currentRow()))->NAME.utf8() == "Сыр")
                        break;
                    QTest::keyClick(linesList->view(), Qt::Key_Down);
                }
                // Cleared so that only the beeps caused by this delete are counted.
                beeps.beeps.clear();
                QTest::keyClick(linesList->view(), Qt::Key_Delete);
                EXPECT_EQ(stock()["Сыр"], 0);
                EXPECT_EQ(beeps.beeps, std::vector<int>{1});
                EXPECT_EQ(linesList->model()->rowCount(), 2);
                // What remains of the purchase: bread 7 × 2 = 14 plus butter 3 × 10 = 30, which
                // gives 44.
                EXPECT_EQ(linesList->findChild<QLabel*>(QStringLiteral("totalPurchase"))->text(), QStringLiteral("44.00"));
                zolvar::test::snapshot(linesList, "receipt_lines");
                QTest::keyClick(linesList->view(), Qt::Key_Escape);
                closeIfOpen(l);
            });
            // Return on the lines button opens the ReceiptLines list armed above. When that list
            // closes, the header totals are taken from the remaining lines.
            QTest::keyClick(linesButton, Qt::Key_Return);
            EXPECT_EQ(entry(f, "IIN:SUMMA")->text().trimmed(), QStringLiteral("44.00"));
            // The retail total uses PRICE1: bread 7 × 3 = 21 plus butter 3 × 14 = 42, which gives
            // 63.
            EXPECT_EQ(entry(f, "IIN:SUMMA1")->text().trimmed(), QStringLiteral("63.00"));
            zolvar::test::snapshot(f, "receipt_header_form");
            // The lines have moved the stock: no way out but OK.
            EXPECT_FALSE(form->cancelButton()->isEnabled());
            // Esc does not close the form once lines have moved the stock. The focus widget may be
            // null, and then the key goes to the form itself.
            QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Escape);
            EXPECT_TRUE(f->isVisible());
            // Only OK leaves the form here, saving the header with the totals above.
            form->okButton()->click();
            closeIfOpen(f);
        });
        // Insert opens the header form for a new receipt. The list then counts 2 receipts and 200
        // + 44 = 244 of purchase.
        QTest::keyClick(list->view(), Qt::Key_Insert);
        EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("count"))->text(), QStringLiteral("2"));
        EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("totalPurchase"))->text(), QStringLiteral("244.00"));
        zolvar::test::snapshot(list, "receipts_list");
        checked = true;
        list->closeButton()->click();
    });
    // Runs the whole scenario with no parent window. The handlers armed above answer each window
    // as it opens.
    openReceiptList(*session, nullptr);
    EXPECT_TRUE(checked);

    const auto h = header(2);
    ASSERT_TRUE(h);
    // The supplier picked by keyboard is client index 1.
    EXPECT_EQ(h->PRV_IDX, 1);
    EXPECT_EQ(h->SUMMA, 44);
    EXPECT_EQ(h->SUMMA1, 63);
    const auto saved = lines(2);
    ASSERT_EQ(saved.size(), 2u);
    // Every saved line carries the header's supplier and the working date, and its sum equals
    // price times quantity.
    for (const auto& l : saved) {
        EXPECT_EQ(l.PRV_IDX, 1);
        EXPECT_EQ(l.DATE, kWorkDate);
        EXPECT_EQ(l.SUMMA, l.PRICE * l.CALC);
    }
    // The cheese row stays in the stock table at 0 after its line is gone.
    EXPECT_EQ(stock(), (std::map<std::string, double>{{"Масло", 23}, {"Сыр", 0}, {"Хлеб", 7}}));
    // The reconciliation compares the stock with what the documents say. Error 0 and no
    // differences mean the windows kept the two in step.
    const StockReconciliation rec = reconcileStock(*store);
    EXPECT_EQ(rec.error, 0);
    EXPECT_TRUE(rec.differences.empty());
}

// Each typed date is confirmed with Return. A date outside 2026 is replaced by the working date,
// while the last day of 2026 is kept.
TEST_F(ReceiptWindowsTest, HeaderDateOutsideTheWorkingYearIsReset)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"05.03.2025", "05.03.2026"}, {"31.12.2026", "31.12.2026"}, {"01.01.2027", "05.03.2026"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        onModal("ReceiptHeaderForm", [&](QWidget* f) {
            activate(f);
            auto* date = entry(f, "IIN:DATE");
            date->setFocus();
            date->selectAll();
            typeKeys(date, QString::fromUtf8(c.typed));
            QTest::keyClick(date, Qt::Key_Return);
            EXPECT_EQ(date->text(), QString::fromUtf8(c.shown));
            // Leaving with Esc asks whether to save. The scripted No lets the form close without
            // saving.
            sink.script({store::Button::No}); // "save changes?" No
            QTest::keyClick(f->focusWidget(), Qt::Key_Escape);
            closeIfOpen(f);
        });
        // Each case runs its own insert, which ends Cancelled because of the No.
        EXPECT_EQ(runReceiptHeaderForm(*session, nullptr, Request::Insert), Response::Cancelled);
        EXPECT_FALSE(header(1)); // the reserved number went back
    }
}

// The stored delay is offered as the return date even when it is 0 or 400, and an empty value
// offers 7. After the form, 0 and 400 are written back as 7, while 30 stays.
TEST_F(ReceiptWindowsTest, PaymentDelayIsTakenAndRememberedWithinOneYear)
{
    const struct {
        const char* stored;
        std::int32_t offered;
        long remembered;
    } cases[] = {{"0", 0, 7}, {"400", 400, 7}, {"30", 30, 30}, {"", 7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written before each run, so each case starts from its own stored value.
        store->profile().write("Other", "IncDateReturn", c.stored);
        onModal("ReceiptHeaderForm", [&](QWidget* f) {
            activate(f);
            // Formatted with the picture d6. For 30 days this is 05.03.2026 + 30, that is
            // 04.04.2026.
            EXPECT_EQ(entry(f, "IIN:DATE_RET")->text(),
                      QString::fromStdString(runtime::formatPicture(kWorkDate + c.offered, "d6.")));
            static_cast<FormWindow*>(f)->cancelButton()->click();
            closeIfOpen(f);
        });
        runReceiptHeaderForm(*session, nullptr, Request::Insert);
        // With -1 as the default, a key left unwritten would fail every case.
        EXPECT_EQ(store->profile().readInt("Other", "IncDateReturn", -1), c.remembered);
    }
}

TEST_F(ReceiptWindowsTest, ReceiptWithLinesIsDeletedOnlyOnceItsLinesAreGone)
{
    // Posts a receipt with one line of 4 cheese as document 1, which the delete request below
    // works on.
    post(R"({"kind":"receipt","IIN:PRV_IDX":1,"lines":[{"INC:NAME":"Сыр","INC:PRICE":5,"INC:PRICE1":7,"INC:CALC":4}]})");
    auto& t = store->open<store::IINCRASE>();
    t.rec().DOCID = 1;
    // Loads header 1 into the table buffer, from which the Delete request takes its receipt.
    ASSERT_EQ(t.file().get(store::IINCRASE::layout().keyIndex("KEY_DOCID"), t.buffer()), 0);
    onModal("ReceiptHeaderForm", [&](QWidget* f) {
        auto* form = static_cast<FormWindow*>(f);
        activate(f);
        // The caption shows that the form opened in delete mode.
        EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("caption"))->text(), QStringLiteral("Удаление данных"));
        sink.clear();
        // While lines remain, the first OK is refused with exactly one message, and the form stays
        // open.
        form->okButton()->click();
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].text, "|Сначала нужно удалить список товара[         1]");
        EXPECT_TRUE(f->isVisible());

        // The line goes through its own form, taking its goods out of the stock.
        onModal("ReceiptLines", [&](QWidget* l) {
            activate(l);
            // Armed before Delete in the lines list. The line's form opens in delete mode, the
            // scripted Yes confirms, and its 4 cheese leave the stock.
            onModal("ReceiptLineForm", [&](QWidget* lf) {
                sink.script({store::Button::Yes});
                static_cast<FormWindow*>(lf)->okButton()->click();
                closeIfOpen(lf);
            });
            QTest::keyClick(static_cast<ListWindow*>(l)->view(), Qt::Key_Delete);
            EXPECT_EQ(static_cast<ListWindow*>(l)->model()->rowCount(), 0);
            static_cast<ListWindow*>(l)->closeButton()->click();
        });
        f->findChild<QPushButton*>(QStringLiteral("linesButton"))->click();
        // Deleting lines from a delete-mode header still leaves Cancel enabled.
        EXPECT_TRUE(form->cancelButton()->isEnabled()); // delete mode keeps the way out
        // With no lines left, the second OK asks for confirmation, which is answered Yes, and the
        // header is erased.
        sink.script({store::Button::Yes});
        form->okButton()->click();
        closeIfOpen(f);
    });
    EXPECT_EQ(runReceiptHeaderForm(*session, nullptr, Request::Delete), Response::Completed);
    EXPECT_FALSE(header(1));
    // 4 were posted and 4 taken out.
    EXPECT_EQ(stock()["Сыр"], 0);
}

// A second store on the same directory, with its own sessions, acts as another workstation. Both
// reserve receipt numbers in the same tables.
TEST_F(ReceiptWindowsTest, TwoWorkstationsNumberTheirReceiptsApart)
{
    store::RecordingMessageSink sink2;
    store::DataStore store2(dir.path(), sink2, wait);
    store2.loadSettings();
    store2.setYear(2026);
    goods::GoodsContext goods2;
    goods::ui::GoodsSession goodsSession2(store2, goods2);
    money::ui::ClientsSession clients2(store2);
    // Only the date and the year are set on this session, since its form is only opened and
    // cancelled.
    DocumentSession session2(store2, goodsSession2, clients2);
    session2.workDate = kWorkDate;
    session2.workYear = 2026;
    // The current client is the default supplier.
    store->open<store::PRIVAT>().rec().NAME.setUtf8("Агроснаб");

    onModal("ReceiptHeaderForm", [&](QWidget* f) {
        activate(f);
        // Number 1 is reserved while this form is open.
        EXPECT_EQ(entry(f, "IIN:DOCNUMBER")->text(), QStringLiteral("1"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("supplier"))->text(), QStringLiteral("Агроснаб"));
        // The other workstation, meanwhile, gets the next number; cancelled, it gives it back.
        onModal("ReceiptHeaderForm", [&](QWidget* f2) {
            // Opened while the first form holds 1, the second workstation gets 2.
            EXPECT_EQ(entry(f2, "IIN:DOCNUMBER")->text(), QStringLiteral("2"));
            static_cast<FormWindow*>(f2)->cancelButton()->click();
            closeIfOpen(f2);
        });
        // The first form is the parent of the second. Cancelled, the second stores no header 2.
        EXPECT_EQ(runReceiptHeaderForm(session2, f, Request::Insert), Response::Cancelled);
        EXPECT_FALSE(header(2));
        static_cast<FormWindow*>(f)->okButton()->click();
        closeIfOpen(f);
    });
    // Only the first form is saved, under number 1 and with the supplier taken from the current
    // client.
    EXPECT_EQ(runReceiptHeaderForm(*session, nullptr, Request::Insert), Response::Completed);
    const auto h = header(1);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->PRV_IDX, 1);
    EXPECT_EQ(h->DOCNUMBER.utf8(), "1");
}

// OK with an empty supplier shows one message and keeps the form open. Only Cancel leaves, and no
// header is stored.
TEST_F(ReceiptWindowsTest, HeaderWithoutSupplierIsRefused)
{
    onModal("ReceiptHeaderForm", [&](QWidget* f) {
        activate(f);
        sink.clear();
        static_cast<FormWindow*>(f)->okButton()->click();
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].text, "|Поле Поставщик обязательно для заполнения");
        EXPECT_TRUE(f->isVisible());
        static_cast<FormWindow*>(f)->cancelButton()->click();
        closeIfOpen(f);
    });
    EXPECT_EQ(runReceiptHeaderForm(*session, nullptr, Request::Insert), Response::Cancelled);
    EXPECT_FALSE(header(1));
}

TEST_F(ReceiptWindowsTest, StorekeeperSeesTodayOnlyAndSelectModeGivesTheReceipt)
{
    // The receipt is dated 15.03.2026, ten days after the working date, and that date is also the
    // end of the period.
    const std::int32_t end = runtime::makeDate(2026, 3, 15);
    post((R"({"kind":"receipt","IIN:PRV_IDX":1,"IIN:DATE":)" + std::to_string(end) +
                 R"(,"lines":[{"INC:NAME":"Сыр","INC:PRICE":5,"INC:PRICE1":7,"INC:CALC":4}]})")
                    .c_str());
    // A storekeeper's list opens on the period end. It moves the working date there and, in select
    // mode, returns the chosen header.
    session->storekeeper = true;
    session->periodEnd = end;
    onModal("ReceiptList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        activate(list);
        // A storekeeper gets one tab and sees neither the editor button nor the period label.
        EXPECT_EQ(list->tabBar()->count(), 1);
        EXPECT_FALSE(list->findChild<QPushButton*>(QStringLiteral("editor"))->isVisibleTo(list));
        EXPECT_FALSE(list->findChild<QLabel*>(QStringLiteral("period"))->isVisibleTo(list));
        EXPECT_EQ(list->model()->rowCount(), 1); // on the moved working date
        // 4 cheese at the retail price of 7 give 28.
        EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("totalRetail"))->text(), QStringLiteral("28.00"));
        // In select mode, Return takes the highlighted receipt and closes the list.
        QTest::keyClick(list->view(), Qt::Key_Return);
        closeIfOpen(w);
    });
    std::optional<store::IINCRASE> chosen;
    // chosen receives the picked header when the list ends Completed.
    EXPECT_EQ(openReceiptList(*session, nullptr, Request::Select, &chosen), Response::Completed);
    EXPECT_EQ(session->workDate, end);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->DOCID, 1);
}

} // namespace
} // namespace zolvar::documents::ui::test

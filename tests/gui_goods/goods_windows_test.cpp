// The goods windows driven as a user drives them, over real table files: a goods card with
// markup, opened again, a stock row taken from it, marked, and every mark cleared again.
//
// With ZOLVAR_SCREENSHOTS set to a directory the test also saves pictures of the catalogue,
// the card form, the stock row form and the stock list there (docs/screenshots are made this
// way).

#include "goods/ui/card_windows.h"
#include "goods/ui/goods_session.h"
#include "goods/ui/reference_windows.h"
#include "goods/ui/stock_windows.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "support_gui/modal.h"
#include "support_gui/window_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace zolvar::goods::ui::test {
namespace {

using widgets::ListWindow;

using zolvar::test::onModal;
using zolvar::test::typeKeys;
using zolvar::test::activate;

/** An entry by its object name, or the entry of a field in a runtime form. */
QLineEdit* entry(QWidget* form, const char* field)
{
    if (auto* e = form->findChild<QLineEdit*>(QString::fromUtf8(field)))
        return e;
    for (auto* e : form->findChildren<widgets::PictureEdit*>())
        if (e->field().name == field)
            return e;
    return nullptr;
}

void type(QWidget* form, const char* field, const QString& text)
{
    auto* e = entry(form, field);
    ASSERT_NE(e, nullptr) << field;
    e->setFocus();
    e->setText(text);
    Q_EMIT e->editingFinished();
}

QString textOf(QWidget* form, const char* field)
{
    auto* e = entry(form, field);
    return e ? e->text() : QStringLiteral("<none>");
}

void click(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

void tap(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

/** Let the event loop run until `done` holds (at most five seconds). */
void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void shoot(QWidget* w, const char* file)
{
    if (const char* dir = std::getenv("ZOLVAR_SCREENSHOTS"))
        w->grab().save(QString::fromUtf8(dir) + QStringLiteral("/") + QString::fromUtf8(file));
}

class GoodsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        session = std::make_unique<GoodsSession>(*store, ctx);
        session->workDate = runtime::makeDate(2008, 3, 15);
        session->unitsAllowed = true;
    }

    std::vector<store::VINAP> stockRows()
    {
        std::vector<store::VINAP> out;
        platform::isam::IsamFile f(store::VINAP::layout());
        auto& t = store->open<store::VINAP>();
        if (f.open(store->hostPath(t).string(), platform::isam::ReadWriteShared, "") != 0)
            return out;
        store::VINAP v{};
        f.setBefore(-1);
        while (f.next(&v) == 0)
            out.push_back(v);
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    GoodsContext ctx;
    std::unique_ptr<GoodsSession> session;
};

TEST_F(GoodsWindowsTest, CardWithMarkupThenAStockRowFromItMarkedAndCleared)
{
    // ---- the catalogue: a new card with markup on
    onModal("GoodsCatalogue", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        click(list, "markup");
        EXPECT_TRUE(ctx.Markup);

        onModal("CardForm", [&](QWidget* form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Добавление новых данных"));
            EXPECT_EQ(textOf(form, "ASS:ASSID"), QStringLiteral("1"));
            type(form, "ASS:NAME", QStringLiteral("Молоко"));
            type(form, "ASS:GROUP", QStringLiteral("Молочные"));
            type(form, "ASS:PRICE", QStringLiteral("10.01"));
            EXPECT_EQ(textOf(form, "ASS:PRICE1"), QStringLiteral("18.10"));
            // Letters typed into a price are refused with a message; nothing is written.
            type(form, "ASS:PRICE2", QStringLiteral("abc"));
            sink.clear();
            click(form, "ok");
            ASSERT_EQ(sink.shown().size(), 1u);
            EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
            EXPECT_TRUE(form->isVisible());
            type(form, "ASS:PRICE2", QStringLiteral("13.02"));
            shoot(form, "goods_card_form.png");
            click(form, "ok");
        });
        list->insertButton()->click();
        ASSERT_EQ(list->model()->rowCount(), 1);
        shoot(list, "goods_catalogue.png");

        // Opened again: the card shows what was saved.
        onModal("CardForm", [&](QWidget* form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Редактирование данных"));
            EXPECT_EQ(textOf(form, "ASS:NAME"), QStringLiteral("Молоко"));
            EXPECT_EQ(textOf(form, "ASS:PRICE1"), QStringLiteral("18.10"));
            click(form, "cancel");
        });
        list->changeButton()->click();
        EXPECT_EQ(list->model()->rowCount(), 1);
        list->closeButton()->click();
    });
    EXPECT_EQ(openGoodsCatalogue(*session, nullptr), Response::Cancelled);
    EXPECT_EQ(ctx.lastGoodsName, platform::cp1251::fromUtf8("Молоко"));

    // ---- the stock list: a row filled from that card starts marked and shows in grey
    onModal("StockList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        onModal("StockRowForm", [&](QWidget* form) {
            onModal("GoodsCatalogue", [&](QWidget* cat) {
                auto* catalogue = static_cast<ListWindow*>(cat);
                catalogue->setCurrentRow(0);
                catalogue->selectButton()->click();
            });
            click(form, "cardButton");
            EXPECT_EQ(textOf(form, "VIN:NAME"), QStringLiteral("Молоко"));
            EXPECT_EQ(textOf(form, "VIN:DATE"), QStringLiteral("1"));
            type(form, "VIN:CALC", QStringLiteral("5"));
            EXPECT_EQ(textOf(form, "VIN:SUMMA1"), QStringLiteral("90.50"));
            shoot(form, "goods_stock_row_form.png");
            click(form, "ok");
        });
        list->insertButton()->click();
        ASSERT_EQ(list->model()->rowCount(), 1);
        const QModelIndex first = list->model()->index(0, 0);
        EXPECT_EQ(list->model()->data(first, Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
        // Highlighted, a marked row has its own colours, not the list's highlight.
        const QColor markedHighlight = list->model()->data(first, widgets::kHighlightRole).value<QColor>();
        ASSERT_TRUE(markedHighlight.isValid());
        EXPECT_NE(markedHighlight, list->view()->palette().color(QPalette::Highlight));
        // Every column is at least as wide as its header text: "Группа" and "Код" are not cut.
        for (int c = 0; c < list->model()->columnCount(); ++c) {
            const QString title = list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_GE(list->view()->columnWidth(c), list->view()->horizontalHeader()->fontMetrics().horizontalAdvance(title))
                << title.toStdString();
        }
        auto* total = w->findChild<QLabel*>(QStringLiteral("totalRetail"));
        ASSERT_NE(total, nullptr);
        waitFor([&] { return total->text() == QStringLiteral("90.50"); });
        EXPECT_EQ(total->text(), QStringLiteral("90.50"));
        shoot(list, "goods_stock_list.png");

        // Shift alone clears the highlighted row's mark, Ctrl alone sets it.
        list->setCurrentRow(0);
        tap(list->view(), Qt::Key_Shift);
        EXPECT_EQ(stockRows().at(0).DATE, 0);
        EXPECT_FALSE(list->model()->data(first, Qt::BackgroundRole).value<QColor>().isValid());
        tap(list->view(), Qt::Key_Control);
        EXPECT_EQ(stockRows().at(0).DATE, 1);

        // The CHECKNO button clears every mark; "Поставить метки" with a blank name sets them.
        click(list, "checkNo");
        EXPECT_EQ(stockRows().at(0).DATE, 0);
        onModal("MarkWindow", [&](QWidget* marks) {
            EXPECT_EQ(textOf(marks, "markText"), QString());
            click(marks, "ok");
        });
        click(list, "checkAll");
        EXPECT_EQ(stockRows().at(0).DATE, 1);
        click(list, "checkNo");
        EXPECT_EQ(stockRows().at(0).DATE, 0);

        // Ctrl+Tab switches the tab; its Ctrl is not "Ctrl alone" and marks nothing.
        const int tab = list->currentTab();
        auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
            QKeyEvent e(type, key, mods);
            QApplication::sendEvent(list->view(), &e);
        };
        send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        send(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        send(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
        send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(list->currentTab(), (tab + 1) % list->tabBar()->count());
        EXPECT_EQ(stockRows().at(0).DATE, 0);
        list->closeButton()->click();
    });
    openStockListFromMainMenu(*session, nullptr);

    const auto rows = stockRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].NAME.utf8(), "Молоко");
    EXPECT_EQ(rows[0].SKLAD.utf8(), "Молочные");
    EXPECT_EQ(rows[0].CALC, 5);
    EXPECT_NEAR(rows[0].PRICE1, 18.1, 1e-9);
    EXPECT_EQ(rows[0].NUMBER, 1);
}

TEST_F(GoodsWindowsTest, WithRoundingOffTheStoredRetailPriceKeepsWhatTheRuleComputed)
{
    ctx.Markup = true;
    ctx.RoundPrice1 = false;
    onModal("GoodsCatalogue", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        onModal("CardForm", [&](QWidget* form) {
            type(form, "ASS:NAME", QStringLiteral("Сахар"));
            type(form, "ASS:GROUP", QStringLiteral("Бакалея"));
            type(form, "ASS:PRICE", QStringLiteral("10.01"));
            // The picture rounds what is shown; the record keeps 10.01 x 1.8.
            EXPECT_EQ(textOf(form, "ASS:PRICE1"), QStringLiteral("18.02"));
            click(form, "ok");
        });
        list->insertButton()->click();
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->model()->index(0, 2).data().toString(), QStringLiteral("18.02"));
        list->closeButton()->click();
    });
    openGoodsCatalogue(*session, nullptr);

    platform::isam::IsamFile f(store::ASSORT::layout());
    ASSERT_EQ(f.open(store->hostPath(store->open<store::ASSORT>()).string(), platform::isam::ReadWriteShared, ""), 0);
    store::ASSORT card{};
    f.setBefore(-1);
    ASSERT_EQ(f.next(&card), 0);
    EXPECT_DOUBLE_EQ(card.PRICE1, 10.01 * 1.8);
    EXPECT_NEAR(card.PRICE1, 18.018, 1e-12);
}

TEST_F(GoodsWindowsTest, NewStockRowWithoutGroupGetsTheNotice)
{
    onModal("StockList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        onModal("StockRowForm", [&](QWidget* form) {
            type(form, "VIN:NAME", QStringLiteral("Хлеб"));
            sink.clear();
            click(form, "ok");
            ASSERT_EQ(sink.shown().size(), 1u);
            EXPECT_EQ(sink.shown()[0].text, "Нужно обязательно заполнить поля:|группа и наименование товара");
            EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
            // A package count of 10 000 is held at 300.
            type(form, "VIN:SKLAD", QStringLiteral("Хлебные"));
            type(form, "packQty", QStringLiteral("10000"));
            EXPECT_EQ(textOf(form, "packQty"), QStringLiteral("300.00"));
            click(form, "ok");
        });
        list->insertButton()->click();
        EXPECT_EQ(list->model()->rowCount(), 1);
        list->closeButton()->click();
    });
    openStockList(*session, nullptr);
    ASSERT_EQ(stockRows().size(), 1u);
    EXPECT_EQ(stockRows()[0].CALC_UNIT, 30000);
}

TEST_F(GoodsWindowsTest, VatIdentifierOutsideTheRangeClosesTheFormWithoutWriting)
{
    onModal("NdsForm", [&](QWidget* form) {
        type(form, "NDS:LETTER", QStringLiteral(":"));
    });
    auto& t = store->open<store::NDS>();
    t.clearBuffer();
    EXPECT_EQ(runVatForm(*session, nullptr, Request::Insert), Response::Cancelled);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].text, "Допустимые значения 0 - 9 или A - Z|Повторите ввод!");
    EXPECT_EQ(t.file().records(), 0);
}

} // namespace
} // namespace zolvar::goods::ui::test

namespace zolvar::goods::ui::test {
namespace {

TEST_F(GoodsWindowsTest, GroupTabShowsTheChosenGroupAndTheListOpensOnTheLastName)
{
    auto& t = store->open<store::VINAP>();
    for (auto [group, name] : {std::pair{"Молочные", "Сыр"}, std::pair{"Хлебные", "Батон"},
                               std::pair{"МОЛОЧНЫЕ", "Кефир"}, std::pair{"Молочные", "Молоко"}}) {
        store::VINAP v{};
        v.SKLAD.setUtf8(group);
        v.NAME.setUtf8(name);
        ASSERT_EQ(t.file().add(&v), 0);
    }
    ctx.Groups.setUtf8("молочные");
    ctx.lastGoodsName = platform::cp1251::fromUtf8("Молоко");
    onModal("StockList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        waitFor([&] { return list->currentRow() == 1; });
        ASSERT_EQ(list->model()->rowCount(), 3);
        auto name = [&](int row) { return static_cast<const store::VINAP*>(list->model()->record(row))->NAME.utf8(); };
        EXPECT_EQ(name(0), "Кефир");
        EXPECT_EQ(name(1), "Молоко");
        EXPECT_EQ(name(2), "Сыр");
        EXPECT_EQ(list->currentRow(), 1);
        list->setCurrentTab(1);
        EXPECT_EQ(list->model()->rowCount(), 4);
        list->closeButton()->click();
    });
    openStockList(*session, nullptr);
}

} // namespace
} // namespace zolvar::goods::ui::test

namespace zolvar::goods::ui::test {
namespace {

TEST_F(GoodsWindowsTest, CountOnACardWithoutPurchasePriceKeepsTheFactorsAndOpensTheSettings)
{
    auto& t = store->open<store::ASSORT>();
    store::ASSORT card{};
    card.ASSID = 1;
    card.NAME.setUtf8("Подарок");
    card.PRICE1 = 50;
    ASSERT_EQ(t.file().add(&card), 0);
    ctx.CTorg = 2.5;
    ctx.COpt = 2;

    onModal("GoodsCatalogue", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        list->setCurrentTab(1);
        list->setCurrentRow(0);
        onModal("PricingSettings", [&](QWidget* settings) {
            // The window reads the settings written by "Считать": the factors stayed.
            EXPECT_EQ(textOf(settings, "ctorg"), QStringLiteral("2.500"));
            EXPECT_EQ(textOf(settings, "copt"), QStringLiteral("2.000"));
            EXPECT_EQ(textOf(settings, "round"), QStringLiteral("0.100"));
            type(settings, "round", QStringLiteral("0.5"));
            click(settings, "exit");
        });
        click(list, "count");
        list->closeButton()->click();
    });
    openGoodsCatalogue(*session, nullptr);
    EXPECT_EQ(store->profile().read("Other", "CTORG"), "2.5");
    EXPECT_EQ(store->profile().read("Other", "COPT"), "2");
    EXPECT_EQ(store->profile().read("Other", "ROUND"), "0.5");
    EXPECT_EQ(store->profile().read("Other", "Valut"), ""); // no rate at all: the lookup found none
    EXPECT_EQ(ctx.Curs, 0);
}

} // namespace
} // namespace zolvar::goods::ui::test

namespace zolvar::goods::ui::test {
namespace {

/** Enter on the focused entry until `field` has the focus (at most 15 times). */
QWidget* enterTo(QWidget* form, const char* field)
{
    for (int i = 0; i < 15; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f && f == entry(form, field))
            return f;
        if (!f)
            return nullptr;
        QTest::keyClick(f, Qt::Key_Return);
    }
    return nullptr;
}

// Keyboard only: Enter moves from entry to entry; "abc" in a price is refused where it is
// typed, naming the field, and stays as typed; the last entry's Enter is OK; a code that is
// already taken brings message 24 and the cursor back to "Код".
TEST_F(GoodsWindowsTest, CardByKeyboardRefusesBadPriceAndReturnsToTheCodeOnADuplicate)
{
    onModal("GoodsCatalogue", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        onModal("CardForm", [&](QWidget* form) {
            activate(form);
            typeKeys(QApplication::focusWidget(), QStringLiteral("Молоко"));
            QWidget* price = enterTo(form, "ASS:PRICE");
            ASSERT_NE(price, nullptr);
            QTest::keyClicks(price, "abc");
            sink.clear();
            QTest::keyClick(price, Qt::Key_Return);
            ASSERT_EQ(sink.shown().size(), 1u);
            EXPECT_NE(sink.shown()[0].text.find("«Цена закупочная»"), std::string::npos) << sink.shown()[0].text;
            EXPECT_NE(sink.shown()[0].text.find("число"), std::string::npos) << sink.shown()[0].text;
            EXPECT_EQ(QApplication::focusWidget(), price) << "the cursor stays in the price";
            EXPECT_EQ(textOf(form, "ASS:PRICE"), QStringLiteral("abc")) << "nothing typed is lost";
            QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(price, "10.01");
            QTest::keyClick(price, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), entry(form, "ASS:PRICE1"));
            // Enter on to the last entry, whose Enter is OK.
            // The keys go to the form's own focus: under load the form may not be the active
            // window yet, and Enter on the list behind it would open a form nobody answers.
            for (int i = 0; i < 15 && form->isVisible(); ++i)
                QTest::keyClick(form->focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(form->isVisible());
            if (form->isVisible())
                static_cast<QDialog*>(form)->done(QDialog::Rejected); // fail, never hang
        });
        list->insertButton()->click();
        ASSERT_EQ(list->model()->rowCount(), 1);

        onModal("CardForm", [&](QWidget* form) {
            activate(form);
            QWidget* name = QApplication::focusWidget();
            typeKeys(name, QStringLiteral("Кефир"));
            QTest::keyClick(name, Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* code = QApplication::focusWidget();
            ASSERT_EQ(code, entry(form, "ASS:ASSID"));
            QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(code, "1");
            QTest::keyClick(code, Qt::Key_Tab);
            sink.clear();
            click(form, "ok");
            ASSERT_EQ(sink.codes(), std::vector<int>{24});
            EXPECT_NE(sink.shown()[0].text.find("ID товара"), std::string::npos);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), entry(form, "ASS:ASSID")) << "back on Код";
            EXPECT_EQ(textOf(form, "ASS:NAME"), QStringLiteral("Кефир"));
            QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(code, "7");
            click(form, "ok");
            EXPECT_FALSE(form->isVisible());
        });
        list->insertButton()->click();
        EXPECT_EQ(list->model()->rowCount(), 2);
        list->closeButton()->click();
    });
    openGoodsCatalogue(*session, nullptr);
    auto& t = store->open<store::ASSORT>();
    EXPECT_EQ(t.file().records(), 2);
}

// A retail price the markup makes too wide for its picture shows as "####"; OK refuses it
// naming "Цена реализации", never the "####", and writes nothing.
TEST_F(GoodsWindowsTest, DerivedPriceTooWideIsNamedAtOk)
{
    ctx.Markup = true;
    onModal("GoodsCatalogue", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        onModal("CardForm", [&](QWidget* form) {
            type(form, "ASS:NAME", QStringLiteral("Золото"));
            type(form, "ASS:PRICE", QStringLiteral("999999999.99"));
            EXPECT_TRUE(textOf(form, "ASS:PRICE1").startsWith(QStringLiteral("###")));
            sink.clear();
            click(form, "ok");
            EXPECT_TRUE(form->isVisible());
            if (!sink.shown().empty()) {
                EXPECT_NE(sink.shown()[0].text.find("«Цена реализации»"), std::string::npos) << sink.shown()[0].text;
                EXPECT_EQ(sink.shown()[0].text.find('#'), std::string::npos) << sink.shown()[0].text;
            }
            EXPECT_EQ(sink.shown().size(), 1u);
            sink.script({store::Button::No});
            click(form, "cancel");
        });
        list->insertButton()->click();
        EXPECT_EQ(list->model()->rowCount(), 0);
        list->closeButton()->click();
    });
    openGoodsCatalogue(*session, nullptr);
}

// Esc on a form with something typed asks message 33 first; Cancel there keeps the form and
// what was typed, No drops it.
TEST_F(GoodsWindowsTest, EscOnANewStockRowAsksBeforeDroppingWhatWasTyped)
{
    onModal("StockList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        onModal("StockRowForm", [&](QWidget* form) {
            activate(form);
            typeKeys(QApplication::focusWidget(), QStringLiteral("Хлеб"));
            sink.script({store::Button::Cancel, store::Button::No});
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_EQ(sink.codes(), std::vector<int>{33});
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(textOf(form, "VIN:NAME"), QStringLiteral("Хлеб"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_EQ(sink.codes(), (std::vector<int>{33, 33}));
            EXPECT_FALSE(form->isVisible());
        });
        list->insertButton()->click();
        EXPECT_EQ(list->model()->rowCount(), 0);
        list->closeButton()->click();
    });
    openStockList(*session, nullptr);
    EXPECT_TRUE(stockRows().empty());
}

} // namespace
} // namespace zolvar::goods::ui::test

// The report buttons of the stock list: "&Остатки" with a recording viewer in place of the
// preview, the switches of the window reaching the report, and no viewer, no button.

#include "goods/ui/goods_session.h"
#include "goods/ui/stock_windows.h"
#include "platform/codepage.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "widgets/list_window.h"
#include "widgets/report_viewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "support_gui/modal.h"

#include <gtest/gtest.h>

namespace zolvar::goods::ui::test {
namespace {

using zolvar::test::onModal;

QAbstractButton* button(QWidget* w, const QString& text)
{
    for (auto* b : w->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Each test gets a fresh data store for 2008 in a temporary directory. The stock table is filled
// with four "Бакалея" goods and one "Чай" item before the stock list opens.
class StockReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        session = std::make_unique<GoodsSession>(*store, ctx);
        auto& t = store->open<store::VINAP>();
        struct R {
            const char* group;
            const char* name;
            double price, price1, qty;
        };
        for (const R& r : {R{"Бакалея", "Гречка", 10, 15, 3}, R{"Бакалея", "Рис", 20, 30, 1},
                           R{"Бакалея", "Соль", 0, 5, 2}, R{"Бакалея", "Сода", 1, 2, 0}, R{"Чай", "Зелёный", 8, 10, 1}}) {
            store::VINAP v{};
            v.SKLAD.setUtf8(r.group);
            v.NAME.setUtf8(r.name);
            v.PRICE = r.price;
            v.PRICE1 = r.price1;
            v.CALC = r.qty;
            // SUMMA1 is stored as the selling price times the quantity, for example 15 × 3 = 45
            // for "Гречка".
            v.SUMMA1 = r.price1 * r.qty;
            ASSERT_EQ(t.file().add(&v), 0);
        }
    }
    // Resets the viewer so that a lambda which captured a finished test's locals is not left
    // installed for later tests.
    void TearDown() override { widgets::setReportViewer({}); }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    GoodsContext ctx;
    std::unique_ptr<GoodsSession> session;
};

TEST_F(StockReportWindowTest, StockButtonHandsTheReportOfTheSwitchesToTheViewer)
{
    // With no viewer installed, both report buttons are expected to be disabled.
    widgets::setReportViewer({});
    onModal("StockList", [&](QWidget* w) {
        EXPECT_FALSE(button(w, QStringLiteral("&Остатки"))->isEnabled());
        EXPECT_FALSE(button(w, QStringLiteral("&Прайс"))->isEnabled());
        static_cast<widgets::ListWindow*>(w)->closeButton()->click();
    });
    openStockList(*session, nullptr);

    std::vector<std::string> lines;
    QString shownTitle;
    int shown = 0;
    // The viewer keeps only the last report it is handed, converted from cp1251 to UTF-8 so it can
    // be compared with the UTF-8 literals below.
    widgets::setReportViewer([&](QWidget*, const runtime::Report& report, const QString& title) {
        ++shown;
        shownTitle = title;
        lines.clear();
        for (const auto& l : report.lines())
            lines.push_back(platform::cp1251::toUtf8(l));
        EXPECT_TRUE(report.ended());
        EXPECT_EQ(report.format().fontSize, 8);
        return false;
    });
    // The chosen group is set before the list opens, so tab 0 can limit the report to it.
    ctx.Groups.setUtf8("Бакалея");
    session->printHeight = 150;
    onModal("StockList", [&](QWidget* w) {
        auto* list = static_cast<widgets::ListWindow*>(w);
        w->findChild<QCheckBox*>(QStringLiteral("variant"))->setChecked(true);
        w->findChild<QCheckBox*>(QStringLiteral("null"))->setChecked(true);
        list->setCurrentTab(0); // "Группа": the report is limited to the chosen group
        auto* stock = button(w, QStringLiteral("&Остатки"));
        ASSERT_TRUE(stock && stock->isEnabled());
        stock->click();
        list->closeButton()->click();
    });
    openStockList(*session, nullptr);

    ASSERT_EQ(shown, 1);
    EXPECT_EQ(shownTitle, QStringLiteral("Товар на складе"));
    EXPECT_EQ(ctx.Group.utf8(), "Бакалея"); // GLO:Group follows the tab
    // The goods come out in name order: "Гречка", "Рис", then "Сода" at lines[6].
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_TRUE(lines[0].starts_with("Товар на складе, напечатано: ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Наименование ")) << lines[1];
    EXPECT_EQ(lines[3], "Бакалея");
    EXPECT_TRUE(lines[4].starts_with("Гречка ")) << lines[4];
    EXPECT_TRUE(lines[6].starts_with("Сода ")) << lines[6]; // quantity 0 is in with "Вкл.нуль"
    EXPECT_EQ(lines[9], "для группы товара:                    50.000"); // (50 + 50 + 100 + 0) / 4
    // "Чай" is outside the chosen group, so the figure for all goods equals the figure for the
    // group.
    EXPECT_EQ(lines[13], "для всего товара:                     50.000");
}

} // namespace
} // namespace zolvar::goods::ui::test

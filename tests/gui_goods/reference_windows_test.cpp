// The reference list forms: the rate form's letters and names, its duplicate-key warning,
// and a price-list group entry taking its name from the goods-group list.

#include "goods/reference_rules.h"
#include "goods/ui/goods_session.h"
#include "goods/ui/reference_windows.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "support/test_support.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"
#include "widgets/title_fit.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "support_gui/modal.h"
#include "support_gui/window_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zolvar::goods::ui::test {
namespace {

using widgets::FormWindow;
using widgets::ListWindow;
using widgets::PictureEdit;

using zolvar::test::onModal;
using zolvar::test::entry;

class ReferenceWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        session = std::make_unique<GoodsSession>(*store, ctx);
        session->workDate = runtime::makeDate(2008, 3, 15);
    }

    std::vector<store::LSTTYPES> entries()
    {
        std::vector<store::LSTTYPES> out;
        platform::isam::IsamFile f(store::LSTTYPES::layout());
        auto& t = store->open<store::LSTTYPES>();
        f.open(store->hostPath(t).string(), platform::isam::ReadWriteShared, "");
        store::LSTTYPES r{};
        f.setBefore(-1);
        while (f.next(&r) == 0)
            out.push_back(r);
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    GoodsContext ctx;
    std::unique_ptr<GoodsSession> session;
};

TEST_F(ReferenceWindowsTest, RateFormNamesFixedLettersAndKeepsATypedName)
{
    auto& t = store->open<store::VALUTA>();
    onModal("RateForm", [&](QWidget* form) {
        PictureEdit* name = entry(form, "VAL:NAME");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Доллар"));
        EXPECT_FALSE(name->isEnabled());
        form->findChild<QRadioButton*>(QStringLiteral("letterP"))->click();
        EXPECT_EQ(name->text(), QString());
        EXPECT_TRUE(name->isEnabled());
        name->setText(QStringLiteral("Фунт"));
        EXPECT_EQ(entry(form, "VAL:DATE")->text(), QStringLiteral("15.03.2008")); // dd.mm.yyyy
        entry(form, "VAL:CURS")->setText(QStringLiteral("55.5"));
        static_cast<FormWindow*>(form)->okButton()->click();
    });
    t.clearBuffer();
    ASSERT_EQ(runRateForm(*session, nullptr, Request::Insert), Response::Completed);

    // Opened again, the typed name of the fourth letter stays; a fixed letter replaces it.
    store::VALUTA key{};
    key.VALUTA = "P";
    key.DATE = session->workDate;
    ASSERT_EQ(t.file().get(t.layout().keyIndex("VAL:KEY_VALUT"), &key), 0);
    std::memcpy(t.buffer(), &key, sizeof key);
    EXPECT_EQ(t.rec().CURS, 55.5);
    onModal("RateForm", [&](QWidget* form) {
        PictureEdit* name = entry(form, "VAL:NAME");
        EXPECT_EQ(name->text(), QStringLiteral("Фунт"));
        EXPECT_TRUE(name->isEnabled());
        form->findChild<QRadioButton*>(QStringLiteral("letterE"))->click();
        EXPECT_EQ(name->text(), QStringLiteral("ЕВРО"));
        static_cast<FormWindow*>(form)->cancelButton()->click();
    });
    runRateForm(*session, nullptr, Request::Change);

    // A second dollar rate on the same date is refused and the form stays open.
    store::VALUTA dollar{};
    startNewRate(dollar, session->workDate);
    dollar.NAME.setUtf8("Доллар США"); // only the currency and date repeat
    ASSERT_EQ(t.file().add(&dollar), 0);
    sink.clear();
    onModal("RateForm", [&](QWidget* form) {
        static_cast<FormWindow*>(form)->okButton()->click();
        EXPECT_TRUE(form->isVisible());
        static_cast<FormWindow*>(form)->cancelButton()->click();
    });
    t.clearBuffer();
    EXPECT_EQ(runRateForm(*session, nullptr, Request::Insert), Response::Cancelled);
    ASSERT_FALSE(sink.shown().empty());
    EXPECT_EQ(sink.shown()[0].code, 24);
    EXPECT_NE(sink.shown()[0].text.find("[валюта - дата]"), std::string::npos) << sink.shown()[0].text;
    EXPECT_EQ(t.file().records(), 2);

    // The list shows its dates as dd.mm.yyyy too, and its columns fit their pictures.
    onModal("RateList", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        ASSERT_GT(list->model()->rowCount(), 0);
        EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("15.03.2008"));
        list->closeButton()->click();
    });
    openCurrencyRates(*session, nullptr);
}

// Bad input in the rate form is refused where it is typed: an impossible date or letters in
// the rate name the field and what it takes, the cursor stays and the text is kept.
TEST_F(ReferenceWindowsTest, RateFormRefusesAnImpossibleDateAndLettersWhereTyped)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* named;
    };
    const Case cases[] = {
        {"VAL:DATE", "31.02.2026", "«Дата»"},
        {"VAL:DATE", "abc", "«Дата»"},
        {"VAL:CURS", "abc", "«Курс»"},
        {"VAL:CURS", "99999999999", "«Курс»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        sink.clear();
        onModal("RateForm", [&](QWidget* form) {
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            PictureEdit* e = entry(form, c.field);
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, c.typed);
            QTest::keyClick(e, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), e) << "the cursor stays in the field";
            EXPECT_EQ(e->text(), QString::fromLatin1(c.typed)) << "what was typed stays";
            static_cast<FormWindow*>(form)->okButton()->click(); // refused again at OK
            EXPECT_TRUE(form->isVisible());
            sink.script({store::Button::No});
            static_cast<FormWindow*>(form)->cancelButton()->click();
        });
        store->open<store::VALUTA>().clearBuffer();
        EXPECT_EQ(runRateForm(*session, nullptr, Request::Insert), Response::Cancelled);
        ASSERT_GE(sink.shown().size(), 2u);
        EXPECT_NE(sink.shown()[0].text.find(c.named), std::string::npos) << sink.shown()[0].text;
        EXPECT_NE(sink.shown()[0].text.find(c.typed), std::string::npos) << sink.shown()[0].text;
        EXPECT_EQ(store->open<store::VALUTA>().file().records(), 0);
    }
}

TEST_F(ReferenceWindowsTest, PriceListGroupEntryTakesTheChosenGoodsGroupAndNothingElse)
{
    auto& t = store->open<store::LSTTYPES>();
    for (auto [kind, name] : {std::pair{kListGoodsGroups, "Молочные"}, std::pair{kListPriceGroups, "Старая"}}) {
        store::LSTTYPES r{};
        r.GROUP_ID = kind;
        r.NAME.setUtf8(name);
        ASSERT_EQ(t.file().add(&r), 0);
    }
    // The price-list entry is the current record, as the list leaves it for a change.
    t.file().setBefore(-1);
    ASSERT_EQ(t.file().next(t.buffer()), 0);
    ASSERT_EQ(t.file().next(t.buffer()), 0);
    ASSERT_EQ(t.rec().GROUP_ID, kListPriceGroups);
    ctx.Group_ID = kListPriceGroups;

    onModal("ListEntryForm", [&](QWidget* form) {
        // Wide enough for "Введи или выбери из списка" in its frame, not cut to "Введи и…".
        EXPECT_GE(form->width(), widgets::titleWidth(*form));
        EXPECT_FALSE(entry(form, "LIS:NAME")->isEnabled());
        onModal("GroupChoiceList", [&](QWidget* w) {
            auto* list = static_cast<ListWindow*>(w);
            ASSERT_EQ(list->model()->rowCount(), 1); // only the goods groups
            list->setCurrentRow(0);
            list->selectButton()->click();
        });
        form->findChild<QPushButton*>(QStringLiteral("choose"))->click();
        EXPECT_EQ(entry(form, "LIS:NAME")->text(), QStringLiteral("Молочные"));
        EXPECT_EQ(ctx.Group_ID, kListPriceGroups);
        static_cast<FormWindow*>(form)->okButton()->click();
    });
    EXPECT_EQ(runListEntryForm(*session, nullptr, Request::Change), Response::Completed);

    const auto all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].GROUP_ID, kListGoodsGroups); // the goods group itself is untouched
    EXPECT_EQ(all[0].NAME.utf8(), "Молочные");
    EXPECT_EQ(all[1].GROUP_ID, kListPriceGroups);
    EXPECT_EQ(all[1].NAME.utf8(), "Молочные");
}

} // namespace
} // namespace zolvar::goods::ui::test

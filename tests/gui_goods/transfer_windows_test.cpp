// "Импорт товара" and "Экспорт данных" driven as a user drives them: the fields of the import
// with a refused factor and a rate of 0, the import run from the window, its settings kept;
// the export started from the stock list, its file written and handed to the file opener.

#include "goods/ui/goods_session.h"
#include "goods/ui/stock_windows.h"
#include "goods/ui/transfer_windows.h"
#include "platform/codepage.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "widgets/list_window.h"
#include "widgets/value_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "support_gui/modal.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zolvar::goods::ui::test {
namespace {

using zolvar::test::onModal;
namespace fs = std::filesystem;

// A missing child is recorded as a test failure, but null is still returned to the caller.
template <class W = QWidget>
W* child(QWidget* w, const char* name)
{
    auto* c = w->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// setText does not emit editingFinished in Qt, so the signal is emitted by hand to run the field's
// check as if the user had left the field.
void type(QWidget* w, const char* name, const QString& text)
{
    auto* e = child<QLineEdit>(w, name);
    e->setFocus();
    e->setText(text);
    Q_EMIT e->editingFinished();
}

/** With ZOLVAR_SCREENSHOTS set to a directory, a picture of the window is saved there. */
void shoot(QWidget* w, const char* file)
{
    // When the variable is unset nothing is saved; grab() renders the window as it currently
    // looks.
    if (const char* dir = std::getenv("ZOLVAR_SCREENSHOTS"))
        w->grab().save(QString::fromUtf8(dir) + QStringLiteral("/") + QString::fromUtf8(file));
}

class TransferWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        session = std::make_unique<GoodsSession>(*store, ctx);
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    GoodsContext ctx;
    std::unique_ptr<GoodsSession> session;
};

TEST_F(TransferWindows, ImportFromTheWindowWithItsFieldsCheckedWhereTyped)
{
    fs::create_directories(dir.path() / "IMPORT");
    // The file is encoded to cp1251 before it is written. Its first line, "Обувь" with empty
    // fields, is a group line that names the group of the goods after it once "groupLines" is
    // checked.
    zolvar::test::writeFile(dir.path() / "IMPORT" / "ASSORT.CSV",
                            platform::cp1251::fromUtf8("Обувь;;\nБотинки;1200.5\nТапки;99.5\n"));
    onModal("ImportGoods", [&](QWidget* w) {
        shoot(w, "goods_import_window.png");
        EXPECT_EQ(child<QLineEdit>(w, "markup")->text(), QStringLiteral("1.500"));
        EXPECT_EQ(child<QLineEdit>(w, "wholesale")->text(), QStringLiteral("1.400"));
        EXPECT_EQ(child<QLineEdit>(w, "group")->text(), QStringLiteral("Продукты"));
        EXPECT_EQ(child<QLineEdit>(w, "maker")->text(), QStringLiteral("Фирма Рога&Рога"));
        // This default path is relative to the data directory and uses a backslash separator.
        EXPECT_EQ(child<QLineEdit>(w, "file")->text(), QStringLiteral("IMPORT\\ASSORT.CSV"));
        EXPECT_TRUE(child<QRadioButton>(w, "sepComma")->isChecked());
        EXPECT_FALSE(child<QAbstractButton>(w, "chooseMaker")->isEnabled());
        EXPECT_FALSE(child<QAbstractButton>(w, "chooseMaker")->toolTip().isEmpty());
        // A rate of 0 is not refused; the field replaces it with 1.00 at once.
        type(w, "rate", QStringLiteral("0"));
        EXPECT_EQ(child<QLineEdit>(w, "rate")->text(), QStringLiteral("1.00"));
        child<QCheckBox>(w, "groupLines")->setChecked(true);
        child<QRadioButton>(w, "sepPoint")->setChecked(true);
        // "abc" in the markup field makes the next "run" click show one message naming the field,
        // and nothing is imported.
        type(w, "markup", QStringLiteral("abc"));
        child<QAbstractButton>(w, "run")->click();
        // Refused where typed: the window stays, nothing imported.
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_NE(sink.shown()[0].text.find("Торг. надб."), std::string::npos) << sink.shown()[0].text;
        EXPECT_TRUE(w->isVisible());
        type(w, "markup", QStringLiteral("2"));
        child<QAbstractButton>(w, "run")->click();
    });
    openImportWindow(*session, nullptr);
    // The earlier refusal is message 0, so the import's summary is message 1.
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[1].caption, "Информация");
    EXPECT_EQ(sink.shown()[1].text, "Импортировано            2 записей.|Присвоено групп товара      1");

    auto& t = store->open<store::ASSORT>();
    store::ASSORT a{};
    // Records are read in ASS:KEY_ASSID order, which puts "Ботинки" first.
    t.file().setBefore(t.layout().keyIndex("ASS:KEY_ASSID"));
    ASSERT_EQ(t.file().next(&a), platform::isam::NoError);
    EXPECT_EQ(a.NAME.utf8(), "Ботинки");
    EXPECT_EQ(a.GROUP.utf8(), "Обувь");
    // With markup 2, 1200.5 × 2 = 2401 comes out as 2400 after rounding to tens.
    EXPECT_EQ(a.PRICE1, 2400);
    ASSERT_EQ(t.file().next(&a), platform::isam::NoError);
    EXPECT_EQ(a.PRICE1, 200); // 99.5 × 2 = 199: from 100 on, to tens
    // Written on closing: the options, the factors, the rate that became 1.
    platform::Profile& p = store->profile();
    // GRP follows the "groupLines" box that was checked; CTORG and CURS hold the corrected markup
    // and the rate that was replaced.
    EXPECT_EQ(p.read("Import", "GRP"), "1");
    EXPECT_EQ(p.read("Import", "STATE"), "0");
    EXPECT_EQ(p.read("Other", "CTORG"), "2");
    EXPECT_EQ(p.read("Other", "CURS"), "1");
    EXPECT_EQ(ctx.CTorg, 2);
}

TEST_F(TransferWindows, ExportFromTheStockListWritesTheFileAndOpensIt)
{
    auto& stock = store->open<store::VINAP>();
    store::VINAP v{};
    v.NAME = platform::cp1251::fromUtf8("Сахар");
    v.PRICE = 45.5;
    v.PRICE1 = 68.3;
    // The negative quantity shows that it is exported as it stands, sign included.
    v.CALC = -2;
    v.CALC1 = 10;
    ASSERT_EQ(stock.file().add(&v), platform::isam::NoError);
    store->profile().writeInt("Export", "CALC", 1);

    std::vector<fs::path> opened;
    setFileOpener([&](const fs::path& p) { opened.push_back(p); });
    onModal("StockList", [&](QWidget* list) {
        auto* exportButton = child<QAbstractButton>(list, "export");
        EXPECT_TRUE(exportButton->isEnabled());
        EXPECT_EQ(exportButton->toolTip(), QStringLiteral("экспорт данных в Excel"));
        onModal("ExportData", [&](QWidget* w) {
            shoot(w, "goods_export_window.png");
            EXPECT_TRUE(child<QCheckBox>(w, "quantity")->isChecked());
            EXPECT_FALSE(child<QCheckBox>(w, "code")->isChecked());
            EXPECT_EQ(child<QAbstractButton>(w, "run")->toolTip(), QStringLiteral("экспортировать выбранные поля"));
            EXPECT_EQ(child<QAbstractButton>(w, "cancel")->toolTip(), QStringLiteral("вернуться"));
            child<QCheckBox>(w, "wholesaleSum")->setChecked(true);
            child<QAbstractButton>(w, "run")->click();
        });
        exportButton->click();
        static_cast<widgets::ListWindow*>(list)->closeButton()->click();
    });
    openStockList(*session, nullptr);
    setFileOpener({});

    const fs::path file = dir.path() / "EXPORT" / "ASSORT.CSV";
    // The opener is called exactly once, with the path of the file just written.
    ASSERT_EQ(opened, std::vector<fs::path>{file});
    EXPECT_EQ(platform::cp1251::toUtf8(zolvar::test::readFile(file)),
              "Наименование,Кол-во,Сумма опт\r\nСахар,-2.00,-20.00\r\n");
    // Checking "wholesaleSum" is saved in the profile, together with the export file's relative
    // path.
    EXPECT_EQ(store->profile().read("Export", "SUMMA_OUT1"), "1");
    EXPECT_EQ(store->profile().read("FileNames", "ASCLIST"), "EXPORT\\ASSORT.CSV");
    // A successful export shows no message.
    EXPECT_TRUE(sink.shown().empty());
}

} // namespace
} // namespace zolvar::goods::ui::test

// The template windows on the offscreen platform over a real TEMPLST file and real template
// files: the choice window's tabs and "&Выбрать", adding (a copy opened in a stand-in editor),
// renaming and deleting; the prepared report lines handed to a recording viewer.

#include "templates/ui/template_windows.h"

#include "platform/codepage.h"
#include "platform/profile.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "templates/template_list.h"
#include "widgets/list_window.h"
#include "widgets/report_viewer.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "support_gui/modal.h"
#include "support_gui/snapshot.h"

#include <gtest/gtest.h>

#include <memory>

namespace zolvar::templates::ui::test {
namespace {

namespace fs = std::filesystem;
namespace cp = platform::cp1251;
using widgets::ListWindow;
using zolvar::test::onModal;

class TemplateWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The TEMPLATE directory has to exist before the DataStore is built and before the
        // template files are written into it.
        fs::create_directories(dir / "TEMPLATE");
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        // Each header starts with five spaces. factou01 carries "FONT12 1" before its title, and
        // the first test reads NUMBER 1 and FONTNUMBER 12 back from that template.
        file("factou01.txt", "     FONT12 1 Накладная");
        file("factou50.txt", "     Реестр");
        file("factin01.txt", "     Приход");
        // RebuildTemplateList scans the three files and reports one entry per file. A fatal
        // failure here means the test body does not run.
        ASSERT_EQ(RebuildTemplateList(*store, "Create"), 3);
        // A stand-in editor that writes down the file it was given.
        zolvar::test::writeFile(bin / "notepad", "#!/bin/sh\nprintf '%s' \"$1\" > '" + (bin / "seen.part").string() +
                                                      "' && mv '" + (bin / "seen.part").string() + "' '" +
                                                      (bin / "seen").string() + "'\n");
        // The script is made executable for its owner. It writes to seen.part and then renames
        // that to seen, so the polling loop in the add test sees the file only once its contents
        // are complete.
        fs::permissions(bin / "notepad", fs::perms::owner_all);
    }
    // Clearing the viewer stops a recording lambda that captured one test's locals by reference
    // from being called after that test ends.
    void TearDown() override { widgets::setReportViewer({}); }

    void file(const std::string& name, const std::string& headerUtf8)
    {
        // The header and a CRLF body line are converted from UTF-8 to cp1251 before writing. The
        // add test therefore compares file contents against cp::fromUtf8 of the expected text.
        zolvar::test::writeFile(dir / "TEMPLATE" / name, cp::fromUtf8(headerUtf8 + "\r\nтело\r\n"));
    }
    std::vector<std::string> titles(ListWindow* list)
    {
        std::vector<std::string> out;
        // Column 0 of every row in the current tab is read, with spacing trimmed away.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            out.push_back(list->model()->index(row, 0).data().toString().trimmed().toStdString());
        return out;
    }

    zolvar::test::TempDir dir;
    zolvar::test::TempDir bin;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
};

TEST_F(TemplateWindowsTest, TheTabsListTheKindAndChoosingRemembersTheNumber)
{
    // Marked templates are left out of "Выбранные".
    auto& t = store->open<store::TEMPLST>();
    t.clearBuffer();
    t.rec().TYPE.assign("factou");
    t.rec().NUMBER = 50;
    // Reading TEMPLST by KEY_DOC with TYPE "factou" and NUMBER 50 positions on the Реестр record,
    // so the put below rewrites that record with LABEL "*".
    ASSERT_EQ(t.file().get(t.layout().keyIndex("KEY_DOC"), t.buffer()), platform::isam::NoError);
    t.rec().LABEL.assign("*");
    ASSERT_EQ(t.file().put(t.buffer()), platform::isam::NoError);

    // The handler must be registered before ChooseTemplate, because that call blocks in the modal
    // window until the handler clicks a button.
    onModal("ChooseTemplate", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Выбор документа для печати"));
        EXPECT_EQ(list->tabBar()->tabText(0), QStringLiteral("Выбранные"));
        EXPECT_EQ(list->deleteButton()->text(), QStringLiteral("&Удалить"));
        EXPECT_EQ(titles(list), std::vector<std::string>{"Накладная"});
        list->setCurrentTab(1);
        EXPECT_EQ(list->tabBar()->tabText(1), QStringLiteral("Все"));
        EXPECT_EQ(titles(list), (std::vector<std::string>{"Накладная", "Реестр"}));
        zolvar::test::snapshot(list, "template_choice");
        // On the "Все" tab, row 0 is Накладная, the template with number 1.
        list->setCurrentRow(0);
        list->selectButton()->click();
    });
    const auto chosen = ChooseTemplate(*store, "factou", nullptr, {bin.path()});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->NUMBER, 1);
    EXPECT_EQ(chosen->FONTNUMBER, 12);
    // The chosen number is kept in the profile under SaveTemplate/DecNumber. The default of -1
    // would show up if the key were missing.
    EXPECT_EQ(platform::Profile(store->profile().path()).readInt("SaveTemplate", "DecNumber", -1), 1);

    // Closing chooses nothing and keeps the remembered number.
    onModal("ChooseTemplate", [&](QWidget* w) { static_cast<ListWindow*>(w)->closeButton()->click(); });
    // Closing the window returns an empty result rather than a template.
    EXPECT_FALSE(ChooseTemplate(*store, "factou", nullptr, {bin.path()}));
    EXPECT_EQ(platform::Profile(store->profile().path()).readInt("SaveTemplate", "DecNumber", -1), 1);
    // Neither choosing nor closing shows any message.
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(TemplateWindowsTest, AddCopiesTheHighlightedTemplateChangeRetitlesItDeleteRemovesIt)
{
    onModal("ChooseTemplate", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        list->setCurrentTab(1);
        list->setCurrentRow(0);
        // Insert copies row 0 (Накладная), so the "Все" tab briefly shows two rows with the same
        // title.
        list->insertButton()->click();
        EXPECT_EQ(titles(list), (std::vector<std::string>{"Накладная", "Накладная", "Реестр"}));

        // The copy is the highlighted row; give it its own title and take it out of
        // "Выбранные".
        onModal("TemplateTitle", [](QWidget* d) {
            auto* title = d->findChild<QLineEdit*>("title");
            auto* chosen = d->findChild<QCheckBox*>("chosen");
            ASSERT_TRUE(title && chosen);
            EXPECT_EQ(title->text(), QStringLiteral("Накладная"));
            EXPECT_TRUE(chosen->isChecked());
            title->setText(QStringLiteral("Копия"));
            chosen->setChecked(false);
            static_cast<QDialog*>(d)->accept();
        });
        // The change button opens the TemplateTitle dialog, which is answered by the nested
        // handler registered just above.
        list->changeButton()->click();
        EXPECT_EQ(titles(list), (std::vector<std::string>{"Накладная", "Копия", "Реестр"}));
        list->setCurrentTab(0);
        EXPECT_EQ(titles(list), (std::vector<std::string>{"Накладная", "Реестр"}));
        list->setCurrentTab(1);

        // Delete the original after the standard question.
        sink.script({store::Button::Yes});
        list->setCurrentRow(0);
        list->deleteButton()->click();
        EXPECT_EQ(titles(list), (std::vector<std::string>{"Копия", "Реестр"}));
        // Closing without a choice makes the outer ChooseTemplate call return empty.
        list->closeButton()->click();
    });
    EXPECT_FALSE(ChooseTemplate(*store, "factou", nullptr, {bin.path()}));

    // The list is rebuilt from the files at every start; the copy stays out of "Выбранные".
    ASSERT_GE(RebuildTemplateList(*store, "Create"), 0);
    onModal("ChooseTemplate", [&](QWidget* w) {
        auto* list = static_cast<ListWindow*>(w);
        EXPECT_EQ(titles(list), std::vector<std::string>{"Реестр"});
        list->closeButton()->click();
    });
    EXPECT_FALSE(ChooseTemplate(*store, "factou", nullptr, {bin.path()}));

    // The original file is gone. The copy was written as factou02.txt with the new title in its
    // header and the original body.
    EXPECT_FALSE(fs::exists(dir / "TEMPLATE" / "factou01.txt"));
    EXPECT_EQ(zolvar::test::readFile(dir / "TEMPLATE" / "factou02.txt"), cp::fromUtf8("     FONT12 1 Копия\r\nтело\r\n"));
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].code, 32);

    // The copy was opened in the editor.
    QDeadlineTimer deadline(20000);
    while (!fs::exists(bin / "seen") && !deadline.hasExpired())
        QTest::qWait(5);
    // The script was handed the copy's path relative to the working directory.
    EXPECT_EQ(zolvar::test::readFile(bin / "seen"), "TEMPLATE/factou02.txt");
}

TEST_F(TemplateWindowsTest, ThePreparedLinesGoToThePreviewAfterTheProgressWindow)
{
    auto& lines = store->open<store::MREPORT>();
    // Lines are added with IDs 2, 1 and 3. The expected order 1, 2, 3 at the viewer shows they are
    // handed over sorted by ID.
    for (int id : {2, 1, 3}) {
        lines.clearBuffer();
        lines.rec().ID = id;
        lines.rec().LIST.assign("line " + std::to_string(id));
        ASSERT_EQ(lines.file().add(lines.buffer()), platform::isam::NoError);
    }
    std::vector<std::string> shown;
    QString shownTitle;
    std::string font;
    // The recorder stands in for the real viewer and returns true, as a successful viewing would.
    // It captures the report's lines, title and font name.
    widgets::setReportViewer([&](QWidget*, const runtime::Report& r, const QString& title) {
        shown = r.lines();
        shownTitle = title;
        font = r.format().fontName;
        return true;
    });
    QString progressTitle;
    QStringList texts;
    // The progress window is modal. Its handler only records the title and every label text and
    // does not close it.
    onModal("ReportLinesProgress", [&](QWidget* w) {
        progressTitle = w->windowTitle();
        for (auto* label : w->findChildren<QLabel*>())
            texts << label->text();
    });
    // The name passed in also becomes the viewer's title.
    EXPECT_TRUE(PrintReportLines(*store, "TODAYKASSA", nullptr));
    EXPECT_EQ(shown, (std::vector<std::string>{"line 1", "line 2", "line 3"}));
    EXPECT_EQ(shownTitle, QStringLiteral("TODAYKASSA"));
    EXPECT_EQ(font, "Courier");
    EXPECT_EQ(progressTitle, QStringLiteral("Формирование отчета"));
    // Only one label has to contain the page-and-count text. On failure, all the label texts are
    // printed joined by "|".
    EXPECT_FALSE(texts.filter(QStringLiteral("Страница 1, обработано записей ")).isEmpty()) << texts.join("|").toStdString();
}

} // namespace
} // namespace zolvar::templates::ui::test

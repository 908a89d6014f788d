// The text viewer: the search rules, the window's search buttons, reading big and missing files.

#include "support/test_support.h"
#include "support_gui/modal.h"
#include "support_gui/snapshot.h"

#include "platform/codepage.h"
#include "widgets/chosen_printer.h"
#include "widgets/text_search.h"
#include "widgets/text_viewer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace zolvar::widgets::test {

using zolvar::test::onModal;
using zolvar::test::TempDir;
using zolvar::test::writeFile;

TEST(TextSearch, WholeWordsCaseAndDirection)
{
    const QStringList lines = {
        "Остаток товара на складе", // 0
        "Товар: САХАР песок",       // 1
        "сахарница 2 шт",           // 2
        "ИТОГО по товарам",         // 3
        "товар_1",                  // 4
        "товары и товар",           // 5
    };
    struct Case {
        const char* what;
        bool whole, exact, forward;
        int current, found;
    };
    const Case cases[] = {
        {"ТОВАР", false, false, true, -1, 0}, // a part of a word, Cyrillic case folded
        {"товар", true, false, true, -1, 1},  // whole word: ":" ends it, "_" and letters do not
        {"товар", true, true, true, -1, 5},   // whole and exact: the second "товар" of its line
        {"Товар", false, true, true, 0, 1},   // from the line after the current one
        {"сахар", false, false, true, 1, 2},
        {"сахар", false, false, false, 2, 1}, // backward
        {"сахар", false, false, false, 1, -1}, // no wrap at the top
        {"песок", false, false, true, 1, -1},  // the current line itself is not searched again
        {"итого", false, false, false, 6, 3},  // backward from past the end: from the last line
        {"сахар", true, false, true, -1, 1},
        {"", false, false, true, -1, -1},     // nothing to find
        {"нет", false, false, true, -1, -1},
    };
    for (const Case& c : cases) {
        const TextSearch s{QString::fromUtf8(c.what), c.whole, c.exact, c.forward};
        EXPECT_EQ(findLine(lines, c.current, s), c.found)
            << c.what << " whole=" << c.whole << " exact=" << c.exact << " forward=" << c.forward << " from " << c.current;
    }
}

namespace {

/** Answer the search window with these options and press "Искать" (or "Отмена"). */
void answerSearch(const QString& what, bool forward, bool whole = false, bool accept = true)
{
    onModal("SearchText", [=](QWidget* w) {
        w->findChild<QLineEdit*>("what")->setText(what);
        w->findChild<QCheckBox*>("wholeWords")->setChecked(whole);
        w->findChild<QRadioButton*>(forward ? "forward" : "backward")->setChecked(true);
        zolvar::test::snapshot(w, "text_viewer_search");
        w->findChild<QPushButton*>(accept ? "find" : "cancel")->click();
    });
}

} // namespace

// A Windows-1251 file in the window: "&Поиск..." finds forward and backward from the current
// line, "&Следующий" repeats, a text that is not there is said and the line stays.
TEST(TextViewer, SearchAndNextMoveTheCurrentLine)
{
    TempDir dir;
    writeFile(dir / "read1st.txt", platform::cp1251::fromUtf8("Версия 2\r\nисправлен отчет\r\nновый отчет по кассе\r\n"
                                                      "конец\r\nОтчет о продажах\r\n"));
    TextViewer viewer(QStringLiteral("Новости"));
    ASSERT_EQ(viewer.load(dir / "read1st.txt"), 0);
    EXPECT_EQ(viewer.windowTitle(), "Новости");
    ASSERT_EQ(viewer.lines().size(), 5);
    EXPECT_EQ(viewer.lines()[1], "исправлен отчет");
    EXPECT_EQ(viewer.currentLine(), 0);
    EXPECT_TRUE(viewer.findChild<QPushButton*>("print")->isEnabled());
    auto* search = viewer.findChild<QPushButton*>("search");
    auto* next = viewer.findChild<QPushButton*>("next");
    EXPECT_EQ(search->text(), "&Поиск...");
    EXPECT_EQ(next->text(), "&Следующий");

    // "&Следующий" before any search asks what to find; cancelled, nothing moves.
    answerSearch("отчет", true, false, false);
    next->click();
    EXPECT_EQ(viewer.currentLine(), 0);

    answerSearch("отчет", true);
    search->click();
    EXPECT_EQ(viewer.currentLine(), 1);
    next->click();
    EXPECT_EQ(viewer.currentLine(), 2);
    zolvar::test::snapshot(&viewer, "text_viewer");
    next->click();
    EXPECT_EQ(viewer.currentLine(), 4);

    bool told = false;
    onModal("notFound", [&](QWidget* w) {
        told = static_cast<QMessageBox*>(w)->text().contains("отчет");
        static_cast<QMessageBox*>(w)->accept();
    });
    next->click();
    EXPECT_TRUE(told);
    EXPECT_EQ(viewer.currentLine(), 4);

    // Backward, whole words: "Версия" only as a word.
    answerSearch("версия", false, true);
    search->click();
    EXPECT_EQ(viewer.currentLine(), 0);
}

// "Пе&чать": cancelling the printer dialog prints nothing; a choice that is no print queue is
// told in a message box, and the viewer stays.
TEST(TextViewer, PrintAsksForThePrinterAndTellsARefusal)
{
    TempDir dir;
    writeFile(dir / "a.txt", "line\n");
    TextViewer viewer(QStringLiteral("Новости"));
    ASSERT_EQ(viewer.load(dir / "a.txt"), 0);
    auto* print = viewer.findChild<QPushButton*>("print");
    EXPECT_EQ(print->text(), "Пе&чать");

    // The dialog starts on the printer chosen in the main menu, when that queue exists.
    const QString queue = qEnvironmentVariable("ZOLVAR_TEST_PRINTER");
    widgets::setChosenPrinter(queue);
    QString offered;
    onModal("printDialog", [&](QWidget* w) {
        offered = static_cast<QPrintDialog*>(w)->printer()->printerName();
        static_cast<QDialog*>(w)->reject();
    });
    print->click();
    widgets::setChosenPrinter({});
    if (!queue.isEmpty()) {
        EXPECT_EQ(offered, queue);
    }

    onModal("printDialog", [](QWidget* w) {
        auto* dialog = static_cast<QPrintDialog*>(w);
        // "Print to file" leaves no queue to send the text to.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->done(QDialog::Accepted);
    });
    QString told;
    onModal("printError", [&](QWidget* w) {
        told = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->accept();
    });
    print->click();
    EXPECT_EQ(told, "Не выбран принтер");
    EXPECT_TRUE(viewer.findChild<QPushButton*>("print")->isEnabled());
}

// A file above the progress threshold is read whole under the progress window; a missing file
// is an error code with its reason and leaves the viewer as it was.
TEST(TextViewer, BigAndMissingFiles)
{
    TempDir dir;
    std::string big;
    const int count = 30000;
    for (int i = 0; i < count; ++i)
        big += "строка " + std::to_string(i) + "\n";
    ASSERT_GT(static_cast<qint64>(big.size()), TextViewer::kProgressBytes);
    writeFile(dir / "big.txt", big); // UTF-8 without a byte-order mark

    TextViewer viewer(QString{});
    EXPECT_EQ(viewer.windowTitle(), "Просмотр ASCII файла");
    ASSERT_EQ(viewer.load(dir / "big.txt"), 0);
    ASSERT_EQ(viewer.lines().size(), count);
    EXPECT_EQ(viewer.lines().last(), "строка 29999");

    EXPECT_EQ(viewer.load(dir / "missing.txt"), 2);
    EXPECT_FALSE(viewer.errorText().isEmpty());
    EXPECT_EQ(viewer.lines().size(), count);
}

} // namespace zolvar::widgets::test

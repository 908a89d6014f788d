// The preview window driven as a user drives it: navigation, zoom, marks, the small windows,
// printing, the save to the word processor, the archive and the registration as the viewer.

#include "preview/preview_fixture.h"
#include "support/test_support.h"

#include "preview/ui/page_choice_box.h"
#include "preview/ui/pages_view.h"
#include "preview/ui/preview_window.h"
#include "preview/ui/small_windows.h"
#include "templates/field_filling.h"
#include "widgets/report_viewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zolvar::preview::ui::test {
namespace {

using preview::test::pagedReport;
using preview::test::pdfPageCount;
using preview::test::pdfText;
using preview::test::RecordingWordBasic;

/**
 * Answers a modal window once it is up: the first one whose object name (or title) is `name`.
 * Scoped: a window that never came leaves no timer behind to answer the next test's window.
 */
class Answer {
public:
    // Chooses whether the watched window is matched by object name or by window title.
    enum By { Name, Title };
    // A timer polls every 5 ms and looks at the active modal widget. The action runs once, on the
    // first visible one that matches. The Answer is created before the call that opens the window,
    // so the timer fires inside that call's modal event loop.
    Answer(const QString& name, std::function<void(QWidget*)> action, By by = Name)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, name, action, by] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || (by == Name ? w->objectName() : w->windowTitle()) != name)
                return;
            // The timer is stopped before the action runs. The action may click buttons or wait,
            // which spins the event loop; a timer still running could then find the same window
            // and run the action a second time.
            m_timer.stop();
            action(w);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

/** The same by the window's title (message boxes of the window kit have no name). */
struct TitledAnswer : Answer {
    // Matches by title. The tests use it for the "Ошибка" boxes.
    TitledAnswer(const QString& title, std::function<void(QWidget*)> action) : Answer(title, std::move(action), Title) {}
};

// Clicks the child button whose object name is "ok". The small windows of the preview share this
// name.
void clickOk(QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click(); }

struct Preview {
    // report is declared before window, so it is built first. The window receives a report that is
    // already complete.
    explicit Preview(int pages, WordBasicFactory word = {}) : report(pagedReport(pages)), window(report, std::move(word))
    {
        window.show();
    }
    ReportPages report;
    PreviewWindow window;
    // Whether the window's action with this name is currently enabled.
    bool enabled(const char* name) const { return window.action(QString::fromLatin1(name))->isEnabled(); }
};

TEST(PreviewWindow, OnePageReportHasNoNavigationAndNoMarkBox)
{
    // With one page, all four navigation actions and the mark box are disabled, and the count
    // reads "1 из 1".
    Preview p(1);
    for (const char* name : {"first", "previous", "next", "last"})
        EXPECT_FALSE(p.enabled(name)) << name;
    EXPECT_FALSE(p.window.markBox()->isEnabled());
    EXPECT_EQ(p.window.markedLabel()->text(), QStringLiteral("Отмечено страниц: 1 из 1"));
    EXPECT_EQ(p.window.windowTitle(), QStringLiteral("Предварительный просмотр отчета"));
}

TEST(PreviewWindow, StatusTextsShowInTheStatusLine)
{
    Preview p(2);
    auto* status = p.window.findChild<QStatusBar*>();
    ASSERT_NE(status, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"print", "Печать отчета"},
        {"exit", "Выход без печати отчета"},
        {"next", "Просмотр следующих(ей) страниц(ы) отчета"},
        {"archive", "Произвести архивацию отчета"},
    };
    // A menu shows the status text of the item under the mouse through its menu bar.
    auto* bar = p.window.findChild<QMenuBar*>();
    for (const auto& [name, text] : cases) {
        // Qt sends the status tip to the menu bar. The event travels up to the window, whose
        // status bar then shows the text.
        p.window.action(QString::fromLatin1(name))->showStatusText(bar);
        EXPECT_EQ(status->currentMessage(), QString::fromUtf8(text)) << name;
    }
}

TEST(PreviewWindow, NavigationStopsAtTheEndsAlsoWithSeveralPagesShown)
{
    Preview p(5);
    EXPECT_FALSE(p.enabled("first"));
    EXPECT_FALSE(p.enabled("previous"));
    EXPECT_TRUE(p.enabled("next"));
    // Starting from page 1, "next" moves to page 2, and "last" jumps to page 5. At the end, "next"
    // and "last" are both disabled.
    p.window.action(QStringLiteral("next"))->trigger();
    EXPECT_EQ(p.window.currentPage(), 2);
    EXPECT_TRUE(p.enabled("previous"));
    p.window.action(QStringLiteral("last"))->trigger();
    EXPECT_EQ(p.window.currentPage(), 5);
    EXPECT_FALSE(p.enabled("next"));
    EXPECT_FALSE(p.enabled("last"));

    // Two columns: the test is the last page shown, and a step moves by the pages shown.
    p.window.setViewLayout(2, 1);
    p.window.action(QStringLiteral("first"))->trigger();
    // With two columns shown, "next" moves from page 1 to page 3 and shows pages 3–4. "last" shows
    // pages 4–5, so page 5 is the last shown and "next" is disabled.
    p.window.action(QStringLiteral("next"))->trigger();
    EXPECT_EQ(p.window.currentPage(), 3);
    EXPECT_EQ(p.window.lastShownPage(), 4);
    EXPECT_TRUE(p.enabled("next"));
    p.window.action(QStringLiteral("last"))->trigger();
    EXPECT_EQ(p.window.currentPage(), 4);
    EXPECT_EQ(p.window.lastShownPage(), 5);
    EXPECT_FALSE(p.enabled("next"));
    EXPECT_FALSE(p.window.markBox()->isEnabled()) << "the mark box speaks of one page only";

    // The page entry moves to the page typed.
    p.window.setViewLayout(1, 1);
    // Setting the page field moves the current page, with no separate confirmation.
    p.window.pageField()->setValue(3);
    EXPECT_EQ(p.window.currentPage(), 3);
}

TEST(PreviewWindow, ZoomStepsAndTheCheckMarkFollow)
{
    Preview p(2);
    // From PageWidth, one step out gives None. "zoom7" is 300 %, and zoomIn beyond it stays at 300
    // %; the check mark and the combo box follow each change.
    p.window.setZoom(Zoom::PageWidth);
    p.window.zoomOut();
    EXPECT_EQ(p.window.zoom(), Zoom::None);
    EXPECT_TRUE(p.window.action(QStringLiteral("zoom0"))->isChecked());
    EXPECT_EQ(p.window.zoomBox()->currentText(), QStringLiteral("Без масштабирования"));

    p.window.action(QStringLiteral("zoom7"))->trigger(); // "&300 процентов"
    p.window.zoomIn();
    EXPECT_EQ(p.window.zoom(), Zoom::P300);
    EXPECT_EQ(p.window.zoomBox()->currentText(), QStringLiteral("300%"));
    EXPECT_TRUE(p.window.action(QStringLiteral("zoom7"))->isChecked());
    const double at300 = p.window.view()->dotsPerMm();
    p.window.action(QStringLiteral("zoom4"))->trigger(); // 100 %
    // The ratio of dots per millimetre at 300 % to those at 100 % ("zoom4") must be exactly 3.
    EXPECT_NEAR(at300 / p.window.view()->dotsPerMm(), 3.0, 1e-9);
}

TEST(PreviewWindow, MarksAndTheirCount)
{
    Preview p(3);
    EXPECT_EQ(p.window.markedLabel()->text(), QStringLiteral("Отмечено страниц: 3 из 3"));
    EXPECT_TRUE(p.window.markBox()->isEnabled());
    EXPECT_EQ(p.window.markBox()->text(), QStringLiteral("Страница отобрана для печати"));
    p.window.goToPage(2);
    // A new report starts with every page marked. The click on page 2 excludes it, so the count
    // drops to 2 of 3, and the box's text changes with the page's state.
    p.window.markBox()->click();
    EXPECT_FALSE(p.report.marked(2));
    EXPECT_EQ(p.window.markBox()->text(), QStringLiteral("Страница исключена из печати"));
    EXPECT_EQ(p.window.markedLabel()->text(), QStringLiteral("Отмечено страниц: 2 из 3"));
    p.window.goToPage(3);
    EXPECT_EQ(p.window.markBox()->text(), QStringLiteral("Страница отобрана для печати"));
    p.window.action(QStringLiteral("unmarkAll"))->trigger();
    EXPECT_EQ(p.window.markedLabel()->text(), QStringLiteral("Отмечено страниц: 0 из 3"));
    p.window.action(QStringLiteral("markAll"))->trigger();
    EXPECT_EQ(p.window.markedLabel()->text(), QStringLiteral("Отмечено страниц: 3 из 3"));
}

TEST(PreviewWindow, GoToAndViewLayoutWindows)
{
    Preview p(5);
    Answer answer1(QStringLiteral("goToPage"), [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Перейти к странице отчета"));
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("prompt"))->text(), QStringLiteral("Ввод номера страницы с 1 по 5"));
        auto* field = static_cast<GoToPageWindow*>(w)->pageField();
        // Values beyond the report are clamped: 99 becomes 5, the number of pages.
        field->setValue(99); // beyond the report: held at its last page
        EXPECT_EQ(field->value(), 5);
        field->setValue(4);
        clickOk(w);
    });
    p.window.action(QStringLiteral("goTo"))->trigger();
    EXPECT_EQ(p.window.currentPage(), 4);

    // The view layout window sets 3 columns and 2 rows. The preview reads them back after OK.
    Answer answer2(QStringLiteral("viewLayout"), [](QWidget* w) {
        auto* v = static_cast<ViewLayoutWindow*>(w);
        v->columnsField()->setValue(3);
        v->rowsField()->setValue(2);
        clickOk(w);
    });
    p.window.action(QStringLiteral("viewLayout"))->trigger();
    EXPECT_EQ(p.window.columns(), 3);
    EXPECT_EQ(p.window.rows(), 2);
}

TEST(PrintWindow, RangeFieldsOnlyForDiapasonAndTheSortPictureFollowsItsBox)
{
    QPrinter printer;
    // The printer is only aimed and nothing is printed. The port label shows the file's name
    // without its path.
    printer.setOutputFileName(QStringLiteral("/tmp/x.pdf"));
    PrintWindow w(printer, 5, 2);
    PageChoiceBox* choice = w.pageChoice();
    EXPECT_EQ(choice->title(), QStringLiteral("Cтраницы"));
    for (PageChoice c : {PageChoice::All, PageChoice::Current, PageChoice::Marked, PageChoice::Unmarked,
                         PageChoice::Range, PageChoice::Even, PageChoice::Odd}) {
        // Each choice enables the first and last fields only for Range, and the window's selection
        // follows the clicked button.
        choice->button(c)->click();
        const bool range = c == PageChoice::Range;
        EXPECT_EQ(choice->firstField()->isEnabled(), range) << static_cast<int>(c);
        EXPECT_EQ(choice->lastField()->isEnabled(), range) << static_cast<int>(c);
        EXPECT_EQ(w.selection().choice, c);
    }
    choice->button(PageChoice::Range)->click();
    choice->firstField()->setValue(4);
    // A last page below the first pulls the first down with it: 4..2 becomes 2..2.
    choice->lastField()->setValue(2); // the range cannot turn round: the first follows
    EXPECT_EQ(w.selection().first, 2);
    EXPECT_EQ(w.selection().last, 2);

    // The collate picture follows the check box in both directions.
    w.collateBox()->setChecked(false);
    EXPECT_FALSE(w.collatePicture()->collate());
    w.collateBox()->setChecked(true);
    EXPECT_TRUE(w.collatePicture()->collate());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("printerPort"))->text(), QStringLiteral("в x.pdf"));
}

/** Where a print goes: the CUPS queue ZOLVAR_TEST_PRINTER (its PDF appears in
 *  ZOLVAR_TEST_PRINTER_OUT) when the environment names one, else a PDF file. */
struct PrintTarget {
    zolvar::test::TempDir dir;
    QString queue = qEnvironmentVariable("ZOLVAR_TEST_PRINTER");
    QString queueDir = qEnvironmentVariable("ZOLVAR_TEST_PRINTER_OUT");
    // The file path lives in the target's own temporary directory, so every test writes its PDF
    // somewhere new.
    QString file = QString::fromStdString((dir / "printed.pdf").string());

    void aim(QPrinter& printer)
    {
        // Without a queue, printing goes to the PDF file. With a queue, the printer switches to
        // its native format and sends the job to that queue.
        if (queue.isEmpty()) {
            printer.setOutputFileName(file);
        } else {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(queue);
        }
    }
    // Members are initialised in declaration order. before is declared after queueDir, so its
    // listing already reads the queue's directory. It records the PDFs that existed before this
    // test printed.
    QStringList before = queueFiles();
    QStringList queueFiles() const
    {
        // Without an output directory for the queue, the listing is empty.
        return queueDir.isEmpty() ? QStringList() : QDir(queueDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }
    /** The PDF the print made, waiting (with a deadline) for the queue to write it. */
    QString printed()
    {
        if (queue.isEmpty())
            return file;
        QString made;
        // qWaitFor processes events while it polls, for up to 60000 ms. It looks for a PDF not in
        // before whose page count is above 0, meaning it was completely written.
        const bool appeared = QTest::qWaitFor(
            [&] {
                for (const QString& f : queueFiles())
                    if (!before.contains(f)) {
                        const QString path = QDir(queueDir).filePath(f);
                        // cups-pdf writes the file, then the next job may start: a complete
                        // PDF ends with its trailer.
                        if (pdfPageCount(path) > 0)
                            made = path;
                    }
                return !made.isEmpty();
            },
            60000);
        // An empty string means no finished PDF appeared before the deadline.
        return appeared ? made : QString();
    }
};

TEST(Printing, TheMarkedPagesArePrintedAndThePreviewSaysSo)
{
    Preview p(3);
    PrintTarget target;
    target.aim(p.window.printer());
    // With page 2 unmarked, "Marked" prints pages 1 and 3: two pages. The window then closes
    // accepted and reports that it printed.
    p.report.setMarked(2, false);
    Answer answer3(QStringLiteral("printWindow"), [](QWidget* w) {
        static_cast<PrintWindow*>(w)->pageChoice()->button(PageChoice::Marked)->click();
        clickOk(w);
    });
    p.window.action(QStringLiteral("print"))->trigger();
    EXPECT_TRUE(p.window.printed());
    EXPECT_EQ(p.window.result(), QDialog::Accepted);
    const QString pdf = target.printed();
    ASSERT_FALSE(pdf.isEmpty()) << "nothing printed";
    EXPECT_EQ(pdfPageCount(pdf), 2);
    // The queue's PDF comes through Ghostscript, which keeps the glyphs but not the text.
    if (target.queue.isEmpty()) {
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Страница 3")));
        EXPECT_FALSE(text.contains(QStringLiteral("Страница 2")));
    }
}

TEST(Printing, NothingChosenPrintsNothing)
{
    Preview p(2);
    PrintTarget target;
    target.aim(p.window.printer());
    // Every page is unmarked, so "Marked" selects nothing. The error box comes up, printPages
    // returns false, and no file is written.
    p.window.markAll(false);
    QString error;
    TitledAnswer answer10(QStringLiteral("Ошибка"), [&](QWidget* w) {
        error = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->accept();
    });
    EXPECT_FALSE(p.window.printPages({PageChoice::Marked, 1, 1, 1}, 1, true));
    EXPECT_FALSE(p.window.printed());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Нет страниц для печати"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target.file));
}

TEST(Printing, CopiesOnAPdfFileAreSheetsSortedOrNot)
{
    for (const bool collate : {false, true}) {
        Preview p(2);
        zolvar::test::TempDir dir;
        const QString file = QString::fromStdString((dir / "copies.pdf").string());
        p.window.printer().setOutputFileName(file);
        // The second argument is the number of copies: 2 copies of 2 pages give 4 pages in the
        // PDF.
        ASSERT_TRUE(p.window.printPages({PageChoice::All, 1, 1, 1}, 2, collate));
        EXPECT_EQ(pdfPageCount(file), 4);
        const QString text = pdfText(file);
        // Sorted: 1 2 1 2; not sorted: 1 1 2 2.
        const bool secondCopyOfOneFirst = text.lastIndexOf(QStringLiteral("Страница 1")) < text.indexOf(QStringLiteral("Страница 2"));
        EXPECT_EQ(secondCopyOfOneFirst, !collate) << text.toStdString();
    }
}

/** Hands the commands to a recorder the test keeps: the window's own object goes with the save. */
class ForwardingWordBasic : public platform::WordBasic {
public:
    explicit ForwardingWordBasic(platform::WordBasic& to) : m_to(to) {}
    // Passes each command on and returns the recorder's reply. The recorder is kept by the test,
    // so its commands can still be read after the window's own object is gone.
    std::string send(const std::string& command) override { return m_to.send(command); }

private:
    platform::WordBasic& m_to;
};

TEST(SaveToWord, TheWindowSendsTheChosenPagesAndReportsSuccess)
{
    RecordingWordBasic word(0);
    Preview p(5, [&word] { return std::unique_ptr<platform::WordBasic>(new ForwardingWordBasic(word)); });
    QString message;
    Answer answer4(QStringLiteral("wordWindow"), [](QWidget* w) {
        auto* win = static_cast<WordWindow*>(w);
        // The window proposes "doc1.doc" with "show" unchecked. The trailing spaces typed after
        // "even.doc" are trimmed from the name sent in FileSaveAs.
        EXPECT_EQ(win->nameField()->text(), QStringLiteral("doc1.doc"));
        EXPECT_FALSE(win->showBox()->isChecked());
        win->pageChoice()->button(PageChoice::Even)->click();
        win->nameField()->setText(QStringLiteral("even.doc  "));
        clickOk(w);
    });
    Answer answer5(QStringLiteral("wordDone"), [&](QWidget* w) {
        message = w->windowTitle() + QLatin1Char('|') + static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->accept();
    });
    p.window.action(QStringLiteral("word"))->trigger();
    EXPECT_EQ(message, QStringLiteral("Формирование документа|Документ Microsoft Word even.doc успешно создан!"));
    const std::vector<std::string>& commands = word.commands;
    // "Even" on 5 pages selects pages 2 and 4. Their two pictures sit at commands 4 and 6, with
    // one break between them at command 5.
    ASSERT_EQ(commands.size(), 9u);
    EXPECT_EQ(commands[3], "FileSaveAs(\"even.doc\")");
    EXPECT_EQ(commands[4], "InsertPicture(\"" + p.report.imageFile(2).toStdString() + "\",1)");
    EXPECT_EQ(commands[5], "InsertBreak(0)");
    EXPECT_EQ(commands[6], "InsertPicture(\"" + p.report.imageFile(4).toStdString() + "\",1)");
    EXPECT_FALSE(p.window.printed()) << "saving is not printing";
}

TEST(SaveToWord, AFailureIsShownAndNothingClaimsSuccess)
{
    // The recorder is built with "InsertPicture" as its second argument, and the save then fails.
    // Only the error box comes up; the success box never does.
    Preview p(2, [] { return std::unique_ptr<platform::WordBasic>(new RecordingWordBasic(0, "InsertPicture")); });
    QString error;
    bool claimed = false;
    Answer answer6(QStringLiteral("wordDone"), [&](QWidget* w) {
        claimed = true;
        static_cast<QMessageBox*>(w)->accept();
    });
    TitledAnswer answer11(QStringLiteral("Ошибка"), [&](QWidget* w) {
        error = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->accept();
    });
    EXPECT_FALSE(p.window.saveToWord({PageChoice::All, 1, 1, 1}, {"a.doc", false}));
    EXPECT_EQ(error, QStringLiteral("Не удалось записать документ"));
    EXPECT_FALSE(claimed);
}

TEST(SaveToWord, TheHostsWordProcessorWritesTheDocument)
{
    zolvar::test::TempDir dir;
    Preview p(5); // the default word processor
    const std::string file = (dir / "even.doc").string();
    bool done = false;
    Answer answer7(QStringLiteral("wordDone"), [&](QWidget* w) {
        done = true;
        static_cast<QMessageBox*>(w)->accept();
    });
    QString error;
    TitledAnswer answer12(QStringLiteral("Ошибка"), [&](QWidget* w) {
        error = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->accept();
    });
    // Even pages of five are pages 2 and 4. The package holds two pictures, so an image2 entry
    // exists and no image3 entry does.
    ASSERT_TRUE(p.window.saveToWord({PageChoice::Even, 1, 1, 1}, {file, false})) << error.toStdString();
    EXPECT_TRUE(done);
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
    // An Office Open XML package: a zip holding the two page pictures.
    const std::string bytes = zolvar::test::readFile(file);
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    EXPECT_NE(bytes.find("word/media/image2.png"), std::string::npos);
    EXPECT_EQ(bytes.find("word/media/image3.png"), std::string::npos);
}

TEST(SaveToWord, AFileTheWordProcessorCannotWriteIsShownNotClaimed)
{
    zolvar::test::TempDir dir;
    Preview p(2);
    // The folder in this path does not exist. The save must fail, show an error, claim no success
    // and leave no file.
    const std::string file = (dir / "no such folder" / "a.doc").string();
    QString error;
    bool claimed = false;
    Answer done(QStringLiteral("wordDone"), [&](QWidget* w) {
        claimed = true;
        static_cast<QMessageBox*>(w)->accept();
    });
    TitledAnswer failed(QStringLiteral("Ошибка"), [&](QWidget* w) {
        error = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->accept();
    });
    EXPECT_FALSE(p.window.saveToWord({PageChoice::All, 1, 1, 1}, {file, false}));
    EXPECT_FALSE(claimed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
}

TEST(Archive, TheWindowArchivesIntoTheWorkingDirectoryAndSaysWhere)
{
    zolvar::test::TempDir work;
    const QString before = QDir::currentPath();
    // The archive is written into the current directory, so the test moves into a temporary one
    // first.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.str())));
    Preview p(2);
    QString text;
    Answer answer8(QStringLiteral("archiveDone"), [&](QWidget* w) {
        text = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->accept();
    });
    const QString file = p.window.archive();
    // The old directory is restored before any ASSERT can end the test, so a failure does not
    // leave later tests in the temporary directory.
    QDir::setCurrent(before);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(text.contains(file)) << text.toStdString();
    EXPECT_EQ(pdfPageCount(file), 2);
}

TEST(Viewer, EveryWindowsReportEndsInThePreview)
{
    // After this, showReport opens the preview window. Leaving with "exit" prints nothing, so
    // showReport returns false.
    registerReportViewer();
    bool shown = false;
    Answer answer9(QStringLiteral("reportPreview"), [&](QWidget* w) {
        shown = true;
        static_cast<PreviewWindow*>(w)->action(QStringLiteral("exit"))->trigger();
    });
    EXPECT_FALSE(widgets::showReport(nullptr, pagedReport(2), QStringLiteral("Проба")));
    EXPECT_TRUE(shown);
    // The viewer is reset so that later tests showing a report do not open a preview no one
    // answers.
    widgets::setReportViewer({});
}

} // namespace
} // namespace zolvar::preview::ui::test

// With ZOLVAR_SCREENSHOTS set to a directory, run under `xvfb-run` on the xcb platform, the
// preview and its print window are photographed there with `import -window root`
// (docs/screenshots/preview.png, preview_print.png and preview_two_pages.png are made this way).
namespace zolvar::preview::ui::test {
namespace {

runtime::Report invoiceLikeReport()
{
    const char* lines[] = {
        "                       ООО \"Ромашка\"",
        "",
        "                   РАСХОДНАЯ НАКЛАДНАЯ № 12 от 05.03.2008",
        "",
        "  Покупатель: ЧП Иванов И.И.",
        "",
        "┌────┬──────────────────────────────┬─────┬──────────┬────────────┬──────────────┐",
        "│ N  │ Наименование                 │ Ед. │ Кол-во   │ Цена       │ Сумма        │",
        "├────┼──────────────────────────────┼─────┼──────────┼────────────┼──────────────┤",
        "│   1│Сахар                         │кг   │     10.00│       50.00│        500.00│",
        "│   2│Мука пшеничная в/с            │кг   │      5.00│       38.90│        194.50│",
        "│   3│Масло подсолнечное            │л    │      4.00│      135.00│        540.00│",
        "├────┴──────────────────────────────┴─────┴──────────┴────────────┼──────────────┤",
        "│                                                        Итого:   │       1234.50│",
        "└─────────────────────────────────────────────────────────────────┴──────────────┘",
        "",
        "  Сумма прописью: Одна тысяча двести тридцать четыре рубля 50 копеек",
        "",
        "  Отпустил ____________                      Получил ____________",
    };
    // The same lines are written three times, with a page break only before pages 2 and 3, so the
    // report has three pages. Each line goes through utf8ToReportFont first.
    runtime::Report r;
    r.begin(runtime::ReportFormat{});
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            r.line(runtime::kPageBreak);
        for (const char* l : lines)
            r.line(templates::utf8ToReportFont(l));
    }
    r.end();
    return r;
}

void photograph(const QString& file)
{
    // The pending events and a 300 ms wait let the window be drawn. QProcess::execute blocks until
    // `import` has written the picture of the root window.
    QCoreApplication::processEvents();
    QTest::qWait(300); // let the X server draw what was just mapped before the picture
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
}

TEST(Screenshots, PreviewAndPrintWindow)
{
    const QString dir = qEnvironmentVariable("ZOLVAR_SCREENSHOTS");
    // Without a directory the test is skipped, so ordinary runs take no pictures.
    if (dir.isEmpty())
        GTEST_SKIP() << "ZOLVAR_SCREENSHOTS names no directory";
    ReportPages pages(invoiceLikeReport(), QStringLiteral("Расходная накладная"));
    PreviewWindow window(pages);
    window.move(0, 0);
    window.resize(1000, 760);
    window.show();
    window.setZoom(Zoom::PageWidth);
    window.goToPage(2);
    // Page 3 is unmarked, so the print window's page count reflects a marked choice.
    window.pages().setMarked(3, false);
    window.goToPage(2);
    photograph(dir + QStringLiteral("/preview.png"));
    Answer answer(QStringLiteral("printWindow"), [&](QWidget* w) {
        w->move(120, 120);
        photograph(dir + QStringLiteral("/preview_print.png"));
        // The print window is photographed from inside its handler and then rejected, so nothing
        // is printed.
        static_cast<QDialog*>(w)->reject();
    });
    window.action(QStringLiteral("print"))->trigger();

    // Two columns with no zoom, starting at page 2, show pages 2 and 3 side by side.
    window.setViewLayout(2, 1);
    window.setZoom(Zoom::None);
    window.goToPage(2);
    photograph(dir + QStringLiteral("/preview_two_pages.png"));
}

} // namespace
} // namespace zolvar::preview::ui::test

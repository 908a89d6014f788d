// The pieces every window shares: message boxes, the keypad decimal key, saved window
// positions, the progress window, the wait window and the calendar.

#include "runtime_fixture.h"

#include "widgets/calendar_window.h"
#include "widgets/keypad_decimal.h"
#include "widgets/message_box.h"
#include "widgets/picture_edit.h"
#include "widgets/progress_window.h"
#include "widgets/wait_window.h"
#include "widgets/window_position.h"

#include "runtime/date.h"

#include <QCalendarWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QWindow>

#include <cstdlib>

namespace zolvar::widgets::test {

// Each box is driven through whileModal: a zero-delay timer fires once exec has entered the box's
// own event loop, so the callback gets the active modal widget, copies what it shows and closes it
// by a key press, after which exec returns the answer.
TEST(MessageBoxes, StandardMessagesShowTheirCaptionIconButtonsAndDefault)
{
    MessageBoxSink sink;
    // The box is destroyed once exec returns, so the callback copies everything the checks need
    // into this struct while the box is still up.
    struct Seen {
        QString caption, text;
        QMessageBox::Icon icon;
        int buttons;
        QString defaultText;
    } seen{};
    auto inspect = [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // Buttons are counted rather than named, so Yes/No/Cancel is checked as 3, and a missing
        // default button is recorded as an empty text.
        seen = {box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()),
                box->defaultButton() ? box->defaultButton()->text() : QString()};
        // Escape is what ends exec here; without a key press the box would wait for input and
        // whileModal would never return.
        press(box, Qt::Key_Escape);
    };

    // 33: Yes/No/Cancel with No preselected, exclamation icon; Esc answers Cancel.
    Button answer = whileModal([&] { return sink.show(standardMessage(33)); }, inspect);
    EXPECT_EQ(answer, Button::Cancel);
    EXPECT_EQ(seen.caption, "Запись изменена");
    EXPECT_EQ(seen.text, "Сохранить изменения в этой записи?");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, 3);
    // The expected default text is taken from a throwaway QMessageBox with a standard No button,
    // so the check holds whatever language Qt's own button texts are in.
    EXPECT_EQ(seen.defaultText, QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::No).button(QMessageBox::No)->text());

    // 32: Yes/No, Esc answers No. Enter takes the default.
    answer = whileModal([&] { return sink.show(standardMessage(32)); }, inspect);
    // The same callback presses Escape; on a Yes/No box with no Cancel that answers No.
    EXPECT_EQ(answer, Button::No);
    // Return presses the default button, and the test expects No, so message 32 must preselect No.
    answer = whileModal([&] { return sink.show(standardMessage(32)); },
                        [](QWidget* w) { press(w, Qt::Key_Return); });
    EXPECT_EQ(answer, Button::No);

    // "|" starts a new line; information icon for the OK-only messages.
    Message m = standardMessage(24, "ключ");
    // Only the text is replaced; caption, icon and buttons stay those of message 24, and the "|"
    // has to come back as a newline.
    m.text = "первая|вторая";
    answer = whileModal([&] { return sink.show(m); }, inspect);
    EXPECT_EQ(answer, Button::Ok);
    EXPECT_EQ(seen.text, "первая\nвторая");
    EXPECT_EQ(seen.icon, QMessageBox::Information);

    // The free-text error box.
    whileModal([&] { showError(nullptr, "Нет файла|x.txt"); return 0; }, inspect);
    EXPECT_EQ(seen.caption, "Ошибка");
    EXPECT_EQ(seen.text, "Нет файла\nx.txt");
}

// Each case pairs a picture with the expected separator: an empty picture falls back to a point,
// and a backquote at the very start ("`n5") does not by itself give a comma while one after the
// digits does.
TEST(KeypadDecimal, ThePictureDecidesTheCharacter)
{
    struct Case {
        const char* picture;
        char expected;
    };
    for (const Case& c : {Case{"n-_15`2", ','}, Case{"@n-_15`2", ','}, Case{"`n5", '.'}, Case{"n-_12.2", '.'},
                          Case{"d6`", ','}, Case{"", '.'}}) {
        // The loop runs every case under one test, so the trace labels a failure with the picture
        // that caused it.
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(keypadDecimalChar(c.picture), QChar(c.expected));
    }
}

TEST(KeypadDecimal, TheFilterTypesTheSeparatorIntoTheFocusedEntry)
{
    installKeypadDecimalFilter(*qApp);
    installKeypadDecimalFilter(*qApp); // once is enough; a second call adds nothing
    // Only direct children of the application are counted, which is where the filter is expected
    // to live after installation.
    EXPECT_EQ(qApp->findChildren<KeypadDecimalFilter*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    // One real-valued field description serves both edits; only their pictures differ, and that is
    // what decides the separator.
    platform::FieldDesc price{"X:PRICE", platform::FieldType::Real, 8, 0};
    PictureEdit comma(price, "n-_12`2");
    PictureEdit point(price, "n-_12.2");
    QLineEdit plain;
    QDoubleSpinBox spin;
    // The spin box is no PictureEdit, so its picture is carried as a dynamic property and the
    // filter has to look it up there.
    spin.setProperty(kPictureProperty, "n-_9`2");
    // Whatever the layout sends for the key (a point or a comma), the picture decides.
    for (int sent : {Qt::Key_Period, Qt::Key_Comma}) {
        const QString sentText = sent == Qt::Key_Period ? "." : ",";
        // Cleared on each pass so the second key code's character is not appended after the first
        // one's.
        for (QLineEdit* e : {static_cast<QLineEdit*>(&comma), static_cast<QLineEdit*>(&point), &plain})
            e->clear();
        press(&comma, sent, Qt::KeypadModifier, sentText);
        press(&point, sent, Qt::KeypadModifier, sentText);
        press(&plain, sent, Qt::KeypadModifier, sentText);
        EXPECT_EQ(comma.text(), ",");
        EXPECT_EQ(point.text(), ".");
        EXPECT_EQ(plain.text(), ".");
    }
    // The main keyboard's keys are left alone.
    comma.clear();
    // Without KeypadModifier the filter lets the key through unchanged, so the comma-picture edit
    // receives the typed point.
    press(&comma, Qt::Key_Period, Qt::NoModifier, ".");
    EXPECT_EQ(comma.text(), ".");
    // A spin box with a decimal-comma picture gets the comma in its own line edit.
    spin.setLocale(QLocale(QLocale::Russian));
    spin.setValue(0);
    auto* inner = spin.findChild<QLineEdit*>();
    ASSERT_NE(inner, nullptr);
    // Selecting all lets the typed "1" replace the zero value shown after setValue(0).
    inner->selectAll();
    press(inner, Qt::Key_1, Qt::NoModifier, "1");
    press(inner, Qt::Key_Period, Qt::KeypadModifier, ".");
    press(inner, Qt::Key_5, Qt::NoModifier, "5");
    // interpretText makes the spin box parse its line edit now instead of waiting for focus loss
    // or Enter.
    spin.interpretText();
    EXPECT_DOUBLE_EQ(spin.value(), 1.5);
}

// The profile file lives in a fresh temporary directory, so every test starts with no saved
// sections.
class WindowPositions : public ::testing::Test {
protected:
    zolvar::test::TempDir dir;
    platform::Profile profile{dir / "ZOLVAR.INI"};
};

TEST_F(WindowPositions, SavedAndRestoredByTheRules)
{
    QWidget w;
    w.setGeometry(120, 80, 500, 300);
    // Saving writes Maximize, Width, Height, XPosit and YPosit under the section; the position is
    // read back rather than compared with 120,80, and only its round trip through restore is
    // checked.
    ASSERT_TRUE(saveWindowPosition(w, profile, "BrowseDecRase"));
    EXPECT_EQ(profile.read("BrowseDecRase", "Maximize"), "No");
    EXPECT_EQ(profile.readInt("BrowseDecRase", "Width", 0), 500);
    EXPECT_EQ(profile.readInt("BrowseDecRase", "Height", 0), 300);
    const long x = profile.readInt("BrowseDecRase", "XPosit", 0);
    const long y = profile.readInt("BrowseDecRase", "YPosit", 0);

    QWidget resizable;
    resizable.setGeometry(1, 1, 200, 100);
    restoreWindowPosition(resizable, profile, "BrowseDecRase", true);
    EXPECT_EQ(resizable.pos(), QPoint(x, y));
    EXPECT_EQ(resizable.size(), QSize(500, 300));
    EXPECT_FALSE(resizable.windowState() & Qt::WindowMaximized);

    QWidget fixed;
    fixed.setGeometry(1, 1, 200, 100);
    // With the last argument false only the size is checked: it stays 200x100 although 500x300 was
    // saved.
    restoreWindowPosition(fixed, profile, "BrowseDecRase", false);
    EXPECT_EQ(fixed.size(), QSize(200, 100)); // a window of fixed size keeps it

    struct Case {
        const char* x;
        const char* y;
        const char* width;
        const char* height;
        const char* maximize;
        QPoint pos;
        QSize size;
        bool maximized;
    };
    // The cases trace the restore rules: an X of 0 leaves the position at 1,1 and a height of 0
    // leaves the size; a width of 0 also keeps 200x100 while 30,40 is applied; "yes" and "Yes"
    // both maximize.
    for (const Case& c : {Case{"0", "40", "300", "0", "No", {1, 1}, {200, 100}, false},
                          Case{"30", "40", "0", "250", "yes", {30, 40}, {200, 100}, true},
                          Case{"30", "40", "300", "250", "Yes", {30, 40}, {300, 250}, true}}) {
        SCOPED_TRACE(std::string(c.x) + "," + c.y + "," + c.width + "," + c.height);
        profile.write("EnterLabel", "XPosit", c.x);
        profile.write("EnterLabel", "YPosit", c.y);
        profile.write("EnterLabel", "Width", c.width);
        profile.write("EnterLabel", "Height", c.height);
        profile.write("EnterLabel", "Maximize", c.maximize);
        // A new widget per case keeps one restore from carrying into the next, while the same
        // section is overwritten each time.
        QWidget v;
        v.setGeometry(1, 1, 200, 100);
        restoreWindowPosition(v, profile, "EnterLabel", true);
        EXPECT_EQ(v.pos(), c.pos);
        EXPECT_EQ(v.size(), c.size);
        EXPECT_EQ(bool(v.windowState() & Qt::WindowMaximized), c.maximized);
    }
    // Nothing saved: the window stays where it was.
    QWidget fresh;
    fresh.setGeometry(7, 8, 90, 60);
    // The ViewTextFile section was never written, so restore must leave the whole geometry
    // untouched.
    restoreWindowPosition(fresh, profile, "ViewTextFile", true);
    EXPECT_EQ(fresh.geometry(), QRect(7, 8, 90, 60));
}

namespace {

/** A pass over a counter, for the progress window. */
class CountPass : public runtime::BatchPass {
public:
    explicit CountPass(int total) : m_total(total) {}
    // Each call advances by maxRecords, capped at the total, and reports finished only on the call
    // that reaches it; with a total of 1000 and 50 per call that is the 20th call.
    runtime::BatchProgress step(int maxRecords) override
    {
        ++steps;
        m_done = std::min(m_total, m_done + maxRecords);
        return {m_done, m_total, m_done == m_total};
    }
    // Cancel only records that it was called; the pass itself keeps no stop flag.
    void cancel() override { cancelled = true; }
    int steps = 0;
    bool cancelled = false;

private:
    std::int64_t m_total;
    std::int64_t m_done = 0;
};

} // namespace

TEST(ProgressWindowTest, RunsThePassInTicksAndShowsPercentAndCount)
{
    CountPass pass(1000);
    // With 50 records per step the pass finishes after 1000 / 50 = 20 steps, which is the count
    // checked below.
    ProgressWindow w(pass, 50);
    w.setTexts("Обновление записей", "Запись данных");
    EXPECT_EQ(w.windowTitle(), "Обновление записей");
    // exec returns Accepted by itself, with no input, once the pass reports that it has finished.
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_EQ(pass.steps, 20);
    EXPECT_FALSE(w.cancelled());
    QStringList texts;
    // Labels are gathered by text rather than by name, so the checks do not depend on layout or
    // order.
    for (QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Выполнено 100%"));
    EXPECT_TRUE(texts.contains("Обработано записей 1000"));
    EXPECT_TRUE(texts.contains("Запись данных"));
}

TEST(ProgressWindowTest, ShowsTheFinishedTextBeforeItClosesByItself)
{
    CountPass pass(100);
    ProgressWindow w(pass, 50);
    w.setTexts("Выполнение...", "Обновление записей");
    w.setFinishedText("Обработка завершена", 50);
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    QStringList texts;
    for (QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Обработка завершена"));
    // After the finished text the window still closes itself as accepted, and its cancel button is
    // left disabled.
    EXPECT_FALSE(w.cancelButton()->isEnabled());
    EXPECT_FALSE(w.cancelled());
}

TEST(ProgressWindowTest, CancelStopsThePassBetweenTicks)
{
    // A total of a million in steps of 10 cannot finish before the click that the timer callback
    // makes in the first turn of the event loop, so processed stays below the total.
    CountPass pass(1000000);
    ProgressWindow w(pass, 10);
    const int rc = whileModal([&] { return w.exec(); }, [&](QWidget*) { w.cancelButton()->click(); });
    EXPECT_EQ(rc, QDialog::Rejected);
    EXPECT_TRUE(w.cancelled());
    EXPECT_TRUE(pass.cancelled);
    EXPECT_LT(w.progress().processed, 1000000);
}

TEST(Calendar, OpensOnTheDateAndReturnsThePickOrNothing)
{
    // Dates go in and come out as makeDate day numbers, so the pick is compared as a number, not
    // as a QDate.
    const std::int32_t day = runtime::makeDate(2008, 3, 15);
    CalendarWindow w(day);
    EXPECT_EQ(w.windowTitle(), "Календарь");
    EXPECT_EQ(w.calendar()->selectedDate(), QDate(2008, 3, 15));
    w.calendar()->setSelectedDate(QDate(2008, 3, 20));
    // accept() and reject() are called directly without exec; accepted gives the selected date,
    // rejected gives an empty optional.
    w.accept();
    EXPECT_EQ(w.picked(), runtime::makeDate(2008, 3, 20));

    CalendarWindow cancelled(day);
    cancelled.reject();
    EXPECT_FALSE(cancelled.picked().has_value());

    // pickDate returns an optional: Escape leaves it empty, here with a day of 0 passed in.
    const auto none = whileModal([&] { return pickDate(nullptr, 0); },
                                 [](QWidget* w) { press(w, Qt::Key_Escape); });
    EXPECT_FALSE(none.has_value());
    const auto picked = whileModal([&] { return pickDate(nullptr, day); }, [](QWidget* w) {
        auto* cal = w->findChild<QCalendarWidget*>();
        cal->setSelectedDate(QDate(2008, 3, 16));
        // The test relies on the first QPushButton found in the window being the one that accepts
        // the pick.
        w->findChildren<QPushButton*>().first()->click();
    });
    EXPECT_EQ(picked, runtime::makeDate(2008, 3, 16));
}

TEST(Calendar, RussianUnderTheCLocale)
{
    // ctest runs the window tests with LANG=C and LC_ALL=C; the program's start makes the
    // interface Russian all the same.
    if (const char* all = std::getenv("LC_ALL")) {
        EXPECT_STREQ(all, "C");
    }
    CalendarWindow w(runtime::makeDate(2026, 12, 12));
    // The window is shown before its inner widgets are looked up by Qt's internal object names for
    // the month button and the day table.
    w.show();
    auto* month = w.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toLower(), QStringLiteral("декабрь"));
    auto* days = w.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList header;
    for (int c = 0; c < days->model()->columnCount(); ++c)
        header << days->model()->index(0, c).data().toString().toLower();
    EXPECT_TRUE(header.contains(QStringLiteral("пн"))) << header.join(' ').toStdString();
    EXPECT_FALSE(header.contains(QStringLiteral("mon")));

    // Qt's own texts are Russian too, and Qt's dates follow the Russian locale.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    // The Russian short format gives day.month.year with zero-padded day and month.
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 15), QLocale::ShortFormat), QStringLiteral("15.03.2026"));
}

TEST(WaitWindowTest, DrawsItsTextBeforeTheBlockingWorkStarts)
{
    WaitWindow wait;
    wait.begin("Ждите...", "Идет переиндексация файла", "D:\\ZOLVAR\\DATA2008\\assort.dat", 100);
    // begin() has returned to a caller that now blocks: the window must be up and drawn.
    QDialog* w = wait.window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ASSERT_NE(w->windowHandle(), nullptr);
    // isVisible alone only marks the widget; isExposed checks that the platform window is actually
    // mapped and drawable.
    EXPECT_TRUE(w->windowHandle()->isExposed());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ждите..."));
    QStringList texts;
    for (auto* l : w->findChildren<QLabel*>())
        texts << l->text();
    // Exactly two labels are expected, the message first and the path second.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Идет переиндексация файла"),
                                  QStringLiteral("D:\\ZOLVAR\\DATA2008\\assort.dat")}));
    wait.end();
    // window() is null again once end() has closed the dialog.
    EXPECT_EQ(wait.window(), nullptr);
}

} // namespace zolvar::widgets::test

// The form over one NKASSA record: saving by request, the standard messages where they
// belong, numbering with a reserved record, a change made meanwhile by another process, the
// ditto key and Enter moving between fields.

#include "runtime_fixture.h"

#include "store/numbering.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTableView>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace zolvar::widgets::test {

namespace {

using platform::isam::NoError;

/** The form of an account: number, name, income. */
std::unique_ptr<FormWindow> accountForm(DataStore& store, Table<NKASSA>& t, Request request)
{
    auto f = std::make_unique<FormWindow>(store, t, request);
    f->addField("NKA:NUMBER", "&Номер:", "n_6", "номер счета");
    f->addField("NKA:NAME", "&Название:", {}, "название счета");
    f->addField("NKA:SUMMA_I", "&Приход:", "n-_13.2");
    f->setKeyDescription("KEY_NUMBER", "номер счета");
    return f;
}

/** Runs the form; `act` types into it once it is up. */
Response runForm(FormWindow& f, std::function<void(FormWindow&)> act)
{
    return whileModal([&] { return f.run(); }, [&](QWidget*) { act(f); });
}

int runSecondStation(const std::filesystem::path& workDir, const char* name)
{
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("ZOLVAR_CHILD_WORKDIR=" + workDir.string());
    env.push_back(std::string("ZOLVAR_CHILD_NAME=") + name);
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=FormChildStation.*";
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Not a test of its own: the other workstation, run in a child process, renames account 1.
TEST(FormChildStation, RenamesAccountOne)
{
    const char* workDir = std::getenv("ZOLVAR_CHILD_WORKDIR");
    if (!workDir)
        GTEST_SKIP() << "runs only as the second station of the change-check test";
    RecordingMessageSink sink;
    RecordingWaitNotice wait;
    DataStore s(workDir, sink, wait);
    s.setYear(2008);
    auto& t = s.open<NKASSA>();
    t.clearBuffer();
    t.rec().NUMBER = 1;
    ASSERT_EQ(t.file().get(0, t.buffer()), NoError);
    t.rec().NAME.setUtf8(std::getenv("ZOLVAR_CHILD_NAME"));
    ASSERT_EQ(s.update(t), 0);
}

class FormTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        FormWindow::clearDittoMemory();
    }

    /** Makes account `number` the file's current record in the buffer, as a list does. */
    void readAccount(int number)
    {
        accounts->clearBuffer();
        accounts->rec().NUMBER = number;
        ASSERT_EQ(accounts->file().get(0, accounts->buffer()), NoError);
    }
};

TEST_F(FormTest, InsertWritesWhatWasTypedAndADuplicateKeyKeepsTheFormOpen)
{
    addAccount(1, "Касса");
    accounts->clearBuffer();
    auto f = accountForm(*store, *accounts, Request::Insert);
    sink.script({});
    const Response r = runForm(*f, [&](FormWindow& form) {
        form.field("NKA:NUMBER")->setText("1");
        form.field("NKA:NAME")->setText("Банк");
        form.field("NKA:SUMMA_I")->setText("12,5");
        form.okButton()->click(); // number 1 is taken: message 24, the form stays
        EXPECT_TRUE(form.isVisible());
        form.field("NKA:NUMBER")->setText("2");
        form.okButton()->click();
    });
    EXPECT_EQ(r, Response::Completed);
    ASSERT_EQ(sink.codes(), std::vector<int>{24});
    EXPECT_EQ(sink.shown()[0].text, "При обновлении файла возник недопустимый дубликат в ключе [номер счета].");
    NKASSA saved;
    ASSERT_TRUE(findAccount(2, saved));
    EXPECT_EQ(saved.NAME.utf8(), "Банк");
    EXPECT_EQ(saved.SUMMA_I, 12.5);
}

TEST_F(FormTest, AnEntryThatDoesNotReadKeepsTheFormOpenAndWritesNothing)
{
    accounts->clearBuffer();
    auto f = accountForm(*store, *accounts, Request::Insert);
    runForm(*f, [&](FormWindow& form) {
        form.field("NKA:NUMBER")->setText("7");
        form.field("NKA:SUMMA_I")->setText("12abc");
        form.okButton()->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.focusWidget(), form.field("NKA:SUMMA_I"));
        EXPECT_EQ(form.field("NKA:SUMMA_I")->text(), QStringLiteral("12abc")) << "what was typed stays";
        sink.script({Button::No});
        form.cancelButton()->click();
    });
    EXPECT_EQ(accounts->file().records(), 0);
    ASSERT_EQ(sink.codes(), (std::vector<int>{0, 33}));
    // The refusal names the field and what it takes, not just "wrong value".
    EXPECT_EQ(sink.shown()[0].text, "Поле «Приход» не принимает «12abc».|Введите число от -999999999.99 до 9999999999.99.");
}

TEST_F(FormTest, CancelOnAChangedRecordAsksAndEachAnswerDoesWhatItSays)
{
    addAccount(1, "Касса");
    struct Case {
        Button answer;
        bool staysOpen;
        const char* stored;
    };
    for (const Case& c : {Case{Button::Cancel, true, "Касса"}, Case{Button::No, false, "Касса"},
                          Case{Button::Yes, false, "Касса главная"}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        readAccount(1);
        sink.clear();
        auto f = accountForm(*store, *accounts, Request::Change);
        runForm(*f, [&](FormWindow& form) {
            form.field("NKA:NAME")->setText("Касса главная");
            sink.script({c.answer});
            press(form.field("NKA:NAME"), Qt::Key_Escape);
            EXPECT_EQ(form.isVisible(), c.staysOpen);
            if (form.isVisible()) {
                sink.script({Button::No});
                form.cancelButton()->click();
            }
        });
        EXPECT_EQ(sink.codes().front(), 33);
        EXPECT_EQ(sink.shown().front().defaultButton, Button::No);
        NKASSA saved;
        ASSERT_TRUE(findAccount(1, saved));
        EXPECT_EQ(saved.NAME.utf8(), c.stored);
        // A discarded edit does not linger in the shared buffer.
        if (c.answer != Button::Yes) {
            EXPECT_EQ(accounts->rec().NAME.utf8(), "Касса");
        }
    }
    // Cancel without a change asks nothing.
    readAccount(1);
    sink.clear();
    auto f = accountForm(*store, *accounts, Request::Change);
    EXPECT_EQ(runForm(*f, [](FormWindow& form) { form.cancelButton()->click(); }), Response::Cancelled);
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(FormTest, AChangeMadeMeanwhileByAnotherProcessShows38AndTheOtherVersion)
{
    addAccount(1, "Касса");
    readAccount(1);
    auto f = accountForm(*store, *accounts, Request::Change);
    const Response r = runForm(*f, [&](FormWindow& form) {
        ASSERT_EQ(runSecondStation(dir.path(), "Сейф"), 0);
        form.field("NKA:NAME")->setText("Моя касса");
        form.okButton()->click();
        // Not overwritten: the form stays and shows what the other station wrote.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.field("NKA:NAME")->text(), "Сейф");
        // The next OK is checked against that version and goes through.
        form.field("NKA:NAME")->setText("Моя касса");
        form.okButton()->click();
    });
    EXPECT_EQ(r, Response::Completed);
    EXPECT_EQ(sink.codes(), std::vector<int>{38});
    NKASSA saved;
    ASSERT_TRUE(findAccount(1, saved));
    EXPECT_EQ(saved.NAME.utf8(), "Моя касса");
}

TEST_F(FormTest, DeleteAsksFirstAndNoKeepsTheRecord)
{
    addAccount(1, "Касса");
    for (Button answer : {Button::No, Button::Yes}) {
        readAccount(1);
        auto f = accountForm(*store, *accounts, Request::Delete);
        sink.script({answer});
        const Response r = runForm(*f, [](FormWindow& form) {
            EXPECT_TRUE(form.field("NKA:NAME")->isReadOnly());
            form.okButton()->click();
        });
        EXPECT_EQ(r, answer == Button::Yes ? Response::Completed : Response::Cancelled);
    }
    EXPECT_EQ(sink.codes(), (std::vector<int>{32, 32}));
    EXPECT_EQ(accounts->file().records(), 0);
}

TEST_F(FormTest, NumberedInsertAddsAtOnceAndACancelledInsertRemovesTheReservedRecord)
{
    addAccount(4, "Касса");
    Numbering numbering(*store, *accounts, 0);
    accounts->clearBuffer();
    auto f = accountForm(*store, *accounts, Request::Insert);
    f->setNumbering(&numbering);
    runForm(*f, [&](FormWindow& form) {
        EXPECT_EQ(form.field("NKA:NUMBER")->text(), "5");
        NKASSA reserved;
        EXPECT_TRUE(findAccount(5, reserved)); // added the moment the form opened
        form.field("NKA:NAME")->setText("Банк");
        sink.script({Button::No});
        form.cancelButton()->click();
    });
    NKASSA gone;
    EXPECT_FALSE(findAccount(5, gone));
    EXPECT_EQ(accounts->file().records(), 1);

    // Completed: the reserved record stays with what was typed, and the next number follows.
    Numbering second(*store, *accounts, 0);
    accounts->clearBuffer();
    auto g = accountForm(*store, *accounts, Request::Insert);
    g->setNumbering(&second);
    runForm(*g, [](FormWindow& form) {
        form.field("NKA:NAME")->setText("Банк");
        form.okButton()->click();
    });
    NKASSA kept;
    ASSERT_TRUE(findAccount(5, kept));
    EXPECT_EQ(kept.NAME.utf8(), "Банк");
    EXPECT_EQ(second.number(), 0); // nothing left to release
}

TEST_F(FormTest, NumberingStartsAtOneAndAFailureOffersRetryThroughMessage25)
{
    Numbering n(*store, *accounts, 0);
    accounts->clearBuffer();
    EXPECT_EQ(n.reserve(), 1);
    n.keep();
    accounts->clearBuffer();
    EXPECT_EQ(n.reserve(), 2);
    EXPECT_EQ(n.release(), 0);
    EXPECT_EQ(accounts->file().records(), 1);

    // A number space that is used up cannot give last + 1: message 25, Cancel gives nothing.
    addAccount(2147483647, "Последний");
    sink.script({Button::Retry, Button::Cancel});
    accounts->clearBuffer();
    EXPECT_EQ(n.reserve(), 0);
    EXPECT_EQ(sink.codes(), (std::vector<int>{25, 25}));
    EXPECT_EQ(sink.shown()[0].defaultButton, Button::Cancel);
    EXPECT_EQ(accounts->file().records(), 2);
}

TEST_F(FormTest, DittoCopiesTheFocusedFieldFromTheLastSavedRecord)
{
    struct Key {
        int key;
        quint32 scan;
        QString text;
    };
    accounts->clearBuffer();
    auto first = accountForm(*store, *accounts, Request::Insert);
    runForm(*first, [](FormWindow& form) {
        form.field("NKA:NUMBER")->setText("1");
        form.field("NKA:NAME")->setText("Касса");
        form.field("NKA:SUMMA_I")->setText("99.5");
        form.okButton()->click();
    });
    // Ctrl+' as the Latin layout, the Russian layout ("Э") and the physical key deliver it.
    for (const Key& k : {Key{Qt::Key_Apostrophe, 0, "'"}, Key{0x042D, 0, QString::fromUtf8("э")}}) {
        accounts->clearBuffer();
        auto f = accountForm(*store, *accounts, Request::Insert);
        runForm(*f, [&](FormWindow& form) {
            PictureEdit* name = form.field("NKA:NAME");
            name->setFocus();
            QKeyEvent ev(QEvent::KeyPress, k.key, Qt::ControlModifier, k.scan, 0, 0, k.text);
            QApplication::sendEvent(name, &ev);
            EXPECT_EQ(name->text(), "Касса");
            EXPECT_EQ(form.field("NKA:SUMMA_I")->text(), "0.00"); // only the focused field
            form.field("NKA:SUMMA_I")->setFocus();
            QApplication::sendEvent(form.field("NKA:SUMMA_I"), &ev);
            EXPECT_EQ(form.field("NKA:SUMMA_I")->text(), "99.50");
            sink.script({Button::No});
            form.cancelButton()->click();
        });
    }
}

TEST_F(FormTest, EnterMovesToTheNextFieldAndPromptsAreBuddies)
{
    accounts->clearBuffer();
    auto f = accountForm(*store, *accounts, Request::Insert);
    auto* pick = new QPushButton(QStringLiteral("..."));
    int picked = 0;
    QObject::connect(pick, &QPushButton::clicked, [&picked] { ++picked; });
    f->addBeside("NKA:NAME", pick);
    f->show();
    f->activateWindow();
    f->field("NKA:NUMBER")->setFocus();
    press(f->field("NKA:NUMBER"), Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->field("NKA:NAME"));
    press(f->field("NKA:NAME"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f->focusWidget(), f->field("NKA:SUMMA_I"));
    EXPECT_TRUE(f->isVisible()); // Enter before the last field does not close the form
    // The amount shown is selected when the entry is reached, whatever took the cursor
    // there: typed digits replace "0.00" rather than going in front of it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->field("NKA:NAME")->setFocus(Qt::OtherFocusReason);
    f->field("NKA:SUMMA_I")->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(f->field("NKA:SUMMA_I"), "500");
    EXPECT_EQ(f->field("NKA:SUMMA_I")->text(), "500");
    // Enter on a button beside an entry presses that button, not the form's OK.
    pick->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(f->isVisible());
    const auto labels = f->findChildren<QLabel*>();
    int buddies = 0;
    for (QLabel* l : labels)
        buddies += l->buddy() != nullptr;
    EXPECT_EQ(buddies, 3);
    EXPECT_EQ(f->field("NKA:NUMBER")->toolTip(), "номер счета");
    f->setFieldHidden("NKA:SUMMA_I", true);
    EXPECT_FALSE(f->field("NKA:SUMMA_I")->isVisibleTo(f.get()));
    f->hide();
}

// A form declared the way a document line will be: values that are not fields, a rule that
// derives a field from them when they are accepted, bad input refused naming the field, and
// Enter in the last entry as OK.
TEST_F(FormTest, ValuesAndAcceptRulesDeriveAFieldAndEnterInTheLastEntryIsOk)
{
    accounts->clearBuffer();
    double quantity = 0;
    double price = 0;
    FormWindow f(*store, *accounts, Request::Insert);
    f.addField("NKA:NUMBER", "&Номер:", "n_6");
    PictureEdit* name = f.addField("NKA:NAME", "&Название:");
    ValueEdit* qty = f.addValue("&Количество:", "n_10.3", &quantity);
    ValueEdit* pr = f.addValue("&Цена:", "n_12.2", &price);
    PictureEdit* sum = f.addField("NKA:SUMMA_I", "&Приход:", "n-_13.2");
    const auto rule = [&] { accounts->rec().SUMMA_I = quantity * price; };
    f.onAccepted(qty, rule);
    f.onAccepted(pr, rule);
    const Response r = runForm(f, [&](FormWindow& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        form.field("NKA:NUMBER")->setText("5");
        name->setText("Склад");
        qty->setFocus();
        qty->setText("3");
        press(qty, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), pr);
        pr->setText("abc");
        press(pr, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), pr) << "refused where it is typed";
        EXPECT_EQ(pr->text(), QStringLiteral("abc"));
        if (!sink.shown().empty()) {
            EXPECT_EQ(sink.shown()[0].text, "Поле «Цена» не принимает «abc».|Введите число от 0 до 999999999.99.");
        }
        // A click into another entry accepts the one left, as Enter does.
        QTest::mouseClick(sum, Qt::LeftButton);
        QTRY_COMPARE(form.focusWidget(), static_cast<QWidget*>(pr));
        EXPECT_EQ(pr->text(), QStringLiteral("abc"));
        pr->setText("2.50");
        press(pr, Qt::Key_Return);
        EXPECT_EQ(form.focusWidget(), sum);
        EXPECT_EQ(sum->text(), QStringLiteral("7.50")) << "the rule ran when the price was accepted";
        press(sum, Qt::Key_Return); // the last entry: OK
        if (form.isVisible())
            form.reject();
    });
    EXPECT_EQ(r, Response::Completed);
    EXPECT_EQ(sink.codes(), (std::vector<int>{0, 0}));
    EXPECT_EQ(quantity, 3);
    EXPECT_EQ(price, 2.5);
    NKASSA saved;
    ASSERT_TRUE(findAccount(5, saved));
    EXPECT_EQ(saved.SUMMA_I, 7.5);
}

TEST_F(FormTest, AListAndItsFormTogether)
{
    addAccount(1, "Касса");
    ListWindow list(*store, *accounts);
    list.setColumns({{"Название", "NKA:NAME", "s20", {}, false}});
    list.addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    Numbering numbering(*store, *accounts, 0);
    list.setForm([&](Request r) {
        auto f = accountForm(*store, *accounts, r);
        if (r == Request::Insert)
            f->setNumbering(&numbering);
        return runForm(*f, [](FormWindow& form) {
            form.field("NKA:NAME")->setText(form.field("NKA:NAME")->text() + "!");
            form.okButton()->click();
        });
    });
    list.show();
    press(list.view(), Qt::Key_Insert);
    ASSERT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(static_cast<const NKASSA*>(list.model()->record(1))->NUMBER, 2);
    EXPECT_EQ(list.currentRow(), 1);
    press(list.view(), Qt::Key_Up);
    press(list.view(), Qt::Key_Return);
    EXPECT_EQ(list.model()->columnText(0, list.model()->record(0)), "Касса!");
}

} // namespace zolvar::widgets::test

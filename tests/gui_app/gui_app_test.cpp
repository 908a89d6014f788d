// The application frame's windows driven as a user drives them: the start window's login
// cases with their exit codes, the main window for chief and storekeeper, the working date,
// the printing geometry, and the firm form.

#include "app/firm_editor.h"
#include "app/main_frame.h"
#include "app/startup.h"
#include "app/ui/firm_form.h"
#include "app/ui/main_window.h"
#include "app/ui/start_window.h"
#include "goods/ui/goods_commands.h"
#include "money/ui/money_commands.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/engine_data_path.h"
#include "support/test_support.h"
#include "support_gui/modal.h"
#include "widgets/text_viewer.h"
#include "widgets/list_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>

namespace zolvar::app::test {

using platform::cp1251::operator""_cp;
using runtime::makeDate;

// Every test works in a temporary data directory; the store, frame and window are held in
// unique_ptrs so a test can reset them and start again on the same data.
class GuiAppTest : public ::testing::Test {
protected:
    // A fixed working day is passed to Startup and MainFrame, so the date checks do not depend on
    // the clock.
    static std::int32_t today() { return makeDate(2026, 6, 15); }

    // Writes one firm record with both passwords; an empty string means that role has no password.
    void makeFirm(const std::string& chief, const std::string& storekeeper)
    {
        // This store is local and is destroyed when the function returns, before start opens the
        // member store on the same directory.
        store::DataStore s(dir.path(), sink, wait);
        auto& firma = s.open<store::FIRMA>();
        firma.clearBuffer();
        firma.rec().NAME = "ООО Ромашка"_cp;
        firma.rec().PASSWORD = chief;
        firma.rec().PASSWORD0 = storekeeper;
        ASSERT_EQ(firma.file().add(firma.buffer()), 0);
    }

    /** Run the start-up with the real start window; act is done inside its event loop. */
    int start(std::function<void(ui::StartWindow&)> act)
    {
        // Each call makes a new store on the same directory; the one held before is released here.
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        ui::StartWindow window;
        // A zero-time single shot runs act only once startup.run has entered the window's event
        // loop, so act meets the window as a user would.
        QTimer::singleShot(0, &window, [&] { act(window); });
        Startup startup(*store, ctx, today());
        const int code = startup.run(window);
        // isVisibleTo judges the entry relative to its own window, so the answer holds after the
        // dialog has closed.
        passwordWasVisible = window.passwordEntry()->isVisibleTo(&window);
        return code;
    }

    /** Log in as chief (no passwords) and build the main window. */
    void openMainWindow(AccessLevel level = AccessLevel::Chief,
                        std::vector<ui::MainWindowPart> parts = {goods::ui::installGoodsCommands})
    {
        // Both passwords are set, so the typed text decides the level: "boss" gives chief, "kl"
        // gives storekeeper.
        makeFirm("boss", "kl");
        const int code = start([level](ui::StartWindow& w) {
            QTest::keyClicks(w.passwordEntry(), level == AccessLevel::Chief ? "boss" : "kl");
            w.continueButton()->click();
        });
        ASSERT_EQ(code, ExitNormal);
        // The frame is built on the store and context that the startup filled, and initialise runs
        // before the window is built on it.
        frame = std::make_unique<MainFrame>(*store, ctx, today());
        frame->initialise();
        // parts lists the subsystems that install their commands; with an empty list those
        // commands stay declared but disabled, as a later test shows.
        window = std::make_unique<ui::MainWindow>(*frame, sink, std::vector<std::filesystem::path>{},
                                                  parts);
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    WorkingContext ctx;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<ui::MainWindow> window;
    bool passwordWasVisible = false;
};

TEST_F(GuiAppTest, StartWindowLoginsEndWithTheirExitCodes)
{
    struct Case {
        const char* name;
        std::string chief, storekeeper;
        const char* typed;
        const char* button; // "continue", "exit", or "close" (the window's cross)
        int exitCode;
    };
    const Case cases[] = {
        {"fresh installation", "", "", "", "continue", ExitNormal},
        {"chief", "boss", "kl", "boss", "continue", ExitNormal},
        {"storekeeper", "boss", "kl", "kl", "continue", ExitNormal},
        {"wrong password", "boss", "kl", "bos", "continue", ExitNoLogin},
        {"storekeeper alone", "", "kl", "kl", "continue", ExitNoLogin},
        {"Выход", "boss", "", "boss", "exit", ExitByUser},
        {"window closed", "boss", "", "", "close", ExitByUser},
    };
    // Each case starts from an emptied directory and sink, so no firm or message carries over from
    // an earlier case; the store is released before its directory is removed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        sink.clear();
        makeFirm(c.chief, c.storekeeper);
        std::string focused = "none";
        const int code = start([&](ui::StartWindow& w) {
            // Focus is read before typing: with a password set the entry named "password" has it,
            // otherwise the continue button does.
            if (QWidget* f = w.focusWidget())
                focused = f->objectName().toStdString();
            // The password entry is hidden when neither role has a password, so typing is skipped
            // then.
            if (w.passwordEntry()->isVisible())
                QTest::keyClicks(w.passwordEntry(), c.typed);
            if (std::string_view(c.button) == "continue")
                w.continueButton()->click();
            else if (std::string_view(c.button) == "exit")
                w.exitButton()->click();
            else
                w.QDialog::close();
        });
        EXPECT_EQ(code, c.exitCode);
        EXPECT_TRUE(sink.shown().empty());
        const bool hasPassword = !c.chief.empty() || !c.storekeeper.empty();
        // The entry is visible exactly when either password is set; "storekeeper alone" shows it
        // yet still refuses the login.
        EXPECT_EQ(passwordWasVisible, hasPassword);
        EXPECT_EQ(focused, hasPassword ? "password" : "continue");
    }
}

TEST_F(GuiAppTest, ReindexEndsWithAMessageAndEnterThenLogsIn)
{
    makeFirm("", "");
    // The scripted Yes answers the warning asked before the index rebuild.
    sink.script({store::Button::Yes});
    QWidget* focusAfter = nullptr;
    QPushButton* continueButton = nullptr;
    const int code = start([&](ui::StartWindow& w) {
        continueButton = w.continueButton();
        w.indexButton()->setFocus();
        w.indexButton()->click();
        // Back in the start window after the rebuild.
        QTimer::singleShot(0, &w, [&] {
            focusAfter = w.focusWidget();
            QTest::keyClick(focusAfter, Qt::Key_Return);
        });
    });
    EXPECT_EQ(code, ExitNormal);
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[0].caption, "Предупреждение");
    EXPECT_EQ(sink.shown()[1].text, "|Индексация базы данных завершена.");
    // Focus goes back to continue, so the Enter above logs in.
    EXPECT_EQ(focusAfter, continueButton);
}

TEST_F(GuiAppTest, StartWindowDataPathAndYear)
{
    makeFirm("", "");
    QString shownPath;
    const int code = start([&](ui::StartWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Zolvar [V" ZOLVAR_VERSION "]"));
        w.dataPathEntry()->setFocus();
        // Typing a path and pressing Enter normalises it with a trailing backslash, which is read
        // on the next loop pass.
        QTest::keyClicks(w.dataPathEntry(), "ZV");
        QTest::keyClick(w.dataPathEntry(), Qt::Key_Return);
        QTimer::singleShot(0, &w, [&] {
            shownPath = w.dataPathEntry()->text();
            w.yearEntry()->setValue(2024);
            w.continueButton()->click();
        });
    });
    ASSERT_EQ(code, ExitNormal);
    EXPECT_EQ(shownPath, QStringLiteral("ZV\\"));
    EXPECT_EQ(ctx.year, 2024);
    EXPECT_EQ(store->profile().read("FileNames", "ASSORT"), "ZV\\DATA2024\\ASSORT.DAT");
}

TEST_F(GuiAppTest, StorekeeperGetsTheReducedMainWindow)
{
    openMainWindow(AccessLevel::Storekeeper);
    // Some of these keys may have no toolbar button; toolbarButton returns null for those, hence
    // the check.
    for (const char* key : {"firm", "stock", "cashreport", "clients", "goods", "money", "backup", "analysis", "balances"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(window->command(key)->isEnabled());
        if (QAction* tool = window->toolbarButton(key)) {
            EXPECT_FALSE(tool->isVisible());
        }
    }
    for (const char* key : {"sales", "receipts"})
        EXPECT_TRUE(window->toolbarButton(key)->isVisible()) << key;
    // import is only required to exist; its enabled state is not checked.
    EXPECT_TRUE(window->command("import"));
    for (const char* key : {"about", "printer", "exit", "newyear"})
        EXPECT_TRUE(window->command(key)->isEnabled()) << key;
    for (const char* key : {"account", "balances", "group"})
        EXPECT_TRUE(window->control(key)->isHidden()) << key;
    // A storekeeper cannot change the working date.
    EXPECT_FALSE(window->control("date")->isEnabled());
}

TEST_F(GuiAppTest, TheMoneyCommandsFollowTheCurrentAccount)
{
    openMainWindow(AccessLevel::Chief, {money::ui::installMoneyCommands});
    // Startup creates the cash account and sets kasNumber, and the money commands depend on it.
    ASSERT_NE(ctx.kasNumber, 0); // "КАССА" made at start
    for (const char* key : {"money", "cashreport", "balances"})
        EXPECT_TRUE(window->command(key)->isEnabled()) << key;
    EXPECT_TRUE(window->control("account")->isEnabled());
    EXPECT_TRUE(window->control("balances")->isEnabled());
    const auto account = ctx.kasNumber;
    ctx.kasNumber = 0;
    // showContext re-reads ctx; with no account, money and the cash report switch off and the
    // money toolbar button hides.
    window->showContext();
    EXPECT_FALSE(window->command("money")->isEnabled());
    EXPECT_FALSE(window->command("cashreport")->isEnabled());
    EXPECT_FALSE(window->toolbarButton("money")->isVisible());
    // An account chosen again brings them back.
    ctx.kasNumber = account;
    window->showContext();
    EXPECT_TRUE(window->command("money")->isEnabled());
    EXPECT_TRUE(window->command("cashreport")->isEnabled());
    EXPECT_TRUE(window->toolbarButton("money")->isVisible());
}

TEST_F(GuiAppTest, CommandsOfAMissingSubsystemStayDeclaredAndDisabled)
{
    // With no parts, the goods commands are not installed, but the window still declares them with
    // their texts.
    openMainWindow(AccessLevel::Chief, {});
    for (const char* key : {"stock", "goods"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(window->command(key));
        EXPECT_FALSE(window->command(key)->isEnabled());
        EXPECT_FALSE(window->toolbarButton(key)->isEnabled());
    }
    EXPECT_EQ(window->command("goods")->text(), QStringLiteral("Новый  товар"));
    EXPECT_FALSE(window->control("group")->isEnabled());
    EXPECT_TRUE(window->command("firm")->isEnabled());
}

TEST_F(GuiAppTest, ChiefMainWindowShowsTheContext)
{
    // The profile is written before the start, so the window reads its print geometry from it.
    std::filesystem::path ini = dir / "ZOLVAR.INI";
    zolvar::test::writeFile(ini, "[Other]\r\nXpos=60\r\nYpos=7\r\nWidth=80\r\nHeight=300\r\n");
    openMainWindow();
    EXPECT_TRUE(window->command("firm")->isEnabled());
    for (const char* key : {"stock", "goods"})
        EXPECT_TRUE(window->command(key)->isEnabled() && window->toolbarButton(key)->isEnabled()) << key;
    EXPECT_TRUE(window->control("group")->isEnabled());
    EXPECT_TRUE(window->toolbarButton("backup")->isVisible());
    EXPECT_FALSE(window->command("sales")->isEnabled()) << "no documents part installed here: present and disabled";
    EXPECT_EQ(window->command("sales")->statusTip(), QStringLiteral("Оформление продаж товара "));
    EXPECT_EQ(window->command("firm")->statusTip(), QStringLiteral("Реквизиты  фирмы"));

    auto* account = window->findChild<QLabel*>("accountName");
    EXPECT_EQ(account->text(), QStringLiteral("КАССА"));
    // Xpos 60 and Width 80 are not shown as written: the boxes show 5 and 190, while Ypos 7 and
    // Height 300 pass unchanged.
    EXPECT_EQ(static_cast<QSpinBox*>(window->control("xpos"))->value(), 5);
    EXPECT_EQ(static_cast<QSpinBox*>(window->control("ypos"))->value(), 7);
    EXPECT_EQ(static_cast<QSpinBox*>(window->control("width"))->value(), 190);
    EXPECT_EQ(static_cast<QSpinBox*>(window->control("height"))->value(), 300);
}

TEST_F(GuiAppTest, DateOfAnotherYearBecomesTodayAndAnImpossibleDateIsRefused)
{
    openMainWindow();
    auto* date = static_cast<QLineEdit*>(window->control("date"));
    window->show();
    window->activateWindow();
    // The window is shown and made active, so that focus and key clicks reach the date entry.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, "03.02.2026");
    QTest::keyClick(date, Qt::Key_Return);
    // A date in the working year is taken as typed.
    EXPECT_EQ(ctx.date, makeDate(2026, 2, 3));
    date->selectAll();
    QTest::keyClicks(date, "03.02.2019");
    QTest::keyClick(date, Qt::Key_Return);
    // A date of another year is replaced by the fixture's today, and the text is left selected for
    // retyping.
    EXPECT_EQ(ctx.date, makeDate(2026, 6, 15));
    EXPECT_EQ(date->text(), QStringLiteral("15.06.2026"));
    EXPECT_TRUE(date->hasSelectedText());

    // A day that does not exist, or no date: said, and left as typed to be corrected.
    for (const char* typed : {"31.02.2026", "abc"}) {
        sink.clear();
        date->selectAll();
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Return);
        ASSERT_EQ(sink.shown().size(), 1u) << typed;
        // The refusal names both the field and the typed text.
        EXPECT_NE(sink.shown()[0].text.find(std::string("«Дата» не принимает «") + typed + "»"), std::string::npos)
            << sink.shown()[0].text;
        EXPECT_EQ(date->text(), QString::fromUtf8(typed));
        EXPECT_EQ(ctx.date, makeDate(2026, 6, 15));
    }

    // "О программе" gives the build date as dd.mm.yyyy, not the compiler's "Dec 12 2026".
    sink.clear();
    window->command("about")->trigger();
    ASSERT_EQ(sink.shown().size(), 1u);
    // The pattern is anchored at the end of the text: two digits, two digits and four digits,
    // joined by dots after "от".
    EXPECT_TRUE(std::regex_search(sink.shown()[0].text, std::regex(R"(от \d\d\.\d\d\.\d{4}$)")))
        << sink.shown()[0].text;
}

TEST_F(GuiAppTest, ImpossibleWorkingDateIsRefusedNotMadeToday)
{
    openMainWindow();
    auto* date = static_cast<QLineEdit*>(window->control("date"));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // A refused entry must leave whatever date the window had.
    const std::int32_t before = ctx.date;
    for (const char* typed : {"31.02.2026", "abc"}) {
        SCOPED_TRACE(typed);
        sink.clear();
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(ctx.date, before);
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_NE(sink.shown()[0].text.find("«Дата»"), std::string::npos) << sink.shown()[0].text;
        // fromLatin1 suffices because both typed strings are ASCII.
        EXPECT_EQ(date->text(), QString::fromLatin1(typed));
        // Focus stays in the entry for correction.
        EXPECT_TRUE(date->hasFocus());
    }
}

TEST_F(GuiAppTest, ClosingWritesTheSettingsAndTheWindowPosition)
{
    openMainWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* device = static_cast<QLineEdit*>(window->control("device"));
    device->setFocus();
    device->selectAll();
    QTest::keyClicks(device, "Q:");
    QTest::keyClick(device, Qt::Key_Return);
    // "Q:" is refused with one message, and the device keeps F:\.
    EXPECT_EQ(ctx.device, "F:\\");
    ASSERT_EQ(sink.shown().size(), 1u) << "an invalid device is told";
    // Closing writes DEV, the window position and the maximize state to the profile, and closes
    // the tables.
    window->close();
    auto& profile = store->profile();
    EXPECT_EQ(profile.read("Other", "DEV"), "F:\\");
    EXPECT_TRUE(profile.contains("MainMenu", "XPosit"));
    EXPECT_EQ(profile.read("MainMenu", "Maximize"), "No");
    EXPECT_FALSE(store->table("ASSORT")->isOpen());
}

// "Новости" shows read1st.txt of the working directory (whatever the case of its name) in the
// text viewer and keeps the viewer's place; without the file the viewer opens empty.
TEST_F(GuiAppTest, NewsShowsReadFirstInTheTextViewer)
{
    openMainWindow();
    QStringList seen;
    QString title;
    auto look = [&](QWidget* w) {
        auto* viewer = static_cast<widgets::TextViewer*>(w);
        title = viewer->windowTitle();
        seen = viewer->lines();
        viewer->reject();
    };
    // look runs on the modal viewer named ViewTextFile, records its title and lines, and rejects
    // it so that trigger returns.
    zolvar::test::onModal("ViewTextFile", look);
    window->command("news")->trigger();
    EXPECT_EQ(title, "Новости");
    EXPECT_TRUE(seen.isEmpty());

    // The upper-case file name exercises the case-insensitive lookup; the text is written in the
    // code page through _cp, and the viewer shows it split at CRLF.
    zolvar::test::writeFile(dir / "READ1ST.TXT", "Версия 2\r\nНовый отчет\r\n"_cp);
    zolvar::test::onModal("ViewTextFile", look);
    window->command("news")->trigger();
    EXPECT_EQ(seen, QStringList({"Версия 2", "Новый отчет"}));
    // The viewer's place is kept as XPosit under its own section.
    EXPECT_TRUE(store->profile().contains("ViewTextFile", "XPosit"));
}

TEST_F(GuiAppTest, ProgramsThatCannotStartLeaveTheMainWindowWorking)
{
    openMainWindow();
    window->show();
    // Each of these commands starts an external program that cannot start here, so one error is
    // shown and the window stays.
    for (const char* key : {"newyear", "analysis", "pricetags"}) {
        sink.clear();
        window->command(key)->trigger();
        ASSERT_EQ(sink.shown().size(), 1u) << key;
        EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
        EXPECT_TRUE(window->isVisible()) << key;
    }

    // Backup: "No" changes nothing; "Yes" with an archiver that is not there tells so and
    // opens the tables again.
    sink.clear();
    // No to the backup question leaves the tables open.
    sink.script({store::Button::No});
    window->command("backup")->trigger();
    EXPECT_TRUE(store->table("ASSORT")->isOpen());
    // An archiver command that cannot be found makes the Yes path fail after the question.
    store->profile().write("Archive", "Backup", "NoSuchArchiver.exe a ");
    sink.clear();
    sink.script({store::Button::Yes});
    window->command("backup")->trigger();
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[0].caption, "Предупреждение");
    // The warning defaults to No, so Enter alone does not start a backup.
    EXPECT_EQ(sink.shown()[0].defaultButton, store::Button::No);
    EXPECT_EQ(sink.shown()[1].caption, "Ошибка");
    // A failed start does not end the program, and the tables are open again.
    EXPECT_FALSE(window->endedByBackup());
    EXPECT_TRUE(store->table("ASSORT")->isOpen());
}

TEST_F(GuiAppTest, OnAServerTheBackupCommandIsOff)
{
    // The archiver packs a folder of table files; a server has none, and the program would
    // close as if the data were saved.
    zolvar::test::EngineDataPath data(zolvar::test::Engine::Server);
    // The test is skipped when no server engine data is configured.
    ZOLVAR_REQUIRE_DATA_PATH(data);
    data.writeTo(dir.path());
    openMainWindow();
    EXPECT_TRUE(store->serverMode());
    EXPECT_FALSE(window->command("backup")->isEnabled());
    // The other commands stay enabled.
    EXPECT_TRUE(window->command("stock")->isEnabled());
}

TEST_F(GuiAppTest, BackupClosesTheTablesStartsTheArchiverAndEndsWithoutSaving)
{
    openMainWindow();
    // A stand-in archiver that records its arguments. Device A: is not mapped here, so the
    // archive path points where nothing exists and the real archiver would refuse it.
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directories(bin);
    // A shell script named rar writes its arguments to args.txt.
    zolvar::test::writeFile(bin / "rar", "#!/bin/sh\necho \"$@\" > \"" + (dir / "args.txt").string() + "\"\n");
    // owner_all makes the script executable.
    std::filesystem::permissions(bin / "rar", std::filesystem::perms::owner_all);
    // This window replaces the one made by openMainWindow, with bin as its only search path and
    // default parts.
    window = std::make_unique<ui::MainWindow>(*frame, sink, std::vector<std::filesystem::path>{bin});
    window->show();
    sink.script({store::Button::Yes});
    window->command("backup")->trigger();
    // A started archiver ends the program: the tables are closed and the window position is not
    // saved.
    EXPECT_TRUE(window->endedByBackup());
    EXPECT_FALSE(store->table("ASSORT")->isOpen());
    EXPECT_FALSE(store->profile().contains("MainMenu", "XPosit")) << "nothing else is saved";
    // The archiver runs on its own, so the file is polled for at most 100 x 50 ms, about 5
    // seconds.
    for (int i = 0; i < 100 && !std::filesystem::exists(dir / "args.txt"); ++i)
        QTest::qWait(50);
    // The arguments are the command, the archive path on device A:, the year's data folder and all
    // of its files.
    EXPECT_EQ(zolvar::test::readFile(dir / "args.txt"),
              "a -wC:\\ ljpd@rzvrozc.dls /nonexistent-drive-A/d2026 DATA2026/*.*\n");
}

TEST_F(GuiAppTest, GoodsGroupFilterIsPickedFromListFourAndClearedByCancel)
{
    openMainWindow();
    auto& lists = store->open<store::LSTTYPES>();
    // Only kind 4 belongs to the list that the group button offers.
    for (auto [name, kind] : {std::pair{"Продукты"_cp, 4}, std::pair{"Прочее"_cp, 7}}) {
        lists.clearBuffer();
        lists.rec().NAME = name;
        lists.rec().GROUP_ID = static_cast<std::uint8_t>(kind);
        ASSERT_EQ(lists.file().add(lists.buffer()), 0);
    }
    window->show();
    auto* group = static_cast<QAbstractButton*>(window->control("group"));
    // Acts on the pick list once it is up; a list that never shows cannot hang the test.
    const auto answerList = [](bool pick) {
        auto* timer = new QTimer;
        // The counter is shared by every timeout call; after 100 tries, about 5 seconds, the timer
        // gives up.
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, tries, pick] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* list = qobject_cast<widgets::ListWindow*>(w);
                if (list && list->isVisible()) {
                    if (pick)
                        list->selectRecord();
                    else
                        list->reject();
                    // deleteLater frees the timer from the event loop after this slot returns, not
                    // inside it.
                    timer->deleteLater();
                    timer->stop();
                    return;
                }
            }
            if (++*tries > 100) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(50);
    };
    answerList(true);
    group->click();
    // selectRecord picks the current record, the one kind-4 list "Продукты", which becomes the
    // filter and its label.
    EXPECT_EQ(ctx.groups, "Продукты"_cp);
    EXPECT_EQ(window->findChild<QLabel*>("groupName")->text(), QStringLiteral("Продукты"));

    answerList(false);
    group->click();
    // Cancel clears the filter rather than keeping the earlier pick.
    EXPECT_EQ(ctx.groups, "");
}

class GuiFirmTest : public GuiAppTest {
protected:
    // Every firm test starts logged in as chief, with the firm form open and active so that key
    // clicks reach it.
    void SetUp() override
    {
        openMainWindow();
        // readFirm reports whether the firm record exists, and the editor is given that together
        // with previous.
        found = frame->readFirm();
        editor = std::make_unique<FirmEditor>(*store, ctx, found, previous);
        form = std::make_unique<ui::FirmForm>(*editor, *store);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Reads through a second store on the same directory, so it shows what is in the file, not the
    // form's buffer.
    store::FIRMA fileRecord()
    {
        store::RecordingMessageSink s;
        store::DataStore other(dir.path(), s, wait);
        auto& f = other.open<store::FIRMA>();
        f.file().setBefore(0);
        EXPECT_EQ(f.file().next(f.buffer()), 0);
        return f.rec();
    }

    bool found = false;
    std::optional<store::FIRMA> previous;
    std::unique_ptr<FirmEditor> editor;
    std::unique_ptr<ui::FirmForm> form;
};

TEST_F(GuiFirmTest, RepeatedPasswordMustMatch)
{
    QLineEdit* chief = form->entry("FIR:PASSWORD");
    EXPECT_EQ(chief->text(), QStringLiteral("boss"));
    chief->setFocus();
    chief->selectAll();
    QTest::keyClicks(chief, "newpass");
    // Tab out of the password accepts it and moves to the repeat field, which starts empty.
    QTest::keyClick(chief, Qt::Key_Tab);
    EXPECT_TRUE(form->chiefRepeat()->hasFocus()) << "accepting the password moves to its repetition";
    EXPECT_TRUE(form->chiefRepeat()->text().isEmpty());
    QTest::keyClicks(form->chiefRepeat(), "newpas");
    QTest::keyClick(form->chiefRepeat(), Qt::Key_Tab);
    // A repeat that differs gives one error and sends focus back to the password.
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].text, "Вы ввели не верный пароль!|Повторите ввод с начала! ");
    EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
    EXPECT_TRUE(chief->hasFocus()) << "back to the password";

    // OK with the password still unrepeated shows another message and keeps the stored password.
    form->accept();
    EXPECT_EQ(sink.shown().size(), 2u) << "OK does not save an unrepeated password";
    EXPECT_EQ(fileRecord().PASSWORD.str(), "boss");

    // Once the repeat matches, OK saves the new password.
    form->chiefRepeat()->setText("newpass");
    form->accept();
    EXPECT_EQ(fileRecord().PASSWORD.str(), "newpass");
}

TEST_F(GuiFirmTest, FlagsAltKeysAndNoRewriteWithoutAChange)
{
    form->entry("FIR:NAME")->setFocus();
    EXPECT_FALSE(form->flagBox(3)->isChecked());
    // Alt+4 and Alt+5 toggle flag boxes 3 and 4, which are counted from zero.
    QTest::keyClick(form.get(), Qt::Key_4, Qt::AltModifier);
    QTest::keyClick(form.get(), Qt::Key_5, Qt::AltModifier);
    EXPECT_TRUE(form->flagBox(3)->isChecked());
    EXPECT_TRUE(form->flagBox(4)->isChecked());
    form->flagBox(0)->setChecked(true);
    form->accept();
    // Checked flags 0, 3 and 4 read '1'; flags 1 and 2 are spaces, while 5 and 6 are '0'.
    EXPECT_EQ(fileRecord().STRINGV8.raw().substr(0, 7), "1  1100");

    // Opened again and closed with OK without a change: another station's edit survives.
    previous.reset();
    frame->readFirm();
    // A second editor and form are opened on the record as now stored, with found true.
    FirmEditor again(*store, ctx, true, previous);
    ui::FirmForm second(again, *store);
    {
        store::RecordingMessageSink s;
        store::DataStore other(dir.path(), s, wait);
        auto& f = other.open<store::FIRMA>();
        f.file().setBefore(0);
        ASSERT_EQ(f.file().next(f.buffer()), 0);
        f.rec().ADRESS = "Другой адрес"_cp;
        // Another store changes the address behind the open form.
        ASSERT_EQ(other.update(f), 0);
    }
    // OK with nothing changed writes nothing, so the other edit survives and no message is shown.
    second.accept();
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(fileRecord().ADRESS.str(), "Другой адрес"_cp);
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(GuiFirmTest, CtrlQuoteRestoresThePreviousValueAndPicturesFollowPrecision)
{
    QLineEdit* name = form->entry("FIR:NAME");
    name->setFocus();
    name->setText(QStringLiteral("Новое"));
    // Ctrl+' is sent as a raw event carrying the apostrophe text; it restores the value the field
    // had when the form opened.
    QKeyEvent ditto(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::ControlModifier, QStringLiteral("'"));
    QApplication::sendEvent(name, &ditto);
    EXPECT_EQ(name->text(), QStringLiteral("ООО Ромашка"));

    form->precision(0)->setValue(14);
    form->precision(1)->setValue(3);
    // Precisions 14 and 3 give "@n-_14.3" for prices, while the quantity picture stays "@n-_10.2".
    EXPECT_EQ(form->pricePictureLabel()->text(), QStringLiteral("@n-_14.3"));
    EXPECT_EQ(form->quantityPictureLabel()->text(), QStringLiteral("@n-_10.2"));
    form->ukrainianOption()->setChecked(true);
    form->accept();
    EXPECT_EQ(ctx.pricePicture, "@n-_14.3");
    // The Ukrainian option stores Language 2 in the profile.
    EXPECT_EQ(store->profile().read("Other", "Language"), "2");
}

// Keyboard only: Enter after editing "Предприятие" moves on instead of saving; the chief
// password is typed, Enter, typed again in "Повтори:", Enter; Enter on through the form
// saves it at the last entry; the next start logs in with it.
TEST_F(GuiFirmTest, ChiefPasswordSetAndRepeatedWithEnterOpensTheNextStart)
{
    QLineEdit* name = form->entry("FIR:NAME");
    name->setFocus();
    name->end(false);
    for (QChar c : QStringLiteral(" и К")) {
        // Raw key presses carry each character as text and append it after end() moved the cursor.
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(name, &down);
    }
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible()) << "Enter in a field does not save";
    EXPECT_EQ(QApplication::focusWidget(), form->entry("FIR:ADRESS"));
    // Nothing is written while moving between fields.
    EXPECT_EQ(fileRecord().NAME.str(), "ООО Ромашка"_cp);

    QLineEdit* chief = form->entry("FIR:PASSWORD");
    chief->setFocus();
    chief->selectAll();
    QTest::keyClicks(chief, "secret");
    QTest::keyClick(chief, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form->chiefRepeat()) << "Enter in \"Шеф:\" goes to \"Повтори:\"";
    QTest::keyClicks(form->chiefRepeat(), "secret");
    QTest::keyClick(form->chiefRepeat(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->entry("FIR:PASSWORD0"));
    EXPECT_TRUE(sink.shown().empty());
    // Up to 20 presses of Enter walk to the last entry, where Enter accepts; the bound stops a
    // form that never closes.
    for (int i = 0; i < 20 && form->isVisible(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(form->isVisible()) << "Enter in the last entry is OK";
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(sink.shown().empty());
    EXPECT_EQ(fileRecord().PASSWORD.str(), "secret");
    EXPECT_EQ(fileRecord().NAME.str(), "ООО Ромашка и К"_cp);

    // The next start: the old password no longer opens, the new one does.
    window.reset();
    frame.reset();
    form.reset();
    editor.reset();
    auto login = [&](const char* typed) {
        store.reset();
        return start([typed](ui::StartWindow& w) {
            QTest::keyClicks(w.passwordEntry(), typed);
            // Return in the password entry logs in like continue.
            QTest::keyClick(w.passwordEntry(), Qt::Key_Return);
        });
    };
    EXPECT_EQ(login("boss"), ExitNoLogin);
    EXPECT_EQ(login("secret"), ExitNormal);
}

// Esc with a change asks message 33; No drops the change, nothing is written.
TEST_F(GuiFirmTest, EscWithAChangeAsksBeforeDroppingIt)
{
    QLineEdit* name = form->entry("FIR:NAME");
    name->setFocus();
    QTest::keyClicks(name, "X");
    // Cancel answers the first question and keeps the form; No answers the second and drops the
    // change.
    sink.script({store::Button::Cancel, store::Button::No});
    QTest::keyClick(name, Qt::Key_Escape);
    ASSERT_EQ(sink.codes(), std::vector<int>{33});
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(name, Qt::Key_Escape);
    // Each Esc asks message 33 again.
    EXPECT_EQ(sink.codes(), (std::vector<int>{33, 33}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(fileRecord().NAME.str(), "ООО Ромашка"_cp);
}

} // namespace zolvar::app::test

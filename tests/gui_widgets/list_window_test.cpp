// The list window over a real NKASSA file: paging stays bounded, tabs with range and filter,
// the locator, the keys and the request/response protocol with the form, select mode.

#include "runtime_fixture.h"

#include "widgets/list_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

namespace zolvar::widgets::test {

namespace {

std::string nameAt(const ListWindow& w, int row)
{
    return static_cast<const NKASSA*>(w.model()->record(row))->NAME.utf8();
}

int numberAt(const ListWindow& w, int row)
{
    return static_cast<const NKASSA*>(w.model()->record(row))->NUMBER;
}

class ListTest : public RuntimeTest {
protected:
    std::unique_ptr<ListWindow> makeList()
    {
        auto w = std::make_unique<ListWindow>(*store, *accounts);
        w->setColumns({{"Номер", "NKA:NUMBER", "n_6", {}, false},
                       {"Название", "NKA:NAME", "s20", {}, false},
                       {"Приход", "NKA:SUMMA_I", "n-_13.2B", {}, false}});
        return w;
    }
};

} // namespace

TEST_F(ListTest, ALargeTableIsReadInBoundedPagesWhileScrollingBothWays)
{
    ASSERT_EQ(accounts->file().stream(), 0);
    for (int i = 1; i <= 3000; ++i)
        addAccount(i, "Счет " + std::to_string(100000 + i));
    ASSERT_EQ(accounts->file().flush(), 0);

    auto w = makeList();
    w->addTab({"По номеру", {}, "KEY_NUMBER", {}, {}, {}});
    w->setPaging(40, 120);
    w->resize(400, 300);
    w->show();
    ASSERT_EQ(w->model()->rowCount(), 40);
    EXPECT_EQ(w->model()->recordsExamined(), 40);
    EXPECT_EQ(w->model()->columnText(2, w->model()->record(0)), ""); // "B": zero shows blank

    // Walk down with the arrow key through 1000 records: the window slides, never grows.
    for (int i = 0; i < 1000; ++i)
        press(w->view(), Qt::Key_Down);
    EXPECT_EQ(numberAt(*w, w->currentRow()), 1001);
    EXPECT_LE(w->model()->rowCount(), 120);
    EXPECT_LT(w->model()->recordsExamined(), 1300);

    // End jumps to the last record without reading the table between.
    const auto before = w->model()->recordsExamined();
    press(w->view(), Qt::Key_End);
    EXPECT_EQ(numberAt(*w, w->currentRow()), 3000);
    EXPECT_EQ(w->model()->recordsExamined() - before, 40);

    // And back up past the page start: earlier records are fetched in front, in order.
    for (int i = 0; i < 100; ++i)
        press(w->view(), Qt::Key_Up);
    EXPECT_EQ(numberAt(*w, w->currentRow()), 2900);
    for (int r = 1; r < w->model()->rowCount(); ++r)
        ASSERT_EQ(numberAt(*w, r), numberAt(*w, r - 1) + 1);

    // Dragging the scroll bar to the top of the window fetches the page before it.
    const int first = numberAt(*w, 0);
    w->view()->verticalScrollBar()->setValue(0);
    EXPECT_LT(numberAt(*w, 0), first);
}

TEST_F(ListTest, TabsApplyTheirKeyRangeAndFilterWithProgramValues)
{
    const char* names[] = {"Касса", "Банк", "Сейф", "Банк второй", "Касса 2"};
    for (int i = 0; i < 5; ++i)
        addAccount(i + 1, names[i], i * 10.0);

    auto w = makeList();
    runtime::FixedString<20> wanted;
    wanted.setUtf8("Банк");
    runtime::expr::NamedValues globals;
    globals.add("GLO:Wanted", &wanted);
    w->setGlobals(&globals);
    double minimum = 15;
    w->locals().add("LOC:Min", &minimum);
    w->addTab({"Имя", {}, "KEY_NAME", {}, {}, {}});
    w->addTab({"Банки", {}, "KEY_NAME", {}, "SUB(NKA:NAME, 1, 4) = CLIP(GLO:Wanted)", {}});
    w->addTab({"От 2 до 4", {}, "KEY_NUMBER",
               {1, [](void* r) { static_cast<NKASSA*>(r)->NUMBER = 2; },
                [](void* r) { static_cast<NKASSA*>(r)->NUMBER = 4; }},
               "NKA:SUMMA_I > LOC:Min", {}});
    w->show();

    ASSERT_EQ(w->model()->rowCount(), 5);
    EXPECT_EQ(nameAt(*w, 0), "Банк"); // name order, letter case ignored
    EXPECT_EQ(nameAt(*w, 4), "Сейф");

    w->setCurrentTab(1);
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(nameAt(*w, 1), "Банк второй");

    w->setCurrentTab(2); // numbers 2..4 with a sum above 15: 3 (20) and 4 (30)
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(numberAt(*w, 0), 3);
    EXPECT_EQ(numberAt(*w, 1), 4);
    press(w->view(), Qt::Key_End);
    EXPECT_EQ(numberAt(*w, w->currentRow()), 4);

    // The window's own value is read at every refresh.
    minimum = 0;
    w->refresh();
    EXPECT_EQ(w->model()->rowCount(), 3);
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(ListTest, AFilterThatDoesNotCompileIsReportedAndTheListShownUnfiltered)
{
    addAccount(1, "Касса");
    auto w = makeList();
    w->addTab({"Все", {}, "KEY_NAME", {}, "NKA:NAME = GLO:Unknown", {}});
    w->show();
    ASSERT_EQ(sink.codes(), std::vector<int>{36});
    EXPECT_NE(sink.shown()[0].text.find("Фильтр и ограничения диапазона игнорируются"), std::string::npos);
    EXPECT_EQ(w->model()->rowCount(), 1);
}

TEST_F(ListTest, AFilterMatchingLittleFillsThePageInBoundedSteps)
{
    ASSERT_EQ(accounts->file().stream(), 0);
    for (int i = 1; i <= 2000; ++i)
        addAccount(i, i % 500 == 0 ? "Нужный" : "Прочий");
    ASSERT_EQ(accounts->file().flush(), 0);
    auto w = makeList();
    w->addTab({"Нужные", {}, "KEY_NUMBER", {}, "CLIP(NKA:NAME) = 'Нужный'", {}});
    w->model()->setScanBudget(300);
    w->show();
    // The first fill stops after 300 records; the rest arrives through the event loop.
    EXPECT_EQ(w->model()->recordsExamined(), 300);
    for (int i = 0; i < 20 && !w->model()->atEnd(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(w->model()->rowCount(), 4);
    EXPECT_EQ(numberAt(*w, 3), 2000);
}

TEST_F(ListTest, TheLocatorJumpsToTheTypedNameAndBackspaceWidensIt)
{
    for (const char* n : {"Альфа", "Бета", "Вега", "Веста", "Гамма", "Дельта"})
        addAccount(static_cast<int>(accounts->file().records()) + 1, n);
    auto w = makeList();
    w->addTab({"Имя", {}, "NKA:KEY_NAME", {}, {}, {}});
    w->setPaging(2, 4);
    w->show();
    press(w->view(), Qt::Key_V, Qt::NoModifier, "в");
    press(w->view(), Qt::Key_E, Qt::NoModifier, "е");
    press(w->view(), Qt::Key_C, Qt::NoModifier, "с");
    EXPECT_EQ(w->locatorText(), "вес");
    EXPECT_EQ(nameAt(*w, w->currentRow()), "Веста");
    press(w->view(), Qt::Key_Backspace);
    EXPECT_EQ(nameAt(*w, w->currentRow()), "Вега");
    // Past the last name: the last record.
    press(w->view(), Qt::Key_Backspace);
    press(w->view(), Qt::Key_Backspace);
    press(w->view(), Qt::Key_Z, Qt::NoModifier, "я");
    EXPECT_EQ(nameAt(*w, w->currentRow()), "Дельта");
    // Moving clears the locator; Up reaches records before the located page.
    press(w->view(), Qt::Key_Home);
    EXPECT_EQ(w->locatorText(), "");
    EXPECT_EQ(nameAt(*w, w->currentRow()), "Альфа");
}

TEST_F(ListTest, KeysCallTheFormWithTheirRequestsAndTheListFollowsTheResponse)
{
    addAccount(1, "Касса");
    addAccount(2, "Банк");
    auto w = makeList();
    w->addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    int totalsRuns = 0;
    w->setTotals([&](ListWindow&) { ++totalsRuns; });
    std::vector<Request> calls;
    Response answer = Response::Completed;
    w->setForm([&](Request r) {
        calls.push_back(r);
        if (answer == Response::Cancelled)
            return answer;
        auto& rec = accounts->rec();
        if (r == Request::Insert) {
            rec.NUMBER = 3;
            rec.NAME.setUtf8("Сейф");
            EXPECT_EQ(accounts->file().add(accounts->buffer()), 0);
        } else if (r == Request::Change) {
            rec.NAME.setUtf8(rec.NAME.utf8() + " (изм.)");
            EXPECT_EQ(store->update(*accounts), 0);
        } else if (r == Request::Delete) {
            EXPECT_EQ(store->remove(*accounts), 0);
        }
        return answer;
    });
    w->show();
    EXPECT_EQ(totalsRuns, 1);

    press(w->view(), Qt::Key_Insert);
    ASSERT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(numberAt(*w, w->currentRow()), 3); // the new record is highlighted

    press(w->view(), Qt::Key_Up);
    press(w->view(), Qt::Key_Return);
    EXPECT_EQ(nameAt(*w, 1), "Банк (изм.)"); // that one row refreshed in place
    EXPECT_EQ(w->currentRow(), 1);

    press(w->view(), Qt::Key_Delete);
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(numberAt(*w, 1), 3);
    EXPECT_EQ(calls, (std::vector<Request>{Request::Insert, Request::Change, Request::Delete}));
    EXPECT_EQ(totalsRuns, 4);

    // A cancelled form leaves the list (and its totals) alone.
    answer = Response::Cancelled;
    press(w->view(), Qt::Key_Insert);
    EXPECT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(totalsRuns, 4);

    // Not allowed now: the messages instead of the form.
    w->setInsertAllowed(false);
    w->setDeleteAllowed(false);
    press(w->view(), Qt::Key_Insert);
    press(w->view(), Qt::Key_Delete);
    EXPECT_EQ(sink.codes(), (std::vector<int>{19, 21}));
    EXPECT_EQ(calls.size(), 4u);

    // Esc closes the window as cancelled.
    press(w->view(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->response(), Response::Cancelled);
}

TEST_F(ListTest, KeysReachTheListFromItsControlsAndTabsSwitchFromTheKeyboard)
{
    for (const char* n : {"Касса", "Банк", "Сейф"})
        addAccount(static_cast<int>(accounts->file().records()) + 1, n);
    auto w = makeList();
    w->addTab({"Имя", {}, "NKA:KEY_NAME", {}, {}, {}});
    w->addTab({"Номер", {}, "NKA:KEY_NUMBER", {}, {}, {}});
    w->addTab({"Файл", {}, {}, {}, {}, {}});
    auto* extra = new QPushButton("Ещё", w.get());
    w->addButton(extra);
    auto* box = new QCheckBox("флаг", w.get());
    w->footer()->addWidget(box);
    auto* entry = new QLineEdit(w.get());
    w->footer()->addWidget(entry);
    std::vector<Request> calls;
    w->setForm([&](Request r) {
        calls.push_back(r);
        if (r == Request::Change) {
            accounts->rec().SUMMA_I += 1;
            EXPECT_EQ(store->update(*accounts), 0);
            return Response::Completed;
        }
        return Response::Cancelled;
    });
    w->show();

    // Ctrl+Tab / Ctrl+PgDn forward, Ctrl+Shift+Tab / Ctrl+PgUp back, round the ends, from the
    // list and from any other control.
    struct Step {
        QWidget* from;
        int key;
        Qt::KeyboardModifiers mods;
        int tab;
    };
    for (const Step& s : {Step{w->view(), Qt::Key_Tab, Qt::ControlModifier, 1},
                          Step{box, Qt::Key_PageDown, Qt::ControlModifier, 2},
                          Step{extra, Qt::Key_Tab, Qt::ControlModifier, 0},
                          Step{w->view(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
                          Step{w->closeButton(), Qt::Key_PageUp, Qt::ControlModifier, 1},
                          Step{w->view(), Qt::Key_PageUp, Qt::ControlModifier, 0}}) {
        press(s.from, s.key, s.mods);
        EXPECT_EQ(w->currentTab(), s.tab) << "key " << s.key;
    }

    // Insert, Enter and Delete act on the list from a button or a check box; an entry keeps
    // them for itself.
    press(w->closeButton(), Qt::Key_Insert);
    press(box, Qt::Key_Return);
    press(extra, Qt::Key_Delete);
    entry->setFocus();
    press(entry, Qt::Key_Return);
    press(entry, Qt::Key_Delete);
    EXPECT_EQ(calls, (std::vector<Request>{Request::Insert, Request::Change, Request::Delete}));
    EXPECT_TRUE(w->isVisible());

    // The locator starts afresh after a form: the next letter does not extend a stale prefix.
    press(w->view(), Qt::Key_S, Qt::NoModifier, "с");
    EXPECT_EQ(w->locatorText(), "с");
    EXPECT_EQ(nameAt(*w, w->currentRow()), "Сейф");
    press(w->view(), Qt::Key_Return);
    EXPECT_EQ(calls.back(), Request::Change);
    EXPECT_EQ(w->locatorText(), "");
    press(w->view(), Qt::Key_B, Qt::NoModifier, "б");
    EXPECT_EQ(nameAt(*w, w->currentRow()), "Банк");

    // Tab goes through the controls as they are laid out: the list, the controls under it,
    // then the buttons from left to right.
    std::vector<QWidget*> order;
    for (QWidget* f = w->view()->nextInFocusChain(); f != w->view(); f = f->nextInFocusChain())
        if (f->isVisible() && (f->focusPolicy() & Qt::TabFocus))
            order.push_back(f);
    EXPECT_EQ(order, (std::vector<QWidget*>{box, entry, w->insertButton(), w->changeButton(), w->deleteButton(),
                                            extra, w->closeButton(), w->tabBar()}));

    // Columns as wide as their pictures and their header texts.
    const QFontMetrics cells = w->view()->fontMetrics();
    EXPECT_GE(w->view()->columnWidth(1), 20 * cells.averageCharWidth());
    EXPECT_GE(w->view()->columnWidth(2), 13 * cells.horizontalAdvance(QLatin1Char('0')));
    EXPECT_GE(w->view()->columnWidth(0), w->view()->horizontalHeader()->fontMetrics().horizontalAdvance("Номер"));
    EXPECT_LT(w->view()->columnWidth(0), w->view()->columnWidth(1));
}

TEST_F(ListTest, DeleteWithoutAFormAsksFirstAndKeepsTheRecordOnNo)
{
    addAccount(1, "Касса");
    addAccount(2, "Банк");
    auto w = makeList();
    w->addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    w->show();
    sink.script({Button::No});
    press(w->view(), Qt::Key_Delete);
    EXPECT_EQ(accounts->file().records(), 2);
    sink.script({Button::Yes});
    press(w->view(), Qt::Key_Delete);
    EXPECT_EQ(accounts->file().records(), 1);
    EXPECT_EQ(sink.codes(), (std::vector<int>{32, 32}));
    EXPECT_EQ(sink.shown()[0].defaultButton, Button::No);
    ASSERT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(numberAt(*w, 0), 2);
}

TEST_F(ListTest, SelectModeLeavesTheHighlightedRecordInTheBuffer)
{
    for (int i = 1; i <= 4; ++i)
        addAccount(i, "Счет " + std::to_string(i), i);
    auto w = makeList();
    w->addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    w->setRequest(Request::Select);
    bool formCalled = false;
    w->setForm([&](Request) { formCalled = true; return Response::Completed; });
    accounts->clearBuffer();

    const int rc = whileModal([&] { return w->exec(); }, [&](QWidget*) {
        press(w->view(), Qt::Key_Down);
        press(w->view(), Qt::Key_Down);
        press(w->view(), Qt::Key_Enter);
    });
    EXPECT_EQ(rc, QDialog::Accepted);
    EXPECT_FALSE(formCalled);
    EXPECT_EQ(w->response(), Response::Completed);
    EXPECT_EQ(accounts->rec().NUMBER, 3);
    EXPECT_EQ(accounts->rec().NAME.utf8(), "Счет 3");

    // The picked record is the file's current one: the caller may update it at once.
    accounts->rec().SUMMA_D = 5;
    EXPECT_EQ(store->update(*accounts), 0);
    NKASSA check;
    ASSERT_TRUE(findAccount(3, check));
    EXPECT_EQ(check.SUMMA_D, 5);

    // Closing without a pick: cancelled.
    auto again = makeList();
    again->addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    again->setRequest(Request::Select);
    whileModal([&] { return again->exec(); }, [&](QWidget*) { press(again->view(), Qt::Key_Escape); });
    EXPECT_EQ(again->response(), Response::Cancelled);
}

TEST_F(ListTest, HiddenColumnsRowColoursAndTheWheelFlag)
{
    addAccount(1, "Касса", 10);
    addAccount(2, "Банк", -5);
    auto w = makeList();
    w->addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    w->setColumnHidden(0, true);
    w->setRowStyle([](const void* r) {
        return static_cast<const NKASSA*>(r)->SUMMA_I < 0 ? RowStyle{Qt::red, {}, {}, {}} : RowStyle{};
    });
    w->setWheelScrolling(false);
    w->show();
    EXPECT_TRUE(w->view()->isColumnHidden(0));
    EXPECT_EQ(w->model()->data(w->model()->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(w->model()->data(w->model()->index(0, 1), Qt::ForegroundRole).isValid());
    EXPECT_EQ(w->model()->data(w->model()->index(1, 2), Qt::DisplayRole).toString(), "-5.00");

    // With the wheel turned off, turning it over a long list moves nothing.
    for (int i = 3; i <= 200; ++i)
        addAccount(i, "Счет");
    w->refresh();
    w->resize(300, 200);
    QApplication::processEvents();
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->view()->viewport(), &wheel);
    EXPECT_EQ(w->view()->verticalScrollBar()->value(), 0);
    w->setWheelScrolling(true);
    QApplication::sendEvent(w->view()->viewport(), &wheel);
    EXPECT_GT(w->view()->verticalScrollBar()->value(), 0);
}

TEST_F(ListTest, TheWindowOpensWhereItWasSavedAndSavesWhereItIsWhenClosed)
{
    auto& profile = store->profile();
    profile.write("BrowseKassa", "XPosit", "60");
    profile.write("BrowseKassa", "YPosit", "70");
    profile.write("BrowseKassa", "Width", "420");
    profile.write("BrowseKassa", "Height", "310");
    auto w = makeList();
    w->addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    w->setPositionSection("BrowseKassa");
    w->show();
    EXPECT_EQ(w->size(), QSize(420, 310));
    w->resize(500, 350);
    w->close();
    EXPECT_EQ(profile.readInt("BrowseKassa", "Width", 0), 500);
    EXPECT_EQ(profile.readInt("BrowseKassa", "Height", 0), 350);
    EXPECT_EQ(profile.read("BrowseKassa", "Maximize"), "No");
}

namespace {

/** Answers Yes to everything and, when message 32 is asked, lets another station delete the
 *  record first, so that the delete that follows fails. */
class RacingSink : public MessageSink {
public:
    explicit RacingSink(std::function<void()> race) : m_race(std::move(race)) {}
    Button show(const Message& m) override
    {
        codes.push_back(m.code);
        if (m.code == 32)
            m_race();
        return m.code == 18 ? Button::No : Button::Yes;
    }
    std::vector<int> codes;

private:
    std::function<void()> m_race;
};

} // namespace

TEST_F(ListTest, AFailedDeleteIsReportedAndOffersARetry)
{
    addAccount(1, "Касса");
    const auto path = store->hostPath(*accounts).string();
    RacingSink racing([&] {
        platform::isam::IsamFile other(NKASSA::layout());
        ASSERT_EQ(other.open(path, platform::isam::ReadWriteShared, ""), 0);
        NKASSA r;
        ASSERT_EQ(other.setBefore(0), 0);
        ASSERT_EQ(other.next(&r), 0);
        ASSERT_EQ(other.erase(), 0);
    });
    RecordingWaitNotice quiet;
    DataStore second(dir.path(), racing, quiet);
    second.loadSettings();
    second.setYear(2008);
    auto& t = second.open<NKASSA>();
    ListWindow w(second, t);
    w.addTab({"Номер", {}, "KEY_NUMBER", {}, {}, {}});
    w.show();
    press(w.view(), Qt::Key_Delete);
    // Asked, failed with the reason (17), offered a retry (18), declined: the row stays
    // until the list is read again.
    EXPECT_EQ(racing.codes, (std::vector<int>{32, 17, 18}));
    EXPECT_EQ(w.model()->rowCount(), 1);
}

} // namespace zolvar::widgets::test

namespace zolvar::widgets::test {

// A page that cannot be read (here a record that fails its checksum) ends the rows where it
// stands; the user is told so once, and the list does not pass for the whole table.
TEST_F(ListTest, ARecordThatCannotBeReadIsNamedOnceNotTakenForTheEnd)
{
    for (int n = 1; n <= 3; ++n)
        addAccount(n, "Счет " + std::to_string(n), n);
    store->closeAll();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "DATA2008" / "NKASSA.DAT").string().c_str(), &db), SQLITE_OK);
        // Changed behind the driver, checksum left as it was: what a flipped bit looks like.
        ASSERT_EQ(sqlite3_exec(db, "UPDATE NKASSA SET SUMMA_I = 999 WHERE NUMBER = 2", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    accounts = &store->open<NKASSA>();
    auto w = makeList();
    w->addTab({"Все", {}, "KEY_NUMBER", {}, {}, {}});
    w->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.codes(), std::vector<int>{35});
    EXPECT_NE(sink.shown()[0].text.find("Keys Need Rebuilding"), std::string::npos) << sink.shown()[0].text;
    EXPECT_LT(w->model()->rowCount(), 3);
    QTest::keyClick(w->view(), Qt::Key_End);
    QTest::keyClick(w->view(), Qt::Key_Home);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.codes(), std::vector<int>{35}) << "one failure, one message";
}

} // namespace zolvar::widgets::test

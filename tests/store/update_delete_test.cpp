/*
 * Tests updates and deletes through the store. It covers a conflict when another process changed
 * the record after it was read, the messages shown when no record is current, and document deletes
 * that take their lines with them. The second workstation is this same binary run again with a
 * gtest filter, so that only ChildStation runs. Environment variables give it the working
 * directory and the new sum. Because it loads its settings from that directory, it reaches the
 * same table files or server as the first station. DocumentDeleteTest adds document headers and
 * lines and reads the line numbers back. Both suites run on both engines.
 */
#include "store_fixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

extern char** environ;

namespace zolvar::store::test {

namespace fs = std::filesystem;
using namespace platform::isam;

namespace {

// The second workstation: this test program run again, doing only the ChildStation test below.
int runSecondStation(const fs::path& workDir, double newSum)
{
    // /proc/self/exe is a Linux path that links to the binary now running.
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=ChildStation.ChangesTheFirstStockRow";
    const std::string envDir = "ZOLVAR_CHILD_WORKDIR=" + workDir.string();
    const std::string envSum = "ZOLVAR_CHILD_SUM=" + std::to_string(newSum);
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    // The two child variables come first, followed by the whole parent environment.
    std::vector<char*> envp = {const_cast<char*>(envDir.c_str()), const_cast<char*>(envSum.c_str())};
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The result is -1 if the spawn fails or the child does not exit normally; otherwise it is the
    // child's exit code, 0 when its test passed.
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void addStock(Table<VINAP>& t, int number, const char* name, double sum)
{
    t.clearBuffer();
    t.rec().NUMBER = number;
    t.rec().NAME.setUtf8(name);
    t.rec().SUMMA = sum;
    ASSERT_EQ(t.file().add(t.buffer()), NoError);
}

} // namespace

// Not a test of its own: the body of the second station, run in a child process.
TEST(ChildStation, ChangesTheFirstStockRow)
{
    const char* workDir = std::getenv("ZOLVAR_CHILD_WORKDIR");
    // Run as an ordinary test it has no working directory and skips.
    if (!workDir)
        GTEST_SKIP() << "runs only as the second station of UpdateConflictFromAnotherProcess";
    RecordingMessageSink sink;
    RecordingWaitNotice wait;
    DataStore s(workDir, sink, wait);
    s.loadSettings(); // the data path: table files or the first station's server
    s.setYear(2008);
    auto& vinap = s.open<VINAP>();
    ASSERT_EQ(vinap.file().setBefore(-1), NoError);
    ASSERT_EQ(vinap.file().next(vinap.buffer()), NoError);
    // The parent's sum, 555 in the first conflict, is written over the first record, and update
    // must return 0.
    vinap.rec().SUMMA = std::atof(std::getenv("ZOLVAR_CHILD_SUM"));
    ASSERT_EQ(s.update(vinap), 0);
}

TEST_P(EngineStoreTest, UpdateConflictFromAnotherProcessIsCaughtAndNothingOverwritten)
{
    auto& vinap = store->open<VINAP>();
    addStock(vinap, 1, "Мука", 100);
    ASSERT_EQ(vinap.file().setBefore(-1), NoError);
    ASSERT_EQ(vinap.file().next(vinap.buffer()), NoError);

    // The child changes the same record to 555 after this station read it, so this buffer is now
    // stale.
    ASSERT_EQ(runSecondStation(dir.path(), 555), 0);

    vinap.rec().SUMMA = 1; // this station's edit, made on the stale record
    // The conflict returns 2, shows message 15 and re-reads the record into the buffer, so the
    // local edit of 1 is lost.
    EXPECT_EQ(store->update(vinap), 2);
    ASSERT_EQ(sink.codes(), std::vector<int>{15});
    EXPECT_EQ(sink.shown()[0].text, "Запись была изменена на другой станции.");
    EXPECT_EQ(vinap.rec().SUMMA, 555); // re-read: the user sees the other station's change

    // The file kept the other station's value; the next update is checked against it and passes.
    {
        // A separate reader confirms the stored value is the child's 555, not this station's 1.
        IsamFile reader(VINAP::layout());
        ASSERT_EQ(reader.open(store->hostPath(vinap).string(), ReadWriteShared, ""), NoError);
        VINAP r;
        reader.setBefore(-1);
        ASSERT_EQ(reader.next(&r), NoError);
        EXPECT_EQ(r.SUMMA, 555);
    }
    vinap.rec().SUMMA = 7;
    // The buffer now holds the fresh record, so this update goes through.
    EXPECT_EQ(store->update(vinap), 0);

    // The long form names the way to see the change.
    ASSERT_EQ(runSecondStation(dir.path(), 8), 0);
    vinap.rec().SUMMA = 9;
    // With true the same kind of conflict shows message 38, and the buffer is re-read to the
    // child's 8.
    EXPECT_EQ(store->update(vinap, true), 2);
    EXPECT_EQ(sink.codes().back(), 38);
    EXPECT_EQ(vinap.rec().SUMMA, 8);
}

TEST_P(EngineStoreTest, UpdateAndDeleteFailuresShowTheirMessages)
{
    auto& vinap = store->open<VINAP>();
    addStock(vinap, 1, "Мука", 100);
    vinap.file().setBefore(-1);
    ASSERT_EQ(vinap.file().next(vinap.buffer()), NoError);
    // Removing the only record empties the table and leaves nothing current.
    EXPECT_EQ(store->remove(vinap), 0);
    EXPECT_EQ(vinap.file().records(), 0);

    // Nothing current any more: both fail with their messages naming the table.
    EXPECT_EQ(store->update(vinap), 1);
    EXPECT_EQ(store->remove(vinap), 1);
    ASSERT_EQ(sink.codes(), (std::vector<int>{15, 17}));
    EXPECT_NE(sink.shown()[0].text.find("Возможная причина - VINAP."), std::string::npos);
    EXPECT_NE(sink.shown()[1].text.find("при попытке удалить запись файла VINAP."), std::string::npos);
}

class DocumentDeleteTest : public EngineStoreTest {
protected:
    // Adds one header and `lines` lines numbered docId*100+i; docId 2 with 3 lines gives 200, 201
    // and 202.
    void addSale(int docId, int lines)
    {
        auto& h = store->open<DDECRASE>();
        h.clearBuffer();
        h.rec().DOCID = docId;
        ASSERT_EQ(h.file().add(h.buffer()), NoError);
        auto& l = store->open<DECRASE>();
        for (int i = 0; i < lines; ++i) {
            l.clearBuffer();
            l.rec().DOCID = docId;
            l.rec().NUMBER = docId * 100 + i;
            ASSERT_EQ(l.file().add(l.buffer()), NoError);
        }
    }
    // Line numbers in record order, read from the start of DECRASE.
    std::vector<int> lineNumbers()
    {
        auto& l = store->table<DECRASE>();
        std::vector<int> n;
        l.file().setBefore(-1);
        while (l.file().next(l.buffer()) == NoError)
            n.push_back(l.rec().NUMBER);
        return n;
    }
    // Makes the header with this docId current through KEY_DOCID, so remove acts on it.
    void pickSale(int docId)
    {
        auto& h = store->table<DDECRASE>();
        h.rec().DOCID = docId;
        ASSERT_EQ(h.file().get(h.layout().keyIndex("KEY_DOCID"), h.buffer()), NoError);
    }
};

TEST_P(DocumentDeleteTest, SaleGoesWithAllItsLinesAndOnlyThem)
{
    // Sales 1, 2 and 3 get 2, 3 and 1 lines; removing sale 2 must take 200 to 202 and leave 100,
    // 101 and 300.
    addSale(1, 2);
    addSale(2, 3);
    addSale(3, 1);
    pickSale(2);
    EXPECT_EQ(store->remove(store->table<DDECRASE>()), 0);
    EXPECT_TRUE(sink.shown().empty());
    EXPECT_EQ(lineNumbers(), (std::vector<int>{100, 101, 300}));
    EXPECT_EQ(store->table<DDECRASE>().file().records(), 2);
}

TEST_P(DocumentDeleteTest, ReceiptLinesAreDeletedEvenWhenTheLinesTableWasClosed)
{
    auto& h = store->open<IINCRASE>();
    h.clearBuffer();
    h.rec().DOCID = 5;
    ASSERT_EQ(h.file().add(h.buffer()), NoError);
    auto& l = store->open<INCRASE>();
    l.clearBuffer();
    l.rec().DOCID = 5;
    ASSERT_EQ(l.file().add(l.buffer()), NoError);
    // The line must still be deleted even though INCRASE is closed when remove runs.
    l.file().close();
    // The buffer still holds DOCID 5 from the add, so the get makes that header current.
    h.file().get(h.layout().keyIndex("KEY_DOCID"), h.buffer());
    EXPECT_EQ(store->remove(h), 0);
    EXPECT_EQ(h.file().records(), 0);
    EXPECT_EQ(l.file().records(), 0);
}

TEST_P(DocumentDeleteTest, LineReadErrorLeavesTheDocument)
{
    addSale(1, 2);
    pickSale(1);
    // Dropping the lines table makes the delete fail before any line is removed.
    dropYearTable("DECRASE", "DECRASE.DAT");
    EXPECT_EQ(store->remove(store->table<DDECRASE>()), 1);
    ASSERT_EQ(sink.shown().size(), 1u);
    if (onServer()) {
        // The server refuses the transaction over both tables before a line is read, so the
        // delete itself fails (message 17, naming the document's table).
        EXPECT_EQ(sink.codes(), std::vector<int>{17});
    } else {
        ASSERT_EQ(sink.codes(), std::vector<int>{35});
        EXPECT_NE(sink.shown()[0].text.find("при считывании записи файла DECRASE."), std::string::npos);
    }
    // On either engine the header is kept.
    EXPECT_EQ(store->table<DDECRASE>().file().records(), 1);
}

// Each suite runs once per engine, and engineName names each run after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, EngineStoreTest,
                         ::testing::Values(zolvar::test::Engine::Sqlite, zolvar::test::Engine::Server),
                         zolvar::test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DocumentDeleteTest,
                         ::testing::Values(zolvar::test::Engine::Sqlite, zolvar::test::Engine::Server),
                         zolvar::test::engineName);

} // namespace zolvar::store::test

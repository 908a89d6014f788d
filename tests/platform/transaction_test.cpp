// Transactions over several table files: all or nothing, savepoints, walks inside, failures
// that keep a transaction from committing, and a writer killed at random moments.

#include "platform/isam/isam_file.h"
#include "platform/isam/transaction.h"
#include "store/catalogue.h"
#include "support/server_database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zolvar;
namespace isam = zolvar::platform::isam;
using isam::IsamFile;
using isam::Transaction;

namespace {

// A stock table and a line table on the engine the test is given.
struct TwoFiles : ::testing::TestWithParam<test::Engine> {
    test::TableLocation loc{GetParam()};
    std::string stockPath;
    std::string linesPath;
    IsamFile stock{store::VINAP::layout()};
    IsamFile lines{store::DECRASE::layout()};

    void SetUp() override
    {
        ZOLVAR_REQUIRE_ENGINE(loc);
        stockPath = loc.file("VINAP.DAT");
        linesPath = loc.file("DECRASE.DAT");
        ASSERT_EQ(stock.create(stockPath, ""), isam::NoError);
        ASSERT_EQ(lines.create(linesPath, ""), isam::NoError);
        ASSERT_EQ(stock.open(stockPath, isam::ReadWriteShared, ""), isam::NoError);
        ASSERT_EQ(lines.open(linesPath, isam::ReadWriteShared, ""), isam::NoError);
    }

    static store::VINAP stockRow(const std::string& name, double calc)
    {
        store::VINAP r;
        r.NAME.setUtf8(name);
        r.CALC = calc;
        return r;
    }
    static store::DECRASE line(int docId, const std::string& name)
    {
        store::DECRASE l;
        l.DOCID = docId;
        l.NAME.setUtf8(name);
        return l;
    }
    // What another workstation sees: a fresh handle of its own, on a thread of its own (a
    // thread's server tables share one session, as a workstation's do).
    static std::int64_t countOf(const std::string& path, const platform::RecordLayout& layout)
    {
        std::int64_t n = -1;
        std::thread station([&] {
            IsamFile f(layout);
            if (f.open(path, isam::ReadWriteShared, "") == isam::NoError)
                n = f.records();
        });
        station.join();
        return n;
    }
    std::int64_t stockCount() { return countOf(stockPath, store::VINAP::layout()); }
    std::int64_t lineCount() { return countOf(linesPath, store::DECRASE::layout()); }
};

} // namespace

TEST_P(TwoFiles, WritesToBothFilesCommitTogetherOrNotAtAll)
{
    {
        Transaction txn{&lines, &stock};
        ASSERT_EQ(txn.status(), isam::NoError);
        auto l = line(1, "a");
        auto s = stockRow("a", -1);
        ASSERT_EQ(lines.add(&l), isam::NoError);
        ASSERT_EQ(stock.add(&s), isam::NoError);
        // Not visible to anyone else before the commit.
        EXPECT_EQ(lineCount(), 0);
        ASSERT_EQ(txn.commit(), isam::NoError);
    }
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(stockCount(), 1);
    {
        Transaction txn{&lines, &stock};
        auto l = line(2, "b");
        auto s = stockRow("b", -1);
        ASSERT_EQ(lines.add(&l), isam::NoError);
        ASSERT_EQ(stock.add(&s), isam::NoError);
        // goes out of scope uncommitted
    }
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(stockCount(), 1);
    // The files work on their own connections again afterwards.
    auto s = stockRow("c", 1);
    ASSERT_EQ(stock.add(&s), isam::NoError);
    EXPECT_EQ(stockCount(), 2);
}

TEST_P(TwoFiles, ASavepointUndoesOnlyItsOwnPartAndCannotAddAFile)
{
    Transaction outer{&lines, &stock};
    ASSERT_EQ(outer.status(), isam::NoError);
    auto l1 = line(1, "kept");
    ASSERT_EQ(lines.add(&l1), isam::NoError);
    {
        Transaction inner{&lines};
        ASSERT_EQ(inner.status(), isam::NoError);
        auto l2 = line(2, "undone");
        ASSERT_EQ(lines.add(&l2), isam::NoError);
    }
    {
        Transaction inner{&stock};
        auto s = stockRow("kept", 5);
        ASSERT_EQ(stock.add(&s), isam::NoError);
        ASSERT_EQ(inner.commit(), isam::NoError);
    }
    {
        IsamFile third(store::NDS::layout());
        const std::string p = loc("OTHER", "NDS.DAT");
        ASSERT_EQ(third.create(p, ""), isam::NoError);
        ASSERT_EQ(third.open(p, isam::ReadWriteShared, ""), isam::NoError);
        Transaction wider{&stock, &third};
        EXPECT_NE(wider.status(), isam::NoError);
        EXPECT_FALSE(wider.active());
    }
    ASSERT_EQ(outer.commit(), isam::NoError);
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(stockCount(), 1);
}

TEST_P(TwoFiles, AFailedWriteKeepsTheTransactionFromCommitting)
{
    // IIN:KEY_DOCID is unique: a second header with the same id is a duplicate.
    IsamFile headers(store::IINCRASE::layout());
    const std::string p = loc.file("IINCRASE.DAT");
    ASSERT_EQ(headers.create(p, ""), isam::NoError);
    ASSERT_EQ(headers.open(p, isam::ReadWriteShared, ""), isam::NoError);
    store::IINCRASE h;
    h.DOCID = 1;
    ASSERT_EQ(headers.add(&h), isam::NoError);
    Transaction txn{&lines, &headers};
    auto l = line(1, "x");
    ASSERT_EQ(lines.add(&l), isam::NoError);
    EXPECT_EQ(headers.add(&h), isam::DuplicateKey);
    EXPECT_EQ(headers.lastError().keyName, "IIN:KEY_DOCID");
    // The files can still be read (to tell the user what went wrong) before the rollback.
    EXPECT_EQ(headers.records(), 1);
    EXPECT_EQ(txn.commit(), isam::DuplicateKey);
    EXPECT_EQ(lineCount(), 0);
}

TEST_P(TwoFiles, AWalkInsideSeesTheTransactionsOwnWritesAndARollbackPutsTheCursorBack)
{
    for (int i = 0; i < 3; ++i) {
        auto s = stockRow("r" + std::to_string(i), i);
        ASSERT_EQ(stock.add(&s), isam::NoError);
    }
    const int key = store::VINAP::layout().keyIndex("KEY_GOOD");
    store::VINAP r;
    ASSERT_EQ(stock.setBefore(key), isam::NoError);
    ASSERT_EQ(stock.next(&r), isam::NoError);
    EXPECT_EQ(r.NAME.utf8(), "r0");
    {
        Transaction txn{&lines, &stock};
        // The walk started before goes on through the transaction's connection.
        ASSERT_EQ(stock.next(&r), isam::NoError);
        EXPECT_EQ(r.NAME.utf8(), "r1");
        r.CALC = 100;
        ASSERT_EQ(stock.put(&r), isam::NoError);
        store::VINAP again = r;
        ASSERT_EQ(stock.get(key, &again), isam::NoError);
        EXPECT_EQ(again.CALC, 100);
    }
    // Rolled back: the current record is r0 again with its version, so a put is checked
    // against what is in the file and succeeds.
    store::VINAP cur;
    ASSERT_EQ(stock.reget(&cur), isam::NoError);
    EXPECT_EQ(cur.NAME.utf8(), "r0");
    cur.CALC = 7;
    EXPECT_EQ(stock.put(&cur), isam::NoError);
    ASSERT_EQ(stock.next(&r), isam::NoError);
    EXPECT_EQ(r.NAME.utf8(), "r1");
    EXPECT_EQ(r.CALC, 1);
}

TEST_P(TwoFiles, TwoWritersReadingAndWritingOneRowInTransactionsLoseNothing)
{
    auto s = stockRow("shared", 0);
    ASSERT_EQ(stock.add(&s), isam::NoError);
    constexpr int kEach = 100;
    auto writer = [&](int docId) {
        IsamFile st(store::VINAP::layout());
        IsamFile ln(store::DECRASE::layout());
        ASSERT_EQ(st.open(stockPath, isam::ReadWriteShared, ""), isam::NoError);
        ASSERT_EQ(ln.open(linesPath, isam::ReadWriteShared, ""), isam::NoError);
        const int key = store::VINAP::layout().keyIndex("KEY_GOOD");
        for (int i = 0; i < kEach; ++i) {
            Transaction txn{&ln, &st};
            ASSERT_EQ(txn.status(), isam::NoError);
            auto l = line(docId, "shared");
            ASSERT_EQ(ln.add(&l), isam::NoError);
            store::VINAP row = stockRow("shared", 0);
            ASSERT_EQ(st.get(key, &row), isam::NoError);
            row.CALC -= 1;
            ASSERT_EQ(st.put(&row), isam::NoError);
            ASSERT_EQ(txn.commit(), isam::NoError);
        }
    };
    std::thread a(writer, 1);
    std::thread b(writer, 2);
    a.join();
    b.join();
    store::VINAP row = stockRow("shared", 0);
    ASSERT_EQ(stock.get(store::VINAP::layout().keyIndex("KEY_GOOD"), &row), isam::NoError);
    EXPECT_EQ(row.CALC, -2 * kEach);
    EXPECT_EQ(lineCount(), 2 * kEach);
}

// Two stations posting the first line of a new article at once: each looks for its stock row
// and makes it when it is missing. The second must find the first one's row, never make a
// second row, and no quantity may be lost.
TEST_P(TwoFiles, FindOrInsertOfOneStockRowByTwoWritersMakesOneRow)
{
    constexpr int kArticles = 40;
    const int key = store::VINAP::layout().keyIndex("KEY_GOOD");
    auto writer = [&] {
        IsamFile st(store::VINAP::layout());
        ASSERT_EQ(st.open(stockPath, isam::ReadWriteShared, ""), isam::NoError);
        for (int i = 0; i < kArticles; ++i) {
            Transaction txn{&st};
            ASSERT_EQ(txn.status(), isam::NoError);
            store::VINAP row = stockRow("article" + std::to_string(i), 0);
            if (st.get(key, &row) == isam::NoError) {
                row.CALC += 1;
                ASSERT_EQ(st.put(&row), isam::NoError);
            } else {
                row = stockRow("article" + std::to_string(i), 1);
                ASSERT_EQ(st.add(&row), isam::NoError);
            }
            ASSERT_EQ(txn.commit(), isam::NoError);
        }
    };
    std::thread a(writer);
    std::thread b(writer);
    a.join();
    b.join();
    EXPECT_EQ(stockCount(), kArticles);
    store::VINAP row;
    stock.setBefore(-1);
    while (stock.next(&row) == isam::NoError)
        EXPECT_EQ(row.CALC, 2) << row.NAME.utf8();
}

// Half a transaction would be missing: one whose files closed on the way refuses to commit and
// writes nothing, however many of its files are gone.
TEST_P(TwoFiles, ATransactionWhoseFilesClosedRefusesToCommit)
{
    {
        Transaction txn{&lines, &stock};
        ASSERT_EQ(txn.status(), isam::NoError);
        auto l = line(1, "x");
        ASSERT_EQ(lines.add(&l), isam::NoError);
        lines.close();
        EXPECT_EQ(txn.commit(), isam::FileNotOpen);
    }
    {
        Transaction txn{&stock};
        auto s = stockRow("y", 1);
        ASSERT_EQ(stock.add(&s), isam::NoError);
        stock.close();
        // the destructor rolls back after its last file has gone
    }
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(stockCount(), 0);
}

TEST_P(TwoFiles, AWriteToAFileOutsideTheTransactionIsItsOwnCommit)
{
    {
        Transaction txn{&lines};
        ASSERT_EQ(txn.status(), isam::NoError);
        auto l = line(1, "x");
        ASSERT_EQ(lines.add(&l), isam::NoError);
        auto s = stockRow("own", 1);
        ASSERT_EQ(stock.add(&s), isam::NoError);
        EXPECT_EQ(stockCount(), 1); // committed at once
        // the transaction rolls back
    }
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(stockCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engine, TwoFiles, ::testing::Values(test::Engine::Sqlite, test::Engine::Server), test::engineName);

// A commit cannot span SQLite and the server: such a transaction is refused before it writes.
TEST(TransactionEngines, ATransactionMixingATableFileAndAServerTableIsRefused)
{
    test::TableLocation server(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(server);
    test::TableLocation local(test::Engine::Sqlite);
    IsamFile a(store::VINAP::layout());
    IsamFile b(store::DECRASE::layout());
    ASSERT_EQ(a.create(server.file("VINAP.DAT"), ""), isam::NoError);
    ASSERT_EQ(b.create(local.file("DECRASE.DAT"), ""), isam::NoError);
    ASSERT_EQ(a.open(server.file("VINAP.DAT"), isam::ReadWriteShared, ""), isam::NoError);
    ASSERT_EQ(b.open(local.file("DECRASE.DAT"), isam::ReadWriteShared, ""), isam::NoError);
    Transaction txn{&a, &b};
    EXPECT_EQ(txn.status(), isam::FileSystemError);
    EXPECT_NE(txn.lastError().fsText.find("cannot mix"), std::string::npos);
    EXPECT_FALSE(a.inTransaction());
    EXPECT_FALSE(b.inTransaction());
}

// Two workstations as two processes, each posting lines that take one quantity from the same
// stock row in its own transactions: every line is there and no quantity is lost.
struct Stations : ::testing::TestWithParam<test::Engine> {};

TEST_P(Stations, TwoProcessesPostingIntoOneStockRowLoseNothing)
{
    test::TableLocation loc(GetParam());
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string stockPath = loc.file("VINAP.DAT");
    const std::string linesPath = loc.file("DECRASE.DAT");
    const int key = store::VINAP::layout().keyIndex("KEY_GOOD");
    // Made on a thread of its own: nothing of this process's sessions is open when it forks.
    std::thread([&] {
        IsamFile s(store::VINAP::layout());
        IsamFile l(store::DECRASE::layout());
        ASSERT_EQ(s.create(stockPath, ""), isam::NoError);
        ASSERT_EQ(l.create(linesPath, ""), isam::NoError);
        ASSERT_EQ(s.open(stockPath, isam::ReadWriteShared, ""), isam::NoError);
        store::VINAP row;
        row.NAME.setUtf8("shared");
        ASSERT_EQ(s.add(&row), isam::NoError);
    }).join();
    constexpr int kEach = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            IsamFile st(store::VINAP::layout());
            IsamFile ln(store::DECRASE::layout());
            bool ok = st.open(stockPath, isam::ReadWriteShared, "") == isam::NoError &&
                      ln.open(linesPath, isam::ReadWriteShared, "") == isam::NoError;
            for (int i = 0; ok && i < kEach; ++i) {
                Transaction txn{&ln, &st};
                store::DECRASE l;
                l.DOCID = c + 1;
                l.NAME.setUtf8("shared");
                store::VINAP row;
                row.NAME.setUtf8("shared");
                ok = txn.status() == isam::NoError && ln.add(&l) == isam::NoError &&
                     st.get(key, &row) == isam::NoError;
                row.CALC -= 1;
                ok = ok && st.put(&row) == isam::NoError && txn.commit() == isam::NoError;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::thread([&] {
        IsamFile s(store::VINAP::layout());
        IsamFile l(store::DECRASE::layout());
        ASSERT_EQ(s.open(stockPath, isam::ReadWriteShared, ""), isam::NoError);
        ASSERT_EQ(l.open(linesPath, isam::ReadWriteShared, ""), isam::NoError);
        store::VINAP row;
        row.NAME.setUtf8("shared");
        ASSERT_EQ(s.get(key, &row), isam::NoError);
        EXPECT_EQ(row.CALC, -2 * kEach);
        EXPECT_EQ(l.records(), 2 * kEach);
    }).join();
}

INSTANTIATE_TEST_SUITE_P(Engine, Stations, ::testing::Values(test::Engine::Sqlite, test::Engine::Server), test::engineName);

// A child posts "a line and its stock row" pairs in transactions and is killed at a random
// moment; whatever it left, every line has its stock row and the files are sound.
TEST(TransactionCrash, AWriterKilledAtAnyMomentLeavesEveryPairWholeOrAbsent)
{
    test::TempDir dir;
    const std::string stockPath = (dir / "VINAP.DAT").string();
    const std::string linesPath = (dir / "DECRASE.DAT").string();
    {
        IsamFile s(store::VINAP::layout());
        IsamFile l(store::DECRASE::layout());
        ASSERT_EQ(s.create(stockPath, ""), isam::NoError);
        ASSERT_EQ(l.create(linesPath, ""), isam::NoError);
    }
    std::mt19937 random(12345);
    int next = 0;
    for (int round = 0; round < 20; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const int first = next;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No connection was open in the parent at the fork.
            IsamFile s(store::VINAP::layout());
            IsamFile l(store::DECRASE::layout());
            if (s.open(stockPath, isam::ReadWriteShared, "") || l.open(linesPath, isam::ReadWriteShared, ""))
                _exit(2);
            for (int i = first;; ++i) {
                Transaction txn{&l, &s};
                store::DECRASE line;
                line.DOCID = i;
                line.NAME.setUtf8("n" + std::to_string(i));
                store::VINAP row;
                row.NAME.setUtf8("n" + std::to_string(i));
                row.NUMBER = i;
                if (l.add(&line) || s.add(&row) || txn.commit())
                    _exit(3);
                if (i == first) {
                    char c = 1;
                    if (write(ready[1], &c, 1) != 1)
                        _exit(4);
                }
            }
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child did not start writing";
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

        IsamFile s(store::VINAP::layout());
        IsamFile l(store::DECRASE::layout());
        ASSERT_EQ(s.open(stockPath, isam::ReadWriteShared, ""), isam::NoError);
        ASSERT_EQ(l.open(linesPath, isam::ReadWriteShared, ""), isam::NoError);
        ASSERT_EQ(s.records(), l.records()) << "round " << round;
        EXPECT_TRUE(s.check().empty());
        EXPECT_TRUE(l.check().empty());
        // Every line has its row.
        store::DECRASE line;
        ASSERT_EQ(l.setBefore(-1), isam::NoError);
        while (l.next(&line) == isam::NoError) {
            store::VINAP row;
            row.NAME = line.NAME;
            ASSERT_EQ(s.get(store::VINAP::layout().keyIndex("KEY_GOOD"), &row), isam::NoError);
            ASSERT_EQ(row.NUMBER, line.DOCID);
        }
        next = static_cast<int>(l.records()) + 1000 * (round + 1);
    }
}

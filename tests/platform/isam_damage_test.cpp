// What the driver says about files that were damaged or changed behind its back, and what
// re-indexing does about them: each case is a fault once seen on real files.

#include "platform/isam/collation.h"
#include "platform/isam/isam_file.h"
#include "platform/isam/record_sum.h"
#include "platform/isam/transaction.h"
#include "store/catalogue.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace zolvar;
using platform::isam::IsamFile;
namespace isam = zolvar::platform::isam;

namespace {

store::VINAP row(int i)
{
    store::VINAP r;
    r.SKLAD.setUtf8("Склад " + std::to_string(i % 7));
    r.NAME.setUtf8("Фирма " + std::to_string(i));
    r.PRICE = 1000 + i * 0.5;
    r.CALC = i;
    return r;
}

// The record checksum as an SQL expression over the row, for writes made by hand.
std::string sumOfRow()
{
    std::string e = std::string(isam::kSumFunction) + "(_id, _ver";
    for (const auto& f : store::VINAP::layout().fields)
        e += ", \"" + std::string(f.shortName()) + "\"";
    return e + ")";
}

// Insert a record with a sound checksum, as another workstation would.
std::string insertSql(int id, const char* name)
{
    return "INSERT INTO VINAP (_id, NAME) VALUES (" + std::to_string(id) + ", '" + name + "'); UPDATE VINAP SET _sum = " +
           sumOfRow() + " WHERE _id = " + std::to_string(id) + ";";
}

int keyOf(const char* name)
{
    return store::VINAP::layout().keyIndex(name);
}

// A raw connection as another tool or an older process has it.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db);
        isam::registerCollations(db);
        isam::registerSumFunction(db);
        sqlite3_busy_timeout(db, 10000);
    }
    ~Raw() { sqlite3_close(db); }
    int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string text(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out = t ? t : "";
        }
        sqlite3_finalize(s);
        return out;
    }
};

ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

struct Damage : ::testing::Test {
    test::TempDir dir;
    std::string path = (dir / "VINAP.DAT").string();

    void fill(int n)
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.create(path, ""), isam::NoError);
        ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError);
        ASSERT_EQ(f.stream(), isam::NoError);
        for (int i = 0; i < n; ++i) {
            const auto r = row(i);
            ASSERT_EQ(f.add(&r), isam::NoError);
        }
        ASSERT_EQ(f.flush(), isam::NoError);
    }

    // Every record in file order as "name/price/calc", or the error that stopped the walk.
    static std::vector<std::string> contents(IsamFile& f, int key = -1)
    {
        std::vector<std::string> out;
        store::VINAP r;
        f.setBefore(key);
        int rc;
        while ((rc = f.next(&r)) == isam::NoError)
            out.push_back(r.NAME.utf8() + "/" + std::to_string(r.PRICE) + "/" + std::to_string(r.CALC));
        if (rc != isam::RecordNotAvailable)
            out.push_back("error " + std::to_string(rc));
        return out;
    }
};

} // namespace

TEST_F(Damage, ReindexNeverReplacesTheFileUnderAnotherConnection)
{
    fill(3000);
    // A writer in the middle of its transaction: re-indexing waits for it and then says busy.
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.open(path, isam::ReadWriteExclusive, ""), isam::NoError);
        Raw writer(path);
        ASSERT_EQ(writer.exec("BEGIN IMMEDIATE;" + insertSql(5001, "w")),
                  SQLITE_OK);
        const ino_t before = inodeOf(path);
        EXPECT_EQ(f.build(), isam::AccessDenied);
        ASSERT_EQ(writer.exec("COMMIT"), SQLITE_OK);
        EXPECT_EQ(inodeOf(path), before);
        EXPECT_EQ(f.records(), 3001);
    }
    // Damage only a copy mends: the index root page scribbled over.
    Raw early(path); // opened before the damage and the rebuild, as another process would be
    const int root = std::stoi(early.text("SELECT rootpage FROM sqlite_master WHERE name = 'VINAP_KEY_HOST'"));
    {
        std::string bytes = test::readFile(path);
        bytes.replace(static_cast<std::size_t>(root - 1) * 4096, 5, "\x0d\xff\xff\x7f\x7f", 5);
        test::writeFile(path, bytes);
    }
    const ino_t before = inodeOf(path);
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteExclusive, ""), isam::NoError);
    ASSERT_EQ(f.build(), isam::NoError) << f.lastError().fsText;
    EXPECT_TRUE(f.check().empty());
    f.close();
    EXPECT_EQ(inodeOf(path), before);
    // A fresh copy has no free pages; an in-place rebuild would have left the dropped index's.
    EXPECT_EQ(early.text("PRAGMA freelist_count"), "0");
    ASSERT_EQ(early.exec(insertSql(6001, "late")),
              SQLITE_OK);
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError);
    EXPECT_EQ(f.records(), 3002);
    EXPECT_TRUE(f.check().empty());
}

TEST_F(Damage, AWalkThatDoesNotAdvanceStopsWithKeysNeedRebuilding)
{
    fill(300);
    // The KEY_NAME index built in the opposite order: every seek and scan of it goes wrong.
    {
        Raw raw(path);
        sqlite3_create_collation(raw.db, isam::kNoCaseCollation, SQLITE_UTF8, nullptr,
                                 [](void*, int na, const void* a, int nb, const void* b) {
                                     return -isam::compareNoCase({static_cast<const char*>(a), std::size_t(na)},
                                                                 {static_cast<const char*>(b), std::size_t(nb)});
                                 });
        ASSERT_EQ(raw.exec("REINDEX VINAP_KEY_NAME"), SQLITE_OK) << sqlite3_errmsg(raw.db);
    }
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError);
    EXPECT_EQ(contents(f).size(), 300u); // file order is sound
    for (bool backwards : {false, true}) {
        store::VINAP r;
        f.setBefore(keyOf("VIN:KEY_NAME"));
        int rc = isam::NoError;
        int n = 0;
        while (rc == isam::NoError && n < 1000) {
            rc = backwards ? f.previous(&r) : f.next(&r);
            ++n;
        }
        EXPECT_EQ(rc, isam::KeysNeedRebuilding) << n;
        EXPECT_NE(f.lastError().fsText.find("VINAP"), std::string::npos);
    }
    f.close();
    ASSERT_EQ(f.open(path, isam::ReadWriteExclusive, ""), isam::KeysNeedRebuilding); // the walk marked it
    ASSERT_EQ(f.build(), isam::NoError) << f.lastError().fsText;
    EXPECT_EQ(contents(f, keyOf("VIN:KEY_NAME")).size(), 300u);
}

TEST_F(Damage, EveryFlippedBitInTheRecordPagesIsCaughtOrChangesNothing)
{
    fill(20);
    std::vector<std::string> original;
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError);
        original = contents(f);
    }
    int root = 0;
    {
        Raw raw(path);
        root = std::stoi(raw.text("SELECT rootpage FROM sqlite_master WHERE name = 'VINAP'"));
    }
    const std::string pristine = test::readFile(path);
    const std::size_t pageStart = static_cast<std::size_t>(root - 1) * 4096;
    // Twenty records fit in the root page: it is the one data page of the table (a leaf).
    ASSERT_GT(root, 1);
    ASSERT_EQ(pristine[pageStart], '\x0d');
    // Flip bits where the records are: the cell content area, from its start to the page end.
    const std::size_t content = (static_cast<unsigned char>(pristine[pageStart + 5]) << 8) |
                                static_cast<unsigned char>(pristine[pageStart + 6]);
    ASSERT_LT(content, 4096u);
    std::mt19937 rng(20240611);
    int detected = 0;
    int harmless = 0;
    int undetected = 0;
    int cleanRebuildOverChanges = 0;
    for (int flip = 0; flip < 200; ++flip) {
        std::string bytes = pristine;
        const std::size_t at = pageStart + content + rng() % (4096 - content);
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
        test::writeFile(path, bytes);
        IsamFile f(store::VINAP::layout());
        const int rc = f.open(path, isam::ReadWriteShared, "");
        std::vector<std::string> seen;
        std::vector<std::string> problems;
        if (rc == isam::NoError) {
            seen = contents(f);
            problems = f.check();
        }
        f.close();
        if (rc == isam::NoError && problems.empty()) {
            (seen == original ? harmless : undetected) += 1;
        } else {
            ++detected;
            // Re-indexing either mends it to the values written or says it could not.
            if ((f.open(path, isam::ReadWriteExclusive, "") == isam::NoError ||
                 f.lastError().code == isam::KeysNeedRebuilding) &&
                f.build() == isam::NoError && f.check().empty() && contents(f) != original)
                ++cleanRebuildOverChanges;
            f.close();
        }
    }
    test::writeFile(path, pristine);
    EXPECT_EQ(undetected, 0);
    EXPECT_EQ(cleanRebuildOverChanges, 0);
    EXPECT_EQ(detected + harmless, 200);
    RecordProperty("detected", detected);
}

TEST_F(Damage, ADamagedRecordIsNamedOnReadAndSetAsideByReindex)
{
    fill(50);
    {
        // "Фирма 7" becomes "Фирмд 7": the same length, a value no key notices.
        Raw raw(path);
        ASSERT_EQ(raw.exec("UPDATE VINAP SET NAME = 'Фирмд 7' WHERE _id = 8"), SQLITE_OK);
    }
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError);
    store::VINAP r;
    f.setBefore(-1);
    int rc;
    while ((rc = f.next(&r)) == isam::NoError) {
    }
    EXPECT_EQ(rc, isam::KeysNeedRebuilding);
    EXPECT_NE(f.lastError().fsText.find("VINAP: record 8 "), std::string::npos) << f.lastError().fsText;
    // A scan of a few fields checks the whole record all the same: the records before the
    // damaged one are handed over as stored, then it stops there.
    std::vector<std::string> scanned;
    const int fields[] = {store::VINAP::layout().fieldIndex("CALC"), store::VINAP::layout().fieldIndex("NAME")};
    EXPECT_EQ(f.scan(fields, [&](const isam::ScanRow& s) {
        scanned.push_back(std::string(s.text(1)) + "/" + std::to_string(s.real(0)) + "/" + std::to_string(s.integer(0)));
    }),
              isam::KeysNeedRebuilding);
    ASSERT_EQ(scanned.size(), 7u);
    EXPECT_EQ(scanned[6], "Фирма 6/6.000000/6");
    EXPECT_NE(f.lastError().fsText.find("VINAP: record 8 "), std::string::npos) << f.lastError().fsText;
    const auto problems = f.check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "record 8 does not match its checksum");
    f.close();
    ASSERT_EQ(f.open(path, isam::ReadWriteExclusive, ""), isam::KeysNeedRebuilding);
    EXPECT_EQ(f.build(), isam::KeysNeedRebuilding);
    EXPECT_NE(f.lastError().fsText.find("records 8 "), std::string::npos) << f.lastError().fsText;
    EXPECT_FALSE(f.check().empty()); // set aside, not forgotten
    EXPECT_EQ(contents(f).size(), 49u);
    f.close();
    // The program goes on with the sound records.
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError);
    EXPECT_EQ(contents(f, keyOf("VIN:KEY_NAME")).size(), 49u);
}

// A value another tool wrote that the record image cannot hold (characters outside
// Windows-1251) comes back changed through the image. An update that leaves that field alone
// keeps the stored value, and the record must still match its checksum afterwards.
TEST_F(Damage, AnUpdateKeepsAStoredValueTheImageCannotHoldAndItsChecksumHolds)
{
    fill(3);
    {
        Raw raw(path);
        ASSERT_EQ(raw.exec("UPDATE VINAP SET NAME = 'Чай 中文' WHERE _id = 2; UPDATE VINAP SET _sum = " + sumOfRow() +
                           " WHERE _id = 2"),
                  SQLITE_OK);
    }
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError);
    store::VINAP r;
    f.setBefore(-1);
    ASSERT_EQ(f.next(&r), isam::NoError);
    ASSERT_EQ(f.next(&r), isam::NoError);
    r.CALC = 99;
    ASSERT_EQ(f.put(&r), isam::NoError);
    ASSERT_EQ(f.reget(&r), isam::NoError); // the checksum holds
    EXPECT_EQ(r.CALC, 99);
    EXPECT_TRUE(f.check().empty());
    f.close();
    Raw raw(path);
    EXPECT_EQ(raw.text("SELECT NAME FROM VINAP WHERE _id = 2"), "Чай 中文");
}

TEST_F(Damage, AFileWithoutChecksumsGetsThemOnOpen)
{
    fill(30);
    {
        Raw raw(path);
        ASSERT_EQ(raw.exec("ALTER TABLE VINAP DROP COLUMN _sum"), SQLITE_OK);
    }
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::NoError) << f.lastError().fsText;
    EXPECT_TRUE(f.check().empty());
    EXPECT_EQ(contents(f).size(), 30u);
}

TEST_F(Damage, ForeignColumnsTriggersAndWalAreNoticedOnOpen)
{
    struct Case {
        const char* what;
        const char* sql;
        int expected;
    };
    const Case cases[] = {
        {"renamed column", "ALTER TABLE VINAP RENAME COLUMN NAME TO NAME2", isam::InvalidRecordDeclaration},
        {"trigger", "CREATE TRIGGER eat AFTER INSERT ON VINAP BEGIN DELETE FROM VINAP; END",
         isam::InvalidRecordDeclaration},
        {"view", "CREATE VIEW v AS SELECT * FROM VINAP", isam::InvalidRecordDeclaration},
        {"WAL mode", "PRAGMA journal_mode=WAL", isam::NoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        fill(5);
        {
            Raw raw(path);
            ASSERT_EQ(raw.exec(c.sql), SQLITE_OK) << sqlite3_errmsg(raw.db);
        }
        IsamFile f(store::VINAP::layout());
        EXPECT_EQ(f.open(path, isam::ReadWriteShared, ""), c.expected) << f.lastError().fsText;
        if (c.expected != isam::NoError) {
            EXPECT_FALSE(f.lastError().fsText.empty());
        }
    }
    // The WAL file is a rollback-journal file again.
    EXPECT_EQ(Raw(path).text("PRAGMA journal_mode"), "delete");
    // Another program holding it in WAL mode: refused with a clear text, nothing changed.
    std::filesystem::remove(path);
    fill(5);
    Raw other(path);
    ASSERT_EQ(other.text("PRAGMA journal_mode=WAL"), "wal");
    ASSERT_EQ(other.text("SELECT count(*) FROM VINAP"), "5");
    ASSERT_EQ(other.exec("BEGIN; SELECT count(*) FROM VINAP;"), SQLITE_OK);
    IsamFile f(store::VINAP::layout());
    EXPECT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::FileSystemError);
    EXPECT_NE(f.lastError().fsText.find("WAL"), std::string::npos);
    other.exec("COMMIT");
}

TEST_F(Damage, ALoadCommittedDuringASnapshotShowsEntirelyOrNotAtAll)
{
    fill(200);
    IsamFile reader(store::VINAP::layout());
    IsamFile writer(store::VINAP::layout());
    ASSERT_EQ(reader.open(path, isam::ReadWriteShared, ""), isam::NoError);
    ASSERT_EQ(writer.open(path, isam::ReadWriteShared, ""), isam::NoError);
    ASSERT_EQ(reader.beginSnapshot(), isam::NoError);
    store::VINAP r;
    reader.setBefore(keyOf("VIN:KEY_NAME"));
    ASSERT_EQ(reader.next(&r), isam::NoError);
    int seen = 1;
    // The load: records before and after the reader's place in the key, all or nothing.
    std::promise<void> written;
    std::thread load([&] {
        isam::Transaction txn{&writer};
        for (int i = 0; i < 100; ++i) {
            auto w = row(1000 + i);
            w.NAME.setUtf8(i % 2 ? "Яя загрузка " + std::to_string(i) : "0 загрузка " + std::to_string(i));
            writer.add(&w);
        }
        written.set_value();
        EXPECT_EQ(txn.commit(), isam::NoError); // waits for the snapshot to end
    });
    written.get_future().wait();
    EXPECT_EQ(reader.add(&r), isam::AccessDenied); // no writes inside a snapshot
    int rc;
    while ((rc = reader.next(&r)) == isam::NoError)
        ++seen;
    EXPECT_EQ(rc, isam::RecordNotAvailable);
    reader.endSnapshot();
    load.join();
    EXPECT_EQ(seen, 200);
    EXPECT_EQ(contents(reader, keyOf("VIN:KEY_NAME")).size(), 300u);
}

namespace {

void softSum(sqlite3_context* ctx, int n, sqlite3_value** v)
{
    sqlite3_result_int64(ctx, isam::softwareRecordSum(v, n));
}

} // namespace

// The sums already on the disk were written by whichever path the writing machine had: the
// processor's CRC instruction and the table-driven one must agree on every kind of value and
// every length of text, or a file written on one machine reads as damaged on another.
TEST(RecordSum, FastPathAgreesWithTheSoftwareOne)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(isam::registerSumFunction(db), SQLITE_OK);
    ASSERT_EQ(sqlite3_create_function_v2(db, "soft_sum", -1, SQLITE_UTF8, nullptr, softSum, nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t (a, b, c, d)", nullptr, nullptr, nullptr);
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        std::string text(static_cast<std::size_t>(i % 41), 'x');
        for (char& ch : text)
            ch = static_cast<char>('a' + rng() % 26);
        const std::string sql = "INSERT INTO t VALUES (" + std::to_string(static_cast<std::int64_t>(rng()) - (1LL << 31)) +
                                ", " + std::to_string(rng() % 100000) + ".125, '" + text + "Ёж', " +
                                (i % 3 == 0 ? "NULL" : i % 3 == 1 ? "x'00ff10'" : "''") + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT count(*), sum(zolvar_sum(rowid, a, b, c, d) = soft_sum(rowid, a, b, c, d)), "
                                 "zolvar_sum('123456789'), soft_sum('123456789') FROM t",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 500);
    EXPECT_EQ(sqlite3_column_int(st, 1), 500);
    EXPECT_EQ(sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

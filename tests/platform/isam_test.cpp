/*
 * Tests the ISAM table layer on real table files, mostly with the VINAP layout, covering key
 * order, cursor positioning, walks that change records, unique and optional keys, conflicts
 * between two connections, open errors and sharing, key rebuilds, streamed writes, transactions,
 * text columns and lock waits. Tables builds a fresh VINAP file with owner password "secret"
 * before each test, and a test then opens it through IsamFile. Fixture pins that file to SQLite so
 * tests can open it with sqlite3 directly, and Engines runs the same body on each engine. Each
 * walk starts with setBefore or setAt and then steps with next or previous until a non-NoError
 * code ends it.
 */
#include "platform/codepage.h"
#include "platform/isam/isam_file.h"
#include "platform/isam/transaction.h"
#include "store/catalogue.h"
#include "support/server_database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace zolvar;
using platform::isam::IsamFile;
namespace isam = zolvar::platform::isam;
using platform::cp1251::operator""_cp;

namespace {

// A VINAP table with the owner password "secret", on the engine the test is given.
struct Tables : ::testing::Test {
    test::TableLocation loc;
    // A reference into loc. It is declared after loc, and members are built in declaration order,
    // so loc already exists when this is bound.
    const test::TempDir& dir = loc.dir();
    std::string path;

    explicit Tables(test::Engine engine) : loc(engine) {}

    void SetUp() override
    {
        // Runs before anything is created, so a test whose engine cannot be used makes no file.
        ZOLVAR_REQUIRE_ENGINE(loc);
        path = loc.file("VINAP.DAT");
        // Every test starts from an empty table. Any later open must pass the same owner password,
        // or it fails with InvalidOwnerPassword.
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.create(path, "secret"), isam::NoError);
    }

    // Builds a record with the group in SKLAD and the name in NAME, both given as UTF-8. PRICE1 is
    // 0 unless given, and every other field keeps its default.
    static store::VINAP row(const std::string& group, const std::string& nameUtf8, double price, double price1 = 0)
    {
        store::VINAP r;
        r.SKLAD.setUtf8(group);
        r.NAME.setUtf8(nameUtf8);
        r.PRICE = price;
        r.PRICE1 = price1;
        return r;
    }

    // Lists every record along one key as "name/price", with the price truncated to an int, so
    // row("g", "жук", 1) gives "жук/1". For a backward walk, setBefore is also the start and
    // previous() begins from the last record. The loop stops at the first code other than NoError.
    static std::vector<std::string> walk(IsamFile& f, int key, bool backwards = false)
    {
        std::vector<std::string> out;
        store::VINAP r;
        f.setBefore(key);
        while ((backwards ? f.previous(&r) : f.next(&r)) == isam::NoError)
            out.push_back(r.NAME.utf8() + "/" + std::to_string(static_cast<int>(r.PRICE)));
        return out;
    }
};

// Tests of what only a table file has (its bytes, SQLite's own view of it).
struct Fixture : Tables {
    // Pinned to SQLite because these tests read or change the file with sqlite3 itself.
    Fixture() : Tables(test::Engine::Sqlite) {}
};

// Tests every engine passes alike.
struct Engines : Tables, ::testing::WithParamInterface<test::Engine> {
    // The engine comes from the suite parameter, which is already set when the fixture is built.
    Engines() : Tables(GetParam()) {}
};

// Has no setup of its own, so each test makes its location and its tables on other layouts.
struct IsamKeys : ::testing::TestWithParam<test::Engine> {};

int keyOf(const char* name)
{
    return store::VINAP::layout().keyIndex(name);
}

} // namespace

// Digits sort before Latin letters and Latin before Cyrillic. Case is ignored, so apple comes
// before Zebra and Ель/ель/ЕЛЬ compare equal and keep insertion order 3, 4, 5. ёж sorts after
// every Е word and before жук. The backward walk is the exact reverse, equal keys included.
TEST_P(Engines, KeyOrderIgnoresCaseKeepsYoAfterYeAndEqualKeysInInsertionOrder)
{
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    for (const auto& r : {row("g", "жук", 1), row("g", "ёж", 2), row("g", "Ель", 3), row("g", "ель", 4),
                          row("g", "ЕЛЬ", 5), row("g", "Zebra", 6), row("g", "apple", 7), row("g", "10", 8)})
        ASSERT_EQ(f.add(&r), isam::NoError);
    const std::vector<std::string> expected{"10/8", "apple/7", "Zebra/6", "Ель/3", "ель/4", "ЕЛЬ/5", "ёж/2", "жук/1"};
    EXPECT_EQ(walk(f, keyOf("VIN:KEY_NAME")), expected);
    const std::vector<std::string> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(walk(f, keyOf("VIN:KEY_NAME"), true), reversed);
    EXPECT_EQ(f.records(), 8);
}

TEST_P(Engines, SetAtPositionsOnTheKeyValueBothWays)
{
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    // The 100 adds go through streaming, and flush() ends it before any positioning.
    ASSERT_EQ(f.stream(), isam::NoError);
    for (int i = 0; i < 100; ++i) {
        auto r = row("g", "item" + std::to_string(100 + i), i);
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    ASSERT_EQ(f.flush(), isam::NoError);
    auto probe = row("g", "ITEM150", 0);
    const int k = keyOf("KEY_NAME");
    // The probe is upper case, but the key ignores case, so setAt lands on item150.
    ASSERT_EQ(f.setAt(k, &probe), isam::NoError);
    store::VINAP r;
    ASSERT_EQ(f.next(&r), isam::NoError);
    EXPECT_EQ(r.NAME.view(), "item150");
    ASSERT_EQ(f.next(&r), isam::NoError);
    EXPECT_EQ(r.NAME.view(), "item151");
    // Turning round walks back from the current record.
    ASSERT_EQ(f.previous(&r), isam::NoError);
    EXPECT_EQ(r.NAME.view(), "item150");
    // Positioning again and stepping backwards also yields the matching record first, and only
    // then the one before it.
    ASSERT_EQ(f.setAt(k, &probe), isam::NoError);
    ASSERT_EQ(f.previous(&r), isam::NoError);
    EXPECT_EQ(r.NAME.view(), "item150");
    ASSERT_EQ(f.previous(&r), isam::NoError);
    EXPECT_EQ(r.NAME.view(), "item149");
    // A long walk crosses many pages and ends with RecordNotAvailable.
    f.setBefore(k);
    int n = 0;
    while (f.next(&r) == isam::NoError)
        ++n;
    // 100 records give 100 steps. The step that fails leaves RecordNotAvailable in lastError.
    EXPECT_EQ(n, 100);
    EXPECT_EQ(f.lastError().code, isam::RecordNotAvailable);
}

TEST_P(Engines, DeletingWhileWalkingGoesOnWithTheNextRecord)
{
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    for (int i = 0; i < 10; ++i) {
        // Equal names keep insertion order in the key, so the walk meets prices 0 to 9 in turn.
        auto r = row("g", "same", i); // one run of equal names
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    store::VINAP r;
    f.setBefore(keyOf("KEY_NAME"));
    int deleted = 0;
    while (f.next(&r) == isam::NoError)
        if (static_cast<int>(r.PRICE) % 2 == 0) {
            // Erases the record just read. The next call to next() must still reach the record
            // that followed it, so the even prices 0, 2, 4, 6, 8 go and five remain.
            ASSERT_EQ(f.erase(), isam::NoError);
            ++deleted;
        }
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(walk(f, keyOf("KEY_NAME")), (std::vector<std::string>{"same/1", "same/3", "same/5", "same/7", "same/9"}));
}

TEST_P(IsamKeys, UniqueKeyRefusesACaseVariantButCaseSensitiveKeyDoesNot)
{
    test::TableLocation loc(GetParam());
    ZOLVAR_REQUIRE_ENGINE(loc);
    {
        IsamFile f(store::NDS::layout());
        const std::string p = loc.file("NDS.DAT");
        ASSERT_EQ(f.create(p, ""), isam::NoError);
        ASSERT_EQ(f.open(p, isam::ReadWriteShared, ""), isam::NoError);
        store::NDS a;
        a.LETTER = "a";
        a.NDS = 18;
        ASSERT_EQ(f.add(&a), isam::NoError);
        store::NDS b;
        b.LETTER = "A";
        // KEY_LETTER is unique and ignores case, so "A" collides with "a". The refusal names the
        // key and adds nothing.
        EXPECT_EQ(f.add(&b), isam::DuplicateKey);
        EXPECT_EQ(f.lastError().keyName, "NDS:KEY_LETTER");
        EXPECT_EQ(f.records(), 1);
    }
    {
        IsamFile f(store::TEMPLST::layout());
        const std::string p = loc.file("TEMPLST.DAT");
        ASSERT_EQ(f.create(p, ""), isam::NoError);
        ASSERT_EQ(f.open(p, isam::ReadWriteShared, ""), isam::NoError);
        store::TEMPLST a;
        a.TYPE.setUtf8("товар");
        a.NUMBER = 1;
        store::TEMPLST b = a;
        b.TYPE.setUtf8("ТОВАР");
        ASSERT_EQ(f.add(&a), isam::NoError);
        // The key at index 0 of TEMPLST tells case apart, so both spellings are stored.
        ASSERT_EQ(f.add(&b), isam::NoError);
        store::TEMPLST probe;
        probe.TYPE.setUtf8("ТОВАР");
        probe.NUMBER = 1;
        // An exact-case probe finds the upper-case record and not the one added first.
        ASSERT_EQ(f.get(0, &probe), isam::NoError);
        EXPECT_EQ(probe.TYPE.utf8(), "ТОВАР");
    }
}

TEST_P(IsamKeys, OptionalKeyLeavesOutBlankRecords)
{
    test::TableLocation loc(GetParam());
    ZOLVAR_REQUIRE_ENGINE(loc);
    IsamFile f(store::KASSA::layout());
    const std::string p = loc.file("KASSA.DAT");
    ASSERT_EQ(f.create(p, ""), isam::NoError);
    ASSERT_EQ(f.open(p, isam::ReadWriteShared, ""), isam::NoError);
    store::KASSA k;
    // An ID of 0 counts as blank for KEY_ID. The record is stored but left out of that key.
    k.ID = 0;
    k.NAME = "zero";
    ASSERT_EQ(f.add(&k), isam::NoError);
    k.ID = 7;
    k.NAME = "seven";
    ASSERT_EQ(f.add(&k), isam::NoError);
    const int byId = store::KASSA::layout().keyIndex("KEY_ID");
    const int byName = store::KASSA::layout().keyIndex("KEY_NAME");
    auto count = [&](int key) {
        store::KASSA r;
        f.setBefore(key);
        int n = 0;
        while (f.next(&r) == isam::NoError)
            ++n;
        return n;
    };
    // The walk by KEY_ID sees only ID 7, while KEY_NAME, which holds both names, sees both.
    EXPECT_EQ(count(byId), 1);
    EXPECT_EQ(count(byName), 2);
    store::KASSA probe;
    probe.ID = 0;
    // Looking up the blank value finds nothing, since the key never held it.
    EXPECT_EQ(f.get(byId, &probe), isam::RecordNotFound);
}

TEST_P(Engines, ChangeFromAnotherConnectionIsCaughtAndNothingIsOverwritten)
{
    IsamFile a(store::VINAP::layout());
    IsamFile b(store::VINAP::layout());
    ASSERT_EQ(a.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    ASSERT_EQ(b.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    auto r = row("g", "товар", 1);
    r.CALC = 10;
    ASSERT_EQ(a.add(&r), isam::NoError);

    store::VINAP ra, rb;
    // The table holds a single record, so the first step with key -1 reaches it on both
    // connections.
    a.setBefore(-1);
    ASSERT_EQ(a.next(&ra), isam::NoError);
    b.setBefore(-1);
    ASSERT_EQ(b.next(&rb), isam::NoError);

    rb.CALC = 20;
    ASSERT_EQ(b.put(&rb), isam::NoError);
    ra.CALC = 30;
    // b changed the record after a read it, so a's update is refused and nothing is written.
    EXPECT_EQ(a.put(&ra), isam::RecordChanged);
    // Re-reading takes in b's CALC of 20 and lets a's next update pass.
    ASSERT_EQ(a.reget(&ra), isam::NoError);
    EXPECT_EQ(ra.CALC, 20);
    // After re-reading, the update goes through.
    ra.CALC = 30;
    EXPECT_EQ(a.put(&ra), isam::NoError);
    // A record deleted elsewhere cannot be updated either.
    ASSERT_EQ(b.reget(&rb), isam::NoError);
    ASSERT_EQ(b.erase(), isam::NoError);
    // The record a holds was erased by b, so the update is refused, and the count shows nothing
    // was written back.
    EXPECT_EQ(a.put(&ra), isam::RecordChanged);
    EXPECT_EQ(a.records(), 0);
}

TEST_P(Engines, AnUpdateWritesTheWholeRecordAsGivenAlsoAfterWatchingAnotherStationsChange)
{
    IsamFile a(store::VINAP::layout());
    IsamFile b(store::VINAP::layout());
    ASSERT_EQ(a.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    ASSERT_EQ(b.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    auto r = row("g", "товар", 1);
    r.CALC = 10;
    ASSERT_EQ(a.add(&r), isam::NoError);
    store::VINAP ra, rb;
    a.setBefore(-1);
    ASSERT_EQ(a.next(&ra), isam::NoError);
    b.setBefore(-1);
    ASSERT_EQ(b.next(&rb), isam::NoError);

    rb.CALC = 20;
    rb.DATE = 5;
    ASSERT_EQ(b.put(&rb), isam::NoError);
    // The user keeps the form's values (CALC 10 as first read) and saves over the other
    // station's change after being told of it: every field is the form's, not only those the
    // form changed since its read.
    ra.NAME.assign("новое имя"_cp);
    EXPECT_EQ(a.put(&ra), isam::RecordChanged);
    // watch() follows the RecordChanged refusal, and after it the same record saves over b's
    // change.
    ASSERT_EQ(a.watch(), isam::NoError);
    ASSERT_EQ(a.put(&ra), isam::NoError);
    ASSERT_EQ(b.reget(&rb), isam::NoError); // the checksum holds
    // CALC returns to the 10 that a first read, and DATE returns to 0 from b's 5, because every
    // field comes from a's copy.
    EXPECT_EQ(rb.CALC, 10);
    EXPECT_EQ(rb.DATE, 0);
    EXPECT_EQ(rb.NAME.view(), "новое имя"_cp);

    // A field changed alone reaches the file and the key that holds it, the rest stays.
    rb.NAME.assign("абв"_cp);
    ASSERT_EQ(b.put(&rb), isam::NoError);
    // A second update with only DATE changed keeps the new name, so a walk by KEY_NAME finds both
    // changes and the untouched CALC.
    rb.DATE = 7;
    ASSERT_EQ(b.put(&rb), isam::NoError);
    store::VINAP probe;
    a.setBefore(store::VINAP::layout().keyIndex("KEY_NAME"));
    ASSERT_EQ(a.next(&probe), isam::NoError);
    EXPECT_EQ(probe.NAME.view(), "абв"_cp);
    EXPECT_EQ(probe.DATE, 7);
    EXPECT_EQ(probe.CALC, 10);
    // check() returns an empty result when the file and its keys agree.
    EXPECT_TRUE(a.check().empty());
}

TEST_F(Fixture, OpenReportsLayoutPasswordKeysAndSharing)
{
    {
        IsamFile wrong(store::ASSORT::layout());
        // A layout other than the one the file was made with is refused before the password is
        // checked.
        EXPECT_EQ(wrong.open(path, isam::ReadWriteShared, "secret"), isam::InvalidRecordDeclaration);
        IsamFile f(store::VINAP::layout());
        EXPECT_EQ(f.open(path, isam::ReadWriteShared, "other"), isam::InvalidOwnerPassword);
        EXPECT_EQ(f.open(path, isam::ReadWriteShared, ""), isam::InvalidOwnerPassword);
        // A missing file and a missing directory give different codes.
        EXPECT_EQ(f.open((dir / "NONE.DAT").string(), isam::ReadWriteShared, ""), isam::FileNotFound);
        EXPECT_EQ(f.open((dir / "NODIR" / "X.DAT").string(), isam::ReadWriteShared, ""), isam::PathNotFound);
        test::writeFile(dir / "JUNK.DAT", "this is not a table");
        // A file that is not a table is reported the same way as a wrong layout.
        EXPECT_EQ(f.open((dir / "JUNK.DAT").string(), isam::ReadWriteShared, ""), isam::InvalidRecordDeclaration);
    }
    {
        IsamFile shared1(store::VINAP::layout());
        ASSERT_EQ(shared1.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
        // Opening the same object a second time is refused even though its mode is shared.
        EXPECT_EQ(shared1.open(path, isam::ReadWriteShared, "secret"), isam::FileAlreadyOpen);
        IsamFile excl(store::VINAP::layout());
        // Exclusive access is denied while any shared connection is open, and shared access is
        // denied while an exclusive one is.
        EXPECT_EQ(excl.open(path, isam::ReadWriteExclusive, "secret"), isam::AccessDenied);
        shared1.close();
        ASSERT_EQ(excl.open(path, isam::ReadWriteExclusive, "secret"), isam::NoError);
        IsamFile shared2(store::VINAP::layout());
        EXPECT_EQ(shared2.open(path, isam::ReadWriteShared, "secret"), isam::AccessDenied);
    }
}

TEST_F(Fixture, MissingOrDamagedKeysAreReportedAndRebuilt)
{
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
        ASSERT_EQ(f.stream(), isam::NoError);
        for (int i = 0; i < 300; ++i) {
            auto r = row("g" + std::to_string(i % 7), "n" + std::to_string(i), i);
            ASSERT_EQ(f.add(&r), isam::NoError);
        }
        ASSERT_EQ(f.flush(), isam::NoError);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Drops one key's index behind the layer's back. The SQL name is the table name joined to the
    // key name.
    ASSERT_EQ(sqlite3_exec(db, "DROP INDEX VINAP_KEY_HOST", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    IsamFile f(store::VINAP::layout());
    // The open still succeeds with a warning code, and the file stays open, which is why close()
    // follows.
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::KeysNeedRebuilding);
    EXPECT_EQ(f.build(), isam::AccessDenied) << "rebuilding needs exclusive access";
    f.close();
    // An exclusive open still reports the missing key, and build() then restores it.
    ASSERT_EQ(f.open(path, isam::ReadWriteExclusive, "secret"), isam::KeysNeedRebuilding);
    ASSERT_EQ(f.build(), isam::NoError);
    EXPECT_TRUE(f.check().empty());
    f.close();
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    // The rebuilt key holds all 300 records.
    EXPECT_EQ(walk(f, keyOf("KEY_HOST")).size(), 300u);
}

TEST_F(Fixture, WalksUseTheIndexesWithoutSorting)
{
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    ASSERT_EQ(f.stream(), isam::NoError);
    for (int i = 0; i < 50; ++i) {
        auto r = row("g", "n" + std::to_string(i % 5), i);
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    ASSERT_EQ(f.flush(), isam::NoError);
    store::VINAP r;
    // Runs every kind of access on keys 0 to 2 so their statements appear in queryPlans(). Names
    // n0 to n4 repeat ten times each, so the lookups of n2 meet a run of equal keys.
    for (int k = 0; k < 3; ++k) {
        f.setBefore(k);
        while (f.next(&r) == isam::NoError) {
        }
        f.setBefore(k);
        while (f.previous(&r) == isam::NoError) {
        }
        auto probe = row("g", "n2", 0);
        f.setAt(k, &probe);
        f.next(&r);
        f.setAt(k, &probe);
        f.previous(&r);
        f.get(k, &probe);
    }
    const auto plans = f.queryPlans();
    ASSERT_FALSE(plans.empty());
    for (const auto& p : plans) {
        // Only SELECT plans are checked, and counts are skipped. Every other read must follow an
        // index or the integer primary key and must never sort in a temporary b-tree.
        if (p.find("SELECT") != 0 || p.find("count(*)") != std::string::npos)
            continue;
        EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
        EXPECT_TRUE(p.find("USING INDEX") != std::string::npos || p.find("USING INTEGER PRIMARY KEY") != std::string::npos ||
                    p.find("USING COVERING INDEX") != std::string::npos)
            << p;
    }
}

TEST_P(Engines, StreamedPassCommitsInBatchesAndRollbackUndoesAnExplicitTransaction)
{
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    ASSERT_EQ(f.stream(), isam::NoError);
    for (int i = 0; i < 5000; ++i) {
        auto r = row("g", "n" + std::to_string(i), i);
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    ASSERT_EQ(f.flush(), isam::NoError);
    EXPECT_EQ(f.records(), 5000);

    {
        // The transaction ends at the closing brace without commit(), so the extra record is
        // rolled back and the count stays at 5000.
        isam::Transaction txn{&f};
        ASSERT_EQ(txn.status(), isam::NoError);
        auto r = row("g", "extra", 1);
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    EXPECT_EQ(f.records(), 5000);
}

TEST(IsamText, CyrillicAndOverlongTextRoundTripThroughTheColumns)
{
    test::TempDir dir;
    IsamFile f(store::ASSORT::layout());
    const std::string p = (dir / "ASSORT.DAT").string();
    ASSERT_EQ(f.create(p, ""), isam::NoError);
    ASSERT_EQ(f.open(p, isam::ReadWriteShared, ""), isam::NoError);
    store::ASSORT a;
    a.ASSID = 5;
    // The text is longer than the 30-byte NAME field, so it is cut at 30 single-byte characters.
    // The 30th is the space after "1кг,", which the UTF-8 readings below do not show.
    a.NAME.setUtf8("Сыр «Российский» ёмкость 1кг, очень длинное имя");
    a.PRICE = 10.01;
    ASSERT_EQ(f.add(&a), isam::NoError);
    store::ASSORT b;
    b.ASSID = 5;
    ASSERT_EQ(f.get(store::ASSORT::layout().keyIndex("KEY_ASSID"), &b), isam::NoError);
    EXPECT_EQ(b.NAME.utf8(), "Сыр «Российский» ёмкость 1кг,");
    EXPECT_EQ(b.NAME.raw().size(), 30u);
    // 10.01 round-trips exactly through the column.
    EXPECT_DOUBLE_EQ(b.PRICE, 10.01);
    // Any SQLite tool reads the text as UTF-8 without the padding.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT NAME FROM ASSORT", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), "Сыр «Российский» ёмкость 1кг,");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Tells when a connection starts waiting for a lock: SQLite's busy wait sleeps through the VFS,
// so a copy of the default VFS whose xSleep counts the sleeps is made the default while it
// lives, and every connection opened meanwhile reports its waits.
class LockWaitWatch {
public:
    // xSleep is replaced by a lambda that captures nothing, so it converts to the plain function
    // pointer SQLite needs. That is why the count and the base VFS are statics, shared by every
    // instance.
    LockWaitWatch()
    {
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.zName = "zolvar-lock-wait-watch";
        // The copy starts out of SQLite's VFS list and is linked in by registration.
        m_vfs.pNext = nullptr;
        m_vfs.xSleep = [](sqlite3_vfs*, int micro) {
            ++s_sleeps;
            return s_base->xSleep(s_base, micro);
        };
        // Reset before registration, so no sleep from an earlier watch is counted.
        s_sleeps = 0;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~LockWaitWatch()
    {
        // The base is made the default again before the copy is removed, so a default VFS exists
        // at every step.
        sqlite3_vfs_register(s_base, 1);
        sqlite3_vfs_unregister(&m_vfs);
    }
    /** Waits until some connection has slept in a busy wait; false after the deadline. */
    static bool waitForAWaiter(std::chrono::milliseconds deadline)
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        // The counter is atomic, so this thread sees sleeps made on a connection's thread without
        // a lock.
        while (s_sleeps == 0) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

private:
    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_base = nullptr;
    static inline std::atomic<int> s_sleeps{0};
};

TEST_F(Fixture, AWriteWaitsForAnotherConnectionsTransactionInsteadOfFailing)
{
    LockWaitWatch watch;
    IsamFile a(store::VINAP::layout());
    IsamFile b(store::VINAP::layout());
    ASSERT_EQ(a.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    ASSERT_EQ(b.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    // a holds an open write transaction, so b's add cannot take the write lock and has to wait.
    isam::Transaction txn{&a};
    ASSERT_EQ(txn.status(), isam::NoError);
    auto first = row("g", "first", 1);
    ASSERT_EQ(a.add(&first), isam::NoError);
    // The other station commits once b is waiting for its lock.
    bool sawTheWait = false;
    // Commits only after b is seen sleeping in a busy wait. After 5 seconds it commits anyway, so
    // the test cannot hang, and sawTheWait stays false.
    std::thread other([&txn, &sawTheWait] {
        sawTheWait = LockWaitWatch::waitForAWaiter(std::chrono::seconds(5));
        txn.commit();
    });
    auto second = row("g", "second", 2);
    const int rc = b.add(&second);
    other.join();
    // sawTheWait is read only after join(), which orders it after the thread's write.
    EXPECT_TRUE(sawTheWait);
    EXPECT_EQ(rc, isam::NoError);
    // b's add ran after a's commit, so b counts both records.
    EXPECT_EQ(b.records(), 2);
}

TEST_F(Fixture, ADamagedIndexPageIsNoticedOnReadAndRepairedByBuild)
{
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
        ASSERT_EQ(f.stream(), isam::NoError);
        // 3000 records make KEY_HOST's index span many pages, so its root page is an inner page.
        for (int i = 0; i < 3000; ++i) {
            auto r = row("group " + std::to_string(i % 10), "товар " + std::to_string(i), i);
            ASSERT_EQ(f.add(&r), isam::NoError);
        }
        ASSERT_EQ(f.flush(), isam::NoError);
    }
    // Scribble over the header of the KEY_HOST index's root page.
    int root = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'VINAP_KEY_HOST'", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        root = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    {
        std::string bytes = test::readFile(path);
        // SQLite numbers pages from 1, and this offset assumes 4096-byte pages. The check below
        // keeps the five replaced bytes inside the file.
        const std::size_t at = static_cast<std::size_t>(root - 1) * 4096;
        ASSERT_LT(at + 5, bytes.size());
        bytes.replace(at, 5, "\x0d\xff\xff\x7f\x7f", 5);
        test::writeFile(path, bytes);
    }
    IsamFile f(store::VINAP::layout());
    // The damage is not seen at open, only when a walk reads that page.
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    store::VINAP r;
    f.setBefore(keyOf("KEY_HOST"));
    EXPECT_EQ(f.next(&r), isam::KeysNeedRebuilding);
    f.close();
    // The damage was noted in the file: the next open asks for a rebuild, which mends it.
    ASSERT_EQ(f.open(path, isam::ReadWriteExclusive, "secret"), isam::KeysNeedRebuilding);
    // On failure, the message shows the file system's text from lastError.
    ASSERT_EQ(f.build(), isam::NoError) << f.lastError().fsText;
    EXPECT_TRUE(f.check().empty());
    f.close();
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    EXPECT_EQ(walk(f, keyOf("KEY_HOST")).size(), 3000u);
}

TEST_P(Engines, UpdatingEveryRecordOfAWalkVisitsEachOnceEvenWhenKeysMove)
{
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(path, isam::ReadWriteShared, "secret"), isam::NoError);
    ASSERT_EQ(f.stream(), isam::NoError);
    for (int i = 0; i < 500; ++i) {
        auto r = row("g", "n" + std::to_string(1000 + i), i);
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    // A mark on every record (key unchanged), then a rename that moves each record backwards
    // in the key: both passes see every record exactly once.
    store::VINAP r;
    f.setBefore(keyOf("KEY_NAME"));
    int seen = 0;
    while (f.next(&r) == isam::NoError) {
        r.DATE = 1;
        // Updates during the walk while streaming is still on. flush() comes only after both
        // passes.
        ASSERT_EQ(f.put(&r), isam::NoError);
        ++seen;
    }
    EXPECT_EQ(seen, 500);
    f.setBefore(keyOf("KEY_NAME"));
    seen = 0;
    while (f.next(&r) == isam::NoError) {
        ASSERT_EQ(r.DATE, 1);
        r.NAME.assign("a" + r.NAME.str());
        ASSERT_EQ(f.put(&r), isam::NoError);
        ++seen;
    }
    ASSERT_EQ(f.flush(), isam::NoError);
    EXPECT_EQ(seen, 500);
}

TEST(IsamCreate, NeverReplacesATableThatAlreadyHoldsRecords)
{
    test::TempDir dir;
    const std::string p = (dir / "NKASSA.DAT").string();
    IsamFile f(store::NKASSA::layout());
    ASSERT_EQ(f.create(p, ""), isam::NoError);
    ASSERT_EQ(f.open(p, isam::ReadWriteShared, ""), isam::NoError);
    store::NKASSA k;
    k.NUMBER = 1;
    k.NAME.setUtf8("КАССА");
    ASSERT_EQ(f.add(&k), isam::NoError);
    f.close();
    IsamFile again(store::NKASSA::layout());
    // create() refuses a file that already holds a record, and the record stays readable.
    EXPECT_EQ(again.create(p, ""), isam::FileSystemError);
    ASSERT_EQ(again.open(p, isam::ReadWriteShared, ""), isam::NoError);
    EXPECT_EQ(again.records(), 1);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename().string().find(".new") == std::string::npos ? 0 : 1;
    EXPECT_EQ(files, 0);
}

// Both suites run once per engine, and engineName names each instance.
INSTANTIATE_TEST_SUITE_P(Engine, Engines, ::testing::Values(test::Engine::Sqlite, test::Engine::Server), test::engineName);
INSTANTIATE_TEST_SUITE_P(Engine, IsamKeys, ::testing::Values(test::Engine::Sqlite, test::Engine::Server), test::engineName);

// What is particular to the server engine: the key order computed by the program (sort keys),
// equal to the table files' order; walks on the indexes; the errors of a server (refused and
// lost connections, the tables and folders that are not there, sharing); checksums.

#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "platform/isam/isam_file.h"
#include "platform/isam/location.h"
#include "platform/isam/record_sum.h"
#include "platform/isam/transaction.h"
#include "store/catalogue.h"
#include "support/server_database.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace zolvar;
namespace isam = zolvar::platform::isam;
using isam::IsamFile;

namespace {

// Characters the names are drawn from: both cases of Latin and Cyrillic, Ё/ё next to Е/е, the
// Ukrainian and Belarusian letters, digits, blanks and punctuation.
const std::vector<std::string>& alphabet()
{
    static const std::vector<std::string> a = [] {
        std::vector<std::string> out;
        for (const char* s : {"a", "B", "z", "Z", "m", "0", "9", "5", " ", "-", ".", "_", "е", "Е", "ё", "Ё", "ж", "Ж",
                              "я", "Я", "а", "А", "г", "Ґ", "ґ", "и", "І", "і", "Ї", "ї", "у", "Ў", "ў", "є", "Є", "«"})
            out.emplace_back(s);
        return out;
    }();
    return a;
}

std::string randomName(std::mt19937& rng, std::size_t maxLength)
{
    std::uniform_int_distribution<std::size_t> len(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet().size() - 1);
    std::string s;
    for (std::size_t n = len(rng); n > 0; --n)
        s += alphabet()[pick(rng)];
    return s;
}

int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

} // namespace

TEST(SortKey, ComparesAsTheKeyCollationOnRandomTexts)
{
    std::mt19937 rng(7);
    // Characters outside the code page too (they sort after it, by code point).
    std::vector<std::string> texts{"", "中", "😀", "é", "€", "Ё中", "ё😀"};
    for (int i = 0; i < 3000; ++i)
        texts.push_back(randomName(rng, 6));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string ka = isam::sortKey(texts[i]);
        const std::string cp = platform::cp1251::fromUtf8(texts[i]);
        if (platform::cp1251::toUtf8(cp) == texts[i]) {
            ASSERT_EQ(isam::sortKeyCp1251(cp), ka) << texts[i];
        }
        for (std::size_t j = 0; j < 40; ++j) {
            const std::string& b = texts[(i * 31 + j * 17) % texts.size()];
            ASSERT_EQ(sign(ka.compare(isam::sortKey(b))), sign(isam::compareNoCase(texts[i], b)))
                << "'" << texts[i] << "' vs '" << b << "'";
        }
    }
}

// The same records walk in the same order on both engines, forwards and backwards, and a
// positioning or an exact get on such keys finds the same record.
TEST(ServerEngine, TenThousandRandomNamesWalkAsOnTableFiles)
{
    test::TableLocation server(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(server);
    test::TableLocation local(test::Engine::Sqlite);
    std::mt19937 rng(2026);
    std::vector<store::VINAP> rows(10000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].NUMBER = static_cast<std::int32_t>(i);
        rows[i].SKLAD.setUtf8(randomName(rng, 2));
        rows[i].NAME.setUtf8(randomName(rng, 8));
        rows[i].PRICE = static_cast<double>(rng() % 3);
    }
    IsamFile files[2] = {IsamFile(store::VINAP::layout()), IsamFile(store::VINAP::layout())};
    const std::string at[2] = {local.file("VINAP.DAT"), server.file("VINAP.DAT")};
    for (int e = 0; e < 2; ++e) {
        ASSERT_EQ(files[e].create(at[e], ""), isam::NoError);
        ASSERT_EQ(files[e].open(at[e], isam::ReadWriteShared, ""), isam::NoError);
        ASSERT_EQ(files[e].stream(), isam::NoError);
        for (const auto& r : rows)
            ASSERT_EQ(files[e].add(&r), isam::NoError);
        ASSERT_EQ(files[e].flush(), isam::NoError);
    }
    auto walk = [](IsamFile& f, int key, bool backwards) {
        std::vector<std::int32_t> out;
        store::VINAP r;
        f.setBefore(key);
        while ((backwards ? f.previous(&r) : f.next(&r)) == isam::NoError)
            out.push_back(r.NUMBER);
        EXPECT_EQ(f.lastError().code, isam::RecordNotAvailable);
        return out;
    };
    for (const char* key : {"KEY_NAME", "KEY_HOST"}) {
        const int k = store::VINAP::layout().keyIndex(key);
        for (bool backwards : {false, true}) {
            const auto expected = walk(files[0], k, backwards);
            ASSERT_EQ(expected.size(), rows.size());
            EXPECT_EQ(walk(files[1], k, backwards), expected) << key << (backwards ? " backwards" : "");
        }
    }
    const int byName = store::VINAP::layout().keyIndex("KEY_NAME");
    for (int probe = 0; probe < 200; ++probe) {
        store::VINAP p;
        p.NAME.setUtf8(probe % 2 ? randomName(rng, 3) : rows[rng() % rows.size()].NAME.utf8());
        std::int32_t found[2][3] = {};
        for (int e = 0; e < 2; ++e) {
            store::VINAP r = p;
            found[e][0] = files[e].get(byName, &r) == isam::NoError ? r.NUMBER : -1;
            ASSERT_EQ(files[e].setAt(byName, &p), isam::NoError);
            found[e][1] = files[e].next(&r) == isam::NoError ? r.NUMBER : -1;
            ASSERT_EQ(files[e].setAt(byName, &p), isam::NoError);
            found[e][2] = files[e].previous(&r) == isam::NoError ? r.NUMBER : -1;
        }
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(found[1][j], found[0][j]) << "probe '" << p.NAME.utf8() << "' case " << j;
    }
}

TEST(ServerEngine, WalksAndGetsRunAsIndexScansWithoutSorting)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    IsamFile f(store::VINAP::layout());
    const std::string at = loc.file("VINAP.DAT");
    ASSERT_EQ(f.create(at, ""), isam::NoError);
    ASSERT_EQ(f.open(at, isam::ReadWriteShared, ""), isam::NoError);
    ASSERT_EQ(f.stream(), isam::NoError);
    for (int i = 0; i < 3000; ++i) {
        store::VINAP r;
        r.NAME.setUtf8("имя" + std::to_string(i % 500));
        r.SKLAD.setUtf8("склад" + std::to_string(i % 7));
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    ASSERT_EQ(f.flush(), isam::NoError);
    loc.server()->sql("ANALYZE");
    store::VINAP r;
    for (int k = -1; k < static_cast<int>(store::VINAP::layout().keys.size()); ++k) {
        f.setBefore(k);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(f.next(&r), isam::NoError);
        ASSERT_EQ(f.previous(&r), isam::NoError);
        ASSERT_EQ(f.setAt(k, &r), isam::NoError);
        ASSERT_EQ(f.next(&r), isam::NoError);
        ASSERT_EQ(f.setAt(k, &r), isam::NoError);
        ASSERT_EQ(f.previous(&r), isam::NoError);
        if (k >= 0) {
            ASSERT_EQ(f.get(k, &r), isam::NoError);
        }
    }
    int walks = 0;
    for (const std::string& plan : f.queryPlans()) {
        if (plan.rfind("SELECT _id, _ver", 0) != 0)
            continue;
        ++walks;
        EXPECT_NE(plan.find("Index Scan"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("Sort"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
    }
    EXPECT_GE(walks, 10);
}

TEST(ServerEngine, OpenAnswersAsOnTableFiles)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string at = loc.file("VINAP.DAT");
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.create(at, "secret"), isam::NoError);
        EXPECT_EQ(f.create(at, "secret"), isam::FileSystemError);
        EXPECT_EQ(f.lastError().fsText, "file exists");
    }
    const struct {
        const char* what;
        std::string location;
        std::string password;
        int expected;
    } cases[] = {
        {"another layout", at, "secret", isam::InvalidRecordDeclaration},
        {"wrong password", at, "other", isam::InvalidOwnerPassword},
        {"no password", at, "", isam::InvalidOwnerPassword},
        {"missing table", loc.file("NONE.DAT"), "", isam::FileNotFound},
        {"missing folder", loc("NODIR", "X.DAT"), "", isam::PathNotFound},
        {"no server there", isam::serverLocation("postgresql:///x?host=/nonexistent", "DATA", "VINAP.DAT"), "",
         isam::FileSystemError},
    };
    for (const auto& c : cases) {
        IsamFile f(c.expected == isam::InvalidRecordDeclaration ? store::NDS::layout() : store::VINAP::layout());
        EXPECT_EQ(f.open(c.location, isam::ReadWriteShared, c.password), c.expected) << c.what;
        EXPECT_FALSE(f.isOpen()) << c.what;
    }
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.open(loc("NODIR", "X.DAT").substr(0, 20) + "#DATA/VINAP.DAT", isam::ReadWriteShared, ""),
                  isam::FileSystemError);
        EXPECT_FALSE(f.lastError().fsText.empty()); // the server's (or libpq's) own text
    }
    // Sharing: shared opens together, an exclusive one alone, within a process and between
    // workstations (another thread has a session of its own).
    IsamFile shared1(store::VINAP::layout());
    ASSERT_EQ(shared1.open(at, isam::ReadWriteShared, "secret"), isam::NoError);
    EXPECT_EQ(shared1.open(at, isam::ReadWriteShared, "secret"), isam::FileAlreadyOpen);
    IsamFile excl(store::VINAP::layout());
    EXPECT_EQ(excl.open(at, isam::ReadWriteExclusive, "secret"), isam::AccessDenied);
    int elsewhere = -1;
    std::thread([&] {
        IsamFile other(store::VINAP::layout());
        elsewhere = other.open(at, isam::ReadWriteExclusive, "secret");
    }).join();
    EXPECT_EQ(elsewhere, isam::AccessDenied);
    shared1.close();
    ASSERT_EQ(excl.open(at, isam::ReadWriteExclusive, "secret"), isam::NoError);
    std::thread([&] {
        IsamFile other(store::VINAP::layout());
        elsewhere = other.open(at, isam::ReadWriteShared, "secret");
    }).join();
    EXPECT_EQ(elsewhere, isam::AccessDenied);
}

// A year's schema renamed (a migration's switch, a dump restored under another name) keeps
// its keys: the driver's record of them does not carry the schema's name. A record of them
// that is damaged asks for a rebuild, which writes it anew.
TEST(ServerEngine, ARenamedSchemaOpensWithItsKeys)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.create(loc("DATA2026", "VINAP.DAT"), ""), isam::NoError);
        ASSERT_EQ(f.open(loc("DATA2026", "VINAP.DAT"), isam::ReadWriteShared, ""), isam::NoError);
        store::VINAP r;
        r.NAME.setUtf8("Молоко");
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    ASSERT_EQ(loc.server()->sql("ALTER SCHEMA data2026 RENAME TO data2030"), "");
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(loc("DATA2030", "VINAP.DAT"), isam::ReadWriteShared, ""), isam::NoError);
    EXPECT_TRUE(f.check().empty());
    store::VINAP r;
    r.NAME.setUtf8("МОЛОКО");
    EXPECT_EQ(f.get(store::VINAP::layout().keyIndex("KEY_NAME"), &r), isam::NoError);
    f.close();

    // A damaged record of the keys asks for a rebuild, and the rebuild writes it anew.
    ASSERT_EQ(loc.server()->sql("UPDATE data2030.zolvar_meta SET value = 'x' WHERE name LIKE 'index:%'"), "");
    EXPECT_EQ(f.open(loc("DATA2030", "VINAP.DAT"), isam::ReadWriteShared, ""), isam::KeysNeedRebuilding);
    f.close();
    ASSERT_EQ(f.open(loc("DATA2030", "VINAP.DAT"), isam::ReadWriteExclusive, ""), isam::KeysNeedRebuilding);
    EXPECT_EQ(f.build(), isam::NoError);
    f.close();
    EXPECT_EQ(f.open(loc("DATA2030", "VINAP.DAT"), isam::ReadWriteShared, ""), isam::NoError);
    EXPECT_TRUE(f.check().empty());
}

// A session the server ends (a restart, an administrator) is a file system error with the
// server's text, never a crash; the next call connects again and works.
TEST(ServerEngine, ALostConnectionFailsOneCallAndTheNextReconnects)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string at = loc.file("VINAP.DAT");
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.create(at, ""), isam::NoError);
    ASSERT_EQ(f.open(at, isam::ReadWriteShared, ""), isam::NoError);
    store::VINAP r;
    r.NAME.setUtf8("one");
    ASSERT_EQ(f.add(&r), isam::NoError);
    const std::string pids = loc.server()->sql(
        "SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE application_name = 'zolvar' AND datname = "
        "current_database()");
    ASSERT_FALSE(pids.empty());
    loc.server()->sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid IN (" + pids + ")");
    // Wait for the session to be gone, not for a fixed time.
    while (loc.server()->sql("SELECT count(*) FROM pg_stat_activity WHERE pid IN (" + pids + ")") != "0")
        std::this_thread::yield();
    EXPECT_EQ(f.records(), -1);
    EXPECT_EQ(f.lastError().code, isam::FileSystemError);
    EXPECT_FALSE(f.lastError().fsText.empty());
    EXPECT_EQ(f.records(), 1);
    // The table's open lock came back with the new session.
    int elsewhere = -1;
    std::thread([&] {
        IsamFile other(store::VINAP::layout());
        elsewhere = other.open(at, isam::ReadWriteExclusive, "");
    }).join();
    EXPECT_EQ(elsewhere, isam::AccessDenied);
}

// A record changed behind the driver fails its checksum on every read; the table is marked,
// and a re-index sets the record aside and keys the others.
TEST(ServerEngine, ARecordChangedBehindTheDriverIsCaughtAndSetAsideByBuild)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string at = loc.file("VINAP.DAT");
    {
        IsamFile f(store::VINAP::layout());
        ASSERT_EQ(f.create(at, ""), isam::NoError);
        ASSERT_EQ(f.open(at, isam::ReadWriteShared, ""), isam::NoError);
        for (const char* name : {"a", "b", "c"}) {
            store::VINAP r;
            r.NAME.setUtf8(name);
            ASSERT_EQ(f.add(&r), isam::NoError);
        }
    }
    ASSERT_EQ(loc.server()->sql("UPDATE data.vinap SET \"PRICE\" = 99 WHERE \"NAME\" = 'b'"), "");
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.open(at, isam::ReadWriteShared, ""), isam::NoError);
    store::VINAP r;
    f.setBefore(store::VINAP::layout().keyIndex("KEY_NAME"));
    EXPECT_EQ(f.next(&r), isam::KeysNeedRebuilding);
    EXPECT_NE(f.lastError().fsText.find("VINAP: record 2 does not match its checksum"), std::string::npos)
        << f.lastError().fsText;
    int visited = 0;
    const int fields[] = {12};
    EXPECT_EQ(f.scan(fields, [&](const isam::ScanRow&) { ++visited; }), isam::KeysNeedRebuilding);
    EXPECT_EQ(visited, 1);
    f.close();
    ASSERT_EQ(f.open(at, isam::ReadWriteExclusive, ""), isam::KeysNeedRebuilding);
    EXPECT_FALSE(f.check().empty());
    EXPECT_EQ(f.build(), isam::KeysNeedRebuilding);
    EXPECT_NE(f.lastError().fsText.find("set aside"), std::string::npos) << f.lastError().fsText;
    f.close();
    ASSERT_EQ(f.open(at, isam::ReadWriteShared, ""), isam::NoError);
    EXPECT_EQ(f.records(), 2);
    EXPECT_EQ(loc.server()->sql("SELECT \"NAME\" FROM data.vinap_damaged"), "b");
}

// A snapshot reads the table as it was at its start while another station commits a load (on
// the server the load does not wait for it); the snapshot's own handle may not write.
TEST(ServerEngine, ASnapshotKeepsItsViewWhileAnotherStationCommits)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string at = loc.file("VINAP.DAT");
    IsamFile reader(store::VINAP::layout());
    ASSERT_EQ(reader.create(at, ""), isam::NoError);
    ASSERT_EQ(reader.open(at, isam::ReadWriteShared, ""), isam::NoError);
    auto fill = [&](IsamFile& f, int from, int n) {
        isam::Transaction txn{&f};
        for (int i = from; i < from + n; ++i) {
            store::VINAP r;
            r.NAME.setUtf8((i % 2 ? "Яя " : "0 ") + std::to_string(i));
            ASSERT_EQ(f.add(&r), isam::NoError);
        }
        ASSERT_EQ(txn.commit(), isam::NoError);
    };
    fill(reader, 0, 200);
    ASSERT_EQ(reader.beginSnapshot(), isam::NoError);
    store::VINAP r;
    reader.setBefore(store::VINAP::layout().keyIndex("KEY_NAME"));
    ASSERT_EQ(reader.next(&r), isam::NoError);
    std::thread([&] {
        IsamFile writer(store::VINAP::layout());
        ASSERT_EQ(writer.open(at, isam::ReadWriteShared, ""), isam::NoError);
        fill(writer, 1000, 100);
    }).join();
    EXPECT_EQ(reader.add(&r), isam::AccessDenied);
    EXPECT_EQ(reader.records(), 200);
    int seen = 1;
    while (reader.next(&r) == isam::NoError)
        ++seen;
    EXPECT_EQ(seen, 200);
    reader.endSnapshot();
    EXPECT_EQ(reader.records(), 300);
}

// Text another tool stored that a record buffer cannot hold (outside Windows-1251) stays as it
// is when the program updates another field of the record, and the record still matches its
// checksum.
TEST(ServerEngine, AnUpdateKeepsStoredTextTheRecordImageCannotHold)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string at = loc.file("VINAP.DAT");
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.create(at, ""), isam::NoError);
    ASSERT_EQ(f.open(at, isam::ReadWriteShared, ""), isam::NoError);
    store::VINAP r;
    r.NAME.setUtf8("чай");
    ASSERT_EQ(f.add(&r), isam::NoError);
    // The record as another tool rewrites it: UNIT "中", with a sound checksum.
    const std::string unit = "中";
    const std::string name = "чай";
    std::vector<isam::SumValue> v{{SQLITE_INTEGER, 1, 0, {}}, {SQLITE_INTEGER, 1, 0, {}}, {SQLITE_INTEGER, 0, 0, {}},
                                  {SQLITE_TEXT, 0, 0, ""}};
    v.push_back({SQLITE_INTEGER, 0, 0, {}});
    for (int i = 0; i < 6; ++i)
        v.push_back({SQLITE_FLOAT, 0, 0, {}});
    v.push_back({SQLITE_INTEGER, 0, 0, {}});
    v.push_back({SQLITE_TEXT, 0, 0, unit});
    v.push_back({SQLITE_TEXT, 0, 0, ""});
    v.push_back({SQLITE_TEXT, 0, 0, name});
    ASSERT_EQ(loc.server()->sql("UPDATE data.vinap SET \"UNIT\" = '中', _sum = " + std::to_string(isam::recordSum(v)) +
                                " WHERE _id = 1"),
              "");
    store::VINAP got;
    got.NAME.setUtf8("чай");
    ASSERT_EQ(f.get(store::VINAP::layout().keyIndex("KEY_NAME"), &got), isam::NoError);
    got.PRICE = 12.5;
    ASSERT_EQ(f.put(&got), isam::NoError);
    EXPECT_EQ(loc.server()->sql("SELECT \"UNIT\" || '/' || \"PRICE\" FROM data.vinap"), "中/12.5");
    EXPECT_EQ(f.reget(&got), isam::NoError);
    EXPECT_TRUE(f.check().empty());
}

// A streamed pass whose session the server ends loses its open batch: the writes that follow
// say so instead of going on as if the batch were there, and then the pass goes on.
TEST(ServerEngine, AStreamedPassThatLosesItsSessionSaysSoAndGoesOn)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string at = loc.file("VINAP.DAT");
    IsamFile f(store::VINAP::layout());
    ASSERT_EQ(f.create(at, ""), isam::NoError);
    ASSERT_EQ(f.open(at, isam::ReadWriteShared, ""), isam::NoError);
    ASSERT_EQ(f.stream(), isam::NoError);
    store::VINAP r;
    for (int i = 0; i < 10; ++i) {
        r.NUMBER = i;
        ASSERT_EQ(f.add(&r), isam::NoError);
    }
    // The pass's own session is the one opened last.
    const std::string pid = loc.server()->sql("SELECT pid FROM pg_stat_activity WHERE application_name = 'zolvar' AND "
                                              "datname = current_database() ORDER BY backend_start DESC LIMIT 1");
    ASSERT_FALSE(pid.empty());
    loc.server()->sql("SELECT pg_terminate_backend(" + pid + ")");
    while (loc.server()->sql("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) != "0")
        std::this_thread::yield();
    std::vector<int> results;
    for (int i = 0; i < 5; ++i)
        results.push_back(f.add(&r));
    EXPECT_EQ(results, (std::vector<int>{isam::FileSystemError, isam::FileSystemError, isam::NoError, isam::NoError,
                                         isam::NoError}));
    ASSERT_EQ(f.flush(), isam::NoError);
    EXPECT_EQ(f.records(), 3);
}

// A write that meets another station's transaction waits for it as long as the busy timeout
// and then gives up with AccessDenied, writing nothing.
TEST(ServerEngine, AWriteHeldUpPastTheLockTimeoutIsAccessDenied)
{
    test::TableLocation loc(test::Engine::Server);
    ZOLVAR_REQUIRE_ENGINE(loc);
    const std::string at = loc.file("VINAP.DAT");
    IsamFile holder(store::VINAP::layout());
    ASSERT_EQ(holder.create(at, ""), isam::NoError);
    ASSERT_EQ(holder.open(at, isam::ReadWriteShared, ""), isam::NoError);
    isam::Transaction txn{&holder};
    ASSERT_EQ(txn.status(), isam::NoError);
    int rc = -1;
    std::thread([&] {
        IsamFile other(store::VINAP::layout());
        ASSERT_EQ(other.open(at, isam::ReadWriteShared, ""), isam::NoError);
        store::VINAP r;
        rc = other.add(&r);
    }).join();
    EXPECT_EQ(rc, isam::AccessDenied);
    txn.rollback();
    EXPECT_EQ(holder.records(), 0);
}

// The keyed-table driver against raw SQLite on the same file, in the same run.
//
//   build/isam_bench --benchmark_min_time=1
//
// Each driver benchmark has a Raw twin that does the same work with a hand-written prepared
// statement; the interesting figure is the ratio between the two.

#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "platform/isam/isam_file.h"
#include "store/catalogue.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

using namespace zolvar;
namespace isam = zolvar::platform::isam;
namespace fs = std::filesystem;

namespace {

// One million rows make up the shared file that the seek and read-all benchmarks run on.
constexpr int kBigRows = 1'000'000;

// The directory is created once with mkdtemp and shared by every benchmark; each call only joins
// the given file name onto it.
std::string tempPath(const char* name)
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "zolvar-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return (dir / name).string();
}

// Rows are deterministic in i, so any benchmark can rebuild a row that is in the big file. E.g. i
// = 123: SKLAD "Канцтовары 23", NAME "Товар №974037", PRICE 153.75, PRICE1 276.75, CALC 12, SUMMA
// 1845. DATE, CALC1 and UNIT1 keep the defaults of store::VINAP.
store::VINAP makeRow(int i)
{
    store::VINAP r;
    static const char* groups[] = {"Продукты", "Напитки", "Бытовая химия", "Канцтовары", "Игрушки"};
    r.SKLAD.setUtf8(std::string(groups[i % 5]) + " " + std::to_string(i % 50));
    r.NAME.setUtf8("Товар №" + std::to_string((i * 7919) % 1'000'003));
    r.PRICE = (i % 1000) * 1.25;
    r.PRICE1 = r.PRICE * 1.8;
    r.CALC = i % 37;
    r.SUMMA = r.PRICE * r.CALC;
    r.SUMMA1 = r.PRICE1 * r.CALC;
    r.NUMBER = i;
    r.UNIT = "шт";
    return r;
}

// One file of a million stock rows, built once per run.
const std::string& bigFile()
{
    // Built on the first call only: the file is created and opened, streamed, filled with
    // makeRow(0..999 999) and flushed; the process aborts if create or open fails.
    static const std::string path = [] {
        const std::string p = tempPath("VINAP_BIG.DAT");
        isam::IsamFile f(store::VINAP::layout());
        if (f.create(p, "") != isam::NoError || f.open(p, isam::ReadWriteShared, "") != isam::NoError)
            std::abort();
        f.stream();
        for (int i = 0; i < kBigRows; ++i) {
            const auto r = makeRow(i);
            f.add(&r);
        }
        f.flush();
        return p;
    }();
    return path;
}

// Return codes are not checked here; the collations from platform/isam are registered on the
// connection before any statement is prepared on it.
sqlite3* openRaw(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    isam::registerCollations(db);
    return db;
}

// Read every column of the current row as the driver does (text converted to Windows-1251).
void readRawRow(sqlite3_stmt* s, store::VINAP& r)
{
    // Indexes follow kColumns: 0 is _id and 1 is _ver, neither stored, so reading starts at 2.
    // Text columns go through the same UTF-8 to Windows-1251 conversion the driver's buffer holds.
    r.NUMBER = sqlite3_column_int(s, 2);
    r.SKLAD.assign(platform::cp1251::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))));
    r.DATE = sqlite3_column_int(s, 4);
    r.SUMMA = sqlite3_column_double(s, 5);
    r.SUMMA1 = sqlite3_column_double(s, 6);
    r.PRICE = sqlite3_column_double(s, 7);
    r.PRICE1 = sqlite3_column_double(s, 8);
    r.CALC = sqlite3_column_double(s, 9);
    r.CALC1 = sqlite3_column_double(s, 10);
    r.CALC_UNIT = static_cast<std::int16_t>(sqlite3_column_int(s, 11));
    r.UNIT.assign(platform::cp1251::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 12))));
    r.UNIT1.assign(platform::cp1251::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 13))));
    r.NAME.assign(platform::cp1251::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 14))));
}

// The column order here must match the indexes in readRawRow.
const char* kColumns = "_id, _ver, NUMBER, SKLAD, DATE, SUMMA, SUMMA1, PRICE, PRICE1, CALC, CALC1, CALC_UNIT, UNIT, UNIT1, NAME";

// ---- add 100 000 records in a streamed pass

void BM_DriverStreamedAdd(benchmark::State& state)
{
    // Each iteration removes the file and its lock file and creates a new one untimed; the timing
    // covers stream, the 100 000 adds and flush.
    for (auto _ : state) {
        state.PauseTiming();
        const std::string p = tempPath("VINAP_ADD.DAT");
        fs::remove(p);
        fs::remove(p + "-lock");
        isam::IsamFile f(store::VINAP::layout());
        f.create(p, "");
        f.open(p, isam::ReadWriteShared, "");
        state.ResumeTiming();
        f.stream();
        for (int i = 0; i < 100'000; ++i) {
            const auto r = makeRow(i);
            f.add(&r);
        }
        f.flush();
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}

void BM_RawStreamedAdd(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string p = tempPath("VINAP_RAW.DAT");
        fs::remove(p);
        fs::remove(p + "-lock");
        {
            // The driver only creates the schema and is closed at the end of this scope, so the
            // raw connection works the file alone.
            isam::IsamFile f(store::VINAP::layout());
            f.create(p, "");
        }
        sqlite3* db = openRaw(p);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO VINAP (NUMBER, SKLAD, DATE, SUMMA, SUMMA1, PRICE, PRICE1, CALC, CALC1, CALC_UNIT, UNIT, "
                           "UNIT1, NAME) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &s, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Text fields are converted to UTF-8 into locals that die at the end of the loop body,
        // hence SQLITE_TRANSIENT so SQLite copies them.
        for (int i = 0; i < 100'000; ++i) {
            const auto r = makeRow(i);
            sqlite3_bind_int(s, 1, r.NUMBER);
            const std::string sk = r.SKLAD.utf8();
            sqlite3_bind_text(s, 2, sk.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 3, r.DATE);
            sqlite3_bind_double(s, 4, r.SUMMA);
            sqlite3_bind_double(s, 5, r.SUMMA1);
            sqlite3_bind_double(s, 6, r.PRICE);
            sqlite3_bind_double(s, 7, r.PRICE1);
            sqlite3_bind_double(s, 8, r.CALC);
            sqlite3_bind_double(s, 9, r.CALC1);
            sqlite3_bind_int(s, 10, r.CALC_UNIT);
            const std::string u = r.UNIT.utf8(), u1 = r.UNIT1.utf8(), n = r.NAME.utf8();
            sqlite3_bind_text(s, 11, u.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 12, u1.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 13, n.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
            // Commits every 2000 rows, matching a batch: i = 1999, 3999, ….
            if (i % 2000 == 1999)
                sqlite3_exec(db, "COMMIT; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}

// ---- position at a random key value and read 30 records, forwards or backwards

void BM_DriverSeek30(benchmark::State& state)
{
    // range(0) comes from Arg(0) and Arg(1): 0 reads forwards with next, 1 backwards with
    // previous.
    const bool backwards = state.range(0) != 0;
    isam::IsamFile f(store::VINAP::layout());
    f.open(bigFile(), isam::ReadWriteShared, "");
    const int key = store::VINAP::layout().keyIndex("KEY_HOST");
    // The fixed seed gives the driver and raw benchmarks the same sequence of probes.
    std::mt19937 rng(42);
    store::VINAP probe, r;
    for (auto _ : state) {
        // The probe is rebuilt by makeRow from a row index, so it matches a row that is in the
        // file; setAt positions on it in KEY_HOST.
        probe = makeRow(static_cast<int>(rng() % kBigRows));
        f.setAt(key, &probe);
        for (int i = 0; i < 30; ++i) {
            // Stops early when the file runs out before 30 records.
            if ((backwards ? f.previous(&r) : f.next(&r)) != isam::NoError)
                break;
            benchmark::DoNotOptimize(r);
        }
    }
}

void BM_RawSeek30(benchmark::State& state)
{
    const bool backwards = state.range(0) != 0;
    bigFile();
    sqlite3* db = openRaw(bigFile());
    // The four columns compared and ordered here are taken as the key's columns, with _id breaking
    // ties. Backwards turns >= into <= and makes every ORDER BY term DESC, so LIMIT 30 yields the
    // rows before the probe in reverse order.
    const std::string sql = std::string("SELECT ") + kColumns + " FROM VINAP WHERE (SKLAD, NAME, PRICE, PRICE1) " +
                            (backwards ? "<=" : ">=") + " (?,?,?,?) ORDER BY SKLAD" + (backwards ? " DESC" : "") + ", NAME" +
                            (backwards ? " DESC" : "") + ", PRICE" + (backwards ? " DESC" : "") + ", PRICE1" +
                            (backwards ? " DESC" : "") + ", _id" + (backwards ? " DESC" : "") + " LIMIT 30";
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    std::mt19937 rng(42);
    store::VINAP r;
    for (auto _ : state) {
        const auto probe = makeRow(static_cast<int>(rng() % kBigRows));
        const std::string sk = probe.SKLAD.utf8(), n = probe.NAME.utf8();
        sqlite3_bind_text(s, 1, sk.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 3, probe.PRICE);
        sqlite3_bind_double(s, 4, probe.PRICE1);
        // The statement is reset after each probe so it can run again with new bindings.
        while (sqlite3_step(s) == SQLITE_ROW) {
            readRawRow(s, r);
            benchmark::DoNotOptimize(r);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// ---- read all records in key order

void BM_DriverReadAll(benchmark::State& state)
{
    isam::IsamFile f(store::VINAP::layout());
    f.open(bigFile(), isam::ReadWriteShared, "");
    const int key = store::VINAP::layout().keyIndex("KEY_HOST");
    store::VINAP r;
    for (auto _ : state) {
        // QUICKSCAN is switched on only for this scan and off again afterwards; setBefore(key)
        // positions before the first record in KEY_HOST order.
        f.send("QUICKSCAN=on");
        f.setBefore(key);
        std::int64_t n = 0;
        while (f.next(&r) == isam::NoError)
            ++n;
        f.send("QUICKSCAN=off");
        // Every pass must return exactly the million rows bigFile wrote.
        if (n != kBigRows)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * kBigRows);
}

void BM_RawReadAll(benchmark::State& state)
{
    sqlite3* db = openRaw(bigFile());
    // A full scan in the same order as the driver's key, reading every column through readRawRow.
    const std::string sql = std::string("SELECT ") + kColumns + " FROM VINAP ORDER BY SKLAD, NAME, PRICE, PRICE1, _id";
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    store::VINAP r;
    for (auto _ : state) {
        std::int64_t n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            readRawRow(s, r);
            ++n;
        }
        sqlite3_reset(s);
        if (n != kBigRows)
            state.SkipWithError("wrong count");
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kBigRows);
}

} // namespace

BENCHMARK(BM_DriverStreamedAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawStreamedAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
// The seek benchmarks each run twice, once per Arg, at a fixed 10 000 probes.
BENCHMARK(BM_DriverSeek30)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(10000);
BENCHMARK(BM_RawSeek30)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(10000);
BENCHMARK(BM_DriverReadAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RawReadAll)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();

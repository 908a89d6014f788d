// "Добавить в список помеченный товар" against raw SQLite doing the same writes on the same
// files, in the same run:
//
//   build/bench/marked_goods_bench
//
// 1 000 marked stock rows become lines of one sale: 1 000 line inserts and 1 000 stock row
// updates (the mark cleared) in one transaction over the two files. The raw twin keeps one
// connection with the stock file attached and its statements prepared, reads the marked rows
// in name order and writes the same columns; its set-up marks the rows again untimed.

#include "documents/header_operations.h"
#include "platform/isam/collation.h"
#include "store/data_store.h"

#include "bench_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

using namespace zolvar;
namespace isam = platform::isam;

namespace {

// kRows is the number of stock rows, all of which are marked before each pass, and the count
// addMarkedGoods must return.
constexpr int kRows = 1'000;
constexpr int kIterations = 20;

/** A working directory with 1 000 stock rows and one sale header in the DDECRASE buffer. */
struct World : bench::BenchStore {
    // Precedence makes the suffix 100000 + (i * 7919 % 1000); since 7919 and 1000 share no factor,
    // the 1000 names are distinct six-digit numbers (i = 1 gives "Товар 100919"). DATE is left
    // cleared, so no row is marked until markAll. The header gets DOCID 1, DATE 100 and PRV_IDX 2,
    // the constants the raw insert writes.
    World() : BenchStore("marked")
    {
        auto& v = store->open<store::VINAP>();
        BenchStore::check(v.file().stream());
        for (int i = 0; i < kRows; ++i) {
            v.clearBuffer();
            v.rec().NAME.setUtf8("Товар " + std::to_string(100000 + i * 7919 % kRows));
            v.rec().NUMBER = i + 1;
            v.rec().PRICE = 10 + i % 50;
            v.rec().PRICE1 = 15 + i % 50;
            v.rec().CALC = 100;
            v.rec().CALC_UNIT = 1;
            v.rec().UNIT.setUtf8("шт");
            BenchStore::check(v.file().add(v.buffer()));
        }
        BenchStore::check(v.file().flush());
        auto& h = store->open<store::DDECRASE>();
        h.clearBuffer();
        h.rec().DOCID = 1;
        h.rec().DATE = 100;
        h.rec().PRV_IDX = 2;
        BenchStore::check(h.file().add(h.buffer()));
        store->open<store::DECRASE>();
    }

    /** Mark every stock row again through the store (untimed). */
    void markAll()
    {
        // Each row from setBefore(-1) onwards is read and put back with DATE = 1, the value the
        // raw twin's query treats as a mark; streamed, then flushed.
        auto& v = store->open<store::VINAP>();
        store::VINAP row;
        BenchStore::check(v.file().stream());
        v.file().setBefore(-1);
        while (v.file().next(&row) == isam::NoError) {
            row.DATE = 1;
            BenchStore::check(v.file().put(&row));
        }
        BenchStore::check(v.file().flush());
    }
};

void BM_AddMarkedGoods(benchmark::State& state)
{
    World w;
    for (auto _ : state) {
        state.PauseTiming();
        w.markAll();
        state.ResumeTiming();
        // The call must report kRows added; anything else, or no result, marks the run as failed.
        const auto added = documents::addMarkedGoods(*w.store);
        if (!added || *added != kRows)
            state.SkipWithError("addMarkedGoods failed");
    }
    // With UseRealTime, the rate is rows added per second of wall-clock time over all iterations.
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddMarkedGoods)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawAddMarkedGoods(benchmark::State& state)
{
    World w;
    // The store's files are closed so the raw connection alone works DECRASE as main and VINAP
    // attached as s, with a 10-second busy timeout.
    w.store->closeAll();
    sqlite3* db = nullptr;
    sqlite3_open_v2(w.file("DECRASE.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    isam::registerCollations(db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db,
                 ("ATTACH '" + w.file("VINAP.DAT") + "' AS s; PRAGMA main.synchronous=FULL; PRAGMA s.synchronous=FULL;")
                     .c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* marked = nullptr;
    sqlite3_stmt* insertLine = nullptr;
    sqlite3_stmt* clearMark = nullptr;
    // Column order 0 _id, 1 NUMBER, 2 SKLAD, 3 PRICE, 4 PRICE1, 5 CALC_UNIT, 6 UNIT, 7 UNIT1, 8
    // NAME is what the bindings below index by.
    sqlite3_prepare_v2(db,
                       "SELECT _id, NUMBER, SKLAD, PRICE, PRICE1, CALC_UNIT, UNIT, UNIT1, NAME FROM s.VINAP "
                       "WHERE DATE <> 0 ORDER BY NAME",
                       -1, &marked, nullptr);
    // ?3 fills both PRICE and PRICE_OUT and is bound from PRICE1, while ?4 fills PRICE_IN and is
    // bound from PRICE; DOCID 1, DATE 100 and PRV_IDX 2 match the header built in World.
    sqlite3_prepare_v2(db,
                       "INSERT INTO main.DECRASE (NUMBER, SKLAD, DOCID, DATE, TIME, SUMMA, SUMMA1, PRICE, PRICE_IN, "
                       "PRICE_OUT, CALC, CALC1, CALC_UNIT, UNIT, UNIT1, NAME, PRV_IDX) "
                       "VALUES (?1, ?2, 1, 100, 0, 0, 0, ?3, ?4, ?3, 0, 0, ?5, ?6, ?7, ?8, 2)",
                       -1, &insertLine, nullptr);
    // Clearing the mark also bumps _ver, as the raw insert of isam rows sets it.
    sqlite3_prepare_v2(db, "UPDATE s.VINAP SET DATE = 0, _ver = _ver + 1 WHERE _id = ?1", -1, &clearMark, nullptr);
    if (!marked || !insertLine || !clearMark)
        std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed, in its own autocommit transaction: every stock row is marked again.
        sqlite3_exec(db, "UPDATE s.VINAP SET DATE = 1", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        int added = 0;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        while (sqlite3_step(marked) == SQLITE_ROW) {
            sqlite3_bind_value(insertLine, 1, sqlite3_column_value(marked, 1));
            sqlite3_bind_value(insertLine, 2, sqlite3_column_value(marked, 2));
            sqlite3_bind_value(insertLine, 3, sqlite3_column_value(marked, 4));
            sqlite3_bind_value(insertLine, 4, sqlite3_column_value(marked, 3));
            sqlite3_bind_value(insertLine, 5, sqlite3_column_value(marked, 5));
            sqlite3_bind_value(insertLine, 6, sqlite3_column_value(marked, 6));
            sqlite3_bind_value(insertLine, 7, sqlite3_column_value(marked, 7));
            sqlite3_bind_value(insertLine, 8, sqlite3_column_value(marked, 8));
            if (sqlite3_step(insertLine) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(insertLine);
            sqlite3_bind_int64(clearMark, 1, sqlite3_column_int64(marked, 0));
            if (sqlite3_step(clearMark) != SQLITE_DONE)
                state.SkipWithError("update failed");
            sqlite3_reset(clearMark);
            ++added;
        }
        // The select is reset so the next iteration reruns it from the start.
        sqlite3_reset(marked);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (added != kRows)
            state.SkipWithError("not every row was marked");
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The statements are finalised before closing so the connection can close.
    sqlite3_finalize(marked);
    sqlite3_finalize(insertLine);
    sqlite3_finalize(clearMark);
    sqlite3_close(db);
}
BENCHMARK(BM_RawAddMarkedGoods)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

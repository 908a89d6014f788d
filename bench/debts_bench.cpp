// The debt computation of every client against raw SQL doing the same sums on the same files,
// in the same run:
//
//   build/bench/debts_bench
//
// 1 000 clients, 100 000 sales and 100 000 money movements (and 10 000 receipts) spread over
// them. The raw twin is one aggregate query per table grouped by client, then the clients'
// two sums written in one transaction: the least any program must do for the same result.

#include "money/debts.h"
#include "platform/isam/collation.h"
#include "platform/isam/transaction.h"
#include "store/data_store.h"

#include "bench_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

using namespace zolvar;
namespace fs = std::filesystem;
namespace isam = platform::isam;

namespace {

constexpr int kClients = 1'000;
constexpr int kSales = 100'000;
constexpr int kMovements = 100'000;
constexpr int kReceipts = 10'000;

struct World : bench::BenchStore {

    World() : BenchStore("debts")
    {
        auto& clients = store->open<store::PRIVAT>();
        auto& sales = store->open<store::DDECRASE>();
        auto& receipts = store->open<store::IINCRASE>();
        auto& movements = store->open<store::KASSA>();
        isam::Transaction t{&clients.file(), &sales.file(), &receipts.file(), &movements.file()};
        for (int i = 1; i <= kClients; ++i) {
            clients.clearBuffer();
            clients.rec().NAME_IDX = static_cast<std::int16_t>(i);
            clients.rec().NAME.setUtf8("Клиент " + std::to_string(i));
            check(clients.file().add(clients.buffer()));
        }
        for (int i = 1; i <= kSales; ++i) {
            sales.clearBuffer();
            sales.rec().DOCID = i;
            sales.rec().PRV_IDX = static_cast<std::int16_t>(1 + i % kClients);
            sales.rec().SUMMA = 100.10 + i % 7;
            sales.rec().SUMMA1 = 30.05;
            check(sales.file().add(sales.buffer()));
        }
        for (int i = 1; i <= kReceipts; ++i) {
            receipts.clearBuffer();
            receipts.rec().DOCID = i;
            receipts.rec().PRV_IDX = static_cast<std::int16_t>(1 + i % kClients);
            receipts.rec().SUMMA = 500.5;
            check(receipts.file().add(receipts.buffer()));
        }
        for (int i = 1; i <= kMovements; ++i) {
            movements.clearBuffer();
            movements.rec().PRV_IDX = static_cast<std::int16_t>(1 + i % kClients);
            movements.rec().SUMMA = 20.2;
            movements.rec().SUMMA1 = i % 3 == 0 ? 10.1 : 0;
            movements.rec().KKM = i % 50 == 0 ? 1 : 0;
            check(movements.file().add(movements.buffer()));
        }
        check(t.commit());
    }
};

World& world()
{
    static World w;
    return w;
}

void DebtsOfAllClients(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        if (money::computeDebts(*w.store) != kClients)
            state.SkipWithError("the debt computation failed");
    state.SetItemsProcessed(state.iterations() * (kSales + kMovements + kReceipts));
}
BENCHMARK(DebtsOfAllClients)->Unit(benchmark::kMillisecond);

// Raw twin: the three tables attached to the clients' file, one aggregate per table, the sums
// written back in one transaction. Binary doubles here: the raw twin does not pay for exact
// decimals, which only makes it faster.
void RawAggregatePerTable(benchmark::State& state)
{
    World& w = world();
    sqlite3* db = nullptr;
    sqlite3_open_v2(w.file("PRIVAT.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    isam::registerCollations(db);
    sqlite3_exec(db, ("ATTACH '" + w.file("DDECRASE.DAT") + "' AS s").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("ATTACH '" + w.file("IINCRASE.DAT") + "' AS r").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("ATTACH '" + w.file("KASSA.DAT") + "' AS k").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TEMP TABLE sums (client INTEGER PRIMARY KEY, summa_i REAL, summa_d REAL)", nullptr,
                 nullptr, nullptr);
    const char* queries[] = {
        "SELECT PRV_IDX, SUM(SUMMA), SUM(SUMMA1) FROM s.DDECRASE GROUP BY PRV_IDX",
        "SELECT PRV_IDX, 0, SUM(SUMMA) FROM r.IINCRASE GROUP BY PRV_IDX",
        "SELECT PRV_IDX, SUM(SUMMA), SUM(SUMMA1) FROM k.KASSA WHERE KKM = 0 AND substr(NAME, 1, 1) <> '_' "
        "GROUP BY PRV_IDX",
    };
    for (auto _ : state) {
        std::map<int, std::pair<double, double>> sums;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const char* sql : queries) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                auto& s = sums[sqlite3_column_int(st, 0)];
                s.first += sqlite3_column_double(st, 1);
                s.second += sqlite3_column_double(st, 2);
            }
            sqlite3_finalize(st);
        }
        // Written into a table of its own: a raw update of PRIVAT would bypass the record
        // checksums and leave the clients' file damaged for the driver.
        sqlite3_stmt* up = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO temp.sums VALUES (?, ?, ?)", -1, &up, nullptr);
        for (const auto& [client, s] : sums) {
            sqlite3_bind_int(up, 1, client);
            sqlite3_bind_double(up, 2, s.first);
            sqlite3_bind_double(up, 3, s.second);
            sqlite3_step(up);
            sqlite3_reset(up);
        }
        sqlite3_finalize(up);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(sums.size());
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * (kSales + kMovements + kReceipts));
}
BENCHMARK(RawAggregatePerTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

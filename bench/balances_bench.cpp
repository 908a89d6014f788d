// The account totals ("CALCKASSA") of every account against one raw SQL aggregate over the
// same file, in the same run:
//
//   build/bench/balances_bench
//
// 1 000 000 money movements over 10 ordinary accounts with 20 cost and income types each
// (some movements conditional, some hidden, some of a type the account does not have). The
// raw twin is one GROUP BY over the movements by account and type, its sums written into a
// table in one transaction: the least any program must do for the same result.

#include "money/account_totals.h"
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
#include <tuple>
#include <unistd.h>

using namespace zolvar;
namespace fs = std::filesystem;
namespace isam = platform::isam;

namespace {

constexpr int kAccounts = 10;
constexpr int kTypes = 20;
constexpr int kMovements = 1'000'000;
constexpr std::int32_t kToday = 82500;

struct World : bench::BenchStore {

    World() : BenchStore("balances")
    {
        auto& accounts = store->open<store::NKASSA>();
        auto& types = store->open<store::TYPEID>();
        auto& movements = store->open<store::KASSA>();
        isam::Transaction t{&accounts.file(), &types.file(), &movements.file()};
        for (int a = 1; a <= kAccounts; ++a) {
            accounts.clearBuffer();
            accounts.rec().NUMBER = a;
            accounts.rec().NAME.setUtf8("Счет " + std::to_string(a));
            check(accounts.file().add(accounts.buffer()));
            for (int y = 0; y < kTypes; ++y) {
                types.clearBuffer();
                types.rec().KASNUMBER = a;
                types.rec().GROUP.setUtf8("Тип " + std::to_string(y));
                check(types.file().add(types.buffer()));
            }
        }
        for (int i = 1; i <= kMovements; ++i) {
            movements.clearBuffer();
            movements.rec().ID = i;
            movements.rec().KASNUMBER = 1 + i % kAccounts;
            movements.rec().DATE = kToday - i % 300;
            movements.rec().NAME.setUtf8(i % 97 == 0 ? "_скрыто" : "Плательщик " + std::to_string(i % 1000));
            // One type in 21 is none of the account's.
            movements.rec().NAME1.setUtf8("Тип " + std::to_string(i % (kTypes + 1)));
            movements.rec().SUMMA = i % 2 == 0 ? 20.2 : 0;
            movements.rec().SUMMA1 = i % 2 == 1 ? 60.6 : 0;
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

void TotalsOfAllAccounts(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        if (money::refreshAccountTotals(*w.store, "", kToday) != kAccounts)
            state.SkipWithError("the totals failed");
    state.SetItemsProcessed(state.iterations() * kMovements);
}
BENCHMARK(TotalsOfAllAccounts)->Unit(benchmark::kMillisecond);

// Raw twin: one aggregate by account and type, the sums written into a table of their own in
// one transaction (a raw update of NKASSA or TYPEID would bypass the record checksums and
// leave the files damaged for the driver). Binary doubles: the raw twin does not pay for
// exact decimals, which only makes it faster.
void RawAggregate(benchmark::State& state)
{
    World& w = world();
    sqlite3* db = nullptr;
    sqlite3_open_v2(w.file("KASSA.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    isam::registerCollations(db);
    sqlite3_exec(db, "CREATE TEMP TABLE sums (account INTEGER, type TEXT, summa_i REAL, summa_d REAL)", nullptr,
                 nullptr, nullptr);
    const char* sql = "SELECT KASNUMBER, NAME1, SUM(SUMMA1), SUM(SUMMA) FROM KASSA WHERE KKM = 0 AND "
                      "substr(NAME, 1, 1) <> '_' GROUP BY KASNUMBER, NAME1";
    for (auto _ : state) {
        std::map<std::tuple<int, std::string>, std::pair<double, double>> sums;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            auto& s = sums[{sqlite3_column_int(st, 0), type ? type : ""}];
            s.first += sqlite3_column_double(st, 2);
            s.second += sqlite3_column_double(st, 3);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "DELETE FROM temp.sums", nullptr, nullptr, nullptr);
        sqlite3_stmt* up = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO temp.sums VALUES (?, ?, ?, ?)", -1, &up, nullptr);
        for (const auto& [key, s] : sums) {
            sqlite3_bind_int(up, 1, std::get<0>(key));
            sqlite3_bind_text(up, 2, std::get<1>(key).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(up, 3, s.first);
            sqlite3_bind_double(up, 4, s.second);
            sqlite3_step(up);
            sqlite3_reset(up);
        }
        sqlite3_finalize(up);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(sums.size());
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kMovements);
}
BENCHMARK(RawAggregate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The goods import against a raw batched insert of the same cards, in the same run.
//
//   build/bench/import_bench
//
// BM_Import reads a goods list of 100 000 lines (Windows-1251, "Товар №i;12,34") as the window
// and zolvar-admin do: each line parsed, its prices computed exactly and rounded, the card
// looked up by its name and prices, added in a savepoint of the batch, 2000 lines a commit.
// BM_RawInsert writes the same 100 000 cards, computed beforehand, with one prepared INSERT
// on the same kind of file in transactions of 2000: no file to read, no lookup, no checksum.

#include "goods/goods_import.h"
#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "platform/isam/isam_file.h"
#include "store/data_store.h"
#include "store/wait_notice.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace zolvar;
namespace isam = zolvar::platform::isam;
namespace fs = std::filesystem;

namespace {

// kLines is both the number of lines written to the list and the count runImport must report;
// kBatch is the lines per commit for the import and the rows per transaction for the raw twin.
constexpr int kLines = 100'000;
constexpr int kBatch = 2000;

// The directory is made once per process under the system temp directory; mkdtemp replaces the
// XXXXXX in place, which is why it writes into pattern.data(), and the process aborts if it fails.
fs::path benchDir()
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "zolvar-import-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return dir;
}

std::string nameOf(int i)
{
    return "Товар №" + std::to_string(i);
}

std::string priceTextOf(int i)
{
    // Integer part 1..500 from i % 500, fraction 10..99 from i % 90, so the fraction always has
    // two digits; e.g. i = 523 gives "24,83".
    return std::to_string(1 + i % 500) + "," + std::to_string(10 + i % 90);
}

// The list is written on the first call only, as IMPORT/ASSORT.CSV in the bench directory, each
// line converted from UTF-8 to Windows-1251; binary mode keeps the "\r\n" endings exactly as
// written.
const fs::path& listFile()
{
    static const fs::path p = [] {
        fs::create_directories(benchDir() / "IMPORT");
        const fs::path file = benchDir() / "IMPORT" / "ASSORT.CSV";
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kLines; ++i)
            out << platform::cp1251::fromUtf8(nameOf(i) + ";" + priceTextOf(i)) << "\r\n";
        return file;
    }();
    return p;
}

void BM_Import(benchmark::State& state)
{
    listFile();
    std::int64_t imported = 0;
    for (auto _ : state) {
        // Untimed set-up: DATA2008 is removed and a store for 2008 is built with ASSORT and
        // LSTTYPES open, so only runImport falls inside the timing.
        state.PauseTiming();
        fs::remove_all(benchDir() / "DATA2008");
        store::RecordingMessageSink sink;
        store::SilentWaitNotice wait;
        store::DataStore store(benchDir(), sink, wait);
        store.loadSettings();
        store.setYear(2008);
        store.open<store::ASSORT>();
        store.open<store::LSTTYPES>();
        goods::ImportSettings settings;
        state.ResumeTiming();
        imported = goods::runImport(store, settings, kBatch).imported;
    }
    // Only the last iteration's count is checked, since imported is overwritten on each pass.
    if (imported != kLines)
        state.SkipWithError("not every line was imported");
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_RawInsert(benchmark::State& state)
{
    // The same cards as the import makes them.
    struct Card {
        std::string name;
        double price, price1, price2;
    };
    // The cards are computed once, outside the timing, with the same price parser and importPrices
    // as the import, so the loop only writes.
    std::vector<Card> cards;
    goods::ImportSettings settings;
    for (int i = 0; i < kLines; ++i) {
        const auto p = goods::importPrices(*goods::importPrice(priceTextOf(i), goods::DecimalSeparator::Comma), settings);
        cards.push_back({nameOf(i), p.purchase.toReal(), p.retail.toReal(), p.wholesale.toReal()});
    }
    // These strings are bound with SQLITE_STATIC, so they must stay alive until the last step;
    // they live for the whole function.
    const std::string unit2 = "Штук", unit3 = "Мест";
    const std::string state0 = "Фирма Рога&Рога", group = "Продукты";
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh file each iteration: the lock file is removed too, and IsamFile creates the
        // schema and is closed at the end of its scope before the raw connection opens it.
        const std::string path = (benchDir() / "ASSORT_RAW.DAT").string();
        fs::remove(path);
        fs::remove(path + "-lock");
        {
            isam::IsamFile f(store::ASSORT::layout());
            f.create(path, "");
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        isam::registerCollations(db);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        // _ver, CALC2 and CALC3 are fixed literals; the nine placeholders are bound per row below.
        sqlite3_prepare_v2(db,
                           "INSERT INTO ASSORT (_ver, ASSID, NAME, UNIT2, UNIT3, CALC2, CALC3, STATE, \"GROUP\", PRICE, "
                           "PRICE1, PRICE2) VALUES (1, ?, ?, ?, ?, 100, 1, ?, ?, ?, ?, ?)",
                           -1, &s, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kLines; ++i) {
            const Card& c = cards[static_cast<std::size_t>(i)];
            // ASSID runs 1..100 000, one per card.
            sqlite3_bind_int(s, 1, i + 1);
            sqlite3_bind_text(s, 2, c.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, unit2.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 4, unit3.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 5, state0.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 6, group.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(s, 7, c.price);
            sqlite3_bind_double(s, 8, c.price1);
            sqlite3_bind_double(s, 9, c.price2);
            if (sqlite3_step(s) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(s);
            // After every 2000th row the transaction is committed and a new one begun: 50 commits
            // in the loop, the last one opening an empty transaction that the final COMMIT closes.
            if ((i + 1) % kBatch == 0)
                sqlite3_exec(db, "COMMIT; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Finalising the statement and closing the connection are left out of the timing.
        state.PauseTiming();
        sqlite3_finalize(s);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

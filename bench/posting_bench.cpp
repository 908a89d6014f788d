// The stock posting engine against raw SQLite doing the same writes on the same files, in the
// same run:
//
//   build/bench/posting_bench
//
// - a sale line posted with its stock movement, each its own transaction over the two files
//   (line insert + stock row read and update, one commit): 10 000 of them;
// - a document of 100 lines deleted with its lines and their stock movements.
//
// The raw twins keep one connection with the two (three) files attached and their statements
// prepared, which is the least any program must do for the same atomic writes.

#include "documents/document_import.h"
#include "documents/posting.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "platform/isam/collation.h"
#include "store/data_store.h"

#include "bench_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zolvar;
namespace fs = std::filesystem;
namespace isam = platform::isam;

namespace {

constexpr int kLines = 10'000;
constexpr int kDocumentLines = 100;

/** A working directory with the stock row every line sells from. */
struct World : bench::BenchStore {
    documents::SilentWarnings warnings;
    std::unique_ptr<documents::Posting> posting;

    World() : BenchStore("posting")
    {
        auto& v = store->open<store::VINAP>();
        v.clearBuffer();
        v.rec().NAME.setUtf8("Сыр российский");
        v.rec().PRICE = 512.5;
        v.rec().PRICE1 = 799.9;
        v.rec().CALC = 1e6;
        if (v.file().add(v.buffer()) != isam::NoError)
            std::abort();
        store->open<store::DECRASE>();
        store->open<store::DDECRASE>();
        posting = std::make_unique<documents::Posting>(*store, warnings);
    }

    void prepareLine(int docId, double calc)
    {
        auto& l = store->table<store::DECRASE>();
        l.clearBuffer();
        l.rec().DOCID = docId;
        l.rec().NAME.setUtf8("Сыр российский");
        l.rec().PRICE_IN = 512.5;
        l.rec().PRICE_OUT = 799.9;
        l.rec().PRICE = 799.9;
        l.rec().CALC = calc;
        l.rec().SUMMA = 799.9 * calc;
        l.rec().CALC_UNIT = 100;
    }
};

void BM_PostSaleLine(benchmark::State& state)
{
    World w;
    int doc = 0;
    for (auto _ : state) {
        w.prepareLine(++doc, 1.5);
        if (w.posting->saleLine(documents::LineAction::Insert, nullptr) != 0)
            state.SkipWithError("posting failed");
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PostSaleLine)->Iterations(kLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

/** One connection with the line file as main and the stock file attached, statements ready. */
struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* insertLine = nullptr;
    sqlite3_stmt* findRow = nullptr;
    sqlite3_stmt* updateRow = nullptr;

    Raw(const std::string& lines, const std::string& stock)
    {
        sqlite3_open_v2(lines.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        isam::registerCollations(db);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, ("ATTACH '" + stock + "' AS s; PRAGMA main.synchronous=FULL; PRAGMA s.synchronous=FULL;").c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO main.DECRASE (NUMBER, SKLAD, DOCID, DATE, TIME, SUMMA, SUMMA1, PRICE, PRICE_IN, "
                           "PRICE_OUT, CALC, CALC1, CALC_UNIT, UNIT, UNIT1, NAME, PRV_IDX) "
                           "VALUES (0, '', ?1, 0, 0, ?2, 0, 799.9, 512.5, 799.9, ?3, 0, 100, '', '', ?4, 0)",
                           -1, &insertLine, nullptr);
        sqlite3_prepare_v2(db, "SELECT _id, CALC FROM s.VINAP WHERE NAME = ?1 AND PRICE = 512.5 AND PRICE1 = 799.9",
                           -1, &findRow, nullptr);
        sqlite3_prepare_v2(db, "UPDATE s.VINAP SET CALC = ?1, SUMMA = ?2, SUMMA1 = ?3, _ver = _ver + 1 WHERE _id = ?4",
                           -1, &updateRow, nullptr);
        if (!insertLine || !findRow || !updateRow)
            std::abort();
    }
    ~Raw()
    {
        sqlite3_finalize(insertLine);
        sqlite3_finalize(findRow);
        sqlite3_finalize(updateRow);
        sqlite3_close(db);
    }
    /** Read the stock row and write it back moved by `delta`. */
    void moveStock(double delta)
    {
        sqlite3_bind_text(findRow, 1, "Сыр российский", -1, SQLITE_STATIC);
        if (sqlite3_step(findRow) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(findRow, 0);
            const double q = sqlite3_column_double(findRow, 1) + delta;
            sqlite3_reset(findRow);
            sqlite3_bind_double(updateRow, 1, q);
            sqlite3_bind_double(updateRow, 2, 512.5 * q);
            sqlite3_bind_double(updateRow, 3, 799.9 * q);
            sqlite3_bind_int64(updateRow, 4, id);
            sqlite3_step(updateRow);
            sqlite3_reset(updateRow);
        } else {
            sqlite3_reset(findRow);
        }
    }
    /** Sell `calc` in document `doc`: the line and the stock row in one transaction. */
    void sell(int doc, double calc, bool transaction = true)
    {
        if (transaction)
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(insertLine, 1, doc);
        sqlite3_bind_double(insertLine, 2, 799.9 * calc);
        sqlite3_bind_double(insertLine, 3, calc);
        sqlite3_bind_text(insertLine, 4, "Сыр российский", -1, SQLITE_STATIC);
        sqlite3_step(insertLine);
        sqlite3_reset(insertLine);
        moveStock(-calc);
        if (transaction)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

void BM_RawSaleLine(benchmark::State& state)
{
    World w;
    w.store->closeAll();
    Raw raw(w.file("DECRASE.DAT"), w.file("VINAP.DAT"));
    int doc = 0;
    for (auto _ : state)
        raw.sell(++doc, 1.5);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSaleLine)->Iterations(kLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What zolvar-admin post does for a document of ten lines: number it, write the header, the
// lines and their stock movements in one transaction. Lines per second count all ten.
void BM_PostDocumentOf10Lines(benchmark::State& state)
{
    World w;
    auto& clients = w.store->open<store::PRIVAT>();
    clients.clearBuffer();
    clients.rec().NAME_IDX = 1;
    clients.rec().NAME.assign(platform::cp1251::fromUtf8("ПРОЧИЕ"));
    clients.file().add(clients.buffer());
    nlohmann::json doc = {{"kind", "sale"}, {"lines", nlohmann::json::array()}};
    for (int i = 0; i < 10; ++i)
        doc["lines"].push_back(
            {{"DEC:NAME", "Сыр российский"}, {"DEC:PRICE_IN", 512.5}, {"DEC:PRICE_OUT", 799.9}, {"DEC:CALC", 1.5}});
    const std::int32_t date = runtime::makeDate(2026, 3, 15);
    for (auto _ : state) {
        if (documents::importDocument(*w.store, doc, date, w.warnings).id == 0)
            state.SkipWithError("post failed");
    }
    state.counters["lines/s"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PostDocumentOf10Lines)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DeleteDocumentOf100Lines(benchmark::State& state)
{
    World w;
    int doc = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++doc;
        auto& h = w.store->table<store::DDECRASE>();
        h.clearBuffer();
        h.rec().DOCID = doc;
        h.file().add(h.buffer());
        for (int i = 0; i < kDocumentLines; ++i) {
            w.prepareLine(doc, 1);
            w.posting->saleLine(documents::LineAction::Insert, nullptr);
        }
        h.clearBuffer();
        h.rec().DOCID = doc;
        h.file().get(store::DDECRASE::layout().keyIndex("KEY_DOCID"), h.buffer());
        state.ResumeTiming();
        if (w.posting->deleteSale() != 0)
            state.SkipWithError("delete failed");
    }
}
BENCHMARK(BM_DeleteDocumentOf100Lines)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawDeleteDocumentOf100Lines(benchmark::State& state)
{
    World w;
    w.store->closeAll();
    Raw raw(w.file("DECRASE.DAT"), w.file("VINAP.DAT"));
    sqlite3_exec(raw.db, ("ATTACH '" + w.file("DDECRASE.DAT") + "' AS h; PRAGMA h.synchronous=FULL;").c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* lines = nullptr;
    sqlite3_prepare_v2(raw.db, "SELECT _id, CALC FROM main.DECRASE WHERE DOCID = ?1 ORDER BY DOCID, _id", -1, &lines,
                       nullptr);
    sqlite3_stmt* eraseLine = nullptr;
    sqlite3_prepare_v2(raw.db, "DELETE FROM main.DECRASE WHERE _id = ?1", -1, &eraseLine, nullptr);
    int doc = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++doc;
        sqlite3_exec(raw.db, ("BEGIN IMMEDIATE; INSERT INTO h.DDECRASE (DOCID) VALUES (" + std::to_string(doc) + ");").c_str(),
                     nullptr, nullptr, nullptr);
        for (int i = 0; i < kDocumentLines; ++i)
            raw.sell(doc, 1, false);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // Delete: every line gives its quantity back to the row, then goes; then the header.
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(lines, 1, doc);
        std::vector<std::pair<sqlite3_int64, double>> found;
        while (sqlite3_step(lines) == SQLITE_ROW)
            found.emplace_back(sqlite3_column_int64(lines, 0), sqlite3_column_double(lines, 1));
        sqlite3_reset(lines);
        for (const auto& [id, calc] : found) {
            raw.moveStock(calc);
            sqlite3_bind_int64(eraseLine, 1, id);
            sqlite3_step(eraseLine);
            sqlite3_reset(eraseLine);
        }
        sqlite3_exec(raw.db, ("DELETE FROM h.DDECRASE WHERE DOCID = " + std::to_string(doc) + "; COMMIT;").c_str(), nullptr,
                     nullptr, nullptr);
    }
    sqlite3_finalize(lines);
    sqlite3_finalize(eraseLine);
}
BENCHMARK(BM_RawDeleteDocumentOf100Lines)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

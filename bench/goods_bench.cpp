// The stock list's data side on a big register, each against the driver's own read of the
// same rows in the same run:
//
//   build/goods_bench --benchmark_min_time=1
//
// - the first page of each tab of the stock list (30 rows through the tab's key and filter)
//   against 30 plain reads;
// - the totals of a tab over 1 000 000 rows against a plain walk of the same rows;
// - the mark process over 100 000 rows against a plain walk that writes every row.

#include "goods/goods_context.h"
#include "goods/list_tabs.h"
#include "goods/mark_process.h"
#include "goods/stock_totals.h"
#include "runtime/expr/expression.h"
#include "runtime/expr/resolvers.h"
#include "store/data_store.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace zolvar;
namespace isam = zolvar::platform::isam;
namespace fs = std::filesystem;

namespace {

constexpr int kBigRows = 1'000'000;
constexpr int kMarkRows = 100'000;
constexpr int kPage = 30;

// One temporary folder is made per process on the first call, and each register gets its own
// subfolder in it. A failed mkdtemp aborts the run.
fs::path tempDir(const char* name)
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "zolvar-goods-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    fs::create_directories(dir / name);
    return dir / name;
}

// The group is one of five words plus i % 50, and since five divides fifty the word follows from
// the suffix, giving fifty groups. For example, i = 31 yields groups[1] and "Напитки 31", a group
// carried by one row in fifty.
store::VINAP makeRow(int i)
{
    store::VINAP r;
    static const char* groups[] = {"Продукты", "Напитки", "Бытовая химия", "Канцтовары", "Игрушки"};
    r.SKLAD.setUtf8(std::string(groups[i % 5]) + " " + std::to_string(i % 50));
    r.NAME.setUtf8("Товар №" + std::to_string((i * 7919) % 1'000'003));
    r.PRICE = (i % 1000) * 1.25;
    r.PRICE1 = r.PRICE * 1.8;
    // One row in 37 has zero quantity, and both sums are price times quantity.
    r.CALC = i % 37;
    r.SUMMA = r.PRICE * r.CALC;
    r.SUMMA1 = r.PRICE1 * r.CALC;
    r.NUMBER = i;
    r.UNIT = "шт";
    return r;
}

/** A working directory with a stock register of `rows` rows, built once per size. */
struct Register {
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    goods::GoodsContext ctx;

    // The register is built once: rows are added in streamed mode and flushed at the end, the same
    // stream, add, flush bracket that the raw write walk below uses.
    explicit Register(int rows)
    {
        store = std::make_unique<store::DataStore>(tempDir(rows == kBigRows ? "big" : "mark"), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        auto& t = store->open<store::VINAP>();
        t.file().stream();
        for (int i = 0; i < rows; ++i) {
            const auto r = makeRow(i);
            t.file().add(&r);
        }
        t.file().flush();
    }
};

// Both registers are statics built on first use, inside a benchmark's set-up before its timed
// loop, and then shared by every benchmark of their size.
Register& big()
{
    static Register r(kBigRows);
    return r;
}

Register& small()
{
    static Register r(kMarkRows);
    return r;
}

// ---- first page of each tab

void firstPage(benchmark::State& state, goods::StockTab tab, const char* groupUtf8)
{
    // Compiles the tab's filter against the table's fields and the context's names. Each iteration
    // then starts before the tab's key and reads until 30 rows have passed the filter or the file
    // ends, so a filter that rejects many rows reads more than 30 records.
    Register& reg = big();
    // The context is shared by every benchmark on the big register, so each one sets the group it
    // needs before use.
    reg.ctx.Groups.setUtf8(groupUtf8);
    auto& t = reg.store->table<store::VINAP>();
    runtime::expr::NamedValues names;
    reg.ctx.registerNames(names);
    runtime::expr::ResolverChain chain{&reg.store->fields(), &names};
    const goods::ListTab& tabDef = goods::stockTab(tab);
    auto filter = runtime::expr::Expression::compile(tabDef.filter, chain);
    if (!filter)
        std::abort();
    const int key = t.layout().keyIndex(tabDef.key);
    for (auto _ : state) {
        t.file().setBefore(key);
        int shown = 0;
        while (shown < kPage && t.file().next(t.buffer()) == isam::NoError)
            shown += filter->test() ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
}

void BM_FirstPage_Group(benchmark::State& state) { firstPage(state, goods::StockTab::Group, ""); }
void BM_FirstPage_All(benchmark::State& state) { firstPage(state, goods::StockTab::All, ""); }
void BM_FirstPage_AllByGroup(benchmark::State& state) { firstPage(state, goods::StockTab::AllByGroup, ""); }

/** The group tab with a group chosen: the list starts at the group's run of the group key. */
void BM_FirstPage_GroupChosen(benchmark::State& state)
{
    Register& reg = big();
    auto& t = reg.store->table<store::VINAP>();
    // The start record holds the group with both prices at their lowest possible value, so
    // positioning at it lands on that group's first entry in the key. The walk stops at the first
    // row of another group.
    const int key = t.layout().keyIndex("VIN:KEY_HOST");
    store::VINAP start{};
    start.SKLAD.setUtf8("Напитки 31");
    start.PRICE = -DBL_MAX;
    start.PRICE1 = -DBL_MAX;
    for (auto _ : state) {
        t.file().setAt(key, &start);
        int shown = 0;
        while (shown < kPage && t.file().next(t.buffer()) == isam::NoError && t.rec().SKLAD == start.SKLAD)
            ++shown;
        benchmark::DoNotOptimize(shown);
    }
}

// This baseline reads 30 records in name order with no filter and no check of the result.
void BM_Raw_DriverFirstPage(benchmark::State& state)
{
    Register& reg = big();
    auto& t = reg.store->table<store::VINAP>();
    const int key = t.layout().keyIndex("VIN:KEY_NAME");
    for (auto _ : state) {
        t.file().setBefore(key);
        for (int i = 0; i < kPage; ++i)
            t.file().next(t.buffer());
        benchmark::DoNotOptimize(t.rec().CALC);
    }
}

// ---- totals of a tab

void totals(benchmark::State& state, goods::StockTab tab, const char* groupUtf8)
{
    // A new totals object is built and run in every iteration. The rows counter reads -1 when run
    // returns nothing.
    Register& reg = big();
    reg.ctx.Groups.setUtf8(groupUtf8);
    for (auto _ : state) {
        goods::StockTotals totals(*reg.store, reg.ctx, tab);
        const auto sums = totals.run();
        benchmark::DoNotOptimize(sums);
        state.counters["rows"] = sums ? static_cast<double>(sums->rows) : -1;
    }
}

void BM_Totals_All(benchmark::State& state) { totals(state, goods::StockTab::All, ""); }
void BM_Totals_GroupFilterBlank(benchmark::State& state) { totals(state, goods::StockTab::Group, ""); }
void BM_Totals_GroupChosen(benchmark::State& state) { totals(state, goods::StockTab::Group, "Напитки 31"); }

/** The driver's own read of every row in name order, summing the same fields. */
void BM_Raw_DriverWalkAll(benchmark::State& state)
{
    Register& reg = big();
    auto& t = reg.store->table<store::VINAP>();
    // The raw walk uses its own handle on the same host file, opened with the table's owner
    // password and with QUICKSCAN sent before the walk.
    isam::IsamFile f(store::VINAP::layout());
    f.open(reg.store->hostPath(t).string(), isam::ReadWriteShared, reg.store->ownerPassword(t));
    f.send("QUICKSCAN=on");
    const int key = t.layout().keyIndex("VIN:KEY_NAME");
    store::VINAP r{};
    for (auto _ : state) {
        double s = 0;
        f.setBefore(key);
        while (f.next(&r) == isam::NoError)
            s += r.SUMMA + r.SUMMA1 + r.CALC;
        benchmark::DoNotOptimize(s);
    }
}

// ---- marks

void BM_MarkProcess_100k(benchmark::State& state)
{
    Register& reg = small();
    // The mark flips between 1 and 0 each iteration so every pass changes every row. The pass must
    // report all 100 000 rows as written.
    std::int32_t mark = 1;
    for (auto _ : state) {
        goods::MarkProcess p(*reg.store, "", mark);
        runtime::runPass(p, goods::kMarkRecordsPerTick);
        if (p.written() != kMarkRows)
            state.SkipWithError("not every row was marked");
        mark = mark ? 0 : 1;
    }
}

/** A plain streamed walk that rewrites every row's mark. */
void BM_Raw_DriverWalkPut_100k(benchmark::State& state)
{
    Register& reg = small();
    auto& t = reg.store->table<store::VINAP>();
    store::VINAP r{};
    std::int32_t mark = 1;
    for (auto _ : state) {
        t.file().stream();
        t.file().setBefore(-1);
        while (t.file().next(&r) == isam::NoError) {
            // The raw walk toggles DATE the same way, rewriting each row in place between stream
            // and flush.
            r.DATE = mark;
            t.file().put(&r);
        }
        t.file().flush();
        mark = mark ? 0 : 1;
    }
}

} // namespace

// Each baseline is registered just before the code it is measured against. The walks over a
// million rows and the write passes run a fixed two iterations.
BENCHMARK(BM_Raw_DriverFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage_All)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage_Group)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage_GroupChosen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPage_AllByGroup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_DriverWalkAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Totals_All)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Totals_GroupFilterBlank)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Totals_GroupChosen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_DriverWalkPut_100k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MarkProcess_100k)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();

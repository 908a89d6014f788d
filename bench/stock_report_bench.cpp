// The stock report over a big register against the driver's own read of the same rows in the
// same order, in the same run:
//
//   build/bench/stock_report_bench
//
// - the stock report (variant II: markups and averages) over 1 000 000 rows, every quantity
//   included, its pages written into a sink that counts them;
// - the same report limited to one group (the group's run of the group key);
// - a plain walk of the 1 000 000 rows in the group key order through the driver.

#include "goods/stock_reports.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace zolvar;
namespace isam = zolvar::platform::isam;
namespace fs = std::filesystem;

namespace {

/** 1 000 000 rows; ZOLVAR_BENCH_ROWS gives another count for a quick look. */
int rowCount()
{
    static const int rows = [] {
        const char* v = std::getenv("ZOLVAR_BENCH_ROWS");
        return v && std::atoi(v) > 0 ? std::atoi(v) : 1'000'000;
    }();
    return rows;
}

fs::path tempDir()
{
    std::string pattern = (fs::temp_directory_path() / "zolvar-stock-report-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return fs::path(pattern);
}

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
    return r;
}

struct Register {
    fs::path dir = tempDir();
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;

    Register()
    {
        store = std::make_unique<store::DataStore>(dir, sink, wait);
        store->loadSettings();
        store->setYear(2008);
        auto& t = store->open<store::VINAP>();
        t.file().stream();
        for (int i = 0; i < rowCount(); ++i) {
            const auto r = makeRow(i);
            t.file().add(&r);
        }
        t.file().flush();
    }
    ~Register()
    {
        // The register takes about a gigabyte: it goes with the run.
        store->closeAll();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Register& reg()
{
    static Register r;
    return r;
}

/** Counts what a report writes, as a viewer would take it, without keeping the lines. */
class CountingSink : public runtime::ReportSink {
public:
    void begin(const runtime::ReportFormat&) override { lines = bytes = 0; }
    void line(std::string_view text) override
    {
        ++lines;
        bytes += static_cast<std::int64_t>(text.size());
    }
    void end() override {}
    std::int64_t lines = 0;
    std::int64_t bytes = 0;
};

void stockReport(benchmark::State& state, const char* groupUtf8)
{
    Register& r = reg();
    goods::StockReportInputs in;
    in.variant = 2;
    in.includeNull = true;
    in.includeMinus = true;
    in.group = platform::cp1251::fromUtf8(groupUtf8);
    in.runDate = runtime::makeDate(2008, 3, 15);
    for (auto _ : state) {
        CountingSink sink;
        goods::StockReport report(*r.store, in, {}, sink);
        if (!report.run())
            state.SkipWithError("the report did not complete");
        state.counters["rows"] = static_cast<double>(report.rowsRead());
        state.counters["lines"] = static_cast<double>(sink.lines);
        state.counters["pages"] = report.page();
    }
}

void BM_StockReport_All(benchmark::State& state) { stockReport(state, ""); }
void BM_StockReport_GroupChosen(benchmark::State& state) { stockReport(state, "Напитки 31"); }

/** The driver's own read of every row in the group key order. */
void BM_Raw_DriverWalkHost(benchmark::State& state)
{
    Register& r = reg();
    auto& t = r.store->open<store::VINAP>();
    isam::IsamFile f(store::VINAP::layout());
    f.open(r.store->hostPath(t).string(), isam::ReadWriteShared, r.store->ownerPassword(t));
    f.send("QUICKSCAN=on");
    const int key = t.layout().keyIndex("VIN:KEY_HOST");
    store::VINAP row{};
    for (auto _ : state) {
        double s = 0;
        f.stream();
        f.setBefore(key);
        while (f.next(&row) == isam::NoError)
            s += row.PRICE + row.PRICE1 + row.CALC + row.SUMMA1;
        f.flush();
        benchmark::DoNotOptimize(s);
    }
}

} // namespace

BENCHMARK(BM_Raw_DriverWalkHost)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StockReport_All)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StockReport_GroupChosen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

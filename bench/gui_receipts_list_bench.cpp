// The receipts list's model over 100 000 receipts: its first page in the "Все" order and a tab
// switch to "Поставщик" (the documents of one supplier, a key range), each against the driver
// reading the same 30 records itself. The list must stay near the driver whatever the number
// of documents: a tab is a key range, never a scan of the file.
//
// The table is built once per run in a temporary directory (ZOLVAR_BENCH_ROWS overrides the
// size for a quick run).

#include "platform/isam/isam_file.h"
#include "runtime/date.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "widgets/list_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace zolvar;
using namespace zolvar::platform::isam;

constexpr int kPage = 30;
constexpr int kSuppliers = 200;

struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<store::Table<store::IINCRASE>> table;
    int dateKey = 0;
    int supplierKey = 0;

    // ZOLVAR_BENCH_ROWS replaces the default 100 000 rows. The rows are added in streamed mode and
    // flushed before the two keys are looked up.
    Fixture()
    {
        const char* env = std::getenv("ZOLVAR_BENCH_ROWS");
        const int rows = env ? std::atoi(env) : 100000;
        char pattern[] = "/tmp/zolvar-receiptsbench-XXXXXX";
        dir = ::mkdtemp(pattern);
        const std::string path = (dir / "IINCRASE.DAT").string();
        table = std::make_unique<store::Table<store::IINCRASE>>();
        IsamFile& f = table->file();
        f.create(path, "");
        f.open(path, ReadWriteShared, "");
        f.stream();
        const std::int32_t first = runtime::makeDate(2026, 1, 1);
        for (int i = 1; i <= rows; ++i) {
            table->clearBuffer();
            auto& r = table->rec();
            r.DOCID = i;
            // Dates spread evenly over one year from its first day, with the product taken in 64
            // bits. With 100 000 rows, i = 50 000 gives 50 000 * 365 / 100 000 = 182 days after
            // the start.
            r.DATE = first + static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 365) / rows);
            r.DATE_RET = r.DATE + 7;
            r.DOCNUMBER = std::to_string(i);
            // Suppliers run from 1 to 200. Since 7919 shares no factor with 200, the residues
            // cycle through all suppliers evenly, giving 500 receipts each at the default size;
            // for example, i = 1 gives 7919 % 200 + 1 = 120.
            r.PRV_IDX = static_cast<std::int16_t>(1 + (i * 7919) % kSuppliers);
            r.SUMMA = i % 1000;
            r.SUMMA1 = i % 1300;
            f.add(table->buffer());
        }
        f.flush();
        dateKey = store::IINCRASE::layout().keyIndex("KEY_DATE");
        supplierKey = store::IINCRASE::layout().keyIndex("KEY_PRV");
    }
    ~Fixture()
    {
        table.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// These are the four columns shown by both model benchmarks: document number, date and the two
// sums.
std::vector<widgets::ListColumn> columns()
{
    return {{"No док.", "IIN:DOCNUMBER", "s8", {}, false},
            {"Дата", "IIN:DATE", "d6.", {}, false},
            {"Сумма з.", "IIN:SUMMA", "n-13.2B", {}, false},
            {"Сумма п.", "IIN:SUMMA1", "n-13.2B", {}, false}};
}

void BM_DriverFirst30(benchmark::State& state)
{
    auto& fx = fixture();
    IsamFile& f = fx.table->file();
    for (auto _ : state) {
        f.setBefore(fx.dateKey);
        for (int i = 0; i < kPage; ++i)
            f.next(fx.table->buffer());
        benchmark::DoNotOptimize(fx.table->rec().DOCID);
    }
}
BENCHMARK(BM_DriverFirst30);

// Each iteration builds, sets up and loads a fresh model, so the time covers everything up to its
// first page.
void BM_ReceiptsFirstPage(benchmark::State& state)
{
    auto& fx = fixture();
    for (auto _ : state) {
        widgets::TableListModel model(*fx.table);
        model.setColumns(columns());
        model.setPaging(kPage, 300);
        model.setOrder(fx.dateKey, {}, nullptr);
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReceiptsFirstPage);

// Cycles through the suppliers. A cleared record carrying only the supplier positions at that
// supplier's first entry in the supplier key; at the default size each supplier has more than 30
// receipts, so all 30 reads stay within it.
void BM_DriverSupplier30(benchmark::State& state)
{
    auto& fx = fixture();
    IsamFile& f = fx.table->file();
    store::IINCRASE key{};
    std::int64_t n = 0;
    for (auto _ : state) {
        f.clearRecord(&key);
        key.PRV_IDX = static_cast<std::int16_t>(1 + n++ % kSuppliers);
        f.setAt(fx.supplierKey, &key);
        for (int i = 0; i < kPage; ++i)
            f.next(fx.table->buffer());
        benchmark::DoNotOptimize(fx.table->rec().DOCID);
    }
}
BENCHMARK(BM_DriverSupplier30);

// The model is built and loaded in date order once. Each iteration switches it to the supplier key
// with a range whose lambda writes the next supplier into the record, then reloads.
void BM_ReceiptsTabSwitchToSupplier(benchmark::State& state)
{
    auto& fx = fixture();
    widgets::TableListModel model(*fx.table);
    model.setColumns(columns());
    model.setPaging(kPage, 300);
    model.setOrder(fx.dateKey, {}, nullptr);
    model.reload();
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto supplier = static_cast<std::int16_t>(1 + n++ % kSuppliers);
        model.setOrder(fx.supplierKey,
                       widgets::KeyRange{1, [supplier](void* r) { static_cast<store::IINCRASE*>(r)->PRV_IDX = supplier; }, {}},
                       nullptr);
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReceiptsTabSwitchToSupplier);

} // namespace

int main(int argc, char** argv)
{
    // The Qt application object lives for the whole run and exists before any list model is built.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A list window's model over 1 000 000 accounts: the time to its first page and to a locator
// jump, each against reading the same 30 records straight from the keyed-table driver. The
// model may cost a little more (it keeps positions and reads a few records of context before
// a located record) but must stay in the same order of magnitude whatever the table's size:
// a list never reads the table between where it was and where it goes.
//
// The table is built once per run in a temporary directory (ZOLVAR_BENCH_ROWS overrides the
// size for a quick run).

#include "platform/codepage.h"
#include "platform/isam/isam_file.h"
#include "store/catalogue.h"
#include "store/table.h"
#include "widgets/list_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace zolvar;
using namespace zolvar::platform::isam;

constexpr int kPage = 30;

// Names spread over the alphabet in an order unrelated to the numbers, as real names are.
std::string nameOf(std::uint32_t i)
{
    static const char* const first[] = {"Альфа", "Бета", "Вега", "Гамма", "Дельта", "Жасмин", "Заря", "Искра",
                                        "Кедр", "Лира", "Мира", "Нота", "Омега", "Пирс", "Роса", "Сирень"};
    const std::uint32_t h = i * 2654435761u;
    return platform::cp1251::fromUtf8(first[h >> 28]) + " " + std::to_string(h % 10000000);
}

struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<store::Table<store::NKASSA>> table;
    int nameKey = 1;

    Fixture()
    {
        const char* env = std::getenv("ZOLVAR_BENCH_ROWS");
        const int rows = env ? std::atoi(env) : 1000000;
        char pattern[] = "/tmp/zolvar-listbench-XXXXXX";
        dir = ::mkdtemp(pattern);
        const std::string path = (dir / "NKASSA.DAT").string();
        table = std::make_unique<store::Table<store::NKASSA>>();
        IsamFile& f = table->file();
        f.create(path, "");
        f.open(path, ReadWriteShared, "");
        f.stream();
        for (int i = 1; i <= rows; ++i) {
            table->clearBuffer();
            table->rec().NUMBER = i;
            table->rec().NAME = nameOf(static_cast<std::uint32_t>(i));
            table->rec().SUMMA_I = i % 1000;
            f.add(table->buffer());
        }
        f.flush();
        nameKey = store::NKASSA::layout().keyIndex("KEY_NAME");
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

// Locator targets: typed prefixes spread over the key.
std::string target(std::int64_t i)
{
    return nameOf(static_cast<std::uint32_t>(i * 7919 + 13)).substr(0, 7);
}

void BM_DriverFirst30(benchmark::State& state)
{
    auto& fx = fixture();
    IsamFile& f = fx.table->file();
    for (auto _ : state) {
        f.setBefore(fx.nameKey);
        for (int i = 0; i < kPage; ++i)
            f.next(fx.table->buffer());
        benchmark::DoNotOptimize(fx.table->rec().NUMBER);
    }
}
BENCHMARK(BM_DriverFirst30);

void BM_ListModelFirstPage(benchmark::State& state)
{
    auto& fx = fixture();
    for (auto _ : state) {
        widgets::TableListModel model(*fx.table);
        model.setColumns({{"Название", "NKA:NAME", "s20", {}, false}});
        model.setPaging(kPage, 300);
        model.setOrder(fx.nameKey, {}, nullptr);
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ListModelFirstPage);

void BM_DriverJump30(benchmark::State& state)
{
    auto& fx = fixture();
    IsamFile& f = fx.table->file();
    store::NKASSA key{};
    std::int64_t n = 0;
    for (auto _ : state) {
        f.clearRecord(&key);
        key.NAME = target(n++);
        f.setAt(fx.nameKey, &key);
        for (int i = 0; i < kPage; ++i)
            f.next(fx.table->buffer());
        benchmark::DoNotOptimize(fx.table->rec().NUMBER);
    }
}
BENCHMARK(BM_DriverJump30);

void BM_ListModelLocatorJump(benchmark::State& state)
{
    auto& fx = fixture();
    widgets::TableListModel model(*fx.table);
    model.setColumns({{"Название", "NKA:NAME", "s20", {}, false}});
    model.setPaging(kPage, 300);
    model.setOrder(fx.nameKey, {}, nullptr);
    model.reload();
    store::NKASSA key{};
    std::int64_t n = 0;
    for (auto _ : state) {
        fx.table->file().clearRecord(&key);
        key.NAME = target(n++);
        benchmark::DoNotOptimize(model.locate(&key));
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_ListModelLocatorJump);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

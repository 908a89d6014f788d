// A compiled filter against the same test written by hand in C++, over an array of stock
// rows copied one by one into the record buffer the filter is bound to (the way a list walks a
// table). The gap between the two is the price of keeping filters as text.

#include "platform/codepage.h"
#include "runtime/expr/expression.h"
#include "runtime/expr/resolvers.h"
#include "store/catalogue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace zolvar;
using platform::cp1251::operator""_cp;

// A row passes when the chosen group is blank or equals the row's SKLAD after trimming, when its
// quantity is nonzero unless GLO:Null is 1, and when its quantity is positive unless GLO:Minus is
// 1.
constexpr const char* kStockReportFilter =
    "(CLIP(GLO:Group)= '' OR CLIP(GLO:GROUP) = CLIP(VIN:SKLAD)) AND (GLO:Null=1 OR VIN:CALC <> 0) AND (GLO:Minus=1 OR VIN:CALC>0)";
// Upper-casing both sides lets a group typed in any case match, and a blank GLO:Groups lets every
// row through.
constexpr const char* kGroupFilter = "CLIP(UPPER(GLO:groups)) = CLIP(UPPER(VIN:sklad)) OR CLIP(GLO:Groups) = ''";

// Ten thousand rows cycle through four groups, and CALC runs from -2 to 4 over every seven rows,
// so i = 9 gives 9 % 7 - 2 = 0. With the default context only rows of the second group whose CALC
// is above zero pass the stock filter.
std::vector<store::VINAP> stockRows()
{
    const std::string groups[] = {"Хлеб"_cp, "Молоко"_cp, "Бакалея"_cp, "Соль"_cp};
    std::vector<store::VINAP> rows(10000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].NUMBER = static_cast<std::int32_t>(i);
        rows[i].SKLAD = groups[i % 4];
        // The cast to int comes before the subtraction, so i % 7 below 2 gives a negative quantity
        // instead of wrapping round as an unsigned value.
        rows[i].CALC = static_cast<double>(static_cast<int>(i % 7) - 2);
        rows[i].NAME = "Товар "_cp + std::to_string(i);
    }
    return rows;
}

// Holds the row buffer the filters read and the globals they name. groups holds the same word as
// group but in capitals, so only the upper-casing in the group filter makes it match rows of that
// group.
struct Context {
    store::VINAP vin;
    runtime::FixedString<30> group{"Молоко"_cp};
    runtime::FixedString<30> groups{"МОЛОКО"_cp};
    // With both flags at zero, zero and negative quantities are kept out.
    std::uint8_t nullFlag = 0;
    std::uint8_t minusFlag = 0;
};

void BM_StockFilterCompiled(benchmark::State& state)
{
    const std::vector<store::VINAP> rows = stockRows();
    Context c;
    runtime::expr::NamedValues values;
    values.add("GLO:Group", &c.group);
    values.add("GLO:Null", &c.nullFlag);
    values.add("GLO:Minus", &c.minusFlag);
    const runtime::expr::RecordResolver record(c.vin);
    const runtime::expr::ResolverChain chain{&record, &values};
    const auto filter = runtime::expr::Expression::compile(kStockReportFilter, chain).expression();
    for (auto _ : state) {
        int passed = 0;
        for (const store::VINAP& row : rows) {
            // Copying into the bound buffer is how the filter sees each row. The hand-written
            // variants make the same copy, so the gap between them is the test alone.
            c.vin = row;
            passed += filter.test();
        }
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_StockFilterCompiled);

void BM_StockFilterHandWritten(benchmark::State& state)
{
    const std::vector<store::VINAP> rows = stockRows();
    Context c;
    for (auto _ : state) {
        int passed = 0;
        for (const store::VINAP& row : rows) {
            c.vin = row;
            const bool group = c.group.view().empty() || c.group.view() == c.vin.SKLAD.view();
            passed += group && (c.nullFlag == 1 || c.vin.CALC != 0) && (c.minusFlag == 1 || c.vin.CALC > 0);
            // Stops the compiler from hoisting or folding the test across rows, since everything
            // but c.vin stays the same inside the loop.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_StockFilterHandWritten);

void BM_GroupFilterCompiled(benchmark::State& state)
{
    const std::vector<store::VINAP> rows = stockRows();
    Context c;
    runtime::expr::NamedValues values;
    values.add("GLO:Groups", &c.groups);
    const runtime::expr::RecordResolver record(c.vin);
    const runtime::expr::ResolverChain chain{&record, &values};
    const auto filter = runtime::expr::Expression::compile(kGroupFilter, chain).expression();
    for (auto _ : state) {
        int passed = 0;
        for (const store::VINAP& row : rows) {
            c.vin = row;
            passed += filter.test();
        }
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_GroupFilterCompiled);

void BM_GroupFilterHandWritten(benchmark::State& state)
{
    const std::vector<store::VINAP> rows = stockRows();
    Context c;
    char a[30];
    char b[25];
    for (auto _ : state) {
        int passed = 0;
        for (const store::VINAP& row : rows) {
            c.vin = row;
            // The same work as the filter: upper-case both texts, compare without trailing blanks.
            const std::string_view groups = c.groups.raw();
            for (std::size_t i = 0; i < groups.size(); ++i)
                a[i] = platform::cp1251::toUpper(groups[i]);
            const std::string_view sklad = c.vin.SKLAD.raw();
            for (std::size_t i = 0; i < sklad.size(); ++i)
                b[i] = platform::cp1251::toUpper(sklad[i]);
            // Both buffers are compared after clip drops their trailing blanks, as CLIP does in
            // the filter.
            passed += runtime::clip({a, sizeof a}) == runtime::clip({b, sizeof b}) || c.groups.view().empty();
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_GroupFilterHandWritten);

} // namespace

BENCHMARK_MAIN();

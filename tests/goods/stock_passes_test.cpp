// The long passes over the stock register: marks, totals of a tab, price-list preparation.

#include "goods/mark_process.h"
#include "goods/price_list_preparation.h"
#include "goods/reference_rules.h"
#include "goods/stock_totals.h"
#include "goods_fixture.h"

#include <cfloat>

namespace zolvar::goods::test {
namespace {

using StockPassTest = GoodsTest;

// The mark passes write their mark value into DATE, so the DATE of each row, in file order, is the
// list of marks.
std::vector<std::int32_t> marks(const std::vector<store::VINAP>& rows)
{
    std::vector<std::int32_t> out;
    for (const auto& r : rows)
        out.push_back(r.DATE);
    return out;
}

// The fragment loses its trailing blanks and is then searched for anywhere in the name. A fragment
// that is empty or all blanks therefore matches every name.
TEST(NameMatches, FragmentWithoutTrailingBlanksAnywhereInTheName)
{
    EXPECT_TRUE(nameMatches("Молоко 3.2%   "_cp, ""));
    EXPECT_TRUE(nameMatches("Молоко 3.2%"_cp, "   "));
    EXPECT_TRUE(nameMatches("Молоко 3.2%"_cp, "око  "_cp));
    EXPECT_TRUE(nameMatches("Молоко 3.2%"_cp, " 3.2"));
    EXPECT_FALSE(nameMatches("Молоко 3.2%"_cp, "молоко"_cp)); // letter case counts
    EXPECT_FALSE(nameMatches("Молоко"_cp, " Молоко"_cp));    // leading blanks count
}

// MarkProcess(store, fragment, value) writes value as the mark of each row whose name holds the
// fragment.
TEST_F(StockPassTest, MarksEveryRowOrTheMatchingOnesAndClearsThemAgain)
{
    addRows({{"Г", "Молоко", 1, 2, 1}, {"Г", "Кефир", 1, 2, 1}, {"Г", "Молоко топлёное", 1, 2, 1}});

    MarkProcess some(*store, "Молоко"_cp, 1);
    std::vector<int> percents;
    // One record per step over three rows: the first report is 1 of 3, 33 percent, and the last is
    // 100.
    runtime::runPass(some, 1, [&](const runtime::BatchProgress& p) {
        percents.push_back(p.percent());
        return true;
    });
    EXPECT_EQ(marks(stockRows()), (std::vector<std::int32_t>{1, 0, 1}));
    // Only the first and third names contain "Молоко", so two rows were written.
    EXPECT_EQ(some.written(), 2);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 33);
    EXPECT_EQ(percents.back(), 100);

    MarkProcess all(*store, "", 1);
    runtime::runPass(all, kMarkRecordsPerTick);
    EXPECT_EQ(marks(stockRows()), (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(all.written(), 1); // rows already marked are not rewritten

    MarkProcess clear(*store, "", 0);
    runtime::runPass(clear, kMarkRecordsPerTick);
    EXPECT_EQ(marks(stockRows()), (std::vector<std::int32_t>{0, 0, 0}));
    // A finished pass leaves no transaction open and shows no message.
    EXPECT_FALSE(store->table<store::VINAP>().file().inTransaction());
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(StockPassTest, CancelledMarkPassKeepsTheRowsAlreadyWritten)
{
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({"Г", "Товар " + std::to_string(i), 1, 2, 1});
    addRows(rows);
    {
        MarkProcess p(*store, "", 1);
        // After four records the pass is still inside an open transaction on VINAP.
        p.step(4);
        EXPECT_TRUE(store->table<store::VINAP>().file().inTransaction());
        // Cancelling keeps the four marks already written, as the separate read below proves.
        p.cancel();
    }
    // Read through another connection: what is committed is what other stations see.
    platform::isam::IsamFile other(store::VINAP::layout());
    auto& t = store->table<store::VINAP>();
    // A second handle on the same host file, opened shared with the owner's password, sees only
    // what is committed.
    ASSERT_EQ(other.open(store->hostPath(t).string(), platform::isam::ReadWriteShared, store->ownerPassword(t)),
              NoError);
    store::VINAP v{};
    int marked = 0;
    // Positions the file so that the next() calls walk it from its first record.
    other.setBefore(-1);
    while (other.next(&v) == NoError)
        marked += v.DATE != 0;
    EXPECT_EQ(marked, 4);
}

TEST_F(StockPassTest, TotalsFollowTheTabAndLeaveOutTheLargestReal)
{
    // Sums are price x quantity and price1 x quantity. Worked numbers for All: summa is 20 + 20 -
    // 20 + 1 = 21 and quantity is 2 + 4 - 1 + 1 = 6, with the DBL_MAX values of the broken row
    // left out.
    addRows({
        {"Молочные", "Молоко", 10, 15, 2},   // 20 / 30
        {"молочные", "Кефир", 5, 8, 4},      // 20 / 32: the group tab ignores letter case
        {"Хлебные", "Батон", 20, 30, -1},    // -20 / -30
        {"Молочные ", "Сметана", 1, 1, 1},   // trailing blank in the group
    });
    auto& t = store->open<store::VINAP>();
    store::VINAP broken = makeRow({"Хлебные", "Брак", 0, 0, 0});
    // The broken row still counts as a row, and its SUMMA1 of 7 is still added: summa1 is 30 + 32
    // - 30 + 1 + 7 = 40.
    broken.SUMMA = DBL_MAX;
    broken.SUMMA1 = 7;
    broken.CALC = DBL_MAX;
    ASSERT_EQ(t.file().add(&broken), NoError);

    struct Case {
        StockTab tab;
        std::string groups; // UTF-8
        double summa, summa1, quantity;
        std::int64_t rows;
    };
    const Case cases[] = {
        {StockTab::All, "", 21, 40, 6, 5},
        {StockTab::AllByGroup, "Молочные", 21, 40, 6, 5},
        {StockTab::Group, "", 21, 40, 6, 5}, // no group chosen: every row
        {StockTab::Group, "МОЛОЧНЫЕ", 41, 63, 7, 3},
        {StockTab::Group, "Хлебные", -20, -23, -1, 2},
        {StockTab::Group, "Нет такой", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ctx.Groups.setUtf8(c.groups);
        StockTotals totals(*store, ctx, c.tab);
        const auto sums = totals.run(2);
        ASSERT_TRUE(sums) << c.groups;
        EXPECT_EQ(sums->summa.toReal(), c.summa) << static_cast<int>(c.tab) << " " << c.groups;
        EXPECT_EQ(sums->summa1.toReal(), c.summa1) << static_cast<int>(c.tab) << " " << c.groups;
        EXPECT_EQ(sums->quantity.toReal(), c.quantity) << static_cast<int>(c.tab) << " " << c.groups;
        EXPECT_EQ(sums->rows, c.rows) << static_cast<int>(c.tab) << " " << c.groups;
    }
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(StockPassTest, TotalsAddExactly)
{
    // As doubles 0.1 + 0.2 is 0.30000000000000004 and 60.6 - 3 x 20.2 is -7.1e-15.
    addRows({
        {"Г", "Гвозди", 0.1, 60.6, 1},
        {"Г", "Шурупы", 0.2, -20.2, 1}, // returns
        {"Г", "Болты", 0, -20.2, 1},
        {"Г", "Гайки", 0, -20.2, 1},
    });
    StockTotals totals(*store, ctx, StockTab::All);
    const auto sums = totals.run();
    ASSERT_TRUE(sums);
    // The sums are kept exactly: they give 0.3 and an exact zero, where doubles would not.
    EXPECT_EQ(sums->summa.toReal(), 0.3);
    EXPECT_TRUE(sums->summa1.isZero());
    EXPECT_EQ(sums->quantity.toReal(), 4);
}

std::string flags(const std::vector<store::VINAP>& rows)
{
    std::string out;
    for (const auto& r : rows)
        out += priceListFlag(r) == '+' ? '+' : '.';
    return out;
}

TEST_F(StockPassTest, PriceListFlags)
{
    // Rows are added in group key order, so file order = the pass's order.
    addRows({
        {"Г1", "Чай", 5, 10.001, 3, 8},  // + first of its name
        {"Г1", "Чай", 6, 9.999, 2, 8},   // . same name, retail 10.00, same wholesale
        {"Г1", "Чай", 7, 12, 1, 8},      // + retail 12.00
        {"Г1", "Чай", 8, 12, 1, 9},      // + other wholesale price
        {"Г2", "Кофе", 1, 5, 0, 0},      // . zero quantity
        {"Г2", "Сахар", 1, 5, -2, 0},    // . negative quantity
        {"Г3", "Соль", 1, 5, 1, 0},      // + (or only listed groups: Г3 is not listed)
    });
    struct Case {
        bool null, minus, diff, onlyListed;
        std::string expected;
    };
    const Case cases[] = {
        {false, false, true, false, "+.++..+"},
        {false, false, false, false, "++++..+"},
        {true, false, true, false, "+.+++.+"},
        {false, true, true, false, "+.++.++"},
        {false, false, true, true, "+.++..."},
    };
    addListEntry(kListPriceGroups, "Г1");
    addListEntry(kListPriceGroups, "Г1"); // the same group twice is harmless
    addListEntry(kListGoodsGroups, "Г3"); // a goods group, not a price-list group
    // Each case runs a new preparation over the same rows and rewrites every flag. That is why a
    // '+' from one case can turn back into '.' in the next.
    for (const auto& c : cases) {
        ctx.Null = c.null;
        ctx.Minus = c.minus;
        ctx.DiffPrices = c.diff;
        ctx.OnlyListedGroups = c.onlyListed;
        PriceListPreparation pass(*store, ctx);
        pass.run();
        EXPECT_EQ(flags(stockRows()), c.expected) << c.null << c.minus << c.diff << c.onlyListed;
    }
    // Characters 1-4 and 6 of the places unit stay.
    auto& t = store->open<store::VINAP>();
    t.file().setBefore(-1);
    store::VINAP v{};
    ASSERT_EQ(t.file().next(&v), NoError);
    // The flag lives in the fifth character of UNIT1; the pass writes '+' there and keeps the
    // other characters.
    v.UNIT1 = "ящик $"_cp;
    ASSERT_EQ(t.file().put(&v), NoError);
    ctx.OnlyListedGroups = false;
    PriceListPreparation(*store, ctx).run();
    EXPECT_EQ(stockRows()[0].UNIT1.raw(), "ящик+$"_cp);
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(StockPassTest, PreviousRowWithZeroQuantityDoesNotHideTheNext)
{
    // Both rows have the same name, retail price 10 and wholesale price 8.
    addRows({{"Г", "Чай", 5, 10, 0, 8}, {"Г", "Чай", 6, 10, 3, 8}});
    ctx.Null = false;
    PriceListPreparation(*store, ctx).run();
    // With Null off, the zero-quantity first row is left out, so the second row is the first
    // listed of its name and gets '+'. Prices are compared with the last listed row, not the last
    // row read.
    EXPECT_EQ(flags(stockRows()), ".+");
    ctx.Null = true;
    PriceListPreparation(*store, ctx).run();
    // With Null on, the first row is listed and the second repeats its prices, so it is marked
    // '.'.
    EXPECT_EQ(flags(stockRows()), "+.");
}

} // namespace
} // namespace zolvar::goods::test

// The price list and the stock report: their pages as text, the filters, the markup and its
// averages, the totals, the page layout and a run that is cancelled.

#include "goods/price_list_preparation.h"
#include "goods/reference_rules.h"
#include "goods/stock_reports.h"
#include "goods_fixture.h"

#include <cfloat>

namespace zolvar::goods::test {
namespace {

using platform::cp1251::toUtf8;

class StockReportTest : public GoodsTest {
protected:
    // Fields of one stock row: price is the purchase price and price1 the retail price. code goes
    // into NUMBER.
    struct Stock {
        const char* group;
        const char* name;
        std::int32_t code;
        double price, price1, quantity, wholesale;
    };

    void add(const std::vector<Stock>& rows)
    {
        // Rows go straight into the VINAP file in the order given; the report orders them itself,
        // by group and then by name.
        auto& t = store->open<store::VINAP>();
        for (const Stock& s : rows) {
            store::VINAP v = makeRow({s.group, s.name, s.price, s.price1, s.quantity, s.wholesale});
            v.NUMBER = s.code;
            ASSERT_EQ(t.file().add(&v), NoError);
        }
    }

    StockReportInputs inputs(StockReportKind kind)
    {
        StockReportInputs in;
        in.kind = kind;
        // A fixed run date and time keep the title line "15/03/2008 09:05" the same on every run.
        in.runDate = runtime::makeDate(2008, 3, 15);
        in.runTime = runtime::makeTime(9, 5);
        return in;
    }

    /** The report's lines in UTF-8; a page break shows as "<FF>". */
    std::vector<std::string> run(const StockReportInputs& in, const StockReportPrinting& printing = {})
    {
        runtime::Report report;
        // Both the run's result and the report's end mark are checked, because a cancelled run
        // leaves ended() false.
        EXPECT_TRUE(runStockReport(*store, in, printing, report));
        EXPECT_TRUE(report.ended());
        std::vector<std::string> out;
        for (const std::string& l : report.lines())
            out.push_back(l == runtime::kPageBreak ? "<FF>" : toUtf8(l));
        return out;
    }

    static std::string dump(const std::vector<std::string>& lines)
    {
        std::string s;
        // Bars around each line make trailing blanks visible in a failure message.
        for (const auto& l : lines)
            s += "|" + l + "|\n";
        return s;
    }
};

TEST_F(StockReportTest, VariantTwoMarkupAveragesAndTotals)
{
    // Markup is (retail - purchase) / purchase x 100, for example (15 - 10) / 10 = 50. The Бакалея
    // average is (50 + 50 + 0) / 3 = 33.333, counting Соль as 0. The overall average is (100 + 50
    // + 50 + 0 + 25) / 5 = 45.
    add({
        {"", "Вода", 7, 10, 20, 2, 0},        // blank group first: markup 100, no average line
        {"Бакалея", "Гречка", 1, 10, 15, 3, 0}, // 50.000
        {"Бакалея", "Рис", 2, 20, 30, 1.5, 0},  // 50.000
        {"Бакалея", "Соль", 3, 0, 5, 4, 0},     // no purchase price: blank, still counted
        {"Бакалея", "Сода", 4, 1, 2, 0, 0},     // quantity 0: left out
        {"Бакалея", "Уксус", 5, 1, 2, -1, 0},   // below 0: left out
        {"Чай", "Зелёный", 6, 8, 10, 1, 0},    // 25.000
    });
    auto in = inputs(StockReportKind::Stock);
    // Variant 2 shows the markup column where variant 1 shows the code.
    in.variant = 2;
    const std::vector<std::string> expected = {
        "Товар на складе, напечатано: 15/03/2008 09:05                                                    1",
        "Наименование                       % наценки     Цена зак.     Цена пр.       Кол-во     Сумма пр.",
        std::string(98, '-'),
        "Вода                                 100.000         10.00        20.00         2.00         40.00",
        "Бакалея",
        "Гречка                                50.000         10.00        15.00         3.00         45.00",
        "Рис                                   50.000         20.00        30.00         1.50         45.00",
        "Соль                                                               5.00         4.00         20.00",
        "Средний % наценки",
        "для группы товара:                    33.333",
        "Чай",
        "Зелёный                               25.000          8.00        10.00         1.00         10.00",
        "Средний % наценки",
        "для группы товара:                    25.000",
        std::string(98, '-'),
        "Итого:                                               88.00                     11.50        160.00",
        "Средний % наценки",
        "для всего товара:                     45.000",
    };
    // Totals: purchase value 20 + 30 + 30 + 0 + 8 = 88, quantity 2 + 3 + 1.5 + 4 + 1 = 11.5,
    // retail value 40 + 45 + 45 + 20 + 10 = 160.
    const auto lines = run(in);
    EXPECT_EQ(lines, expected) << dump(lines);
}

TEST_F(StockReportTest, VariantOneCodesExactTotalsAndTheLargestRealLeftOut)
{
    add({
        {"Г", "Сахар", 12, 0.1, 0.3, 3, 0},
        {"Г", "Сыр", 13, 0.2, 0.7, 3, 0},
        {"Г", "Брак", 14, DBL_MAX, 1, 1, 0}, // purchase value and nothing else left out
    });
    // The stored purchase sums do not count: the purchase value is price x quantity.
    auto& t = store->open<store::VINAP>();
    store::VINAP v{};
    t.file().setBefore(-1);
    while (t.file().next(&v) == NoError) {
        v.SUMMA = 999;
        ASSERT_EQ(t.file().put(&v), NoError);
    }
    const auto lines = run(inputs(StockReportKind::Stock));
    // Nine lines: title, header, rule, the "Г" band, three rows in name order (Брак, Сахар, Сыр),
    // rule and total.
    ASSERT_EQ(lines.size(), 9u) << dump(lines);
    EXPECT_EQ(lines[1], "Наименование                             Код     Цена зак.     Цена пр.       Кол-во     Сумма пр.");
    // A purchase price too wide for its picture prints as hashes, while the row's other columns
    // still print.
    EXPECT_EQ(lines[4], "Брак                                      14  ############         1.00         1.00          1.00");
    EXPECT_EQ(lines[5], "Сахар                                     12          0.10         0.30         3.00          0.90");
    // 0.1 x 3 + 0.2 x 3 = 0.90 exactly; 0.9 + 2.1 + 1 = 4.00.
    EXPECT_EQ(lines[8], "Итого:                                                0.90                      7.00          4.00");
}

TEST_F(StockReportTest, StockFiltersByQuantityAndGroup)
{
    add({
        {"А", "Плюс", 1, 1, 2, 5, 0},
        {"А", "Нуль", 2, 1, 2, 0, 0},
        {"А", "Минус", 3, 1, 2, -5, 0},
        {"Б", "Другой", 4, 1, 2, 5, 0},
        {"а", "Строчная", 5, 1, 2, 5, 0}, // the group comparison counts letter case
    });
    struct Case {
        bool null, minus;
        const char* group;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // "А" and "а" are one value of the key (it ignores letter case): their rows come by name.
        {false, false, "", {"Плюс", "Строчная", "Другой"}},
        {true, false, "", {"Нуль", "Плюс", "Строчная", "Другой"}}, // "Вкл.нуль" alone takes in zero
        {false, true, "", {"Минус", "Плюс", "Строчная", "Другой"}},
        {true, true, "А", {"Минус", "Нуль", "Плюс"}},
        {false, false, "Нет", {}},
    };
    for (const Case& c : cases) {
        auto in = inputs(StockReportKind::Stock);
        in.includeNull = c.null;
        in.includeMinus = c.minus;
        in.group = platform::cp1251::fromUtf8(c.group);
        std::vector<std::string> names;
        const auto lines = run(in);
        // Bands are short and the title, header, rule and total lines are excluded by their text,
        // so only detail lines remain. Each name is read up to its first blank.
        for (const std::string& l : lines) {
            // Detail lines carry a code in columns 32..44.
            if (l.find("Итого") == std::string::npos && l.size() > 50 && l[0] != '-' && l.find("Наименование") != 0 &&
                l.find("Товар на складе") != 0)
                names.push_back(l.substr(0, l.find(' ')));
        }
        EXPECT_EQ(names, c.names) << c.null << c.minus << c.group << "\n" << dump(lines);
    }
}

TEST_F(StockReportTest, PriceListWithAndWithoutTheWholesaleColumn)
{
    // With the wholesale column on, Спички has no band because its group is blank. The second Чай
    // repeats prices 10 and 8 and is dropped, and Кофе is dropped for quantity 0.
    add({
        {"", "Спички", 9, 1, 1.5, 10, 1.2},
        {"Г1", "Чай", 1, 5, 10, 3, 8},
        {"Г1", "Чай", 2, 6, 10, 2, 8},    // same rounded prices: left out by "Разн.цены"
        {"Г1", "Кофе", 3, 5, 20, 0, 16},  // quantity 0: left out
        {"Г2", "Соль", 4, 1, 2.5, 1, 2},
    });
    auto in = inputs(StockReportKind::PriceList);
    const std::vector<std::string> with = {
        "Прайс-лист 15/03/2008 09:05                                          1",
        "   Код товара Наименование товара                    Цена    Цена опт.",
        std::string(70, '-'),
        "            9 Спички                                 1.50         1.20",
        "Г1",
        "            1 Чай                                   10.00         8.00",
        "Г2",
        "            4 Соль                                   2.50         2.00",
    };
    auto lines = run(in);
    EXPECT_EQ(lines, with) << dump(lines);

    in.wholesaleColumn = false;
    // Removing the wholesale column shortens the lines but keeps the same line count.
    lines = run(in);
    ASSERT_EQ(lines.size(), with.size()) << dump(lines);
    EXPECT_EQ(lines[1], "   Код товара Наименование товара                    Цена");
    EXPECT_EQ(lines[5], "            1 Чай                                   10.00");

    // The switches reach the preparation: every row of Г1 and none of the others.
    in.group = "Г1"_cp;
    in.includeNull = true;
    in.diffPrices = false;
    lines = run(in);
    // Seven lines: title, header, rule, the Г1 band, and the two Чай rows plus Кофе.
    ASSERT_EQ(lines.size(), 7u) << dump(lines);
    EXPECT_EQ(lines[3], "Г1");
}

TEST_F(StockReportTest, PagesRepeatTheHeaderAndCountUp)
{
    std::vector<Stock> rows;
    static const char* names[] = {"Гвоздь", "Шуруп", "Болт", "Гайка"};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 15; ++i)
            rows.push_back({g == 0 ? "Группа А" : g == 1 ? "Группа Б" : "Группа В", names[i % 4], i + 1, 1, 2, 1.0 + i, 0});
    add(rows);
    StockReportPrinting printing;
    printing.height = 100; // 33 lines of 3 mm
    auto in = inputs(StockReportKind::Stock);
    in.variant = 2;
    runtime::Report report;
    ASSERT_TRUE(runStockReport(*store, in, printing, report));
    EXPECT_EQ(report.format().fontSize, 8);
    EXPECT_FALSE(report.format().landscape);
    // 100 mm at 3 mm a line gives 33 lines: the first page holds 3 header lines and 30 body lines.
    const int perPage = runtime::linesPerPage(report.format());
    ASSERT_EQ(perPage, 33);

    std::vector<std::vector<std::string>> pages(1);
    for (const std::string& l : report.lines()) {
        if (l == runtime::kPageBreak)
            pages.emplace_back();
        else
            pages.back().push_back(toUtf8(l));
    }
    // 45 rows, 3 bands, 2 x 3 average lines, rule and total: 59 body lines, 30 per page.
    ASSERT_EQ(pages.size(), 2u);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& page = pages[p];
        ASSERT_GE(page.size(), 4u);
        EXPECT_LE(static_cast<int>(page.size()), perPage);
        // The page number is right-aligned, so each title line ends in "  1" or "  2".
        const std::string number = "  " + std::to_string(p + 1);
        EXPECT_TRUE(page[0].starts_with("Товар на складе, напечатано: 15/03/2008 09:05 ")) << page[0];
        EXPECT_EQ(page[0].substr(page[0].size() - 3), number);
        EXPECT_TRUE(page[1].starts_with("Наименование ")) << page[1];
        // A band or the first line of an average never ends a page.
        EXPECT_TRUE(page.back().find("Группа") != 0 && page.back() != "Средний % наценки") << page.back();
    }
    EXPECT_EQ(pages[0].size(), 33u);
}

TEST_F(StockReportTest, WidePicturesNarrowTheNameSoTheLineFits)
{
    add({{"Г", "Очень длинное наименование тов", 1, 1, 2, 3, 0}});
    StockReportPrinting printing;
    // Pictures 20 characters wide leave less room, so the name column must shrink for each line to
    // fit.
    printing.pricePicture = runtime::numberPicture(20, 4);
    printing.quantityPicture = runtime::numberPicture(20, 3);
    const int room = charactersPerLine(stockReportFormat(printing));
    EXPECT_EQ(room, 109); // 185 mm at 8 points
    for (auto kind : {StockReportKind::Stock, StockReportKind::PriceList}) {
        const auto lines = run(inputs(kind), printing);
        for (const auto& l : lines)
            EXPECT_LE(static_cast<int>(platform::cp1251::fromUtf8(l).size()), room) << l;
    }
}

TEST_F(StockReportTest, CancelledReportIsNoReport)
{
    std::vector<Stock> rows;
    // All 50 rows have quantity 0, so none would print, yet after ten records the pass is not
    // done.
    for (int i = 0; i < 50; ++i)
        rows.push_back({"Г", "Товар", i, 1, 2, 0, 0});
    add(rows);
    for (auto kind : {StockReportKind::PriceList, StockReportKind::Stock}) {
        runtime::Report report;
        StockReport r(*store, inputs(kind), {}, report);
        const auto p = r.step(10);
        EXPECT_FALSE(p.done);
        r.cancel();
        // After cancel the next step reports done. complete() and ended() stay false, so a partial
        // report never passes for a finished one.
        EXPECT_TRUE(r.step(10).done);
        EXPECT_FALSE(r.complete());
        EXPECT_FALSE(report.ended());
    }
    EXPECT_TRUE(sink.shown().empty());
}

} // namespace
} // namespace zolvar::goods::test

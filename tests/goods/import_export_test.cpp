// Goods import and stock export: prices computed exactly and rounded as the import rounds them,
// the line kinds, the duplicate rule, the goods groups, bad lines refused without losing the
// good ones, the final reports, and the export's columns and numbers.

#include "goods/goods_import.h"
#include "goods/stock_export.h"
#include "goods_fixture.h"

using namespace zolvar;
using namespace zolvar::goods;
using namespace zolvar::goods::test;
using runtime::Amount;
namespace fs = std::filesystem;

namespace {

// Tests goods import and stock export at two levels: the functions that parse a price, split a
// line and derive the three prices, and runImport and exportStock over a GoodsTest store, with the
// import file at IMPORT\ASSORT.CSV and the export under EXPORT. The Import fixture writes UTF-8
// text as Windows-1251, runs the import in batches of three, and reads the cards and goods groups
// back for checking. Reports are compared as text whose lines are joined by '|', and the settings
// round trips go through the store's profile.
Amount amount(const char* text)
{
    return *Amount::fromString(text);
}

class Import : public GoodsTest {
protected:
    /** The import file at its default name, IMPORT\ASSORT.CSV (UTF-8 text given, Windows-1251 written). */
    void writeImportFile(const std::string& utf8)
    {
        // A fresh store directory has no IMPORT directory, so it is made first.
        fs::create_directories(dir.path() / "IMPORT");
        zolvar::test::writeFile(dir.path() / "IMPORT" / "ASSORT.CSV", platform::cp1251::fromUtf8(utf8));
    }

    ImportOutcome run(const std::string& utf8)
    {
        writeImportFile(utf8);
        return runImport(*store, settings, 3); // small batches: several commits even in a small file
    }

    std::vector<std::string> goodsGroups()
    {
        auto& t = store->open<store::LSTTYPES>();
        std::vector<std::string> out;
        store::LSTTYPES e{};
        // -1 walks LSTTYPES in file order, so the expected lists are in the order the entries were
        // added.
        t.file().setBefore(-1);
        while (t.file().next(&e) == NoError)
            out.push_back(std::to_string(e.GROUP_ID) + ":" + e.NAME.utf8());
        return out;
    }

    ImportSettings settings;
};

TEST(ImportPrices, ExactProductsRoundedBelow100ToTenthsAndFrom100ToTens)
{
    struct Case {
        const char* text;
        DecimalSeparator sep;
        double rate;
        const char *purchase, *retail, *wholesale;
    };
    // With the default markup 1.5 and wholesale 1.4, 45.5 gives 68.25 → 68.3 and 63.7. Whether to
    // round to tenths or to tens is decided on the exact product: 66.63 × 1.5 = 99.945 stays below
    // 100 and becomes 99.9, while 66.67 × 1.5 = 100.005 goes to tens and becomes 100.
    const Case cases[] = {
        {"45,50", DecimalSeparator::Comma, 1, "45.5", "68.3", "63.7"}, // 68.25 -> 68.3, 63.70
        {"80", DecimalSeparator::Comma, 1, "80", "120", "110"},        // 120 stays, 112 -> 110
        {" 12.5 ", DecimalSeparator::Point, 1, "12.5", "18.8", "17.5"},
        {"12-50", DecimalSeparator::Minus, 1, "12.5", "18.8", "17.5"},
        {"10,00", DecimalSeparator::Comma, 2, "20", "30", "28"},
        {"10", DecimalSeparator::Comma, 0, "10", "15", "14"},          // rate 0 counts as 1
        {"66,63", DecimalSeparator::Comma, 1, "66.63", "99.9", "93.3"}, // 99.945 is below 100
        {"66,67", DecimalSeparator::Comma, 1, "66.67", "100", "93.3"},  // 100.005 is not
        {"12.5", DecimalSeparator::Comma, 1, "12.5", "18.8", "17.5"},   // separator absent: unchanged
        {"", DecimalSeparator::Comma, 1, "0", "0", "0"},
    };
    ImportSettings s;
    for (const Case& c : cases) {
        // Only the rate changes between cases; markup and wholesale keep the values of a fresh
        // ImportSettings.
        s.rate = c.rate;
        const auto price = importPrice(c.text, c.sep);
        ASSERT_TRUE(price) << c.text;
        // importPrices takes the amount already parsed, so the cases check the rounding apart from
        // the text form.
        const ImportPrices p = importPrices(*price, s);
        EXPECT_EQ(p.purchase, amount(c.purchase)) << c.text;
        EXPECT_EQ(p.retail, amount(c.retail)) << c.text;
        EXPECT_EQ(p.wholesale, amount(c.wholesale)) << c.text;
    }
    // Refused: two separators, letters, an inner blank, exponent notation, trailing text and a
    // doubled sign; outer blanks alone are allowed, as ' 12.5 ' shows.
    for (const char* bad : {"12,34,56", "abc", "12 34", "1e5", "12,5x", "--1"})
        EXPECT_FALSE(importPrice(bad, DecimalSeparator::Comma)) << bad;
}

TEST(ImportLines, KindsNamesMakersAndQuotes)
{
    using K = ImportLine::Kind;
    struct Case {
        const char* line;
        bool maker;
        K kind;
        const char* name;
        const char* makerText;
        const char* price;
    };
    // A name followed by ';' and at most one more character, or by ';;' and at most one more, is a
    // group line. With the maker off everything after the first ';' is price text, checked only
    // later. A line with no ';' is Refused, and empty or blank lines are Blank.
    const Case cases[] = {
        {"Сахар;45,50", false, K::Goods, "Сахар", "", "45,50"},
        {"Сахар;5", false, K::Group, "Сахар", "", ""},     // one character after ";"
        {"Сахар;", false, K::Group, "Сахар", "", ""},
        {"  обувь;;", false, K::Group, "обувь", "", ""},  // leading blanks of a group name go
        {"обувь;;x", false, K::Group, "обувь", "", ""},   // one character after ";;"
        {"Чай;Липтон;12,5", true, K::Goods, "Чай", "Липтон", "12,5"},
        {"Чай;Липтон;12,5", false, K::Goods, "Чай", "", "Липтон;12,5"},
        {"Чай;12,5", true, K::Goods, "Чай", "", "12,5"},  // no second ";": no maker
        {"\"Сапоги \"\"Зима\"\"\";100", false, K::Goods, "Сапоги \"Зима\"", "", "100"},
        {"Кофе без цены", false, K::Refused, "", "", ""},
        {"   \t", false, K::Blank, "", "", ""},
        {"", false, K::Blank, "", "", ""},
    };
    for (const Case& c : cases) {
        // The lines are given in Windows-1251, the bytes the import reads.
        const ImportLine l = parseImportLine(platform::cp1251::fromUtf8(c.line), c.maker);
        EXPECT_EQ(l.kind, c.kind) << c.line;
        EXPECT_EQ(l.name, platform::cp1251::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(l.maker, platform::cp1251::fromUtf8(c.makerText)) << c.line;
        EXPECT_EQ(l.priceText, platform::cp1251::fromUtf8(c.price)) << c.line;
    }
    // Fields are cut: name 30, maker 20, group 25.
    const ImportLine l = parseImportLine(std::string(40, 'n') + ";" + std::string(25, 'm') + ";1,5", true);
    EXPECT_EQ(l.name.size(), 30u);
    EXPECT_EQ(l.maker.size(), 20u);
    EXPECT_EQ(parseImportLine(std::string(40, 'g') + ";;", false).name.size(), 25u);
    // The length 6 keeps the NUL byte inside the string, and a NUL in a line makes it Refused.
    EXPECT_EQ(parseImportLine(std::string("a\0b;12", 6), false).kind, K::Refused);
}

TEST_F(Import, CardsGetCodesPricesUnitsAndTheFieldsOfTheWindow)
{
    settings.maker = "Поставщик"_cp;
    // The blank line is not counted in linesRead and the group line is, but only the two goods
    // lines become cards.
    const ImportOutcome o = run("Сахар;45,50\n\nобувь;;\nМука;80\n");
    EXPECT_EQ(o.imported, 2);
    EXPECT_EQ(o.linesRead, 3);
    const auto c = cards();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].ASSID, 1);
    EXPECT_EQ(c[1].ASSID, 3); // the group line used up code 2
    EXPECT_EQ(c[0].NAME.utf8(), "Сахар");
    EXPECT_EQ(c[0].PRICE, 45.5);
    EXPECT_EQ(c[0].PRICE1, 68.3);
    EXPECT_EQ(c[0].PRICE2, 63.7);
    EXPECT_EQ(c[0].UNIT2.raw(), "Штук  "_cp); // no VAT letter, no currency letter
    EXPECT_EQ(c[0].UNIT3.raw(), "Мест  "_cp);
    EXPECT_EQ(c[0].CALC2, 100);
    EXPECT_EQ(c[0].CALC3, 1);
    EXPECT_EQ(c[0].STATE.utf8(), "Поставщик");
    // Group lines with the option off: every card has the field's group; no group is added.
    EXPECT_EQ(c[1].GROUP.utf8(), "Продукты");
    EXPECT_TRUE(goodsGroups().empty());
    // The report lines are joined by '|' and the counts are padded to fixed columns.
    EXPECT_EQ(importReport(o).text, "Импортировано            2 записей.|Присвоено групп товара      0");
    EXPECT_EQ(importReport(o).caption, "Информация");
    EXPECT_TRUE(sink.shown().empty());

    // Codes go on after the highest one there.
    const ImportOutcome again = run("Соль;10\n");
    EXPECT_EQ(again.imported, 1);
    EXPECT_EQ(cards().back().ASSID, 4);
}

TEST_F(Import, ASecondImportAddsNothingAndLetterCaseDoesNotMakeANewCard)
{
    const std::string file = "Сахар;45,50\nМука;80\n";
    EXPECT_EQ(run(file).imported, 2);
    // The whole file is read again: the first two lines match the saved cards, and the case
    // variants match them as well, so all four lines count as existing.
    const ImportOutcome second = run(file + "САХАР;45,50\nмука;80\n");
    EXPECT_EQ(second.imported, 0);
    EXPECT_EQ(second.existing, 4);
    EXPECT_EQ(cards().size(), 2u);
    const ImportReport r = importReport(second);
    // With nothing imported and some lines existing, the report is this single line in place of
    // the counts.
    EXPECT_EQ(r.text, "Этот товар уже есть в списке!");
    EXPECT_EQ(r.caption, "Информация");
    // The same name at another price is another card.
    EXPECT_EQ(run("сахар;46\n").imported, 1);
}

TEST_F(Import, GroupLinesSetTheGroupAndJoinTheGoodsGroupListOnce)
{
    addListEntry(10, "Обувь"); // a price-list group of that name is another list
    addListEntry(4, "Чай");
    settings.groupLines = true;
    // Traced: обувь is new in kind 4 although kind 10 has Обувь; Чай loses its quotes and is
    // already in kind 4; ОБУВЬ matches обувь whatever the case; ' Тапки' loses its blank and is
    // new, so two groups are added. Each card takes the group of the last group line before it.
    const ImportOutcome o = run("Ботинки;500\nобувь;;\nСапоги;1200\n\"Чай\";;\nЗелёный;99\nОБУВЬ;\n Тапки;;\nКеды;300\n");
    EXPECT_EQ(o.imported, 4);
    EXPECT_EQ(o.groupsAdded, 2);
    EXPECT_EQ(goodsGroups(), (std::vector<std::string>{"10:Обувь", "4:Чай", "4:обувь", "4:Тапки"}));
    std::vector<std::string> groups;
    for (const auto& c : cards())
        groups.push_back(c.GROUP.utf8());
    // Before the first group line the window's group applies.
    EXPECT_EQ(groups, (std::vector<std::string>{"Продукты", "обувь", "Чай", "Тапки"}));
    EXPECT_EQ(importReport(o).text, "Импортировано            4 записей.|Присвоено групп товара      2");
}

TEST_F(Import, BadLinesAreRefusedAndTheGoodLinesImported)
{
    // A 64 KiB block of mixed bytes, NULs and newline bytes among them, placed before Мука so its
    // refusal must not lose the good line after it.
    std::string blob(64 * 1024, '\0');
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<char>((i * 131) % 256);
    const std::string file = "Сахар;45,50\nПерец;12,34,56\nСоль;дёшево\n" + std::string(10000, 'x') + ";5,5\n" +
                             "Кофе без цены\n" + blob + "\nМука;80\n";
    fs::create_directories(dir.path() / "IMPORT");
    zolvar::test::writeFile(dir.path() / "IMPORT" / "ASSORT.CSV", platform::cp1251::fromUtf8(file));
    // The default batch size, unlike run().
    const ImportOutcome o = runImport(*store, settings);
    EXPECT_EQ(o.imported, 2);
    // At least five: Перец, Соль, the 10000-character line, the line with no ';', and whatever
    // lines the byte block splits into at its newline bytes.
    EXPECT_GE(o.refused, 5);
    EXPECT_EQ(o.firstRefusedLine, 2);
    EXPECT_EQ(cards().size(), 2u);
    const ImportReport r = importReport(o);
    EXPECT_EQ(r.caption, "Информация");
    EXPECT_EQ(r.text.rfind("Импортировано            2 записей.|Присвоено групп товара      0|"
                           "Пропущено строк с ошибкой: ", 0),
              0u)
        << r.text;
    // Only the first refused line is named, with its number and its price text.
    EXPECT_NE(r.text.find("(первая — строка 2: цена «12,34,56» не число)"), std::string::npos) << r.text;
}

TEST_F(Import, AMissingOrEmptyFileImportsNothingAndSaysSo)
{
    const ImportOutcome missing = runImport(*store, settings);
    EXPECT_FALSE(missing.opened);
    const ImportReport r = importReport(missing);
    EXPECT_EQ(r.caption, "Ошибка");
    // A missing file gives the caption Ошибка and the system's error text before the usual lines;
    // a file of blank lines opens and gives the same lines without the error text.
    EXPECT_EQ(r.text, "File Not Found (2)|Файл импорта пуст, отсутствует| или открыт другой программой!|");
    const ImportOutcome empty = run("\n  \n");
    EXPECT_TRUE(empty.opened);
    EXPECT_EQ(importReport(empty).text, "Файл импорта пуст, отсутствует| или открыт другой программой!|");
    EXPECT_TRUE(cards().empty());
}

TEST_F(Import, Utf8AndWindows1251FilesGiveTheSameCards)
{
    const std::string text = "Ёжик «Зима»;12,5\r\nЧай;7,5\r\n";
    // The same text as Windows-1251, as UTF-8, and as UTF-8 with a byte order mark; each must give
    // the same name, so the import tells the encodings apart itself.
    for (const std::string& bytes : {platform::cp1251::fromUtf8(text), text, "\xEF\xBB\xBF" + text}) {
        zolvar::test::TempDir other;
        // A separate store for each encoding, so cards from an earlier pass do not count as
        // existing.
        store::DataStore s(other.path(), sink, wait);
        s.loadSettings();
        s.setYear(2008);
        fs::create_directories(other.path() / "IMPORT");
        zolvar::test::writeFile(other.path() / "IMPORT" / "ASSORT.CSV", bytes);
        ASSERT_EQ(runImport(s, settings).imported, 2);
        auto& t = s.open<store::ASSORT>();
        store::ASSORT a{};
        t.file().setBefore(t.layout().keyIndex("ASS:KEY_ASSID"));
        ASSERT_EQ(t.file().next(&a), NoError);
        EXPECT_EQ(a.NAME.utf8(), "Ёжик «Зима»");
        EXPECT_EQ(a.PRICE, 12.5);
    }
}

TEST_F(Import, SettingsAreReadWithTheImportsDefaultsAndWrittenBack)
{
    platform::Profile& p = store->profile();
    p.write("FileNames", "ASCLIST", "C:\\OLD.CSV");
    // Opening the settings puts the default import path back into ASCLIST in place of what was
    // there.
    ImportSettings s = openImportSettings(p);
    EXPECT_EQ(p.read("FileNames", "ASCLIST"), "IMPORT\\ASSORT.CSV");
    EXPECT_EQ(s.markup, 1.5);
    EXPECT_EQ(s.wholesale, 1.4);
    EXPECT_EQ(s.rate, 1);
    EXPECT_EQ(s.maker, "Фирма Рога&Рога"_cp);
    EXPECT_EQ(s.group, "Продукты"_cp);
    s.makerColumn = true;
    s.group = "Обувь"_cp;
    s.markup = 1.25;
    s.rate = 27.5;
    // The markup is stored as Other/CTORG, the key the card editor reads, so import and card share
    // the factor.
    ASSERT_TRUE(writeImportSettings(p, s));
    const ImportSettings back = openImportSettings(p);
    EXPECT_TRUE(back.makerColumn);
    // groupLines was never set, so it is still off after the round trip.
    EXPECT_FALSE(back.groupLines);
    EXPECT_EQ(back.group, "Обувь"_cp);
    EXPECT_EQ(back.markup, 1.25);
    EXPECT_EQ(back.rate, 27.5);
    EXPECT_EQ(p.read("Other", "CTORG"), "1.25");
}

// ---- export ----------------------------------------------------------------------------------

TEST(ExportLines, ColumnsInOrderWithPlainNumbers)
{
    store::VINAP v{};
    v.NUMBER = 12;
    v.NAME = "Сахар, рафинад"_cp;
    v.SKLAD = "  Продукты"_cp;
    v.PRICE = 45.5;
    v.PRICE1 = 68.3;
    v.CALC1 = 10;
    v.CALC = -2;
    v.SUMMA = -91;
    v.SUMMA1 = 1234567.005;
    // A default ExportColumns has every flag off, leaving only the name column.
    ExportColumns none;
    EXPECT_EQ(exportHeader(none), "Наименование"_cp);
    EXPECT_EQ(exportLine(v, none), "Сахар, рафинад"_cp);
    // Nine flags, set in the header's order; the name column always comes first, whatever the
    // flags.
    ExportColumns all{true, true, true, true, true, true, true, true, true};
    EXPECT_EQ(platform::cp1251::toUtf8(exportHeader(all)),
              "Наименование,Код товара,Цена закуп.,Цена розница,Цена опт,Кол-во,Сумма закуп.,Сумма розница,Сумма "
              "опт,Группа");
    // The purchase sum is SUMMA as stored, -91; the retail sum 1234567.005 rounds to 1234567.01;
    // the wholesale sum is worked out as CALC1 10 × CALC -2 = -20. The group loses its leading
    // blanks, and the comma in the name is written without quotes.
    EXPECT_EQ(platform::cp1251::toUtf8(exportLine(v, all)),
              "Сахар, рафинад,12,45.50,68.30,10.00,-2.00,-91.00,1234567.01,-20.00,Продукты");
    ExportColumns some;
    some.wholesaleSum = true;
    some.group = true;
    v.CALC1 = 0.1;
    v.CALC = 3; // 0.30000000000000004 as doubles; exactly 0.30 here
    EXPECT_EQ(platform::cp1251::toUtf8(exportLine(v, some)), "Сахар, рафинад,0.30,Продукты");
    v.CALC = -0.04; // a product that rounds to zero has no sign
    EXPECT_EQ(platform::cp1251::toUtf8(exportLine(v, some)), "Сахар, рафинад,0.00,Продукты");
}

TEST_F(Import, ExportWritesEveryRowInNameOrderAndKeepsTheOldFileOnFailure)
{
    // Fields are group, name, price, price1, quantity and wholesale; Арбуз and арбуз sort together
    // ahead of Сахар, and the wholesale sums are 1 × 14, 0 and -2 × 10.
    addRows({{"Б", "Сахар", 45.5, 68.3, -2, 10}, {"А", "Арбуз", 10, 15, 1, 14}, {"", "арбуз", 9, 12, 0, 0}});
    ExportColumns c;
    c.quantity = true;
    c.wholesaleSum = true;
    // exportPath gives the default name under the store's EXPORT directory, checked as an optional
    // before use.
    const auto path = exportPath(*store, kExportFileName);
    ASSERT_TRUE(path);
    const ExportResult r = exportStock(*store, c, *path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(*path, dir.path() / "EXPORT" / "ASSORT.CSV");
    EXPECT_EQ(platform::cp1251::toUtf8(zolvar::test::readFile(*path)),
              "Наименование,Кол-во,Сумма опт\r\nАрбуз,1.00,14.00\r\nарбуз,0.00,0.00\r\nСахар,-2.00,-20.00\r\n");

    // A file that cannot be replaced (a directory stands in the way) is reported; nothing else moves.
    fs::create_directories(dir.path() / "EXPORT" / "DIR.CSV" / "x");
    const ExportResult bad = exportStock(*store, c, dir.path() / "EXPORT" / "DIR.CSV");
    EXPECT_FALSE(bad.ok);
    ASSERT_FALSE(sink.shown().empty());
    EXPECT_EQ(sink.shown().back().caption, "Ошибка");
    EXPECT_TRUE(fs::is_directory(dir.path() / "EXPORT" / "DIR.CSV" / "x"));
    // Only ASSORT.CSV and the DIR.CSV directory are in EXPORT, so the failed run left no partial
    // or extra file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "EXPORT"), fs::directory_iterator{}), 2);

    // The window's columns are kept in section "Export".
    ASSERT_TRUE(writeExportColumns(store->profile(), c));
    // Each flag is written as 1 or 0 under its own key; DATE was not set, so it reads 0.
    EXPECT_EQ(store->profile().read("Export", "SUMMA_OUT1"), "1");
    EXPECT_EQ(store->profile().read("Export", "DATE"), "0");
    const ExportColumns back = readExportColumns(store->profile());
    EXPECT_TRUE(back.quantity && back.wholesaleSum && !back.code && !back.group);
}

} // namespace

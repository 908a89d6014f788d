// The stock posting engine: receipt and sale lines move the stock by the state-code tables,
// in one transaction with the line; a document is deleted with its lines and their movements.

#include "documents/posting.h"
#include "platform/isam/transaction.h"
#include "store/data_store.h"
#include "support/engine_data_path.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace zolvar;
using documents::LineAction;
using runtime::Amount;
namespace isam = platform::isam;

namespace {

// Keeps the count of every beep in the order given, so a test can compare the whole sequence.
struct RecordingWarnings : documents::StockWarnings {
    std::vector<int> beeps;
    void beep(int times) override { beeps.push_back(times); }
};

// Posting runs on both engines: the year's tables as files in the working directory, or on a
// fresh server database named by the data path (skipped without ZOLVAR_TEST_PG).
class PostingTest : public ::testing::TestWithParam<zolvar::test::Engine> {
protected:
    // The data path is written into the directory before the store loads its settings. Posting is
    // created last because it holds the store and the warnings.
    void SetUp() override
    {
        data = std::make_unique<zolvar::test::EngineDataPath>(GetParam());
        ZOLVAR_REQUIRE_DATA_PATH(*data);
        data->writeTo(dir.path());
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        posting = std::make_unique<documents::Posting>(*store, warnings);
    }

    // Fills the receipt table's record buffer without adding it to the file and returns that
    // buffer. A test may still edit it before Posting reads the line from it.
    store::INCRASE& receiptLine(const char* name, double price, double price1, double calc, int docId = 1)
    {
        auto& t = store->open<store::INCRASE>();
        t.clearBuffer();
        auto& l = t.rec();
        l.DOCID = docId;
        l.NAME.setUtf8(name);
        l.PRICE = price;
        l.PRICE1 = price1;
        l.CALC = calc;
        l.CALC_UNIT = 100;
        l.SKLAD.setUtf8("Сыры");
        return l;
    }
    // PRICE starts equal to PRICE_OUT, the retail price, as a sale line at full price.
    store::DECRASE& saleLine(const char* name, double priceIn, double priceOut, double calc, int docId = 1)
    {
        auto& t = store->open<store::DECRASE>();
        t.clearBuffer();
        auto& l = t.rec();
        l.DOCID = docId;
        l.NAME.setUtf8(name);
        l.PRICE_IN = priceIn;
        l.PRICE_OUT = priceOut;
        l.PRICE = priceOut;
        l.CALC = calc;
        l.CALC_UNIT = 100;
        return l;
    }
    /** The stock row of name and prices, or nullopt. */
    std::optional<store::VINAP> row(const char* name, double price, double price1)
    {
        auto& t = store->open<store::VINAP>();
        store::VINAP r;
        r.NAME.setUtf8(name);
        r.PRICE = price;
        r.PRICE1 = price1;
        if (t.file().get(store::VINAP::layout().keyIndex("KEY_GOOD"), &r) != isam::NoError)
            return std::nullopt;
        return r;
    }
    // A missing row reads as -99999, so it is never mistaken for a row that exists with quantity
    // 0.
    double qty(const char* name, double price, double price1)
    {
        auto r = row(name, price, price1);
        return r ? r->CALC : -99999;
    }

    zolvar::test::TempDir dir;
    std::unique_ptr<zolvar::test::EngineDataPath> data;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    RecordingWarnings warnings;
    std::unique_ptr<store::DataStore> store;
    std::unique_ptr<documents::Posting> posting;
};

} // namespace

// The state code joins the action (INS, CNG, DEL) with CNG when a stock row was found and INS when
// not. With v=40, c=6 and q=4, CNGCNG gives 40+6−4=42 on intake and 40−6+4=38 on issue. INSCNG
// gives 40+6=46 on intake and 40−6=34 on issue.
TEST(StateCodes, TheTwoTablesExactly)
{
    using documents::Direction;
    const Amount v = Amount::fromUnits(40), c = Amount::fromUnits(6), q = Amount::fromUnits(4);
    struct Case {
        LineAction action;
        bool found;
        const char* code;
        int intake;
        int issue;
    } cases[] = {
        {LineAction::Insert, false, "INSINS", 6, -6},  {LineAction::Insert, true, "INSCNG", 46, 34},
        {LineAction::Change, false, "CNGINS", 2, -2},  {LineAction::Change, true, "CNGCNG", 42, 38},
        {LineAction::Delete, false, "DELINS", -6, 6},  {LineAction::Delete, true, "DELCNG", 36, 46},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(documents::stateCode(k.action, k.found), k.code);
        EXPECT_EQ(documents::newStockQuantity(Direction::Intake, k.action, k.found, v, c, q), Amount::fromUnits(k.intake))
            << k.code;
        EXPECT_EQ(documents::newStockQuantity(Direction::Issue, k.action, k.found, v, c, q), Amount::fromUnits(k.issue))
            << k.code;
    }
}

// The third argument reaches the row's CALC1 (6.5). SUMMA is PRICE×CALC = 5×10 = 50, and SUMMA1 is
// PRICE1×CALC = 7×10 = 70. UNIT and SKLAD are copied from the line.
TEST_P(PostingTest, ReceiptsCreateAndRaiseRowsPerPricePairAndAChangeOrDeleteMovesTheDifference)
{
    auto& l = receiptLine("Сыр", 5, 7, 10);
    l.UNIT.setUtf8("кг   A");
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 6.5), 0);
    auto r = row("Сыр", 5, 7);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->CALC, 10);
    EXPECT_EQ(r->CALC1, 6.5);
    EXPECT_EQ(r->SUMMA, 50);
    EXPECT_EQ(r->SUMMA1, 70);
    EXPECT_EQ(r->UNIT.utf8(), "кг   A");
    EXPECT_EQ(r->SKLAD.utf8(), "Сыры");

    receiptLine("сыр", 5, 7, 3, 2); // another letter case is the same row
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 6.5), 0);
    EXPECT_EQ(qty("Сыр", 5, 7), 13);
    receiptLine("Сыр", 5.5, 7, 4, 3); // another purchase price: a row of its own
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    EXPECT_EQ(qty("Сыр", 5.5, 7), 4);

    // Change the first receipt's quantity from 3 to 1: the row falls by 2.
    auto& lines = store->table<store::INCRASE>();
    lines.clearBuffer();
    lines.rec().DOCID = 2;
    // The read succeeds only because the Insert wrote document 2's line to the file along with the
    // stock.
    ASSERT_EQ(lines.file().get(store::INCRASE::layout().keyIndex("KEY_DOCID"), lines.buffer()), isam::NoError);
    // The copy taken before the edit is the old image that Change compares with the buffer.
    // Changing 3 to 1 takes the row from 13 to 11.
    const store::INCRASE opened = lines.rec();
    lines.rec().CALC = 1;
    ASSERT_EQ(posting->receiptLine(LineAction::Change, &opened, 6.5), 0);
    EXPECT_EQ(qty("Сыр", 5, 7), 11);
    // Delete it: the remaining 1 leaves the row.
    ASSERT_EQ(posting->receiptLine(LineAction::Delete, nullptr, 6.5), 0);
    EXPECT_EQ(qty("Сыр", 5, 7), 10);
    EXPECT_TRUE(warnings.beeps.empty());
}

TEST_P(PostingTest, AChangedPriceMovesTheOldQuantityOutOfTheOldRowAndTheNewIntoTheNew)
{
    receiptLine("Мыло", 5, 8, 10);
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    auto& lines = store->table<store::INCRASE>();
    // The buffer still holds the just-inserted line, so this copy is the line's state before the
    // price and quantity change.
    const store::INCRASE opened = lines.rec();
    lines.rec().PRICE = 6;
    lines.rec().CALC = 12;
    ASSERT_EQ(posting->receiptLine(LineAction::Change, &opened, 0), 0);
    // Received: 12 at 6.00, nothing at 5.00 — the stock says exactly that.
    EXPECT_EQ(qty("Мыло", 5, 8), 0);
    EXPECT_EQ(qty("Мыло", 6, 8), 12);
    // The single beep belongs to the old row landing on exactly zero, matching the zero case
    // further down.
    EXPECT_EQ(warnings.beeps, std::vector<int>({1}));
}

TEST_P(PostingTest, SalesIssueStockNegativeIsAllowedWithBeepsAndAMissingRowIsCreatedNegative)
{
    receiptLine("Чай", 10, 15, 3);
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    saleLine("Чай", 10, 15, 5);
    // Selling 5 of 3 leaves −2. The warning is 2 beeps, one more than a row reaching exactly zero
    // gets.
    ASSERT_EQ(posting->saleLine(LineAction::Insert, nullptr), 0);
    EXPECT_EQ(qty("Чай", 10, 15), -2);
    EXPECT_EQ(warnings.beeps, std::vector<int>({2}));

    // Change the sale from 5 to 2: 3 come back; delete it: 2 more.
    auto& lines = store->table<store::DECRASE>();
    const store::DECRASE opened = lines.rec();
    lines.rec().CALC = 2;
    ASSERT_EQ(posting->saleLine(LineAction::Change, &opened), 0);
    EXPECT_EQ(qty("Чай", 10, 15), 1);
    ASSERT_EQ(posting->saleLine(LineAction::Delete, nullptr), 0);
    EXPECT_EQ(qty("Чай", 10, 15), 3);

    saleLine("Кофе", 20, 30, 4, 2);
    ASSERT_EQ(posting->saleLine(LineAction::Insert, nullptr), 0);
    // A sale with no matching row creates that row negative: CALC −4 and SUMMA 20×−4 = −80, taken
    // from PRICE_IN.
    auto r = row("Кофе", 20, 30);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->CALC, -4);
    EXPECT_EQ(r->SUMMA, -80);
}

TEST_P(PostingTest, AChangeOfAQuantityToItselfWithTheRowGoneTouchesNothing)
{
    saleLine("Хлеб", 1, 2, 4);
    ASSERT_EQ(posting->saleLine(LineAction::Insert, nullptr), 0);
    auto& stock = store->table<store::VINAP>();
    // Emptying the stock file means any write made by the unchanged Change would show up as a new
    // row.
    ASSERT_EQ(stock.file().clearFile(), isam::NoError);
    auto& lines = store->table<store::DECRASE>();
    const store::DECRASE opened = lines.rec();
    ASSERT_EQ(posting->saleLine(LineAction::Change, &opened), 0);
    EXPECT_EQ(stock.file().records(), 0);
}

TEST_P(PostingTest, ExactDecimalQuantitiesReachZeroAndTheSumsAreDecimalProducts)
{
    // 0.1+0.2 must be exactly 0.3, which binary doubles would miss. The sum 10.01×0.3 = 3.003 must
    // come out exact, and the sale of 0.3 must leave exactly 0.
    receiptLine("Гвозди", 10.01, 18.018, 0.1);
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    receiptLine("Гвозди", 10.01, 18.018, 0.2, 2);
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    auto r = row("Гвозди", 10.01, 18.018);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->CALC, 0.3);
    EXPECT_EQ(r->SUMMA, 3.003);
    saleLine("Гвозди", 10.01, 18.018, 0.3);
    ASSERT_EQ(posting->saleLine(LineAction::Insert, nullptr), 0);
    EXPECT_EQ(qty("Гвозди", 10.01, 18.018), 0);
    EXPECT_EQ(warnings.beeps.back(), 1); // exactly zero: one beep
}

TEST_P(PostingTest, ALineChangedAtAnotherStationIsRefusedWithNothingWrittenAndTheNextChangeWorks)
{
    receiptLine("Соль", 1, 2, 10);
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    auto& lines = store->table<store::INCRASE>();
    const store::INCRASE opened = lines.rec();
    {
        // Another workstation changes the papers' quantity of the line meanwhile.
        store::RecordingMessageSink otherSink;
        store::DataStore other(dir.path(), otherSink, wait);
        other.loadSettings();
        other.setYear(2026);
        auto& t = other.open<store::INCRASE>();
        ASSERT_EQ(t.file().setBefore(-1), isam::NoError);
        ASSERT_EQ(t.file().next(t.buffer()), isam::NoError);
        t.rec().CALC1 = 11;
        ASSERT_EQ(other.update(t), 0);
    }
    lines.rec().CALC = 7;
    // The old image no longer matches the file, so the change is refused with 2 and message 38.
    // The stock stays at 10, and the buffer is reloaded with the other station's record.
    EXPECT_EQ(posting->receiptLine(LineAction::Change, &opened, 0), 2);
    EXPECT_EQ(sink.codes(), std::vector<int>({38}));
    EXPECT_EQ(qty("Соль", 1, 2), 10);
    EXPECT_EQ(lines.rec().CALC1, 11); // the buffer shows what the other station wrote
    EXPECT_EQ(lines.rec().CALC, 10);

    // A new old image taken from the reloaded buffer matches the file again, so the same edit now
    // posts: 10 becomes 7.
    const store::INCRASE reopened = lines.rec();
    lines.rec().CALC = 7;
    EXPECT_EQ(posting->receiptLine(LineAction::Change, &reopened, 0), 0);
    EXPECT_EQ(qty("Соль", 1, 2), 7);
}

TEST_P(PostingTest, DeletingADocumentTakesItsLinesAndTheirStockMovementsInOneGo)
{
    auto& headers = store->open<store::DDECRASE>();
    headers.clearBuffer();
    headers.rec().DOCID = 1;
    ASSERT_EQ(headers.file().add(headers.buffer()), isam::NoError);
    receiptLine("Рис", 2, 3, 50);
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    for (double c : {5.0, 7.0}) {
        saleLine("Рис", 2, 3, c);
        ASSERT_EQ(posting->saleLine(LineAction::Insert, nullptr), 0);
    }
    saleLine("Рис", 2, 3, 1, 2); // another document's line stays
    ASSERT_EQ(posting->saleLine(LineAction::Insert, nullptr), 0);
    // 50 received less 5 and 7 sold in document 1 and 1 sold in document 2 leaves 37.
    EXPECT_EQ(qty("Рис", 2, 3), 37);

    headers.clearBuffer();
    headers.rec().DOCID = 1;
    ASSERT_EQ(headers.file().get(store::DDECRASE::layout().keyIndex("KEY_DOCID"), headers.buffer()), isam::NoError);
    // deleteSale works from the header buffer just read. Its two lines return 12 to the row
    // (37+12=49), and only document 2's line remains.
    ASSERT_EQ(posting->deleteSale(), 0);
    EXPECT_EQ(qty("Рис", 2, 3), 49);
    EXPECT_EQ(store->table<store::DECRASE>().file().records(), 1);
    EXPECT_EQ(headers.file().records(), 0);
}

TEST_P(PostingTest, AFailedStockWriteLeavesTheLineUnwrittenToo)
{
    receiptLine("Мёд", 100, 150, 2);
    ASSERT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 0);
    // Another tool makes the open stock file refuse every update of a row.
    auto& stock = store->table<store::VINAP>();
    // The path lets a separate SQLite connection open the same database file that the store has
    // open.
    const std::string path = stock.file().path();
    if (data->server()) {
        ASSERT_EQ(data->server()->sql("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$BEGIN RAISE EXCEPTION 'refused'; END$$; "
                                      "CREATE TRIGGER no_update BEFORE UPDATE ON data2026.vinap "
                                      "FOR EACH ROW EXECUTE FUNCTION refuse()"),
                  "");
    } else {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER no_update BEFORE UPDATE ON VINAP BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    receiptLine("Мёд", 100, 150, 3, 2);
    // The first receipt created the row before the trigger existed, so this one must update it and
    // is refused. Result 1 with message 15 comes with no line added and the row still at 2.
    EXPECT_EQ(posting->receiptLine(LineAction::Insert, nullptr, 0), 1);
    EXPECT_EQ(sink.codes(), std::vector<int>({15}));
    EXPECT_EQ(store->table<store::INCRASE>().file().records(), 1);
    EXPECT_EQ(qty("Мёд", 100, 150), 2);
}

// Each PostingTest runs once per engine, and engineName gives each run its label in the test
// names.
INSTANTIATE_TEST_SUITE_P(Engines, PostingTest,
                         ::testing::Values(zolvar::test::Engine::Sqlite, zolvar::test::Engine::Server),
                         zolvar::test::engineName);

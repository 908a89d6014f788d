// The sale line form's rules without the window: what a stock row chosen copies under the
// wholesale option, places and pieces or the quantity to leave in stock, the papers quantity,
// and the save that takes the goods out of the stock.

#include "documents/sale_line_editor.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace zolvar::documents::test {
namespace {

class NoBeeps : public StockWarnings {
public:
    void beep(int times) override { beeps.push_back(times); }
    std::vector<int> beeps;
};

class SaleLineEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        auto& h = store->open<store::DDECRASE>();
        h.rec().DOCID = 3;
        h.rec().DATE = runtime::makeDate(2026, 3, 5);
        h.rec().PRV_IDX = 2;
        row.NUMBER = 9;
        row.NAME = "Cheese";
        row.SKLAD = "Food";
        row.PRICE = 5;
        row.PRICE1 = 8;
        row.CALC1 = 7; // wholesale
        row.CALC = 40;
        row.CALC_UNIT = 1200;
        row.UNIT = "kg   A";
        auto& stock = store->open<store::VINAP>();
        stock.rec() = row;
        ASSERT_EQ(stock.file().add(stock.buffer()), 0);
    }
    double stockQuantity()
    {
        store::VINAP r;
        EXPECT_EQ(findStockRow(store->open<store::VINAP>().file(), row.NAME, row.PRICE, row.PRICE1, r), 0);
        return r.CALC;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    store::VINAP row{};
    NoBeeps beeps;
};

TEST_F(SaleLineEditorTest, TheStockRowChosenGivesPricesByTheOptionAndTheQuantityByEitherEntry)
{
    const struct {
        bool wholesale, byRemainders;
        double places, pieces, remainder;
        double price, quantity, sum;
    } cases[] = {
        {false, false, 2, 5, 0, 8, 29, 232},   // retail; 2 packages of 12 and 5 pieces
        {true, false, 0, 3, 0, 7, 3, 21},      // the row's wholesale price
        {false, true, 0, 0, 15, 8, 25, 200},   // stock 40, leave 15: 25 sold
        {false, true, 0, 0, 45, 8, -5, -40},   // leaving more than there is takes goods back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " " << c.quantity);
        SaleLineEditor e(*store, 18);
        e.open(LineAction::Insert);
        EXPECT_EQ(e.check(), LineCheck::NeedsGoods);
        e.fillFromStock(row, c.wholesale);
        EXPECT_EQ(e.line().DOCID, 3);
        EXPECT_EQ(e.line().PRV_IDX, 2);
        EXPECT_EQ(e.line().PRICE_IN, 5);
        EXPECT_EQ(e.line().PRICE_OUT, 8);
        EXPECT_EQ(e.stockQuantity, 40);
        EXPECT_EQ(e.packSize, 12);
        EXPECT_EQ(e.unit, "kg");
        if (c.byRemainders) {
            e.remainder = c.remainder;
            e.acceptRemainder();
            // places and pieces follow the quantity
            EXPECT_DOUBLE_EQ(e.places * 12 + e.pieces, c.quantity);
        } else {
            e.places = c.places;
            e.pieces = c.pieces;
            e.acceptPlacesOrPieces();
        }
        EXPECT_EQ(e.line().PRICE, c.price);
        EXPECT_DOUBLE_EQ(e.line().CALC, c.quantity);
        EXPECT_DOUBLE_EQ(e.line().SUMMA, c.sum);
        EXPECT_EQ(e.line().CALC1, 0) << "no supporting document: no papers quantity";
        EXPECT_EQ(e.check(), LineCheck::Ok);
    }
}

TEST_F(SaleLineEditorTest, AChangedLineByRemaindersLeavesWhatWasAskedInStock)
{
    // Sold 10 of 40 first: the row holds 30.
    SaleLineEditor e(*store, 18);
    e.open(LineAction::Insert);
    e.fillFromStock(row, false);
    e.line().CALC = 10;
    e.acceptTypedQuantity();
    ASSERT_EQ(e.save(beeps), 0);
    ASSERT_EQ(stockQuantity(), 30);

    // Opened again, the line's own 10 are still the row's to give: leave 15 means 25 sold.
    SaleLineEditor change(*store, 18);
    change.open(LineAction::Change);
    EXPECT_EQ(change.stockQuantity, 30);
    EXPECT_EQ(change.remainder, 30);
    change.remainder = 15;
    change.acceptRemainder();
    EXPECT_EQ(change.line().CALC, 25);
    ASSERT_EQ(change.save(beeps), 0);
    EXPECT_EQ(stockQuantity(), 15);
}

TEST_F(SaleLineEditorTest, ASupportingDocumentCopiesTheQuantityAndAZeroQuantityIsSaved)
{
    store->table<store::DDECRASE>().rec().DOCUMENT = "TTN 5";
    SaleLineEditor e(*store, 18);
    e.open(LineAction::Insert);
    e.fillFromStock(row, false);
    e.places = 1;
    e.acceptPlacesOrPieces();
    EXPECT_EQ(e.line().CALC1, 12);
    e.places = 0;
    e.acceptPlacesOrPieces();
    EXPECT_EQ(e.line().CALC1, 0);
    EXPECT_EQ(e.check(), LineCheck::Ok);
    ASSERT_EQ(e.save(beeps), 0);
    EXPECT_EQ(stockQuantity(), 40);
    EXPECT_EQ(e.line().UNIT.raw(), std::string_view("kg   A")) << "the VAT letter kept";
}

} // namespace
} // namespace zolvar::documents::test

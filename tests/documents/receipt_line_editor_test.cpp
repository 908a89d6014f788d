// The receipt line form's rules without the window: package sizes, places and pieces, what a
// goods choice copies, the VAT letter and the checks at OK.

#include "documents/document_header.h"
#include "documents/receipt_line_editor.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace zolvar::documents::test {
namespace {

// SetUp fills only the header table's buffer, with document 3, 5 March 2026 and client 2. The
// editor copies the document and client from that buffer into a new line.
class ReceiptLineEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        auto& h = store->open<store::IINCRASE>();
        h.rec().DOCID = 3;
        h.rec().DATE = runtime::makeDate(2026, 3, 5);
        h.rec().PRV_IDX = 2;
    }
    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
};

TEST_F(ReceiptLineEditorTest, PackageSizePlacesAndPieces)
{
    const struct {
        double pack, places, pieces;
        std::int16_t calcUnit;
        double quantity;
    } cases[] = {
        {12, 2, 5, 1200, 29},      // the usual
        {500, 1, 0, 30000, 300},   // capped at 300
        {12.34, 1, 0, 1234, 12.34}, // hundredths exactly, never 1233
        {0.5, 3, 1, 50, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        ReceiptLineEditor e(*store, 18);
        e.open(LineAction::Insert);
        e.packSize = c.pack;
        e.acceptPackSize();
        e.places = c.places;
        e.pieces = c.pieces;
        e.line().PRICE = 0.1;
        e.acceptPlacesOrPieces();
        EXPECT_EQ(e.line().CALC_UNIT, c.calcUnit);
        EXPECT_DOUBLE_EQ(e.line().CALC, c.quantity);
        // SUMMA must equal price times quantity in exact Amount arithmetic, 0.1×29 in the first
        // case.
        EXPECT_EQ(runtime::Amount::fromReal(e.line().SUMMA), runtime::Amount::fromReal(0.1).times(runtime::Amount::fromReal(c.quantity)));
    }
}

TEST_F(ReceiptLineEditorTest, GoodsChoiceCopiesAndChecksRefuse)
{
    ReceiptLineEditor e(*store, 18);
    e.open(LineAction::Insert);
    EXPECT_EQ(e.check(), LineCheck::NeedsGoods);
    EXPECT_EQ(e.line().DOCID, 3);

    store::ASSORT card{};
    card.ASSID = 7;
    card.NAME = "Cheese";
    card.GROUP = "Food";
    card.PRICE = 5;
    card.PRICE1 = 7;
    card.PRICE2 = 6;
    card.CALC2 = 50; // under one piece a package: one piece
    card.UNIT2 = "kg   A";
    // ASSID becomes the line's NUMBER, PRICE2 the wholesale price, and UNIT2 the unit without its
    // trailing blanks and letter.
    e.fillFromCard(card);
    EXPECT_EQ(e.line().NUMBER, 7);
    EXPECT_EQ(e.line().PRV_IDX, 2);
    EXPECT_EQ(e.line().CALC_UNIT, 100);
    EXPECT_EQ(e.wholesale, 6);
    EXPECT_EQ(e.unit, "kg");
    EXPECT_EQ(e.check(), LineCheck::NeedsQuantity);
    e.line().CALC1 = 4; // papers only: enough to save
    EXPECT_EQ(e.check(), LineCheck::Ok);

    store::VINAP row{};
    row.NAME = "Butter";
    row.CALC_UNIT = 50; // from stock only 0 becomes one piece
    row.CALC1 = 12;
    // From a stock row, CALC_UNIT is kept as it stands and the wholesale price comes from CALC1.
    e.fillFromStock(row);
    EXPECT_EQ(e.line().CALC_UNIT, 50);
    EXPECT_EQ(e.wholesale, 12);
    row.CALC_UNIT = 0;
    e.fillFromStock(row);
    EXPECT_EQ(e.line().CALC_UNIT, 100);
}

TEST_F(ReceiptLineEditorTest, HeaderRulesOfDatesAndDelay)
{
    const std::int32_t work = runtime::makeDate(2026, 3, 5);
    // A date before the working year is replaced by the working date, and so is 0. A date inside
    // 2026 is kept.
    EXPECT_EQ(acceptDocumentDate(runtime::makeDate(2025, 12, 31), 2026, work), work);
    EXPECT_EQ(acceptDocumentDate(runtime::makeDate(2026, 12, 31), 2026, work), runtime::makeDate(2026, 12, 31));
    EXPECT_EQ(acceptDocumentDate(0, 2026, work), work);
    const struct {
        std::int32_t days;
        int remembered;
    } delays[] = {{0, 7}, {-3, 7}, {1, 1}, {365, 365}, {366, 7}, {400, 7}};
    // A delay of 1 to 365 days is kept. Zero, negative and more than 365 days all give 7.
    for (const auto& d : delays)
        EXPECT_EQ(paymentDelay(work, work + d.days), d.remembered) << d.days;
}

} // namespace
} // namespace zolvar::documents::test

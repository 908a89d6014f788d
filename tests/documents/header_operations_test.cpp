// What a header form does to its document's lines: carrying its date and client into them,
// the discount, the marked stock rows added as lines — each in one transaction.

#include "documents/header_operations.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zolvar;
namespace isam = platform::isam;

namespace {

// Every test starts from an empty store in its own temporary directory with the year 2026 chosen.
// The sink records each message code shown, so a test can compare the codes afterwards.
class HeaderOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
    }

    // The header is added to its file, and the returned reference is the table's record buffer. A
    // test edits that reference and then calls the save operation, which works from the buffer.
    template <class Header>
    Header& header(std::int32_t docId, std::int32_t date, std::int16_t client)
    {
        auto& t = store->open<Header>();
        t.clearBuffer();
        t.rec().DOCID = docId;
        t.rec().DATE = date;
        t.rec().PRV_IDX = client;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_EQ(t.file().add(t.buffer()), isam::NoError);
        return t.rec();
    }
    // Adds a sale line with its retail price in PRICE_OUT, the price sold at in PRICE and the
    // quantity in CALC. The discount test relies on PRICE_OUT and PRICE differing.
    void saleLine(std::int32_t docId, double retail, double price, double calc, std::int32_t date = 100)
    {
        auto& t = store->open<store::DECRASE>();
        t.clearBuffer();
        t.rec().DOCID = docId;
        t.rec().DATE = date;
        t.rec().PRICE_OUT = retail;
        t.rec().PRICE = price;
        t.rec().CALC = calc;
        t.rec().NAME.assign("x");
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // Walks the whole line file from before its first record until next stops returning NoError.
    // It keeps the records of one document, in the order next yields them.
    template <class Line>
    std::vector<Line> linesOf(std::int32_t docId)
    {
        std::vector<Line> out;
        auto& t = store->open<Line>();
        Line l;
        t.file().setBefore(-1);
        while (t.file().next(&l) == isam::NoError)
            if (l.DOCID == docId)
                out.push_back(l);
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
};

} // namespace

// Two lines belong to document 1 and one to document 2, all dated 100 for client 3 with CALC 7.
// Only document 1's lines may take the header's new date 150 and client 4, and their CALC must
// stay 7.
TEST_F(HeaderOperations, ANewDateOrClientReachesEveryLineOfTheDocumentAndNothingElse)
{
    auto& lines = store->open<store::INCRASE>();
    for (int doc : {1, 1, 2}) {
        lines.clearBuffer();
        lines.rec().DOCID = doc;
        lines.rec().DATE = 100;
        lines.rec().PRV_IDX = 3;
        lines.rec().CALC = 7;
        ASSERT_EQ(lines.file().add(lines.buffer()), isam::NoError);
    }
    auto& h = header<store::IINCRASE>(1, 100, 3);
    h.DATE = 150;
    h.PRV_IDX = 4;
    ASSERT_EQ(documents::saveReceiptHeader(*store), 0);
    for (const auto& l : linesOf<store::INCRASE>(1)) {
        EXPECT_EQ(l.DATE, 150);
        EXPECT_EQ(l.PRV_IDX, 4);
        EXPECT_EQ(l.CALC, 7);
    }
    EXPECT_EQ(linesOf<store::INCRASE>(2).front().DATE, 100);
    auto& headers = store->table<store::IINCRASE>();
    store::IINCRASE stored;
    stored.DOCID = 1;
    // The header is read back by KEY_DOCID to check that the save also wrote the header record
    // itself.
    ASSERT_EQ(headers.file().get(store::IINCRASE::layout().keyIndex("KEY_DOCID"), &stored), isam::NoError);
    EXPECT_EQ(stored.DATE, 150);
}

// A second store on the same directory rewrites the header's DESCRIPTOR, so the first store's
// buffer no longer matches the file. The save is then refused with 2 and message 38, and the line
// keeps date 100.
TEST_F(HeaderOperations, AHeaderChangedElsewhereLeavesTheLinesAsTheyWere)
{
    saleLine(1, 10, 10, 1);
    auto& h = header<store::DDECRASE>(1, 100, 3);
    {
        store::RecordingMessageSink otherSink;
        store::DataStore other(dir.path(), otherSink, wait);
        other.loadSettings();
        other.setYear(2026);
        auto& t = other.open<store::DDECRASE>();
        ASSERT_EQ(t.file().setBefore(-1), isam::NoError);
        ASSERT_EQ(t.file().next(t.buffer()), isam::NoError);
        t.rec().DESCRIPTOR.assign("other");
        ASSERT_EQ(other.update(t), 0);
    }
    h.DATE = 150;
    EXPECT_EQ(documents::saveSaleHeader(*store), 2);
    EXPECT_EQ(sink.codes(), std::vector<int>({38}));
    EXPECT_EQ(linesOf<store::DECRASE>(1).front().DATE, 100);
}

// The first line is retail 200, sold at 150, quantity 3. A 10% discount gives 180, which is
// 200×0.9 and not 150×0.9, so SUMMA is 180×3=540. The second line gives 0.27×7=1.89, and the total
// is 541.89. At 0% the total is 200×3+0.3×7=602.1.
TEST_F(HeaderOperations, TheDiscountIsAlwaysTakenFromTheRetailPrice)
{
    header<store::DDECRASE>(1, 100, 1);
    saleLine(1, 200, 150, 3); // sold at a wholesale price
    saleLine(1, 0.3, 0.3, 7);
    auto total = documents::applyDiscount(*store, 10);
    ASSERT_TRUE(total);
    auto lines = linesOf<store::DECRASE>(1);
    EXPECT_EQ(lines[0].PRICE, 180);
    EXPECT_EQ(lines[0].SUMMA, 540);
    EXPECT_EQ(lines[1].PRICE, 0.27);
    EXPECT_EQ(lines[1].SUMMA, 1.89);
    EXPECT_EQ(*total, 541.89);
    // Twice does not compound; 0 restores retail prices.
    ASSERT_TRUE(documents::applyDiscount(*store, 10));
    EXPECT_EQ(linesOf<store::DECRASE>(1)[0].PRICE, 180);
    total = documents::applyDiscount(*store, 0);
    EXPECT_EQ(linesOf<store::DECRASE>(1)[0].PRICE, 200);
    EXPECT_EQ(*total, 602.1);
}

TEST_F(HeaderOperations, MarkedStockRowsBecomeLinesOnceAndLoseTheirMarks)
{
    auto& stock = store->open<store::VINAP>();
    for (const char* name : {"Б", "А", "В"}) {
        stock.clearBuffer();
        stock.rec().NAME.assign(name);
        stock.rec().PRICE = 2;
        stock.rec().PRICE1 = 3;
        stock.rec().CALC = 10;
        // Only the row named Б has DATE 0, so only А and В count as marked.
        stock.rec().DATE = std::string(name) == "Б" ? 0 : 1;
        ASSERT_EQ(stock.file().add(stock.buffer()), isam::NoError);
    }
    header<store::DDECRASE>(5, 120, 2);
    // The new lines take their quantity as 0, PRICE from the row's PRICE1 and PRICE_IN from its
    // PRICE. Their date and client come from header 5.
    EXPECT_EQ(documents::addMarkedGoods(*store), 2);
    const auto lines = linesOf<store::DECRASE>(5);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].NAME.view(), "А");
    EXPECT_EQ(lines[1].NAME.view(), "В");
    EXPECT_EQ(lines[0].CALC, 0);
    EXPECT_EQ(lines[0].PRICE, 3);
    EXPECT_EQ(lines[0].PRICE_IN, 2);
    EXPECT_EQ(lines[0].DATE, 120);
    EXPECT_EQ(lines[0].PRV_IDX, 2);
    // The stock rows end with DATE cleared and CALC still 10, so adding marked goods never moves
    // the stock quantity.
    EXPECT_EQ(documents::addMarkedGoods(*store), 0); // the marks are gone
    store::VINAP r;
    stock.file().setBefore(-1);
    while (stock.file().next(&r) == isam::NoError) {
        EXPECT_EQ(r.DATE, 0);
        EXPECT_EQ(r.CALC, 10);
    }
}

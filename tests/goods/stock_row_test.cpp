// The stock row form's rules: sums, the fill from a card, the name-and-group check, marks.

#include "goods/pricing.h"
#include "goods/stock_row_editor.h"
#include "goods_fixture.h"

namespace zolvar::goods::test {
namespace {

class StockRowTest : public GoodsTest {
protected:
    // Each editor is built on the fixture's store and on the one shared ditto member, so a row
    // saved by one editor can be copied into the next.
    StockRowEditor editor() { return StockRowEditor(*store, ditto, 18); }
    // The ditto state lives in the fixture rather than in an editor, so it outlives each editor
    // within one test.
    StockRowDitto ditto;
};

TEST_F(StockRowTest, SumsFollowRetailPriceAndQuantityOnly)
{
    StockRowEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    auto& r = e.row();
    r.PRICE = 10;
    r.PRICE1 = 15;
    r.CALC = 4;
    // Accepting the quantity recomputes both sums: SUMMA = PRICE x CALC (10 x 4 = 40) and SUMMA1 =
    // PRICE1 x CALC (15 x 4 = 60).
    e.acceptQuantity();
    EXPECT_EQ(r.SUMMA, 40);
    EXPECT_EQ(r.SUMMA1, 60);
    r.PRICE = 12; // the purchase price alone recomputes nothing
    EXPECT_EQ(r.SUMMA, 40);
    r.PRICE1 = 20;
    // Accepting the retail price recomputes both sums, and it also picks up the purchase price
    // changed earlier: 12 x 4 = 48 and 20 x 4 = 80.
    e.acceptRetailPrice();
    EXPECT_EQ(r.SUMMA, 48);
    EXPECT_EQ(r.SUMMA1, 80);
    r.CALC = -2; // quantities may be negative
    e.acceptQuantity();
    // -2 x 20 = -40; nothing clamps a negative quantity.
    EXPECT_EQ(r.SUMMA1, -40);
    // The stored sum is the decimal product (as doubles 1.005 x 3 = 3.0149999999999997).
    r.PRICE = 1.005;
    r.PRICE1 = 18.018;
    r.CALC = 3;
    e.acceptQuantity();
    // Exact equality on doubles holds only because the product is rounded to the decimal result
    // 3.015, not left as the raw binary product.
    EXPECT_EQ(r.SUMMA, 3.015);
    // 18.018 x 3 = 54.054, rounded the same way.
    EXPECT_EQ(r.SUMMA1, 54.054);
}

TEST_F(StockRowTest, FilledFromACardStartsMarkedAndKeepsTheQuantity)
{
    // The trailing code of the card's UNIT2 below is 'B', so vatShown picks up this rate of 10.
    addVat('B', 10);
    store::ASSORT card{};
    card.ASSID = 42;
    card.NAME.setUtf8("Сыр");
    card.GROUP.setUtf8("Молочные");
    card.PRICE = 75;
    card.PRICE1 = 135;
    card.PRICE2 = 97.5;
    card.CALC2 = 250;
    // The last character of this field is the VAT code registered above; the editor shows only the
    // leading name, trimmed, as the unit.
    card.UNIT2 = "кг   B"_cp;
    card.UNIT3 = "ящ   $"_cp;

    StockRowEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    // Card fill is offered on Insert; the Change test shows it is not offered there.
    EXPECT_TRUE(e.offersCardFill());
    e.row().CALC = 3;
    // The quantity set before the fill survives it, as the CALC check below shows.
    e.fillFromCard(card);
    const auto& r = e.row();
    // DATE serves as the row mark, so a filled row starts marked with 1.
    EXPECT_EQ(r.DATE, 1);
    EXPECT_EQ(r.NUMBER, 42);
    EXPECT_EQ(r.NAME.utf8(), "Сыр");
    // The card's GROUP lands in SKLAD, and its PRICE2 lands in CALC1.
    EXPECT_EQ(r.SKLAD.utf8(), "Молочные");
    EXPECT_EQ(r.PRICE1, 135);
    EXPECT_EQ(r.CALC1, 97.5);
    EXPECT_EQ(r.CALC, 3);
    EXPECT_EQ(r.SUMMA, 0); // sums untouched until the price or quantity is accepted
    EXPECT_EQ(e.unit, "кг"_cp);
    EXPECT_EQ(e.placesUnit, "ящ"_cp);
    EXPECT_EQ(e.packQty, 2.5);
    EXPECT_EQ(e.vatShown, 10);
    EXPECT_EQ(e.save(), StockSave::Saved);

    const auto rows = stockRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].DATE, 1);
    // The stored unit fields keep the card's raw padded text with its trailing code, not the
    // trimmed values the editor shows.
    EXPECT_EQ(rows[0].UNIT.raw(), "кг   B"_cp);
    EXPECT_EQ(rows[0].UNIT1.raw(), "ящ   $"_cp);
}

TEST_F(StockRowTest, NewRowNeedsNameAndGroup)
{
    StockRowEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    e.row().NAME.setUtf8("Хлеб");
    // Only the name is set, so save refuses and writes nothing.
    EXPECT_EQ(e.save(), StockSave::NeedsNameAndGroup);
    EXPECT_TRUE(stockRows().empty());
    // Choosing the group supplies the missing half, and the same editor then saves.
    e.chooseGroup("Хлебные"_cp);
    EXPECT_EQ(e.save(), StockSave::Saved);
    EXPECT_EQ(stockRows().size(), 1u);
}

TEST_F(StockRowTest, ChangeWritesOnlyWhatChangedAndDittoCopiesTheLastRow)
{
    addRows({{"Хлебные", "Батон", 20, 30, 5}});
    auto& t = store->open<store::VINAP>();
    // Positioning the buffer on the first row makes it the current record that Change edits.
    t.file().setBefore(-1);
    ASSERT_EQ(t.file().next(t.buffer()), NoError);

    StockRowEditor e = editor();
    ASSERT_TRUE(e.open(Request::Change));
    EXPECT_FALSE(e.offersCardFill());
    e.row().PRICE = 22; // purchase price alone: the stored sum stays
    e.packQty = 450;
    e.acceptPackCount();
    // acceptPackCount changes the typed 450 to 300, and the stored CALC_UNIT below follows from
    // it.
    EXPECT_EQ(e.packQty, 300);
    EXPECT_EQ(e.save(), StockSave::Saved);
    auto rows = stockRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PRICE, 22);
    // 100 is the original 20 x 5; the new purchase price 22 was never accepted, so the sum is not
    // recomputed.
    EXPECT_EQ(rows[0].SUMMA, 100);
    EXPECT_EQ(rows[0].CALC_UNIT, 30000);

    StockRowEditor next = editor();
    ASSERT_TRUE(next.open(Request::Insert));
    // Ditto copies field by field from the last row the shared StockRowDitto saw, which is the
    // changed row; PRICE1 was not asked for and stays 0.
    next.applyDitto(StockField::Name);
    next.applyDitto(StockField::Group);
    next.applyDitto(StockField::Price);
    EXPECT_EQ(next.row().NAME.utf8(), "Батон");
    EXPECT_EQ(next.row().SKLAD.utf8(), "Хлебные");
    EXPECT_EQ(next.row().PRICE, 22);
    EXPECT_EQ(next.row().PRICE1, 0);
}

TEST_F(StockRowTest, RowMarkIsSetAndClearedOnTheCurrentRow)
{
    addRows({{"Г", "А", 1, 2, 1}, {"Г", "Б", 1, 2, 1}});
    auto& t = store->open<store::VINAP>();
    t.file().setBefore(-1);
    ASSERT_EQ(t.file().next(t.buffer()), NoError);
    ASSERT_EQ(t.file().next(t.buffer()), NoError);
    // setRowMark acts on the table's current record, here the second row after two next calls, and
    // returns 0.
    EXPECT_EQ(setRowMark(*store, 1), 0);
    auto rows = stockRows();
    EXPECT_EQ(rows[0].DATE, 0);
    EXPECT_EQ(rows[1].DATE, 1);
    // The buffer is repositioned on the second row first, because the mark acts on whatever record
    // the buffer holds.
    t.file().setBefore(-1);
    ASSERT_EQ(t.file().next(t.buffer()), NoError);
    ASSERT_EQ(t.file().next(t.buffer()), NoError);
    EXPECT_EQ(setRowMark(*store, 0), 0);
    EXPECT_EQ(stockRows()[1].DATE, 0);
    // Neither mark call shows a message.
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(StockRowTest, DeleteAfterTheQuestion)
{
    addRows({{"Г", "А", 1, 2, 1}});
    auto& t = store->open<store::VINAP>();
    t.file().setBefore(-1);
    ASSERT_EQ(t.file().next(t.buffer()), NoError);
    // The scripted Yes answers the delete question, which is message code 32.
    sink.script({store::Button::Yes});
    StockRowEditor e = editor();
    // open returns false for Delete because no form stays open; the deletion happens inside open
    // and is reported through response().
    EXPECT_FALSE(e.open(Request::Delete));
    EXPECT_EQ(e.response(), Response::Completed);
    EXPECT_TRUE(stockRows().empty());
    EXPECT_EQ(sink.codes(), std::vector<int>{32});
}

} // namespace
} // namespace zolvar::goods::test

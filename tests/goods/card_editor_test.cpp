// The goods card form's rules over real table files and a real settings file.

#include "goods/card_editor.h"
#include "goods/pricing.h"
#include "goods/rates.h"
#include "goods_fixture.h"

namespace zolvar::goods::test {
namespace {

// Tests CardEditor, the goods card form, over a GoodsTest store: opening for insert, change and
// delete, prices derived from a purchase or a currency price, the rate lookup, duplication from a
// source card, code uniqueness, pack counts, VAT choice, ditto copying, and the card's factors
// written back to the settings. editor() builds a fresh editor on the shared store, context, ditto
// and working date; 18 is what vatShown shows for a card with no VAT letter. ditto lives in the
// fixture so a card saved by one editor can be copied into the next. Opening for insert adds a
// card at once, so a test that opens without saving calls cancel to take it away again.
class CardEditorTest : public GoodsTest {
protected:
    CardEditor editor() { return CardEditor(*store, ctx, ditto, workDate, 18); }
    CardDitto ditto;
};

TEST_F(CardEditorTest, NewCardWithMarkupGetsRoundedRetailPriceAndTheNextCode)
{
    // With Markup on, acceptPurchasePrice fills the retail and wholesale prices from PRICE through
    // the CTorg and COpt factors.
    ctx.Markup = true;
    CardEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    EXPECT_EQ(e.card().ASSID, 1);
    EXPECT_EQ(cards().size(), 1u); // added at once
    EXPECT_EQ(ctx.CTorg, 1.8);     // the card's defaults without a settings file
    EXPECT_EQ(ctx.COpt, 1.3);
    EXPECT_EQ(ctx.PackQty, 1);

    e.card().NAME.setUtf8("Молоко");
    e.card().PRICE = 10.01;
    e.acceptPurchasePrice();
    // 10.01 × 1.8 = 18.018 comes out as 18.1, the next step of 0.1 upward, the step later saved as
    // ROUND; 10.01 × 1.3 = 13.013 is kept as it is.
    EXPECT_NEAR(e.card().PRICE1, 18.1, 1e-9);
    EXPECT_NEAR(e.card().PRICE2, 13.013, 1e-9); // wholesale rounding is off at start
    e.unit = "шт"_cp;
    ASSERT_TRUE(e.save());
    EXPECT_EQ(e.response(), Response::Completed);

    const auto all = cards();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].NAME.utf8(), "Молоко");
    EXPECT_NEAR(all[0].PRICE1, 18.1, 1e-9);
    // A new card stores its pack quantity in hundredths: PackQty 1 is held as CALC2 100.
    EXPECT_EQ(all[0].CALC2, 100);
    EXPECT_EQ(all[0].CALC3, 1);
    EXPECT_EQ(unitOf(all[0].UNIT2), "шт"_cp);
    EXPECT_EQ(ctx.lastGoodsName, "Молоко"_cp);
    // The factors the card used become the settings.
    EXPECT_EQ(store->profile().read("Other", "CTORG"), "1.8");
    EXPECT_EQ(store->profile().read("Other", "ROUND"), "0.1");

    CardEditor next = editor();
    ASSERT_TRUE(next.open(Request::Insert));
    // The next code follows the highest saved one, 1.
    EXPECT_EQ(next.card().ASSID, 2);
    EXPECT_TRUE(next.card().NAME.empty());
    next.cancel();
    EXPECT_EQ(cards().size(), 1u); // the reserved card went away
}

TEST_F(CardEditorTest, CurrencyPriceConvertsAtTheWorkingDateRate)
{
    // The rate is dated on the working date itself, and the Valut setting picks the dollar letter
    // before the editor opens.
    addRate('$', workDate, "Доллар", 30);
    store->profile().write("Other", "Valut", "$");
    ctx.InValuta = true;
    CardEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    EXPECT_EQ(ctx.Curs, 30);
    EXPECT_EQ(ctx.ValName.utf8(), "Доллар");
    e.priceValut = 2.5;
    e.acceptCurrencyPrice();
    // 2.5 × rate 30 = 75 as the purchase price, and 75 × CTorg 1.8 = 135 as the retail price.
    EXPECT_EQ(e.card().PRICE, 75);
    EXPECT_EQ(e.card().PRICE1, 135);
    ASSERT_TRUE(e.save());

    // Opened again for change: the rate is looked up by the card's currency letter and the
    // currency price is shown back.
    ctx.Curs = 0;
    // open(Request::Change) edits the record in the ASSORT buffer, so the saved card is first read
    // into it by the code key.
    auto& t = store->open<store::ASSORT>();
    ASSERT_EQ(t.file().get(t.layout().keyIndex("ASS:KEY_ASSID"), t.buffer()), NoError);
    CardEditor again = editor();
    ASSERT_TRUE(again.open(Request::Change));
    EXPECT_EQ(ctx.Curs, 30);
    EXPECT_EQ(again.priceValut, 2.5);
    again.cancel();
    EXPECT_EQ(cards().size(), 1u); // cancelling a change removes nothing
}

TEST_F(CardEditorTest, RateLookupTakesTheFirstRateAtOrAfterTheDate)
{
    addRate('$', workDate - 10, "Доллар", 28);
    addRate('$', workDate + 5, "Доллар", 31);
    addRate('E', workDate - 1, "ЕВРО", 40);
    auto& valuta = store->open<store::VALUTA>();

    // Only the workDate + 5 rate is at or after the date, so 31 is taken and the earlier 28 is
    // passed over.
    lookupRate(valuta, ctx, '$', workDate);
    EXPECT_EQ(ctx.Curs, 31);
    lookupRate(valuta, ctx, '$', workDate + 6);
    // No dollar rate at or after the date: the next record in key order is taken, the euro
    // rate, whatever its date, and the currency shown becomes the euro.
    EXPECT_EQ(ctx.Curs, 40);
    EXPECT_EQ(ctx.Valut, "E");
    // The euro's only rate is a day before the date and nothing follows it in key order, so the
    // rate becomes 0 and the name is cleared.
    lookupRate(valuta, ctx, 'E', workDate);
    EXPECT_EQ(ctx.Curs, 0);
    EXPECT_TRUE(ctx.ValName.empty());
}

TEST_F(CardEditorTest, DuplicateFillsFromTheSourceWithANewCodeAndNoPurchasePrice)
{
    store::ASSORT source{};
    source.ASSID = 7;
    source.NAME.setUtf8("Сыр");
    source.GROUP.setUtf8("Молочные");
    source.PRICE = 100;
    source.PRICE1 = 150;
    source.CALC2 = 250;
    {
        auto& t = store->open<store::ASSORT>();
        // The source is put on file first so the new code counts past it: highest code 7, new code
        // 8.
        ASSERT_EQ(t.file().add(&source), NoError);
    }
    CardEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert, &source));
    EXPECT_EQ(e.card().ASSID, 8);
    EXPECT_EQ(e.card().NAME.utf8(), "Сыр");
    EXPECT_EQ(e.card().GROUP.utf8(), "Молочные");
    // The copy drops the purchase price but keeps the retail price 150 and the group.
    EXPECT_EQ(e.card().PRICE, 0);
    EXPECT_EQ(e.card().PRICE1, 150);
    // CALC2 250 is shown as PackQty 2.5, a hundredth of the stored value.
    EXPECT_EQ(ctx.PackQty, 2.5);
    ASSERT_TRUE(e.save());
    EXPECT_EQ(cards().size(), 2u);

    CardEditor plain = editor();
    // A plain insert after a duplicate starts from an empty card.
    ASSERT_TRUE(plain.open(Request::Insert));
    EXPECT_TRUE(plain.card().NAME.empty());
    plain.cancel();
}

TEST_F(CardEditorTest, DuplicateCodeIsRefusedAndTheFormStays)
{
    for (int i = 0; i < 2; ++i) {
        CardEditor e = editor();
        ASSERT_TRUE(e.open(Request::Insert));
        e.card().NAME.setUtf8(i == 0 ? "Первый" : "Второй");
        ASSERT_TRUE(e.save());
    }
    CardEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    // Code 1 already belongs to the first saved card, so save fails with message code 24 naming
    // the field, and the same editor stays usable for another code.
    e.card().ASSID = 1;
    sink.clear();
    EXPECT_FALSE(e.save());
    ASSERT_EQ(sink.codes(), std::vector<int>{24});
    EXPECT_NE(sink.shown()[0].text.find("[ID товара]"), std::string::npos);
    // After the code is changed the same editor saves, and the card comes last in code order.
    e.card().ASSID = 10;
    EXPECT_TRUE(e.save());
    EXPECT_EQ(cards().back().ASSID, 10);
}

TEST_F(CardEditorTest, PackageCountVatAndDitto)
{
    addVat('A', 20);
    CardEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    EXPECT_EQ(e.vatShown, 18); // no letter: the firm's default
    store::NDS vat{};
    vat.LETTER = "A";
    vat.NDS = 20;
    e.chooseVat(vat);
    ctx.PackQty = 450;
    // 450 is held down to 300, stored as 30000 hundredths.
    e.acceptPackCount();
    EXPECT_EQ(e.card().CALC2, 30000);
    EXPECT_EQ(ctx.PackQty, 300);
    ctx.PackQty = 1.239;
    // 1.239 is cut, not rounded, to 1.23 and stored as 123.
    e.acceptPackCount();
    EXPECT_EQ(e.card().CALC2, 123);
    EXPECT_EQ(ctx.PackQty, 1.23);
    e.card().NAME.setUtf8("Кефир");
    e.placesUnit = "ящик"_cp;
    e.chooseGroup("Молочные"_cp);
    ASSERT_TRUE(e.save());
    const auto saved = cards().back();
    // The chosen VAT letter is stored inside UNIT2 and read back with codeLetter.
    EXPECT_EQ(codeLetter(saved.UNIT2), 'A');
    EXPECT_EQ(saved.GROUP.utf8(), "Молочные");

    CardEditor next = editor();
    ASSERT_TRUE(next.open(Request::Insert));
    EXPECT_TRUE(next.card().NAME.empty());
    // The values come from the Кефир card saved by the first editor, through the shared ditto.
    next.applyDitto(CardField::Name);
    next.applyDitto(CardField::PlacesUnit);
    next.applyDitto(CardField::PackQty);
    EXPECT_EQ(next.card().NAME.utf8(), "Кефир");
    EXPECT_EQ(next.placesUnit, "ящик"_cp);
    EXPECT_EQ(ctx.PackQty, 1.23);
    EXPECT_TRUE(next.card().GROUP.empty()); // only the focused field is copied
    next.cancel();

    // Opened for change, the VAT letter of the card finds its rate.
    auto& t = store->open<store::ASSORT>();
    // The code is set in rec() before get, so the key lookup finds card 1 and leaves it in the
    // buffer that open(Change) edits.
    t.rec().ASSID = 1;
    ASSERT_EQ(t.file().get(t.layout().keyIndex("ASS:KEY_ASSID"), &t.rec()), NoError);
    CardEditor change = editor();
    ASSERT_TRUE(change.open(Request::Change));
    // The card's letter A finds rate 20 in the NDS table in place of the default 18.
    EXPECT_EQ(change.vatShown, 20);
    EXPECT_EQ(ctx.PackQty, 1.23);
    change.cancel();
}

TEST_F(CardEditorTest, DeleteAsksFirst)
{
    CardEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    ASSERT_TRUE(e.save());
    auto& t = store->open<store::ASSORT>();
    const int key = t.layout().keyIndex("ASS:KEY_ASSID");

    ASSERT_EQ(t.file().get(key, t.buffer()), NoError);
    // script queues the answer to the delete question; No leaves the card on file and gives the
    // response Cancelled.
    sink.script({store::Button::No});
    CardEditor keep = editor();
    // open returns false for Delete whichever button is pressed; only response() tells whether the
    // card was removed.
    EXPECT_FALSE(keep.open(Request::Delete));
    EXPECT_EQ(keep.response(), Response::Cancelled);
    EXPECT_EQ(cards().size(), 1u);

    ASSERT_EQ(t.file().get(key, t.buffer()), NoError);
    sink.script({store::Button::Yes});
    CardEditor del = editor();
    EXPECT_FALSE(del.open(Request::Delete));
    EXPECT_EQ(del.response(), Response::Completed);
    EXPECT_TRUE(cards().empty());
}

TEST_F(CardEditorTest, FactorsEditedInTheCardBecomeTheSettings)
{
    store->profile().write("Other", "CTORG", "2");
    CardEditor e = editor();
    ASSERT_TRUE(e.open(Request::Insert));
    EXPECT_EQ(ctx.CTorg, 2);
    ctx.COpt = 1.25;
    e.cancel(); // written on every close, OK or cancel
    // The COpt set in the context is written even though the card was cancelled, and CTORG keeps
    // the value read at open.
    EXPECT_EQ(store->profile().read("Other", "COPT"), "1.25");
    EXPECT_EQ(store->profile().read("Other", "CTORG"), "2");
}

} // namespace
} // namespace zolvar::goods::test

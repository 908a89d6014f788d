// Reference lists: the rate form's names, VAT identifiers, duplicate keys, and the GLO: values
// that stored filters name.

#include "goods/reference_rules.h"
#include "goods_fixture.h"
#include "runtime/expr/expression.h"
#include "store/record_writer.h"
#include "store/vat_rates.h"

namespace zolvar::goods::test {
namespace {

using ReferenceTest = GoodsTest;

// Each case passes a currency letter and the name now in the form to currencyNameFor, then checks
// the returned name and whether the field may be edited. Letters '$', 'D' and 'E' always get their
// fixed name, whatever was typed. 'P' gets an editable field. A current name equal to one of the
// fixed names is cleared, even with trailing blanks as in "ЕВРО  ". Any other typed name is kept.
TEST(CurrencyName, FixedNamesForThreeLettersTypedForTheOthers)
{
    struct Case {
        char letter;
        std::string current; // UTF-8
        std::string name;    // UTF-8
        bool editable;
    };
    const Case cases[] = {
        {'$', "", "Доллар", false},
        {'D', "Фунт", "Нем.марка", false},
        {'E', "x", "ЕВРО", false},
        {'P', "Доллар", "", true},      // a fixed name is cleared for the fourth letter
        {'P', "ЕВРО  ", "", true},
        {'P', "Фунт стерл.", "Фунт стерл.", true}, // a typed name stays
    };
    for (const auto& c : cases) {
        const auto n = currencyNameFor(c.letter, platform::cp1251::fromUtf8(c.current));
        EXPECT_EQ(platform::cp1251::toUtf8(n.name), c.name) << c.letter << " " << c.current;
        EXPECT_EQ(n.editable, c.editable) << c.letter;
    }
    // startNewRate fills a zeroed rate record with the '$' letter, the given date and the fixed
    // name of '$'.
    store::VALUTA r{};
    startNewRate(r, 1234);
    EXPECT_EQ(r.VALUTA, "$");
    EXPECT_EQ(r.DATE, 1234);
    EXPECT_EQ(r.NAME.utf8(), "Доллар");
}

TEST(VatLetter, DigitsAndCapitalLatinLettersOnly)
{
    // '/', ':', '@' and '[' sit just outside the ranges '0'-'9' and 'A'-'Z', so together with the
    // lowercase letters and the blank they test both edges of each range.
    for (char c : std::string("09AZ5M"))
        EXPECT_TRUE(isValidVatLetter(c)) << c;
    for (char c : std::string("-:@[az /"))
        EXPECT_FALSE(isValidVatLetter(c)) << c;
    // A Cyrillic capital is one cp1251 byte above 127, and it is refused too.
    EXPECT_FALSE(isValidVatLetter("Д"_cp[0]));
}

TEST_F(ReferenceTest, DuplicateRateOrVatIsRefusedWithTheKeyDescription)
{
    // Adds t's current record through a RecordWriter that has the fixture's key describer, so a
    // refused duplicate also shows a message naming the key that clashed.
    auto addWithDescription = [&](store::TableBase& t) {
        store::RecordWriter writer(*store, t);
        writer.setKeyDescriber(keyDescription);
        return writer.add();
    };
    addRate('$', workDate, "Доллар", 30);
    auto& valuta = store->open<store::VALUTA>();
    valuta.rec().VALUTA = "$";
    valuta.rec().DATE = workDate;
    valuta.rec().NAME.setUtf8("Другой");
    valuta.rec().CURS = 31;
    // Same letter and date as the rate already stored: refused on the currency-date key, though
    // the name and rate differ.
    EXPECT_EQ(addWithDescription(valuta).status, store::WriteStatus::Duplicate);
    valuta.rec().VALUTA = "E"; // another currency under the same name on the same date
    valuta.rec().NAME.setUtf8("Доллар");
    EXPECT_EQ(addWithDescription(valuta).status, store::WriteStatus::Duplicate);
    valuta.rec().NAME.setUtf8("ЕВРО");
    // With a new letter and a new name both keys are free, so this record is written.
    EXPECT_TRUE(addWithDescription(valuta).written());

    addVat('A', 20);
    auto& nds = store->open<store::NDS>();
    nds.rec().LETTER = "A";
    nds.rec().NDS = 10;
    // A second VAT row with the letter "A" is refused whatever its rate.
    EXPECT_EQ(addWithDescription(nds).status, store::WriteStatus::Duplicate);

    // Each of the three refusals showed one message with code 24, in the order they happened, and
    // each message names its own key.
    ASSERT_EQ(sink.codes(), (std::vector<int>{24, 24, 24}));
    EXPECT_NE(sink.shown()[0].text.find("[валюта - дата]"), std::string::npos);
    EXPECT_NE(sink.shown()[1].text.find("[дата - название]"), std::string::npos);
    EXPECT_NE(sink.shown()[2].text.find("[по списку]"), std::string::npos);
    EXPECT_EQ(store->open<store::NDS>().file().records(), 1);
}

// vatRateOf returns the default 18 when no row has the letter. With MeansDefault, a stored rate of
// 0 also gives 18, so '0' yields 0 or 18 depending on the mode while 'B' yields 10 in both.
TEST_F(ReferenceTest, VatRateOfALetterFromTheRateTable)
{
    addVat('B', 10);
    addVat('0', 0);
    auto& nds = store->open<store::NDS>();
    using runtime::ZeroVatRate;
    struct Case {
        char letter;
        ZeroVatRate zero;
        double expected;
    };
    const Case cases[] = {
        {'B', ZeroVatRate::IsARate, 10},      {'b', ZeroVatRate::IsARate, 10}, // the key ignores case
        {'Z', ZeroVatRate::IsARate, 18},      {' ', ZeroVatRate::IsARate, 18},
        {'0', ZeroVatRate::IsARate, 0},       {'0', ZeroVatRate::MeansDefault, 18},
        {'B', ZeroVatRate::MeansDefault, 10}, {'Z', ZeroVatRate::MeansDefault, 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::vatRateOf(nds, c.letter, 18, c.zero), c.expected) << c.letter;
    // The last case looked up 'Z', which has no row, so this checks the buffer after a failed
    // lookup.
    EXPECT_EQ(nds.rec().LETTER[0], ' ') << "nothing found: the buffer is cleared";
    EXPECT_EQ(store::storedVatRate(nds, 'B'), 10);
    EXPECT_EQ(nds.rec().LETTER[0], 'B');
}

TEST_F(ReferenceTest, StoredFiltersSeeTheGoodsValues)
{
    // The chain lets compiled expressions resolve both the store's table fields and the GLO:
    // values that ctx registered.
    runtime::expr::NamedValues names;
    ctx.registerNames(names);
    runtime::expr::ResolverChain chain{&store->fields(), &names};
    auto& lists = store->open<store::LSTTYPES>();

    // The stored list filter passes a list row whose GROUP_ID equals ctx.Group_ID and fails one of
    // another group.
    auto listFilter = runtime::expr::Expression::compile(kListFilter, chain);
    ASSERT_TRUE(listFilter) << listFilter.error().message;
    ctx.Group_ID = kListGoodsGroups;
    lists.rec().GROUP_ID = kListGoodsGroups;
    EXPECT_TRUE(listFilter->test());
    lists.rec().GROUP_ID = kListPriceGroups;
    EXPECT_FALSE(listFilter->test());

    auto report = runtime::expr::Expression::compile(
        "(CLIP(GLO:Group)= '' OR CLIP(GLO:GROUP) = CLIP(VIN:SKLAD)) AND (GLO:Null=1 OR VIN:CALC <> 0)",
        chain);
    ASSERT_FALSE(report); // VINAP is not open yet: its fields are unknown
    store->open<store::VINAP>();
    report = runtime::expr::Expression::compile(
        "(CLIP(GLO:Group)= '' OR CLIP(GLO:GROUP) = CLIP(VIN:SKLAD)) AND (GLO:Null=1 OR VIN:CALC <> 0)",
        chain);
    ASSERT_TRUE(report) << report.error().message;
    auto& vin = store->table<store::VINAP>().rec();
    // Trace: Group "A" equals SKLAD "A", but Null is off and CALC is 0, so the result is false.
    // Null on makes it true. Group "B" is neither blank nor equal to "A", so it is false again.
    vin.SKLAD = "A";
    vin.CALC = 0;
    ctx.Group = "A";
    EXPECT_FALSE(report->test());
    ctx.Null = true;
    EXPECT_TRUE(report->test());
    ctx.Group = "B";
    EXPECT_FALSE(report->test());
}

} // namespace
} // namespace zolvar::goods::test

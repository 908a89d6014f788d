// Money movements as the list shows them: which records each tab shows (the C++ test and the
// stored filter text agree record for record), the exact totals, the numbering, the return
// term and the template kind; the balances of an account with their shortage and report.

#include "money/balances.h"
#include "money/movements.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "runtime/date.h"
#include "runtime/expr/expression.h"
#include "runtime/expr/resolvers.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace zolvar;
namespace isam = platform::isam;
using money::MovementTab;
using platform::cp1251::operator""_cp;

namespace {

// The working day; movements are dated today, on 1 March or on 20 February.
const std::int32_t kToday = runtime::makeDate(2026, 3, 10);

// One KASSA row as the test writes it: out is paid, in received, dateRet the return date, and a
// nonzero kkm marks it conditional.
struct Move {
    std::int32_t account;
    std::int32_t date;
    double out;
    double in;
    const char* name;
    const char* type;
    const char* goods;
    std::int32_t dateRet;
    int kkm;
};

// Each test starts from an empty store for 2026; m_id numbers the movements in the order added
// unless a test sets it.
class Movements : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
    }
    void add(const Move& m)
    {
        auto& t = store->open<store::KASSA>();
        t.clearBuffer();
        t.rec().ID = ++m_id;
        t.rec().KASNUMBER = m.account;
        t.rec().DATE = m.date;
        t.rec().SUMMA = m.out;
        t.rec().SUMMA1 = m.in;
        t.rec().NAME.setUtf8(m.name);
        t.rec().NAME1.setUtf8(m.type);
        t.rec().NAME2.setUtf8(m.goods);
        t.rec().DATE_RET = m.dateRet;
        t.rec().KKM = static_cast<std::uint8_t>(m.kkm);
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    /** The ids the stored filter text lets through, evaluated on every record. */
    std::set<int> byFilter(MovementTab tab, const money::MovementSelection& sel)
    {
        auto& t = store->open<store::KASSA>();
        runtime::FixedString<30> name, type, goods;
        name = sel.name;
        type = sel.type;
        goods = sel.goods;
        std::int32_t account = sel.account, working = sel.workingDate, date = sel.date;
        // The selection's values are copied into locals whose addresses the expression reads under
        // the names the stored filter text uses.
        runtime::expr::NamedValues globals;
        globals.add("GLO:KASNUMBER", &account);
        globals.add("GLO:date", &working);
        globals.add("NAME_KAS", &name);
        globals.add("DATE_KAS", &date);
        globals.add("NAME1_KAS", &type);
        globals.add("NAME2_KAS", &goods);
        store::KASSA k;
        // The resolver reads fields from k, so each next() below changes the record the compiled
        // test sees.
        runtime::expr::RecordResolver record(k);
        runtime::expr::ResolverChain chain{&record, &globals};
        auto compiled = runtime::expr::Expression::compile(std::string(money::movementFilter(tab)), chain);
        EXPECT_TRUE(compiled.ok());
        std::set<int> ids;
        // A filter that fails to compile gives an empty set after the failure is recorded.
        if (!compiled.ok())
            return ids;
        t.file().setBefore(-1);
        while (t.file().next(&k) == isam::NoError)
            if (compiled->test())
                ids.insert(k.ID);
        return ids;
    }
    // The same walk with the C++ predicate; the two sets must be equal for every tab.
    std::set<int> byPredicate(MovementTab tab, const money::MovementSelection& sel)
    {
        auto& t = store->open<store::KASSA>();
        std::set<int> ids;
        store::KASSA k;
        t.file().setBefore(-1);
        while (t.file().next(&k) == isam::NoError)
            if (money::shownInTab(k, tab, sel))
                ids.insert(k.ID);
        return ids;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    int m_id = 0;
};

} // namespace

TEST_F(Movements, EachTabShowsWhatItsFilterShowsAndTotalsOnlyWhatCounts)
{
    const std::int32_t feb = runtime::makeDate(2026, 2, 20);
    const std::int32_t mar1 = runtime::makeDate(2026, 3, 1);
    add({1, kToday, 100.10, 0, "Иванов", "Аренда", "Склад", kToday, 0});        // 1
    add({1, kToday, 0, 0.20, "ИВАНОВ", "Продажа", "Хлеб", kToday + 5, 0});      // 2
    add({1, kToday, 50, 0, "Петров", "Аренда", "Склад", kToday, 1});            // 3 conditional
    add({1, kToday, 7, 0, "_служебный", "Аренда", "Склад", kToday, 0});         // 4 hidden
    add({1, mar1, 0, 60.60, "Сидоров", "Продажа", "Хлеб", kToday, 0});          // 5
    add({1, feb, 20.20, 0, "Иванов", "Аренда", "Склад", feb + 10, 0});          // 6
    add({2, kToday, 300, 0, "Иванов", "Аренда", "Склад", kToday, 0});           // 7 another account
    add({1, feb, 0, 0.1, "Петров", "Без типа", "Склад", feb, 0});               // 8

    // The movement highlighted when a tab is chosen: no. 1 (Иванов, today, Аренда, Склад).
    const money::MovementSelection sel{1, kToday, "Иванов"_cp, kToday, "Аренда"_cp, "Склад"_cp};
    struct Case {
        MovementTab tab;
        std::set<int> ids;
        double paid, received;
    };
    // Today shows the conditional no. 3 and the hidden no. 4, yet its totals skip them: 4 shown,
    // paid only 100.10. All leaves out nos. 3, 4 and 7: paid 100.10 + 20.20 = 120.30, received
    // 0.20 + 60.60 + 0.10 = 60.90. Payer matches ИВАНОВ to Иванов without letter case. Month keeps
    // the March movements 1, 2 and 5: received 0.20 + 60.60 = 60.80.
    const Case cases[] = {
        {MovementTab::Today, {1, 2, 3, 4}, 100.10, 0.20},
        {MovementTab::All, {1, 2, 5, 6, 8}, 120.30, 60.90},
        {MovementTab::Payer, {1, 2, 6}, 120.30, 0.20},
        {MovementTab::Date, {1, 2}, 100.10, 0.20},
        {MovementTab::Return, {1, 5}, 100.10, 60.60},
        {MovementTab::Type, {1, 6}, 120.30, 0},
        {MovementTab::Goods, {1, 6, 8}, 120.30, 0.1},
        {MovementTab::Month, {1, 2, 5}, 100.10, 60.80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tab));
        EXPECT_EQ(byPredicate(c.tab, sel), c.ids);
        EXPECT_EQ(byFilter(c.tab, sel), c.ids);
        const auto totals = money::movementTotals(*store, c.tab, sel);
        // shown counts the rows listed, while paid and received add only the counted ones.
        EXPECT_EQ(totals.shown, static_cast<long>(c.ids.size()));
        EXPECT_EQ(totals.paid, runtime::Amount::fromReal(c.paid));
        EXPECT_EQ(totals.received, runtime::Amount::fromReal(c.received));
        // The difference is received less paid.
        EXPECT_EQ(totals.difference(), runtime::Amount::fromReal(c.received) - runtime::Amount::fromReal(c.paid));
    }
    // No message may be shown during any of this.
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(Movements, NumberingReturnTermAndTemplateKind)
{
    // An empty file starts numbering at 1.
    EXPECT_EQ(money::nextMovementId(*store), 1);
    m_id = 41;
    add({1, kToday, 1, 0, "А", "", "", 0, 0});
    m_id = 6;
    add({1, kToday, 1, 0, "Б", "", "", 0, 0});
    // Ids 42 and then 7 were added: the next id follows the highest, 43, not the last added.
    EXPECT_EQ(money::nextMovementId(*store), 43);

    auto& profile = store->profile();
    // With no term remembered the default is 10.
    EXPECT_EQ(money::returnTerm(profile), 10);
    // Terms from 0 to 100 days are remembered; 101 and −1 give 10, not the term remembered before
    // them.
    for (auto [term, kept] : {std::pair{0, 0}, std::pair{14, 14}, std::pair{100, 100}, std::pair{101, 10},
                              std::pair{-1, 10}}) {
        money::rememberReturnTerm(profile, kToday, kToday + term);
        EXPECT_EQ(money::returnTerm(profile), kept) << term;
    }

    store::KASSA income{}, expense{};
    income.SUMMA1 = 5;
    expense.SUMMA = 5;
    // The kind depends on the number and on whether the movement pays or receives: below 50 income
    // and expense differ, and at 50 the same income gives another kind.
    EXPECT_EQ(money::movementTemplateKind(0, income), "kassai");
    EXPECT_EQ(money::movementTemplateKind(49, expense), "kassao");
    EXPECT_EQ(money::movementTemplateKind(50, income), "kassal");
}

TEST_F(Movements, BalancesOfAPeriodTheirShortageAndTheReport)
{
    auto& t = store->open<store::PKASSA>();
    struct Day {
        std::int32_t account, date;
        double calc, real;
    };
    // Three days of account 1, and account 2 whose 500 shortage belongs to another account.
    for (const Day& d : {Day{1, kToday - 2, 100.10, 100.10}, Day{1, kToday - 1, 60.60, 40.40},
                         Day{1, kToday, 0.3, 0.1}, Day{2, kToday, 500, 0}}) {
        t.clearBuffer();
        t.rec().ID = d.account;
        t.rec().DATE = d.date;
        t.rec().SUMMA_CALC = d.calc;
        t.rec().SUMMA_REAL = d.real;
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    runtime::Amount total;
    // Flag true with no dates counts every day of account 1: (60.60 − 40.40) + (0.30 − 0.10) =
    // 20.40; account 2 never counts.
    ASSERT_TRUE(money::shortageTotal(*store, {1, true, 0, 0}, total));
    EXPECT_EQ(total, runtime::Amount::fromReal(20.4));
    // Only kToday − 1: 60.60 − 40.40 = 20.20.
    ASSERT_TRUE(money::shortageTotal(*store, {1, false, kToday - 1, kToday - 1}, total));
    EXPECT_EQ(total, runtime::Amount::fromReal(20.2));

    money::BalancesReportRequest request;
    // The report period is kToday − 2 to kToday − 1, leaving today's 0.20 out.
    request.view = {1, false, kToday - 2, kToday - 1};
    request.accountName = "КАССА"_cp;
    runtime::Report report;
    ASSERT_TRUE(money::writeBalancesReport(*store, request, report));
    std::vector<std::string> lines;
    for (const auto& l : report.lines())
        lines.push_back(platform::cp1251::toUtf8(l));
    // A day with no shortage leaves the last column empty; the total sums the shortages shown.
    const std::vector<std::string> expected = {
        "Остатки по счету КАССА за период 08.03.2026 по 09.03.2026",
        "",
        "Дата       Сумма посчитано   Сумма реально       Недостача",
        std::string(58, '-'),
        "08.03.2026          100.10          100.10",
        "09.03.2026           60.60           40.40           20.20",
        std::string(58, '-'),
        "Недостача:                                           20.20",
    };
    EXPECT_EQ(lines, expected);
}

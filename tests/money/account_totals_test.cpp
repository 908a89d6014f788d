// Account and type totals ("CALCKASSA"): exact, the cash desk by the working date.

#include "money/account_totals.h"
#include "platform/codepage.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zolvar;
namespace isam = platform::isam;
using platform::cp1251::operator""_cp;

namespace {

// The working date handed to refreshAccountTotals; the other dates in the tests are written as
// offsets from it.
constexpr std::int32_t kToday = 82500;

// Each test starts from a fresh store with three accounts and three types, every total preset to
// 999 so a check can tell a recomputed total from a kept one.
class AccountTotals : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        account(1, "КАССА");
        account(2, "Банк");
        account(3, "Пустой");
        type(1, "Продукты");
        type(2, "Аренда");
        type(3, "Прочее");
    }
    void account(std::int32_t number, const char* name)
    {
        auto& t = store->open<store::NKASSA>();
        t.clearBuffer();
        t.rec().NUMBER = number;
        t.rec().NAME.setUtf8(name);
        t.rec().SUMMA_I = 999; // stale totals are replaced
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    void type(std::int32_t account, const char* name)
    {
        auto& t = store->open<store::TYPEID>();
        t.clearBuffer();
        t.rec().KASNUMBER = account;
        t.rec().GROUP.setUtf8(name);
        t.rec().SUMMA_D = 999;
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // The outgoing sum goes to SUMMA, the incoming to SUMMA1 and the type name to NAME1; a nonzero
    // kkm marks the movement conditional.
    void movement(std::int32_t account, std::int32_t date, double out, double in, const char* type, int kkm = 0)
    {
        auto& t = store->open<store::KASSA>();
        t.clearBuffer();
        t.rec().ID = ++m_id;
        t.rec().KASNUMBER = account;
        t.rec().DATE = date;
        t.rec().SUMMA = out;
        t.rec().SUMMA1 = in;
        t.rec().NAME1.setUtf8(type);
        t.rec().KKM = static_cast<std::uint8_t>(kkm);
        t.rec().NAME.setUtf8("Плательщик");
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // A sale stores only its date and the amount paid in SUMMA1, which is what the cash desk's
    // income is taken from.
    void sale(std::int32_t date, double paid)
    {
        auto& t = store->open<store::DDECRASE>();
        t.clearBuffer();
        t.rec().DOCID = ++m_id;
        t.rec().DATE = date;
        t.rec().SUMMA1 = paid;
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    template <class R>
    std::vector<R> all()
    {
        std::vector<R> out;
        auto& t = store->template open<R>();
        R r;
        t.file().setBefore(-1);
        while (t.file().next(&r) == isam::NoError)
            out.push_back(r);
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    int m_id = 0;
};

} // namespace

TEST_F(AccountTotals, EveryAccountTheCashDeskByItsDayAndTheTypes)
{
    movement(1, kToday, 10.1, 0, "Продукты");
    movement(1, kToday - 1, 500, 0, "Продукты"); // another day: not the cash desk's
    movement(1, kToday, 0, 0.2, "нет такого");
    movement(1, kToday, 1000, 0, "Продукты", 1); // conditional: counts nowhere
    sale(kToday, 60.6);
    sale(kToday - 1, 7);
    movement(2, kToday - 30, 0, 100.1, "Аренда");
    movement(2, kToday, 0.2, 0, "аренда"); // the type's name in another letter case
    // The result is the number of accounts computed, here all three.
    ASSERT_EQ(money::refreshAccountTotals(*store, "", kToday), 3);

    const auto accounts = all<store::NKASSA>();
    // Only the working day's own movements count for the cash desk: the 500 of another day, the
    // conditional 1000 and the sale of 7 on the previous day are left out.
    EXPECT_EQ(accounts[0].SUMMA_I, 60.8); // 60.6 taken for the day's sales + 0.2
    EXPECT_EQ(accounts[0].SUMMA_D, 10.1);
    // The bank takes every date: 100.1 in and 0.2 out, the latter matched to "Аренда" despite its
    // lower case.
    EXPECT_EQ(accounts[1].SUMMA_I, 100.1);
    EXPECT_EQ(accounts[1].SUMMA_D, 0.2);
    EXPECT_EQ(accounts[2].SUMMA_I, 0);
    const auto types = all<store::TYPEID>();
    EXPECT_EQ(types[0].SUMMA_D, 10.1);
    EXPECT_EQ(types[1].SUMMA_I, 100.1);
    EXPECT_EQ(types[1].SUMMA_D, 0.2);
    EXPECT_EQ(types[2].SUMMA_D, 0);
    // The day's balances of the ordinary accounts, none for the cash desk.
    const auto daily = all<store::PKASSA>();
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_EQ(daily[0].ID, 2);
    // The bank's day balance is 100.1 - 0.2 = 99.9, and both of its day sums hold it.
    EXPECT_EQ(daily[0].SUMMA_CALC, 99.9);
    EXPECT_EQ(daily[0].SUMMA_REAL, 99.9);
    EXPECT_EQ(daily[1].ID, 3);
    EXPECT_EQ(daily[1].SUMMA_CALC, 0);

    // Again: the day's record is rewritten, not doubled.
    ASSERT_EQ(money::refreshAccountTotals(*store, "", kToday), 3);
    EXPECT_EQ(all<store::PKASSA>().size(), 2u);
}

TEST_F(AccountTotals, OneAccountLeavesTheOthersAlone)
{
    movement(2, kToday, 0, 5, "Аренда");
    // An unknown name computes nothing; "банк" still finds "Банк", so letter case is ignored in
    // the name.
    EXPECT_EQ(money::refreshAccountTotals(*store, "Нет такого"_cp, kToday), 0);
    ASSERT_EQ(money::refreshAccountTotals(*store, "банк"_cp, kToday), 1);
    const auto accounts = all<store::NKASSA>();
    EXPECT_EQ(accounts[0].SUMMA_I, 999); // not computed
    EXPECT_EQ(accounts[1].SUMMA_I, 5);
    const auto types = all<store::TYPEID>();
    EXPECT_EQ(types[0].SUMMA_D, 999); // the cash desk's type keeps its total
    EXPECT_EQ(types[1].SUMMA_I, 5);
}

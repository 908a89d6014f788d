// The clients' debts: exact sums from sales, receipts and money movements.

#include "money/debts.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zolvar;
using runtime::Amount;
namespace isam = platform::isam;

namespace {

// Each test gets an empty store for 2026 in a temporary directory; the helpers add clients, sales,
// receipts and movements, and m_doc numbers them all alike.
class Debts : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
    }
    void client(std::int16_t number, const char* nameUtf8)
    {
        auto& t = store->open<store::PRIVAT>();
        t.clearBuffer();
        t.rec().NAME_IDX = number;
        t.rec().NAME.setUtf8(nameUtf8);
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // A sale raises the client's debt by due less paid.
    void sale(std::int16_t client, double due, double paid)
    {
        auto& t = store->open<store::DDECRASE>();
        t.clearBuffer();
        t.rec().DOCID = ++m_doc;
        t.rec().PRV_IDX = client;
        t.rec().SUMMA = due;
        t.rec().SUMMA1 = paid;
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // A receipt of goods from the client counts as owed to them, offset by money given in a
    // movement.
    void receipt(std::int16_t client, double total)
    {
        auto& t = store->open<store::IINCRASE>();
        t.clearBuffer();
        t.rec().DOCID = ++m_doc;
        t.rec().PRV_IDX = client;
        t.rec().SUMMA = total;
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // given is money paid to the client and taken money received from them; a nonzero kkm marks
    // the movement conditional.
    void movement(std::int16_t client, double given, double taken, int kkm = 0, const char* payer = "Касса")
    {
        auto& t = store->open<store::KASSA>();
        t.clearBuffer();
        t.rec().ID = ++m_doc;
        t.rec().PRV_IDX = client;
        t.rec().SUMMA = given;
        t.rec().SUMMA1 = taken;
        t.rec().KKM = static_cast<std::uint8_t>(kkm);
        t.rec().NAME.setUtf8(payer);
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // Rereads the client by number, so the tests see what computeDebts stored.
    store::PRIVAT stored(std::int16_t number)
    {
        store::PRIVAT c;
        c.NAME_IDX = number;
        EXPECT_EQ(store->table<store::PRIVAT>().file().get(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"), &c),
                  isam::NoError);
        return c;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    int m_doc = 0;
};

} // namespace

TEST_F(Debts, BalancesAddUpExactlyFromSalesReceiptsAndMovements)
{
    client(1, "Покупатель");
    client(2, "Поставщик");
    client(3, "Должник по копейкам");
    client(4, "Пусто");
    sale(1, 100, 30);
    receipt(2, 500);
    movement(2, 500, 0);
    sale(3, 60.6, 0);
    for (int i = 0; i < 3; ++i)
        movement(3, 0, 20.2);
    movement(1, 1000, 0, 1);              // a conditional movement counts nowhere
    movement(1, 1000, 0, 0, "_скрытый");  // nor one whose payer name begins with "_"
    // The count is of clients recomputed: all four.
    ASSERT_EQ(money::computeDebts(*store), 4);
    // 100 − 30 = 70; the conditional and the '_' movements of 1000 change nothing.
    EXPECT_EQ(money::balanceOf(stored(1)), Amount::fromUnits(70));
    // The supplier's 500 receipt is settled by the 500 given.
    EXPECT_TRUE(money::balanceOf(stored(2)).isZero());
    EXPECT_TRUE(money::balanceOf(stored(3)).isZero()); // 60.60 − 3 × 20.20, exactly
    EXPECT_TRUE(money::balanceOf(stored(4)).isZero());
    EXPECT_TRUE(money::isDebtorOrCreditor(stored(1)));
    EXPECT_FALSE(money::isDebtorOrCreditor(stored(3)));
}

TEST_F(Debts, OneClientByNameAndTheReportsThreshold)
{
    client(1, "Иванов");
    client(2, "Петров");
    sale(1, 0.005, 0);
    sale(2, 0, 0.01);
    // A name matches without letter case, and only that client is recomputed.
    ASSERT_EQ(money::computeDebts(*store, platform::cp1251::fromUtf8("иванов")), 1);
    // 0.005 is stored, but falls below what the report lists.
    EXPECT_EQ(stored(1).SUMMA_I, 0.005);
    EXPECT_EQ(stored(2).SUMMA_D, 0); // not recomputed
    EXPECT_FALSE(money::isDebtorOrCreditor(stored(1)));
    // An unknown name recomputes no one.
    EXPECT_EQ(money::computeDebts(*store, platform::cp1251::fromUtf8("Сидоров")), 0);
    ASSERT_EQ(money::computeDebts(*store), 2);
    // Paying 0.01 on nothing leaves a credit of 0.01, which is 10'000 millionths.
    EXPECT_TRUE(money::isDebtorOrCreditor(stored(2))); // −0.01 is listed
    EXPECT_EQ(money::balanceOf(stored(2)), -Amount::fromMillionths(10'000));
}

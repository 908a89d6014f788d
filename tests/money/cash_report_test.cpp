// The daily cash report written into MREPORT.

#include "money/cash_report.h"
#include "money/compute_balances.h"
#include "money/daily_cash.h"
#include "platform/isam/transaction.h"
#include "runtime/amount.h"
#include "platform/codepage.h"
#include "runtime/fixed_string.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zolvar;
namespace isam = platform::isam;
using platform::cp1251::operator""_cp;

namespace {

// Every movement is dated with this day and most sales too; a sale on kToday - 1 checks that other
// days are left out.
constexpr std::int32_t kToday = 82500;

// Each test gets an empty store for 2026 in its own temporary directory, holding client 7 with
// stored sums 100 and 20.
class CashReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        auto& c = store->open<store::PRIVAT>();
        c.clearBuffer();
        c.rec().NAME_IDX = 7;
        c.rec().NAME.setUtf8("Иванов");
        c.rec().TELEPH.assign("555-01");
        c.rec().SUMMA_I = 100;
        c.rec().SUMMA_D = 20;
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_EQ(c.file().add(c.buffer()), isam::NoError);
    }
    // Adds a sale: due is what it came to, paid the cash taken, so a negative paid is money handed
    // out; client 0 links it to no client.
    void sale(std::int32_t date, double due, double paid, std::int16_t client = 0)
    {
        auto& t = store->open<store::DDECRASE>();
        t.clearBuffer();
        t.rec().DOCID = ++m_id;
        t.rec().DATE = date;
        t.rec().SUMMA = due;
        t.rec().SUMMA1 = paid;
        t.rec().PRV_IDX = client;
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // Adds a movement on kToday: out is money spent, in money taken; note goes into NAME1, which
    // the report prints as the row's note.
    void movement(std::int32_t account, double out, double in, const char* name, const char* note = "")
    {
        auto& t = store->open<store::KASSA>();
        t.clearBuffer();
        t.rec().ID = ++m_id;
        t.rec().KASNUMBER = account;
        t.rec().DATE = kToday;
        t.rec().SUMMA = out;
        t.rec().SUMMA1 = in;
        t.rec().NAME.setUtf8(name);
        t.rec().NAME1.setUtf8(note);
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // Returns every MREPORT line in KEY_ID order, converted from cp1251 to UTF-8 so tests compare
    // them with literals by index.
    std::vector<std::string> report()
    {
        std::vector<std::string> out;
        auto& t = store->open<store::MREPORT>();
        store::MREPORT l;
        t.file().setBefore(store::MREPORT::layout().keyIndex("KEY_ID"));
        while (t.file().next(&l) == isam::NoError)
            out.push_back(platform::cp1251::toUtf8(l.LIST.view()));
        return out;
    }
    /** A figure line as stored: trailing blanks (a zero shown blank) are not kept. */
    static std::string figure(const char* label, double v)
    {
        // clip drops trailing blanks, so a zero figure leaves only the label, as the blank
        // difference line expects.
        return std::string(runtime::clip(std::string(label) + runtime::formatPicture(v, "n-_13.2B")));
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    // Declared after dir, sink and wait, which it is built from; members are destroyed in reverse
    // order, so the store goes first.
    std::unique_ptr<store::DataStore> store;
    // One counter numbers DOCID and movement ID alike.
    int m_id = 0;
};

} // namespace

// Writes the report for account 1 directly, then again with another count to show the lines are
// replaced.
TEST_F(CashReport, TheFiguresTheTwoTablesAndTheDaysDebtsLineForLine)
{
    sale(kToday, 100, 100);
    sale(kToday, 50.5, 20.2, 7);
    sale(kToday, 0, -3.3); // money paid out for goods
    sale(kToday - 1, 999, 999);
    for (int i = 0; i < 3; ++i)
        movement(1, 0.1, 0, "Аренда", "Расходы");
    movement(1, 0, 0.2, "Возврат");
    // A payer name starting with '_' is left out: expenses stay 0.3, not 5.3; account 2's 7
    // appears nowhere either.
    movement(1, 5, 0, "_скрытый");
    movement(2, 7, 0, "Другой счёт");
    // Taken 100 + 20.2 − 3.3 = 116.9; expenses 0.3; income 0.2; computed 116.8.
    const money::CashReportRequest request{1, "КАССА"_cp, kToday, 116.8};
    // The count returned is the number of lines written.
    ASSERT_GT(money::writeCashReport(*store, request), 0);
    const auto l = report();
    ASSERT_GE(l.size(), 22u);
    EXPECT_EQ(l[0], " Кассовый отчет за " + runtime::formatPicture(kToday, "d6"));
    EXPECT_EQ(l[1], figure(" Объем продаж             :", 150.5));
    // Credit sales are the volume less the cash taken, 150.5 − 116.9 = 33.6.
    EXPECT_EQ(l[2], figure(" Под реализацию           :", 33.6));
    EXPECT_EQ(l[3], figure(" Продано за наличные      :", 116.9));
    EXPECT_EQ(l[4], figure(" Расходы из кассы         :", 0.3));
    // The −3.3 paid out is shown on its own though it already lowers the 116.9 taken.
    EXPECT_EQ(l[5], figure(" Выдано из кассы за товар :", -3.3));
    EXPECT_EQ(l[6], figure(" Приход в кассу           :", 0.2));
    EXPECT_EQ(l[7], figure(" Посчитанная сумма в кассе:", 116.8));
    EXPECT_EQ(l[8], figure(" Сумма денег в кассе      :", 116.8));
    // Exactly zero: the picture shows it blank.
    EXPECT_EQ(l[9], " Разница посчит.-машина   :");
    EXPECT_EQ(l[11], "| Расход по счету      КАССА");
    // Each of the three 0.1 expenses has its own row; names and notes are padded to 30 characters
    // between the bars.
    EXPECT_EQ(l[13], "|Аренда                        |" + runtime::formatPicture(0.1, "n-_13.2B") +
                         "|Расходы                       |");
    EXPECT_EQ(l[16], "|                       Итого:" + runtime::formatPicture(0.3, "n-_15.2B"));
    EXPECT_EQ(l[17], "| Приход по счету      КАССА");
    // Only the start is checked: "Возврат" is seven characters, so 23 blanks pad it to 30.
    EXPECT_EQ(l[19].rfind("|Возврат" + std::string(23, ' ') + "|", 0), 0u) << l[19];
    const std::string debts = l[l.size() - 1];
    EXPECT_EQ(l[l.size() - 3], "| Список долгов за день");
    // Иванов owes 30.3 for the day (50.5 − 20.2) and 80 in all, the fixture's stored 100 − 20:
    // writing the report alone does not recompute debts.
    EXPECT_EQ(debts, "|Иванов                        |" + runtime::formatPicture(30.3, "n-_13.2B") + "|" +
                         runtime::formatPicture(80, "n-_13.2B") + "|555-01          |");

    // A second report replaces the first whole.
    const auto before = l.size();
    const money::CashReportRequest off{1, "КАССА"_cp, kToday, 116.79};
    // The same length shows the old lines were removed, not added to.
    ASSERT_EQ(money::writeCashReport(*store, off), static_cast<int>(before));
    // 116.8 computed less 116.79 counted leaves 0.01.
    EXPECT_EQ(report()[9], figure(" Разница посчит.-машина   :", 0.01));
}

// The daily routine chooses the account, writes the report, stores the day's sums and recomputes
// debts.
TEST_F(CashReport, TheDailyRoutineKeepsTheCountedCashBesideTheComputedOne)
{
    auto& accounts = store->open<store::NKASSA>();
    // Account 1 comes first, yet the routine reports on account 4, the one named КАССА.
    for (auto [number, name] : {std::pair{1, "Банк"}, std::pair{4, "КАССА"}}) {
        accounts.clearBuffer();
        accounts.rec().NUMBER = number;
        accounts.rec().NAME.setUtf8(name);
        ASSERT_EQ(accounts.file().add(accounts.buffer()), isam::NoError);
    }
    sale(kToday, 60.6, 60.6);
    movement(4, 0.6, 0, "Хлеб");
    const auto done = money::runDailyCashReport(*store, kToday, 59.9);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->account, 4);
    EXPECT_EQ(done->computedCash, 60);
    // 60.6 − 0.6 = 60 computed, less 59.9 counted, leaves 0.1.
    EXPECT_EQ(report()[9], figure(" Разница посчит.-машина   :", 0.1));
    auto& daily = store->open<store::PKASSA>();
    store::PKASSA p;
    p.ID = 4;
    p.DATE = kToday;
    // The day's row, found by account and date, keeps both sums.
    ASSERT_EQ(daily.file().get(store::PKASSA::layout().keyIndex("KEY_ID_DATE"), &p), isam::NoError);
    EXPECT_EQ(p.SUMMA_CALC, 60);
    EXPECT_EQ(p.SUMMA_REAL, 59.9);
    // The debts were recomputed on the way: the fixture's client has no documents, so 0.
    store::PRIVAT c;
    c.NAME_IDX = 7;
    ASSERT_EQ(store->table<store::PRIVAT>().file().get(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"), &c),
              isam::NoError);
    EXPECT_EQ(c.SUMMA_I, 0);
}

namespace {

/** A fixture day of the cash desk: sales paid whole, in part, not at all and a return; expenses
 *  and income with their notes; a conditional movement, a hidden one, one of another account
 *  and one whose type the account does not have. */
class CashDay : public CashReport {
protected:
    void SetUp() override
    {
        CashReport::SetUp();
        auto& accounts = store->open<store::NKASSA>();
        for (auto [number, name] : {std::pair{1, "КАССА"}, std::pair{2, "Банк"}}) {
            accounts.clearBuffer();
            accounts.rec().NUMBER = number;
            accounts.rec().NAME.setUtf8(name);
            ASSERT_EQ(accounts.file().add(accounts.buffer()), isam::NoError);
        }
        // Аренда and Товар are account 1's types; Ремонт, used below, is not one of them.
        auto& types = store->open<store::TYPEID>();
        for (const char* name : {"Аренда", "Товар"}) {
            types.clearBuffer();
            types.rec().KASNUMBER = 1;
            types.rec().GROUP.setUtf8(name);
            ASSERT_EQ(types.file().add(types.buffer()), isam::NoError);
        }
        auto& c = store->open<store::PRIVAT>();
        c.clearBuffer();
        c.rec().NAME_IDX = 8;
        c.rec().NAME.setUtf8("Петров");
        ASSERT_EQ(c.file().add(c.buffer()), isam::NoError);

        sale(kToday, 100, 100);
        sale(kToday, 50.5, 20.2, 7); // paid in part
        sale(kToday, 30, 0, 8);      // not paid
        sale(kToday, 0, -3.3);       // money paid out for goods
        sale(kToday - 1, 999, 999);
        move(1, 0.3, 0, "Аренда", "Аренда", "Счет 12", "");
        move(1, 10, 0, "Петров", "Ремонт", "", ""); // a type the account does not have
        move(1, 0, 60.6, "Сидоров", "Товар", "", "возврат долга");
        // kkm 1 makes the movement conditional, so its 1000 counts nowhere.
        move(1, 1000, 0, "Условный", "Аренда", "", "", 1);
        move(1, 5, 0, "_скрытый", "Аренда", "", "");
        move(2, 7, 0, "Банку", "", "", "");
    }
    void move(std::int32_t account, double out, double in, const char* name, const char* type, const char* document,
              const char* note, int kkm = 0)
    {
        auto& t = store->open<store::KASSA>();
        t.clearBuffer();
        t.rec().ID = ++m_id;
        t.rec().KASNUMBER = account;
        t.rec().DATE = kToday;
        t.rec().SUMMA = out;
        t.rec().SUMMA1 = in;
        t.rec().NAME.setUtf8(name);
        t.rec().NAME1.setUtf8(type);
        t.rec().DOCUMENT.setUtf8(document);
        t.rec().DESCRIPTOR.setUtf8(note);
        t.rec().KKM = static_cast<std::uint8_t>(kkm);
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    // Fetches a record by the named key from the key fields in r; a failed lookup fails the test
    // but the record is still returned.
    template <class Record>
    Record get(const char* key, Record r)
    {
        EXPECT_EQ(store->open<Record>().file().get(Record::layout().keyIndex(key), &r), isam::NoError);
        return r;
    }
};

} // namespace

TEST_F(CashDay, TheDailyCashReportLineForLine)
{
    // Taken 100 + 20.20 − 3.30 = 116.90; expenses 0.30 + 10 = 10.30; income 60.60;
    // computed 167.20, counted the same.
    const auto done = money::runDailyCashReport(*store, kToday, 167.2);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->account, 1);
    // Credit sales are 180.5 − 116.9 = 63.6. The expense row of Петров has no document or note, so
    // its type Ремонт fills the note column. Debts were recomputed: Иванов's total is now 30.30.
    const std::vector<std::string> expected = {
        " Кассовый отчет за " + runtime::formatPicture(kToday, "d6"),
        " Объем продаж             :       180.50",
        " Под реализацию           :        63.60",
        " Продано за наличные      :       116.90",
        " Расходы из кассы         :        10.30",
        " Выдано из кассы за товар :        -3.30",
        " Приход в кассу           :        60.60",
        " Посчитанная сумма в кассе:       167.20",
        " Сумма денег в кассе      :       167.20",
        " Разница посчит.-машина   :",
        std::string(77, '-'),
        "| Расход по счету      КАССА",
        "| ФИО(фирма)                   |   Сумма     |      Примечание              |",
        "|Аренда                        |         0.30|Счет 12                       |",
        "|Петров                        |        10.00|Ремонт                        |",
        "|                       Итого:          10.30",
        "| Приход по счету      КАССА",
        "| ФИО(фирма)                   |   Сумма     |      Примечание              |",
        "|Сидоров                       |        60.60|возврат долга                 |",
        "|                       Итого:          60.60",
        "| Список долгов за день",
        "| ФИО(фирма)                   |    Сумма    | Долг всего  | Телефон        |",
        "|Иванов                        |        30.30|        30.30|555-01          |",
        "|Петров                        |        30.00|        30.00|                |",
    };
    EXPECT_EQ(report(), expected);

    // The totals were refreshed on the way: the cash desk by the day (with the day's cash
    // taken), its types, and a type the account does not have counts for the account only.
    const auto desk = get("KEY_NUMBER", store::NKASSA{.NUMBER = 1});
    // 177.5 is the 116.9 taken plus the 60.6 income; 10.3 is the two counted expenses.
    EXPECT_EQ(desk.SUMMA_I, 177.5);
    EXPECT_EQ(desk.SUMMA_D, 10.3);
    store::TYPEID rent{};
    rent.KASNUMBER = 1;
    rent.GROUP.setUtf8("Аренда");
    // Only 0.3: the conditional and hidden Аренда movements are left out.
    EXPECT_EQ(get("KEY_NAME", rent).SUMMA_D, 0.3);
    store::TYPEID goods{};
    goods.KASNUMBER = 1;
    goods.GROUP.setUtf8("Товар");
    EXPECT_EQ(get("KEY_NAME", goods).SUMMA_I, 60.6);
    // The bank's day was stored too, with counted equal to computed.
    const auto bank = get("KEY_ID_DATE", store::PKASSA{.ID = 2, .DATE = kToday});
    EXPECT_EQ(bank.SUMMA_CALC, -7);
    EXPECT_EQ(bank.SUMMA_REAL, -7);
}

TEST_F(CashReport, NoDifferenceOverManyAwkwardAmountsWhenTheCountIsRight)
{
    auto& accounts = store->open<store::NKASSA>();
    accounts.clearBuffer();
    accounts.rec().NUMBER = 1;
    accounts.rec().NAME.setUtf8("КАССА");
    ASSERT_EQ(accounts.file().add(accounts.buffer()), isam::NoError);
    // In doubles these sums drift away from their decimal values; the report must not.
    runtime::Amount expected;
    // One commit for the fixture: 900 records, each its own commit, would take seconds.
    isam::Transaction txn{&store->open<store::KASSA>().file(), &store->open<store::DDECRASE>().file()};
    // 300 rounds of a 20.2 cash sale, a 0.1 expense and a 0.2 income; expected ends at 300 × 20.3
    // = 6090.
    for (int i = 0; i < 300; ++i) {
        sale(kToday, 60.6, 20.2, 7);
        expected += runtime::Amount::fromReal(20.2);
        movement(1, 0.1, 0, "Аренда");
        expected -= runtime::Amount::fromReal(0.1);
        movement(1, 0, 0.2, "Возврат");
        expected += runtime::Amount::fromReal(0.2);
    }
    ASSERT_EQ(txn.commit(), isam::NoError);
    // Counting exactly the expected sum must leave the difference blank.
    const auto done = money::runDailyCashReport(*store, kToday, expected.toReal());
    ASSERT_TRUE(done);
    EXPECT_EQ(runtime::Amount::fromReal(done->computedCash), expected);
    const auto lines = report();
    ASSERT_GT(lines.size(), 9u);
    EXPECT_EQ(lines[9], " Разница посчит.-машина   :");
    EXPECT_EQ(lines[7], figure(" Посчитанная сумма в кассе:", expected.toReal()));
}

TEST_F(CashDay, TheCheckBeforeTheDailyReportKeepsTheOldLinesAndModesAreKnownByName)
{
    ASSERT_TRUE(money::runDailyCashReport(*store, kToday, 0));
    const auto before = report();
    // The check finds nothing blocking and leaves the lines as they were.
    EXPECT_FALSE(money::previousReportBlocked(*store));
    EXPECT_EQ(report(), before);

    // Mode names match without letter case; an unknown name gives no mode.
    EXPECT_EQ(money::balanceModeOf("todaykassa"), money::BalanceMode::TodayKassa);
    EXPECT_EQ(money::balanceModeOf("CALCPRIVATE"), money::BalanceMode::CalcPrivate);
    EXPECT_FALSE(money::balanceModeOf("CALC"));
    // "KASREPORT" alone writes the report of the context's account: the bank's expense.
    money::BalanceContext ctx{kToday, 2, "Банк"_cp, 0};
    // Account 2 comes from the context, so the report is the bank's.
    ASSERT_TRUE(money::computeBalances(*store, {}, money::BalanceMode::KasReport, ctx));
    const auto bank = report();
    ASSERT_GT(bank.size(), 14u);
    EXPECT_EQ(bank[11], "| Расход по счету      Банк");
    EXPECT_EQ(bank[13].rfind("|Банку ", 0), 0u) << bank[13];
}

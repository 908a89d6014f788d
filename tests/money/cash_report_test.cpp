// The daily cash report written into MREPORT.

#include "money/cash_report.h"
#include "money/daily_cash.h"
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

constexpr std::int32_t kToday = 82500;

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
        ASSERT_EQ(c.file().add(c.buffer()), isam::NoError);
    }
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
        return std::string(runtime::clip(std::string(label) + runtime::formatPicture(v, "n-_13.2B")));
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    int m_id = 0;
};

} // namespace

TEST_F(CashReport, TheFiguresTheTwoTablesAndTheDaysDebtsLineForLine)
{
    sale(kToday, 100, 100);
    sale(kToday, 50.5, 20.2, 7);
    sale(kToday, 0, -3.3); // money paid out for goods
    sale(kToday - 1, 999, 999);
    for (int i = 0; i < 3; ++i)
        movement(1, 0.1, 0, "Аренда", "Расходы");
    movement(1, 0, 0.2, "Возврат");
    movement(1, 5, 0, "_скрытый");
    movement(2, 7, 0, "Другой счёт");
    // Taken 100 + 20.2 − 3.3 = 116.9; expenses 0.3; income 0.2; computed 116.8.
    const money::CashReportRequest request{1, "КАССА"_cp, kToday, 116.8};
    ASSERT_GT(money::writeCashReport(*store, request), 0);
    const auto l = report();
    ASSERT_GE(l.size(), 22u);
    EXPECT_EQ(l[0], " Кассовый отчет за " + runtime::formatPicture(kToday, "d6"));
    EXPECT_EQ(l[1], figure(" Объем продаж             :", 150.5));
    EXPECT_EQ(l[2], figure(" Под реализацию           :", 33.6));
    EXPECT_EQ(l[3], figure(" Продано за наличные      :", 116.9));
    EXPECT_EQ(l[4], figure(" Расходы из кассы         :", 0.3));
    EXPECT_EQ(l[5], figure(" Выдано из кассы за товар :", -3.3));
    EXPECT_EQ(l[6], figure(" Приход в кассу           :", 0.2));
    EXPECT_EQ(l[7], figure(" Посчитанная сумма в кассе:", 116.8));
    EXPECT_EQ(l[8], figure(" Сумма денег в кассе      :", 116.8));
    // Exactly zero: the picture shows it blank.
    EXPECT_EQ(l[9], " Разница посчит.-машина   :");
    EXPECT_EQ(l[11], "| Расход по счету      КАССА");
    EXPECT_EQ(l[13], "|Аренда                        |" + runtime::formatPicture(0.1, "n-_13.2B") +
                         "|Расходы                       |");
    EXPECT_EQ(l[16], "|                       Итого:" + runtime::formatPicture(0.3, "n-_15.2B"));
    EXPECT_EQ(l[17], "| Приход по счету      КАССА");
    EXPECT_EQ(l[19].rfind("|Возврат" + std::string(23, ' ') + "|", 0), 0u) << l[19];
    const std::string debts = l[l.size() - 1];
    EXPECT_EQ(l[l.size() - 3], "| Список долгов за день");
    EXPECT_EQ(debts, "|Иванов                        |" + runtime::formatPicture(30.3, "n-_13.2B") + "|" +
                         runtime::formatPicture(80, "n-_13.2B") + "|555-01          |");

    // A second report replaces the first whole.
    const auto before = l.size();
    const money::CashReportRequest off{1, "КАССА"_cp, kToday, 116.79};
    ASSERT_EQ(money::writeCashReport(*store, off), static_cast<int>(before));
    EXPECT_EQ(report()[9], figure(" Разница посчит.-машина   :", 0.01));
}

TEST_F(CashReport, TheDailyRoutineKeepsTheCountedCashBesideTheComputedOne)
{
    auto& accounts = store->open<store::NKASSA>();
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
    EXPECT_EQ(report()[9], figure(" Разница посчит.-машина   :", 0.1));
    auto& daily = store->open<store::PKASSA>();
    store::PKASSA p;
    p.ID = 4;
    p.DATE = kToday;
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

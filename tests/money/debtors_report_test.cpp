// The debtors and creditors report over a real PRIVAT file: which clients it lists, the exact
// total, the group filter and the page headers.

#include "money/clients.h"
#include "money/debtors_report.h"
#include "money/debts.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zolvar;
namespace isam = platform::isam;
namespace cp = platform::cp1251;

namespace {

class DebtorsReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        // A buyer: one sale of 100 paid 30. A supplier: a receipt of 500 paid by a movement of
        // 500. Two clients with sums left by hand: 0.005 (not a debt) and a credit of 0.01.
        client(1, "Иванов", "Опт", "+7 900 1", "ул. Ленина, 1");
        client(2, "Поставщик", "Опт", "", "");
        client(3, "Малый", "Розница", "", "", 0.005, 0);
        client(4, "Кредитор", "опт", "22-33", "", 0, 0.01);
        add<store::DDECRASE>([](store::DDECRASE& d) { d.DOCID = 1; d.PRV_IDX = 1; d.SUMMA = 100; d.SUMMA1 = 30; });
        add<store::IINCRASE>([](store::IINCRASE& d) { d.DOCID = 1; d.PRV_IDX = 2; d.SUMMA = 500; });
        add<store::KASSA>([](store::KASSA& k) { k.ID = 1; k.PRV_IDX = 2; k.SUMMA = 500; k.NAME.setUtf8("Касса"); });
        ASSERT_EQ(money::computeDebts(*store, cp::fromUtf8("Иванов")), 1);
        ASSERT_EQ(money::computeDebts(*store, cp::fromUtf8("Поставщик")), 1);
    }
    void client(std::int16_t n, const char* name, const char* group, const char* phone, const char* address,
                double owes = 0, double owed = 0)
    {
        add<store::PRIVAT>([&](store::PRIVAT& c) {
            c.NAME_IDX = n;
            c.NAME.setUtf8(name);
            c.GROUP.setUtf8(group);
            c.TELEPH.setUtf8(phone);
            c.ADRESS.setUtf8(address);
            c.SUMMA_I = owes;
            c.SUMMA_D = owed;
        });
    }
    template <class R, class F>
    void add(F fill)
    {
        auto& t = store->open<R>();
        t.clearBuffer();
        fill(t.rec());
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
    std::vector<std::string> run(const char* groupUtf8, runtime::ReportFormat format = {})
    {
        money::DebtorsRequest r;
        r.group = cp::fromUtf8(groupUtf8);
        r.date = runtime::makeDate(2026, 3, 5);
        r.time = runtime::makeTime(9, 7);
        r.format = format;
        runtime::Report report;
        money::writeDebtorsReport(*store, r, report);
        EXPECT_TRUE(report.ended());
        std::vector<std::string> out;
        for (const auto& l : report.lines())
            out.push_back(cp::toUtf8(l));
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
};

const std::string kTitle = "Список должников и кредиторов , напечатано: 05.03.2026 09:07";
const std::string kHeads = "ФИО(фирма)                     Долг+/Кредит- Телефон      Адрес";
const std::string kRule(88, '-');

TEST_F(DebtorsReportTest, ListsNonZeroBalancesInNameOrderWithAnExactTotal)
{
    EXPECT_EQ(run(""), (std::vector<std::string>{
                           kTitle,
                           "",
                           kHeads,
                           kRule,
                           "Иванов                                 70.00 +7 900 1     ул. Ленина, 1",
                           "Кредитор                               -0.01 22-33",
                           "Итого:                                 69.99",
                       }));
    // The group is compared as the list's "Группа" tab compares it: without letter case.
    const auto opt = run("ОПТ");
    ASSERT_EQ(opt.size(), 7u);
    EXPECT_EQ(opt[6], "Итого:                                 69.99");
    const auto retail = run("Розница");
    EXPECT_EQ(retail.size(), 5u); // 0.005 is no debt: only the heads and a blank total
    EXPECT_EQ(retail.back(), "Итого:");
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(DebtorsReportTest, RepeatsThePageHeaderOnEveryPage)
{
    runtime::ReportFormat small;
    small.height = 24; // six lines: the four header lines and two more
    small.lineHeight = 4;
    const auto lines = run("", small);
    ASSERT_EQ(lines.size(), 4u + 2u + 1u + 4u + 1u);
    EXPECT_EQ(lines[6], std::string(runtime::kPageBreak));
    EXPECT_EQ(lines[7], kTitle);
    EXPECT_EQ(lines[9], kHeads);
    EXPECT_EQ(lines[11], "Итого:                                 69.99");
}

TEST(ClientAddress, SixtyCharactersInTwoFields)
{
    store::PRIVAT c{};
    const std::string address = cp::fromUtf8("г. Москва, ул. Большая Садовая, дом 302-бис, кв. 50"); // 51
    money::setClientAddress(c, address);
    EXPECT_EQ(c.ADRESS.view(), address.substr(0, 30));
    EXPECT_EQ(c.DOCUMENT2.view(), address.substr(30));
    EXPECT_EQ(money::clientAddress(c), address);
    // A blank at character 30 stays where it was; more than 60 characters is cut.
    money::setClientAddress(c, std::string(29, 'a') + " b" + std::string(40, 'c'));
    EXPECT_EQ(money::clientAddress(c), std::string(29, 'a') + " b" + std::string(29, 'c'));
}

} // namespace

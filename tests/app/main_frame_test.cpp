// The main window's working context without the window: the kept tables, the current
// account, the working date, the periods of the document lists, backup and closing.

#include "app_fixture.h"

#include "app/app_settings.h"
#include "app/main_frame.h"

namespace zolvar::app::test {

using runtime::makeDate;

// Exercises MainFrame against the fixture's store and context with no window. SetUp creates a firm
// record and logs in with an empty password for working year 2008, and only then builds the frame
// over the store, the context and today(), so every test starts from a logged-in 2008 context. The
// addDated helper writes one dated record into any table. The tests then check the context fields,
// table states and returned values that MainFrame's calls leave behind.
class MainFrameTest : public AppTest {
protected:
    void SetUp() override
    {
        makeFirm("", "", "1 1101");
        // ASSERT ends SetUp here, so no test body runs against a frame built on a failed login.
        ASSERT_EQ(login({continueWith("", 2008)}), ExitNormal);
        frame = std::make_unique<MainFrame>(*store, ctx, today());
    }

    template <class Record>
    void addDated(std::int32_t date, std::int32_t id)
    {
        auto& t = store->open<Record>();
        t.clearBuffer();
        t.rec().DATE = date;
        // Header tables carry DOCID and the others carry ID; the requires expression picks the
        // field at compile time, so one helper serves both kinds.
        if constexpr (requires { t.rec().DOCID; })
            t.rec().DOCID = id;
        else
            t.rec().ID = id;
        // A nonzero return fails the test here, before listPeriod could read a table that lacks
        // the record.
        ASSERT_EQ(t.file().add(t.buffer()), 0);
    }

    std::unique_ptr<MainFrame> frame;
};

TEST_F(MainFrameTest, InitialiseOpensTheKeptTablesAndCreatesKassa)
{
    frame->initialise();
    for (std::string_view label : MainFrame::keptTables())
        EXPECT_TRUE(store->table(label)->isOpen()) << label;
    EXPECT_EQ(ctx.kasNumber, 1) << "the first account of an empty table is number 1";
    EXPECT_EQ(ctx.kasName, "КАССА"_cp);
    EXPECT_EQ(ctx.date, makeDate(2008, 6, 15)) << "today's day and month in the working year";
    EXPECT_EQ(ctx.flags, (FirmFlags{true, false, true, true, false, true, false}));
}

TEST_F(MainFrameTest, KassaIsNumberedAfterTheHighestAccountAndNotAddedTwice)
{
    auto& n = store->open<store::NKASSA>();
    // Accounts 7 and 3 are added out of order, so the expected 8 can only be the highest number
    // plus one: neither the count plus one (3) nor the last added plus one (4).
    for (auto [number, name] : {std::pair{7, "Банк"_cp}, std::pair{3, "Сейф"_cp}}) {
        n.clearBuffer();
        n.rec().NUMBER = number;
        n.rec().NAME = name;
        ASSERT_EQ(n.file().add(n.buffer()), 0);
    }
    frame->selectCurrentAccount();
    EXPECT_EQ(ctx.kasNumber, 8);
    // The second call finds the account it created and adds nothing, so the table keeps two plus
    // one records.
    frame->selectCurrentAccount();
    EXPECT_EQ(ctx.kasNumber, 8);
    EXPECT_EQ(n.file().records(), 3);
}

TEST_F(MainFrameTest, DateOfAnotherYearBecomesTodayInTheWorkingYear)
{
    EXPECT_EQ(frame->acceptWorkingDate(makeDate(2008, 2, 3)), makeDate(2008, 2, 3));
    // A 2011 date is replaced by today's day and month (15 June) in working year 2008, and the
    // replacement is also stored in ctx.date.
    EXPECT_EQ(frame->acceptWorkingDate(makeDate(2011, 2, 3)), makeDate(2008, 6, 15));
    EXPECT_EQ(ctx.date, makeDate(2008, 6, 15));

    // 29 February of a leap today in a common working year: the last day of February.
    MainFrame leap(*store, ctx, makeDate(2024, 2, 29));
    // The year changes after the frame is built, so acceptWorkingDate must read the working year
    // from the context at call time.
    ctx.year = 2009;
    // 29 February does not exist in 2009, so the day falls back to 28.
    EXPECT_EQ(leap.acceptWorkingDate(makeDate(2024, 2, 29)), makeDate(2009, 2, 28));
}

TEST_F(MainFrameTest, ListPeriodsComeFromTheDateKeysUpToTheEndOfTheYear)
{
    // With no sales, both ends of the period are 1 January of the working year and the count is 0.
    const ListPeriod empty = frame->listPeriod(PeriodTable::Sales);
    EXPECT_EQ(empty.first, makeDate(2008, 1, 1));
    EXPECT_EQ(empty.last, makeDate(2008, 1, 1));
    EXPECT_EQ(empty.records, 0);

    addDated<store::DDECRASE>(makeDate(2008, 3, 5), 1);
    addDated<store::DDECRASE>(makeDate(2007, 12, 30), 2);
    addDated<store::DDECRASE>(makeDate(2008, 11, 2), 3);
    // The smallest identifier is dated 2009, so a period taken from the first record by identifier
    // would start in 2009; the expected first date is the smallest date, 30 December 2007.
    addDated<store::DDECRASE>(makeDate(2009, 1, 1), -5); // next year, smallest identifier
    addDated<store::DDECRASE>(makeDate(2009, 4, 1), 4);
    const ListPeriod sales = frame->listPeriod(PeriodTable::Sales);
    EXPECT_EQ(sales.first, makeDate(2007, 12, 30));
    // Both 2009 dates lie past 31 December and cannot be the last date, yet records still counts
    // all five.
    EXPECT_EQ(sales.last, makeDate(2008, 11, 2));
    EXPECT_EQ(sales.records, 5);

    addDated<store::KASSA>(makeDate(2009, 2, 1), 1);
    const ListPeriod money = frame->listPeriod(PeriodTable::Money);
    EXPECT_EQ(money.first, makeDate(2009, 2, 1));
    // The only money record is dated 2009, so first is that date while last falls back to 1
    // January.
    EXPECT_EQ(money.last, makeDate(2008, 1, 1)) << "nothing up to 31 December";

    addDated<store::IINCRASE>(makeDate(2008, 12, 31), 1);
    // 31 December itself still falls inside the period.
    EXPECT_EQ(frame->listPeriod(PeriodTable::Receipts).last, makeDate(2008, 12, 31));
}

TEST_F(MainFrameTest, BackupCommandLineAndQuestion)
{
    ctx.date = makeDate(2008, 5, 1);
    ctx.device = "A:\\";
    // The working year 2008 names both the archive and the data folder; the data path is still
    // empty, so the folder stands alone.
    EXPECT_EQ(frame->backupCommandLine(), "Rar.exe a -wC:\\ ljpd@rzvrozc.dls A:\\d2008 data2008\\*.*");
    EXPECT_EQ(frame->backupQuestion(),
              "|Подготовьте устройство A:\\ для сохранения данных.|Внимание! Все старые данные на диске A:\\ будут "
              "уничтожены!|Данные будут сохранены в архиве d2008.rar");

    store->setDataPath("D:\\ZV\\");
    store->profile().write("Archive", "Backup", "arc.exe -x F:\\");
    // A Backup entry in the profile replaces the default program and its switches, and the data
    // folder gets the data path in front.
    EXPECT_EQ(frame->backupCommandLine(), "arc.exe -x F:\\d2008 D:\\ZV\\data2008\\*.*");
}

TEST_F(MainFrameTest, BackupDeviceMustBeALetterColonBackslash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"B:\\", "B:\\"}, {"z:\\", "Z:\\"}, {"B:", "F:\\"}, {"1:\\", "F:\\"}, {"", "F:\\"}, {"AB:\\", "F:\\"}};
    for (auto [typed, kept] : cases) {
        frame->acceptDevice(typed);
        EXPECT_EQ(ctx.device, kept) << typed;
    }
}

TEST_F(MainFrameTest, ClosingSavesTheContextAndClosesTheTables)
{
    frame->initialise();
    // These values are changed after initialise, so only a write done by close can explain their
    // being read back.
    ctx.xpos = 12;
    ctx.device = "B:\\";
    ctx.nds = 20;
    ctx.baseCurrencyName = "Грн."_cp;
    EXPECT_TRUE(frame->close());
    for (std::string_view label : MainFrame::keptTables())
        EXPECT_FALSE(store->table(label)->isOpen()) << label;

    // A fresh context is filled only from the profile, so it proves that close wrote the values.
    WorkingContext again;
    readContextSettings(store->profile(), again);
    EXPECT_EQ(again.xpos, 12);
    EXPECT_EQ(again.device, "B:\\");
    EXPECT_DOUBLE_EQ(again.nds, 20);
    EXPECT_EQ(again.baseCurrencyName, "Грн."_cp);

    // setNormalValues overrides what was read: xpos 12 becomes 5, and ypos, width, height and nds
    // get fixed values.
    setNormalValues(again);
    EXPECT_EQ((std::tuple{again.xpos, again.ypos, again.width, again.height, again.nds}),
              (std::tuple{5, 5, 190, 270, 18.0}));
}

} // namespace zolvar::app::test

// Batch passes over a real keyed table: resumable in steps, progress, early stop, ranges.

#include "runtime/batch_pass.h"

#include "store/catalogue.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zolvar::runtime {
namespace {

using namespace platform::isam;
using store::NKASSA;

// A fresh keyed table file of 250 records numbered 1 to 250, each with SUMMA_I equal to its
// number. rec is the record buffer the passes below read into.
class BatchPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = (dir / "NKASSA.DAT").string();
        ASSERT_EQ(file.create(path, ""), NoError);
        ASSERT_EQ(file.open(path, ReadWriteShared, ""), NoError);
        ASSERT_EQ(file.stream(), NoError);
        for (int i = 1; i <= 250; ++i) {
            file.clearRecord(&rec);
            rec.NUMBER = i;
            rec.SUMMA_I = i;
            ASSERT_EQ(file.add(&rec), NoError);
        }
        ASSERT_EQ(file.flush(), NoError);
    }

    test::TempDir dir;
    IsamFile file{NKASSA::layout()};
    NKASSA rec{};
};

TEST_F(BatchPassTest, StepsResumeWhereTheyStoppedAndWriteInBatches)
{
    std::vector<int> seen;
    // Walks by key 0 from the first record. The visit doubles SUMMA_I into SUMMA_D and writes the
    // record back, and a false result would end the pass.
    TableWalkPass pass(file, &rec, 0, [&] {
        seen.push_back(rec.NUMBER);
        rec.SUMMA_D = rec.SUMMA_I * 2;
        return file.put(&rec) == NoError;
    });
    ASSERT_EQ(file.stream(), NoError);
    std::vector<int> percents;
    // Steps of 100 over 250 records report 100, 200 and 250 processed, which is 40, 80 and 100
    // percent.
    const BatchProgress end = runPass(pass, 100, [&](const BatchProgress& p) {
        percents.push_back(p.percent());
        // Something else reads the file between two ticks, as a window repaint would.
        IsamFile other(NKASSA::layout());
        NKASSA r{};
        EXPECT_EQ(other.open(file.path(), ReadWriteShared, ""), NoError);
        other.setBefore(0);
        other.next(&r);
        return true;
    });
    ASSERT_EQ(file.flush(), NoError);
    EXPECT_TRUE(end.done);
    EXPECT_EQ(end.processed, 250);
    EXPECT_EQ(percents, (std::vector<int>{40, 80, 100}));
    ASSERT_EQ(seen.size(), 250u);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(seen[i], i + 1);
    file.clearRecord(&rec);
    rec.NUMBER = 250;
    // Record 250, found by key 0, now holds 2 x 250 = 500.
    ASSERT_EQ(file.get(0, &rec), NoError);
    EXPECT_EQ(rec.SUMMA_D, 500);
    // Done is final.
    EXPECT_EQ(pass.step(10).processed, 250);
}

TEST_F(BatchPassTest, AStartAndALimitBoundThePassAndVisitMayStopIt)
{
    NKASSA from{};
    file.clearRecord(&from);
    from.NUMBER = 100;
    int visited = 0;
    TableWalkPass pass(file, &rec, 0, [&] { ++visited; return true; });
    // Starts at NUMBER 100 and stops past 109, ten records. With the total set to 10, four visited
    // records are 40 percent.
    pass.startAt(&from);
    pass.setLimit([&] { return rec.NUMBER <= 109; });
    pass.setTotal(10);
    EXPECT_EQ(pass.step(4).percent(), 40);
    const BatchProgress end = runPass(pass, 4);
    EXPECT_EQ(visited, 10);
    EXPECT_EQ(end.percent(), 100);

    int stopAt = 0;
    // The visit returns false on its third call, which ends the pass as done with no error.
    TableWalkPass stopping(file, &rec, 0, [&] { return ++stopAt < 3; });
    EXPECT_TRUE(stopping.step(50).done);
    EXPECT_EQ(stopAt, 3);
    EXPECT_EQ(stopping.error(), 0);

    // A cancel from the progress callback ends the run at once.
    int cancelled = 0;
    TableWalkPass cancelling(file, &rec, -1, [] { return true; });
    // The callback lets the first step of 10 go on and stops after the second, so 20 records are
    // processed and the pass is not done.
    const BatchProgress p = runPass(cancelling, 10, [&](const BatchProgress&) { return ++cancelled < 2; });
    EXPECT_FALSE(p.done);
    EXPECT_EQ(p.processed, 20);
}

TEST(BatchProgressTest, PercentStaysWithinBounds)
{
    // Percent is 0 while the total is 0 and the pass is not done, and 100 once done. It is capped
    // at 100 and truncated, so 1 of 3 is 33.
    EXPECT_EQ((BatchProgress{5, 0, false}).percent(), 0);
    EXPECT_EQ((BatchProgress{15, 10, false}).percent(), 100); // the file grew meanwhile
    EXPECT_EQ((BatchProgress{0, 0, true}).percent(), 100);
    EXPECT_EQ((BatchProgress{1, 3, false}).percent(), 33);
}

} // namespace
} // namespace zolvar::runtime

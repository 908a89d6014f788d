// Client numbers are SHORT: numbered like the LONG numbers of cards and documents, but their
// number space ends at 32767 and must not wrap round to a negative number.

#include "store/numbering.h"
#include "store_fixture.h"

namespace zolvar::store::test {

TEST_P(EngineStoreTest, ShortClientNumbersStartAtOneAndStopAtTheirEnd)
{
    auto& t = store->open<PRIVAT>();
    const int key = PRIVAT::layout().keyIndex("KEY_NAME_IDX");
    Numbering n(*store, t, key);
    t.clearBuffer();
    t.rec().NAME = "A";
    EXPECT_EQ(n.reserve(), 1);
    EXPECT_EQ(t.rec().NAME_IDX, 1);
    EXPECT_EQ(t.rec().NAME.view(), "A");
    n.keep();

    t.clearBuffer();
    t.rec().NAME_IDX = 32767;
    ASSERT_EQ(t.file().add(t.buffer()), 0);
    sink.script({Button::Cancel});
    t.clearBuffer();
    EXPECT_EQ(n.reserve(), 0);
    EXPECT_EQ(sink.codes(), std::vector<int>{25});
    EXPECT_EQ(t.file().records(), 2);

    // A reserved number is found again and removed.
    t.file().clearRecord(t.buffer());
    Numbering m(*store, t, key);
    PRIVAT last{};
    last.NAME_IDX = 32767;
    ASSERT_EQ(t.file().get(key, &last), 0);
    ASSERT_EQ(t.file().erase(), 0);
    t.clearBuffer();
    EXPECT_EQ(m.reserve(), 2);
    EXPECT_EQ(m.release(), 0);
    EXPECT_EQ(t.file().records(), 1);
}

} // namespace zolvar::store::test

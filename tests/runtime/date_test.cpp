/*
 * Checks the day-count calendar: fixed points of the count, the zero "no date" value and rejected
 * inputs, leap years, a day-by-day round trip over two centuries, month arithmetic, the live clock
 * and times of day in hundredths of a second.
 */
#include "runtime/date.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace zolvar::runtime;

TEST(Date, FixedPointsOfTheDayCount)
{
    // Day 1 is 29 December 1800, so 1 January 1801 is day 4; anything earlier gives 0.
    EXPECT_EQ(makeDate(1801, 1, 1), 4);
    EXPECT_EQ(makeDate(1800, 12, 29), 1);
    EXPECT_EQ(makeDate(1800, 12, 28), 0); // before the first day
    EXPECT_EQ(splitDate(4), (Ymd{1801, 1, 1}));
    EXPECT_EQ(splitDate(1), (Ymd{1800, 12, 29}));
    // 1 January 2004 was a Thursday; the count has 365/366 days a year in between.
    const std::int32_t d = makeDate(2004, 1, 1);
    // Both weekdays agree with the count taken modulo 7 with 0 for Sunday: 74148 % 7 is 4,
    // Thursday.
    EXPECT_EQ(d, 74148);
    EXPECT_EQ(dayOfWeek(d), 4);
    EXPECT_EQ(dayOfWeek(makeDate(2026, 12, 13)), 0); // a Sunday
    EXPECT_EQ(splitDate(lastDate()), (Ymd{9999, 12, 31}));
}

TEST(Date, NoDateAndInvalidDays)
{
    EXPECT_EQ(splitDate(0), Ymd{});
    EXPECT_EQ(splitDate(-5), Ymd{});
    EXPECT_EQ(splitDate(lastDate() + 1), Ymd{});
    EXPECT_EQ(monthOf(0), 0);
    EXPECT_EQ(dayOfWeek(0), -1);
    // Each is rejected with 0: 29 February of a common year, months 0 and 13, 31 April, day 0 and
    // a year past 9999.
    const std::tuple<int, int, int> invalid[] = {{2003, 2, 29}, {2004, 13, 1}, {2004, 0, 1}, {2004, 4, 31}, {2004, 1, 0}, {10000, 1, 1}};
    for (auto [y, m, dd] : invalid)
        EXPECT_EQ(makeDate(y, m, dd), 0) << y << "-" << m << "-" << dd;
}

TEST(Date, LeapYears)
{
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_TRUE(isLeapYear(2004));
    EXPECT_FALSE(isLeapYear(2003));
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(makeDate(1900, 3, 1) - makeDate(1900, 2, 28), 1);
    EXPECT_EQ(makeDate(2000, 3, 1) - makeDate(2000, 2, 28), 2);
}

TEST(Date, RoundTripIsConsecutive)
{
    // Crossing 1900 (common), 2000 (leap) and 2100 (common), each valid day must be exactly one
    // more than the day before.
    std::int32_t expected = makeDate(1899, 1, 1);
    for (int y = 1899; y <= 2101; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int dd = 1; dd <= daysInMonth(y, m); ++dd) {
                const std::int32_t n = makeDate(y, m, dd);
                ASSERT_EQ(n, expected) << y << "-" << m << "-" << dd;
                ASSERT_EQ(splitDate(n), (Ymd{y, m, dd}));
                ++expected;
            }
}

TEST(Date, AddMonthsClampsTheDay)
{
    EXPECT_EQ(addMonths(makeDate(2004, 1, 31), 1), makeDate(2004, 2, 29));
    EXPECT_EQ(addMonths(makeDate(2003, 1, 31), 1), makeDate(2003, 2, 28));
    EXPECT_EQ(addMonths(makeDate(2004, 3, 15), -3), makeDate(2003, 12, 15));
    EXPECT_EQ(addMonths(makeDate(2004, 3, 15), 24), makeDate(2006, 3, 15));
    EXPECT_EQ(addMonths(0, 1), 0);
}

TEST(Date, TodayAndClockAreInRange)
{
    EXPECT_GT(yearOf(today()), 2000);
    const std::int32_t now = clockNow();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, kTicksPerDay);
}

TEST(Time, PartsOfATimeOfDay)
{
    const std::int32_t t = makeTime(9, 5, 7, 42);
    // 9:05:07.42 is (545 * 60 + 7) * 100 + 42 = 3270742, and 23:59:59.99 is tick 8639999, the last
    // of the day.
    EXPECT_EQ(t, ((9 * 60 + 5) * 60 + 7) * 100 + 42);
    EXPECT_EQ(hoursOf(t), 9);
    EXPECT_EQ(minutesOf(t), 5);
    EXPECT_EQ(secondsOf(t), 7);
    EXPECT_EQ(makeTime(24, 0), -1);
    EXPECT_EQ(makeTime(0, 60), -1);
    EXPECT_EQ(makeTime(23, 59, 59, 99), kTicksPerDay - 1);
}

#include "runtime/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zolvar::runtime;

namespace {

struct RoundCase {
    double value;
    double step;
    double expected;
};

} // namespace

TEST(Rounding, HalfAwayFromZeroOnTheShortestDecimalForm)
{
    // Several of these values are stored just below the half (1.005 is 1.00499999999999989...,
    // 2.675 is 2.67499999999999982...); binary arithmetic would round them down.
    const RoundCase cases[] = {
        {68.25, 0.1, 68.3},
        {1.005, 0.01, 1.01},
        {-2.5, 1, -3},
        {2.5, 1, 3},
        {125, 10, 130},
        {124.9, 10, 120},
        {0.285, 0.01, 0.29},
        {1.015, 0.01, 1.02},
        {2.675, 0.01, 2.68},
        {-2.675, 0.01, -2.68},
        {-0.285, 0.01, -0.29},
        {1.00005, 0.0001, 1.0001},
        {0.12344999, 0.0001, 0.1234},
        {18.018, 0.1, 18.0},
        {63.7, 0.1, 63.7},
        {112, 10, 110},
        {999.995, 0.01, 1000.0},
        {0.0049, 0.01, 0.0},
        {0.005, 0.01, 0.01},
        {4.35, 0.1, 4.4},
        {1e15 + 0.5, 1, 1e15 + 1},
        {123456789012.345, 0.01, 123456789012.35},
        {5e-324, 0.01, 0.0},
        {1e300, 10, 1e300},
        {7.0, 100, 0.0},
        {50.0, 100, 100.0},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(roundTo(c.value, c.step), c.expected) << c.value << " to " << c.step;
}

TEST(Rounding, StepsThatAreNotPowersOfTen)
{
    const RoundCase cases[] = {
        {0.15, 0.05, 0.15},  // 0.15 / 0.05 is 2.9999999999999996 in binary
        {0.125, 0.05, 0.15}, // a true half goes away from zero
        {0.12, 0.05, 0.1},
        {-0.125, 0.05, -0.15},
        {7.3, 2.5, 7.5},
        {1.1, 0.25, 1.0},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(roundTo(c.value, c.step), c.expected) << c.value << " to " << c.step;
}

TEST(Rounding, DegenerateStepsAndValuesAreLeftAlone)
{
    EXPECT_EQ(roundTo(18.018, 0), 18.018);
    EXPECT_EQ(roundTo(18.018, -0.1), 18.018);
    EXPECT_EQ(roundTo(18.018, std::nan("")), 18.018);
    EXPECT_TRUE(std::isnan(roundTo(std::nan(""), 0.01)));
    EXPECT_EQ(roundTo(std::numeric_limits<double>::infinity(), 0.01), std::numeric_limits<double>::infinity());
    // The largest real, used elsewhere as "no value", survives a rounding unchanged.
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(roundTo(big, 0.01), big);
    // A negative value that rounds to nothing is plain zero, not minus zero.
    EXPECT_FALSE(std::signbit(roundTo(-0.001, 0.01)));
}

TEST(Rounding, FixedTextHasExactlyTheDecimalsAsked)
{
    EXPECT_EQ(formatFixed(1.005, 2), "1.01");
    EXPECT_EQ(formatFixed(-2.5, 0), "-3");
    EXPECT_EQ(formatFixed(0.5, 2), "0.50");
    EXPECT_EQ(formatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(formatFixed(1234567.0, 3), "1234567.000");
    EXPECT_EQ(formatFixed(1e20, 0), "100000000000000000000");
    EXPECT_EQ(formatFixed(0.000123, 6), "0.000123");
    EXPECT_EQ(formatFixed(std::nan(""), 2), "");
    // The shortest form of 0.1 + 0.2 is 0.30000000000000004, still 0.30 at two places.
    EXPECT_EQ(formatFixed(0.1 + 0.2, 2), "0.30");
}

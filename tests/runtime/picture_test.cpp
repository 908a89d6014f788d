/*
 * Checks the Picture class, which turns numbers, dates, times and text into fixed-width strings
 * according to a short code, and reads typed text back into a number. Each test builds a table of
 * cases and runs every row through a fresh Picture. The text streamed after each expectation names
 * the failing row. A code is a kind letter followed by optional sign and fill marks, a width,
 * decimals and a trailing B. Formatting, parsing, the round trip between them and the compiler
 * that rejects bad codes are each tested on their own.
 */
#include "runtime/picture.h"

#include "runtime/date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace zolvar::runtime;

namespace {

// One formatting row: the picture code, the value to format and the exact text expected, padding
// included.
struct FormatCase {
    const char* picture;
    double value;
    const char* expected;
};

// One parsing row. An empty expected means the typed text must be refused rather than read as
// zero.
struct ParseCase {
    const char* picture;
    const char* typed;
    std::optional<double> expected;
};

} // namespace

TEST(Picture, FormatsNumbers)
{
    // The largest double, like NaN and infinity below, fits no width, and every such row expects
    // '#' across the whole field.
    const double big = std::numeric_limits<double>::max();
    // These rows read the codes as follows. The digits after "_" or the letter give the width and
    // ".n" the decimals. "-" leaves room for a sign, "0" or "*" sets the fill, "`" makes the
    // decimal separator a comma and "v" an implied point. "B" blanks the field when the shown
    // value is zero. For width 5 and -12345, the minus needs a sixth place, so the row expects
    // "#####".
    const FormatCase cases[] = {
        {"@n-_15.2", 1234.5, "        1234.50"},
        {"n-_15.2", -1234.5, "       -1234.50"},
        {"n-_15.2", 0, "           0.00"},
        {"n-_15.2B", 0, "               "},
        {"n-_15.2B", 0.004, "               "}, // shows as zero, so blank
        {"n-_15.2B", -0.004, "               "},
        {"n-_15.2", -0.004, "           0.00"}, // never "-0.00"
        {"n-_15.0B", 1500.5, "           1501"},
        {"n-_12.1", 68.25, "        68.3"},
        {"n-_12.2", 1.005, "        1.01"},
        {"n-_5.0", -2.5, "   -3"},
        {"n-_5.0", 12345, "12345"},
        {"n-_5.0", -12345, "#####"}, // the minus needs a sixth place
        {"n_6.2", 18, " 18.00"},
        {"n_6.2", 1000, "######"},
        {"n_6.2", -5, " -5.00"}, // no "-" in the picture: the minus is shown anyway
        {"n_2", 7, " 7"},
        {"n_5.0B", 0, "     "},
        {"n02", 5, "05"},
        {"n04", 2008, "2008"},
        {"n04", 12345, "####"},
        {"n-02", -5, "-5"},
        {"n-04", -5, "-005"},
        {"n2", 5, " 5"},
        {"N3", 42, " 42"},
        {"n3", 0, "  0"},
        {"n_13", 1234567, "      1234567"},
        {"n_13B", 0, "             "},
        {"n12.3B", 12.3456, "      12.346"},
        {"n-12.2B", 1234567.891, "  1234567.89"}, // no thousands separators
        {"n6.2B", 18, " 18.00"},
        {"n5B", 0, "     "},
        {"n*8.2", 12.5, "***12.50"},
        {"n-_10`2", 12.5, "     12,50"},
        {"n7v2", 12.345, "   1235"},
        {"n-_15.2", big, "###############"},
        {"n-_15.2", std::nan(""), "###############"},
        {"n-_15.2", std::numeric_limits<double>::infinity(), "###############"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Picture(c.picture).format(c.value), c.expected) << c.picture << " " << c.value;
}

TEST(Picture, FormatsDatesTimesAndTexts)
{
    // Date pictures format a day number. Zero and negative days come out as blanks of the field
    // width, which is 10 for d6 and 8 for d5.
    const double jan5 = makeDate(2004, 1, 5);
    const FormatCase cases[] = {
        {"d6", jan5, "05/01/2004"},
        {"@D6", jan5, "05/01/2004"},
        {"d5", jan5, "05/01/04"},
        {"d06.", jan5, "05.01.2004"},
        {"d6-", double(makeDate(2004, 12, 31)), "31-12-2004"},
        {"d2", jan5, "01/05/2004"},
        {"d6", 0, "          "},
        {"d5", -3, "        "},
        {"t1", double(makeTime(9, 5)), "09:05"},
        {"t4", double(makeTime(23, 59, 58, 99)), "23:59:58"},
        {"t1", 0, "00:00"},
        {"t1B", 0, "     "},
        {"t1", kTicksPerDay, "#####"},
        {"s5", 12.5, "12.5 "},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Picture(c.picture).format(c.value), c.expected) << c.picture << " " << c.value;

    // The text overload pads on the right up to the width and cuts longer text. An empty text
    // still yields all thirty places.
    EXPECT_EQ(Picture("s5").format(std::string_view("abc")), "abc  ");
    EXPECT_EQ(Picture("s5").format(std::string_view("abcdefgh")), "abcde");
    EXPECT_EQ(Picture("s30").format(std::string_view("")).size(), 30u);
    // Text given to a number picture is read first, with the comma taken as the decimal point, and
    // then formatted.
    EXPECT_EQ(Picture("n-_8.2").format(std::string_view("12,5")), "   12.50");
}

TEST(Picture, ReadsWhatWasTyped)
{
    // Empty, blank and "-0" input read as zero, and a sign is accepted before or after the digits.
    // Spaced digit groups, exponents and doubled signs are refused. "1.005" comes back rounded to
    // the picture's two decimals. For "n7v2" a typed point is honoured; otherwise the last two
    // digits are decimals, so "1234" gives 12.34. Dates accept separators or packed digits, and
    // impossible days or months are refused.
    const ParseCase cases[] = {
        {"n-_12.2", "  12.5 ", 12.5},
        {"n-_12.2", "12,5", 12.5},
        {"n-_12.2", "-12.5", -12.5},
        {"n-_12.2", "12.5-", -12.5},
        {"n-_12.2", "- 12.5", -12.5},
        {"n-_12.2", "+3", 3},
        {"n-_12.2", ".5", 0.5},
        {"n-_12.2", "5.", 5},
        {"n-_12.2", "1.005", 1.01}, // stored as shown
        {"n-_12.2", "", 0},
        {"n-_12.2", "   ", 0},
        {"n-_12.2", "-0", 0},
        {"n-_12.2", "abc", std::nullopt},
        {"n-_12.2", "12a", std::nullopt},
        {"n-_12.2", "1.2.3", std::nullopt},
        {"n-_12.2", "1 000", std::nullopt},
        {"n-_12.2", "-", std::nullopt},
        {"n-_12.2", "1e5", std::nullopt},
        {"n-_12.2", "--5", std::nullopt},
        {"n_6.2", "1000", std::nullopt}, // does not fit the entry
        {"n7v2", "1234", 12.34},
        {"n7v2", "12.5", 12.5},
        {"n*8.2", "****12.50", 12.5},
        {"n02", "05", 5},
        {"d6", "05/01/2004", makeDate(2004, 1, 5)},
        {"d6", "5.1.2004", makeDate(2004, 1, 5)},
        {"d06.", "05.01.04", makeDate(2004, 1, 5)},
        {"d5", "31-12-95", makeDate(1995, 12, 31)},
        {"d6", "05012004", makeDate(2004, 1, 5)},
        {"d6", "050104", makeDate(2004, 1, 5)},
        {"d2", "01/05/2004", makeDate(2004, 1, 5)},
        {"d6", "", 0},
        {"d6", "31.02.2004", std::nullopt},
        {"d6", "5.13.2004", std::nullopt},
        {"d6", "5.1.204", std::nullopt},
        {"d6", "завтра", std::nullopt},
        {"t1", "9:05", makeTime(9, 5)},
        {"t1", "09.05", makeTime(9, 5)},
        {"t1", "905", makeTime(9, 5)},
        {"t1", "9", makeTime(9, 0)},
        {"t4", "23:59:58", makeTime(23, 59, 58)},
        {"t1", "24:00", std::nullopt},
        {"t1", "9:60", std::nullopt},
        {"s30", "12", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        const std::optional<double> got = Picture(c.picture).parse(c.typed);
        EXPECT_EQ(got, c.expected) << c.picture << " '" << c.typed << "'";
        // Negative zero compares equal to 0 and so passes the EXPECT_EQ above; only the sign bit
        // tells it apart.
        if (got && *got == 0) {
            EXPECT_FALSE(std::signbit(*got)) << c.typed; // never minus zero
        }
    }
}

TEST(Picture, DayAndMonthAloneMeanThisYear)
{
    // Only day and month are typed, and the expected year is computed from today() at run time.
    const std::optional<double> d = Picture("d6").parse("5.1");
    ASSERT_TRUE(d);
    EXPECT_EQ(splitDate(static_cast<std::int32_t>(*d)), (Ymd{yearOf(today()), 1, 5}));
}

TEST(Picture, FormatThenParseGivesTheValueBack)
{
    // Every value has at most two decimals, so two-decimal pictures show them exactly and parse
    // must return the same double. The zero-fill and star-fill pictures make parse skip the fill,
    // including around negative values.
    const double values[] = {0, 1.5, -1.5, 1234.56, -0.01, 99999.99};
    for (const char* code : {"n-_12.2", "n-_10`2", "n-012.2", "n*12.2"}) {
        const Picture p(code);
        for (double v : values)
            EXPECT_EQ(p.parse(p.format(v)), v) << code << " " << v;
    }
    const Picture d("d6");
    // Day numbers from a small one up to lastDate(), the top of the date range, must survive d6
    // formatting and parsing.
    for (std::int32_t day : {4, 74148, lastDate()})
        EXPECT_EQ(d.parse(d.format(day)), day);
}

TEST(Picture, CompilesCodesAndRejectsOthers)
{
    // code() drops the leading "@", and the accessors expose what was read from the code. The
    // widths for d6 and d5 are those of the full day, month and year text.
    const Picture p("@n-_14.3B");
    EXPECT_EQ(p.code(), "n-_14.3B");
    EXPECT_EQ(p.kind(), Picture::Kind::Number);
    EXPECT_EQ(p.width(), 14);
    EXPECT_EQ(p.decimals(), 3);
    EXPECT_TRUE(p.hasSign());
    EXPECT_TRUE(p.blankWhenZero());
    EXPECT_EQ(p.decimalSeparator(), '.');
    EXPECT_EQ(Picture("n-_12`2").decimalSeparator(), ',');
    EXPECT_EQ(Picture("n02").fill(), Picture::Fill::Zero);
    EXPECT_EQ(Picture("d6").kind(), Picture::Kind::Date);
    EXPECT_EQ(Picture("d6").width(), 10);
    EXPECT_EQ(Picture("d5").width(), 8);
    EXPECT_EQ(Picture("t1").kind(), Picture::Kind::Time);
    EXPECT_EQ(Picture("s30").kind(), Picture::Kind::String);
    EXPECT_EQ(Picture("s30").width(), 30);

    // Each bad code must fail both ways: compile returns an empty result and the constructor
    // throws std::invalid_argument. The list covers missing widths, trailing junk, unknown letters
    // or styles, a zero width, an oversized width and too many decimals.
    for (const char* bad : {"", "@", "n", "n-", "n_", "n0", "n12.", "n12.2X", "x12", "d3", "d", "d6?", "t2",
                            "s", "s0", "n-_99999999999.2", "n12.99"}) {
        EXPECT_FALSE(Picture::compile(bad)) << bad;
        EXPECT_THROW(Picture{bad}, std::invalid_argument) << bad;
    }
    // formatPicture compiles a code and formats with it in a single call.
    EXPECT_EQ(formatPicture(2008, "n04"), "2008");
}

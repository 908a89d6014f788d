/*
 * Checks conversion between UTF-8 and the single-byte code page, Cyrillic case mapping, and the
 * fixed-width string that pads and cuts its text.
 */
#include "platform/codepage.h"
#include "runtime/fixed_string.h"

#include <gtest/gtest.h>

using namespace zolvar;
namespace cp = zolvar::platform::cp1251;

TEST(Codepage, RoundTripsEveryByte)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // Each byte value from 1 to 255 must survive conversion to UTF-8 and back.
    EXPECT_EQ(cp::fromUtf8(cp::toUtf8(all)), all);
}

TEST(Codepage, CyrillicCaseIncludingYo)
{
    EXPECT_EQ(cp::toUtf8(cp::upper(cp::fromUtf8("ёлка Товар abc"))), "ЁЛКА ТОВАР ABC");
    EXPECT_EQ(cp::toUtf8(cp::lower(cp::fromUtf8("ЁЛКА ЇЖАК ІЄҐ"))), "ёлка їжак ієґ");
}

TEST(Codepage, UnmappableAndMalformedBecomeQuestionMarks)
{
    EXPECT_EQ(cp::fromUtf8("a\xE4\xB8\x80" "b"), "a?b");     // CJK ideograph
    EXPECT_EQ(cp::fromUtf8("\xF0\x9F\x98\x80"), "?");          // emoji
    // A lead byte with no continuation byte yields one '?'.
    EXPECT_EQ(cp::fromUtf8("x\xC3"), "x?");                    // truncated sequence
    EXPECT_EQ(cp::fromUtf8("\xFF\xFE"), "??");                 // not UTF-8 at all
}

TEST(FixedString, CutsPadsAndComparesWithoutTrailingBlanks)
{
    runtime::FixedString<5> s;
    EXPECT_EQ(s.raw(), "     ");
    s.setUtf8("ТОВАРЫ");
    // Six letters into width 5 keep the first five.
    EXPECT_EQ(s.utf8(), "ТОВАР");
    s = "ab";
    EXPECT_EQ(s.raw(), "ab   ");
    // Trailing blanks are ignored, so "ab  " equals the stored "ab   ".
    EXPECT_TRUE(s == "ab  ");
    EXPECT_EQ(s.view(), "ab");
}

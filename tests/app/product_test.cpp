// The build date "О программе" shows: dd.mm.yyyy from the compiler's English date.

#include "app/product.h"

#include <gtest/gtest.h>

#include <regex>

namespace zolvar::app::test {

TEST(BuildDate, CompilerDateBecomesDayMonthYear)
{
    struct Case {
        const char* compiler;
        const char* shown;
    };
    for (const Case& c : {Case{"Dec 12 2026", "12.12.2026"}, Case{"Jan  2 2027", "02.01.2027"},
                          Case{"Sep 30 2026", "30.09.2026"},
                          // Not a compiler date: shown as it is rather than garbled.
                          Case{"12.12.2026", "12.12.2026"}, Case{"Foo 12 2026", "Foo 12 2026"}})
        EXPECT_EQ(buildDateFrom(c.compiler), c.shown) << c.compiler;
    EXPECT_TRUE(std::regex_match(buildDate(), std::regex(R"(\d\d\.\d\d\.\d{4})"))) << buildDate();
}

} // namespace zolvar::app::test

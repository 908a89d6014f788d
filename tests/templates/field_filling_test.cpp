/*
 * Checks how fields in report template lines are filled. A field starts at "@", its name runs up
 * to the first "#", and the whole field (name plus the run of "#") sets the width the looked-up
 * value is written into. The fill helper converts each test line to the template code page, runs
 * fillPlaceholders with a lookup that reads a map, and converts the result back, so every case can
 * be written in UTF-8. Other tests check the values left in TemplateTotals, the limit on the "#"
 * run, and how frame characters are replaced for the two fonts.
 */
#include "templates/field_filling.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <map>

namespace zolvar::templates {
namespace {

using platform::cp1251::fromUtf8;
using platform::cp1251::toUtf8;

/** Fill a UTF-8 line from a table of UTF-8 values; names not in the table echo themselves. */
std::string fill(const std::string& line, const std::map<std::string, std::string>& values,
                 TemplateTotals* totals = nullptr)
{
    // The caller may pass no totals. In that case a local one takes the counts, so the lookup
    // always gets a valid reference.
    TemplateTotals local;
    TemplateTotals& t = totals ? *totals : local;
    // fillPlaceholders works on template bytes, so the UTF-8 line is converted first and the
    // result is converted back at the end.
    std::string cp = fromUtf8(line);
    fillPlaceholders(cp, t, [&](std::string_view name, TemplateTotals&) {
        // The lookup receives each field name in template bytes, but the map keys are UTF-8. A
        // name missing from the map comes back as itself with the flag true, and the cases show
        // such a field filled with blanks.
        const auto it = values.find(toUtf8(name));
        if (it == values.end())
            return FieldValue{std::string(name), true};
        return FieldValue{fromUtf8(it->second), false};
    });
    return toUtf8(cp);
}

// One row of the table: a label for SCOPED_TRACE, the UTF-8 line, the name-to-value map and the
// expected UTF-8 result.
struct FillCase {
    const char* what;
    const char* line;
    std::map<std::string, std::string> values;
    const char* expected;
};

TEST(FillPlaceholders, TableOfFields)
{
    // Widths count the name as well as the "#" run. For example, "@-СУММА#######" is 7 + 7 = 14
    // characters, so the 7-character figure 1234.50 ends at the field's end after 7 blanks.
    const FillCase cases[] = {
        {"14-character sum field: Shift 3, seven blanks then the figure",
         "|@-СУММА#######|",
         {{"@-СУММА", "@        1234.50"}},
         "|       1234.50|"},
        {"narrow field loses the leading digits", "[@С#]", {{"@С", "@12345"}}, "[ 45]"},
        {"text cut at the field width", "@КЛИЕНТ##|", {{"@КЛИЕНТ", "Иванов Петр Сидорович"}}, "Иванов Пе|"},
        {"short text padded with blanks", "@КЛИЕНТ######|", {{"@КЛИЕНТ", "ООО"}}, "ООО          |"},
        {"unknown 11-character name with 3 #: offset 12, blanks", "<@НЕИЗВЕСТНО###>", {}, "<              >"},
        {"number narrower than its field ends at the field's end",
         "<@-СУММА###########>",
         {{"@-СУММА", "@        1234.50"}},
         "<           1234.50>"},
        {"number exactly one shorter than the field",
         "<@-СУММА##########>",
         {{"@-СУММА", "@        1234.50"}},
         "<          1234.50>"},
        {"@ without # stays", "e-mail: a@b.ru", {}, "e-mail: a@b.ru"},
        {"two fields on a line, left to right",
         "@-Ч## @-М##",
         {{"@-Ч", "05 "}, {"@-М", "01 "}},
         "05    01   "},
        {"name ends at the first #, trailing blanks removed",
         "@КЛИЕНТ  ###",
         {{"@КЛИЕНТ", "Петров"}},
         "Петров    ##"},
        {"data containing @ and # is not read as a field",
         "@КЛИЕНТ######## @С##",
         {{"@КЛИЕНТ", "a@b #1"}, {"@С", "@7"}},
         "a@b #1             7"},
    };
    for (const FillCase& c : cases) {
        // All rows share one EXPECT, so the trace names the row that failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fill(c.line, c.values), c.expected);
    }
}

TEST(FillPlaceholders, KeepsWidthShiftAndPositionsInTheTotals)
{
    // The same totals object is used for both fills, and the second fill leaves its own Shift of
    // 12 in it.
    TemplateTotals t;
    EXPECT_EQ(fill("ab@-СУММА#######", {{"@-СУММА", "@        1234.50"}}, &t), "ab       1234.50");
    EXPECT_EQ(t.FieldWidth, 14);
    EXPECT_EQ(t.Shift, 3);
    // "@" follows the two characters "ab", so AtPos 3 is its one-based column.
    EXPECT_EQ(t.AtPos, 3);

    fill("<@НЕИЗВЕСТНО###>", {}, &t);
    EXPECT_EQ(t.Shift, 12);
}

TEST(FillPlaceholders, HashRunCountsAtMost161)
{
    // "@" followed by 200 "#": the field is 1 + 161 wide, the 39 "#" after it stay.
    std::string line = "@" + std::string(200, '#');
    TemplateTotals t;
    // The lookup ignores the name and returns the single character "X", so the whole width after
    // it is blanks.
    fillPlaceholders(line, t, [](std::string_view, TemplateTotals&) { return FieldValue{"X", false}; });
    EXPECT_EQ(t.FieldWidth, 162);
    EXPECT_EQ(line, "X" + std::string(161, ' ') + std::string(39, '#'));
}

TEST(CleanForFont, FrameCharactersWithCourierAndWithTheReportFont)
{
    // Both runs start from the same bytes. With true, every frame byte becomes "-" or "|"; with
    // false, only the sixth byte is replaced.
    const std::string frame = "\x8A\x94\x92\xAF\x95\x90\x91\x89\xA7\xA3\x93\xA4x";
    std::string courier = frame;
    cleanForFont(courier, true);
    EXPECT_EQ(courier, "---------|||x");
    std::string report = frame;
    cleanForFont(report, false);
    EXPECT_EQ(report, "\x8A\x94\x92\xAF\x95|\x91\x89\xA7\xA3\x93\xA4x");
}

TEST(ReportFont, BoxDrawingRoundTripsThroughTheTemplateBytes)
{
    // The size check of 23 shows that each box-drawing and Cyrillic character becomes one byte,
    // and reportFontToUtf8 must give back exactly the text that went in.
    const std::string utf8 = "┌──┬──┐ Итого │ ├┼┤ └┴┘";
    const std::string bytes = utf8ToReportFont(utf8);
    EXPECT_EQ(bytes.size(), 23u); // one byte per character
    EXPECT_EQ(reportFontToUtf8(bytes), utf8);
    std::string clean = bytes;
    // Cleaning for Courier turns the box characters into "-" and "|" while the letters and blanks
    // stay.
    cleanForFont(clean, true);
    EXPECT_EQ(toUtf8(clean), "------- Итого | |-| ---");
}

} // namespace
} // namespace zolvar::templates

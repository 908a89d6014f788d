// Text files: the same lines whatever the file's code page, lines cut at 255 characters without
// losing the next one, binary bytes passed through, and an export file that is replaced whole
// or not at all.

#include "platform/codepage.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zolvar::platform;
using cp1251::operator""_cp;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> readAll(const fs::path& p, TextEncoding* encoding = nullptr)
{
    TextFileReader r;
    EXPECT_EQ(r.open(p), 0) << r.errorText();
    if (encoding)
        *encoding = r.encoding();
    std::vector<std::string> lines;
    std::string line;
    while (r.next(line))
        lines.push_back(line);
    return lines;
}

TEST(TextFile, TheSameLinesFromWindows1251AndFromUtf8WithAndWithoutItsMark)
{
    zolvar::test::TempDir dir;
    const std::string utf8 = "Сахар;45,50\r\nобувь;;\nЁлка «Зима»;12\n";
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
    };
    const Case cases[] = {
        {"cp1251", cp1251::fromUtf8(utf8), TextEncoding::Cp1251},
        {"utf8", utf8, TextEncoding::Utf8},
        {"bom", "\xEF\xBB\xBF" + utf8, TextEncoding::Utf8Bom},
    };
    for (const Case& c : cases) {
        zolvar::test::writeFile(dir.path() / c.name, c.bytes);
        TextEncoding enc{};
        const auto lines = readAll(dir.path() / c.name, &enc);
        EXPECT_EQ(enc, c.encoding) << c.name;
        EXPECT_EQ(lines, (std::vector<std::string>{"Сахар;45,50"_cp, "обувь;;"_cp, "Ёлка «Зима»;12"_cp})) << c.name;
    }
    // Plain ASCII is read as it is; a character the code page lacks becomes "?".
    zolvar::test::writeFile(dir.path() / "other", "abc\nЧай 中 😀\n");
    EXPECT_EQ(readAll(dir.path() / "other"), (std::vector<std::string>{"abc", "Чай ? ?"_cp}));
}

TEST(TextFile, LongLinesAreCutAt255CharactersAndTheNextLineIsKept)
{
    zolvar::test::TempDir dir;
    const std::string longAscii(10000, 'a');
    std::string longCyrillic;
    for (int i = 0; i < 300; ++i)
        longCyrillic += "ж";
    // 255 characters exactly, then CR LF: not cut, and the CR is not part of the line.
    const std::string exact(255, 'b');
    zolvar::test::writeFile(dir.path() / "long.txt", longAscii + "\nnext\r\n" + exact + "\r\nend");
    TextFileReader r;
    ASSERT_EQ(r.open(dir.path() / "long.txt"), 0);
    std::string line;
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, std::string(255, 'a'));
    EXPECT_TRUE(r.lineWasCut());
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(r.lineWasCut());
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, exact);
    EXPECT_FALSE(r.lineWasCut());
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "end"); // the last line without a line end
    EXPECT_EQ(r.lineNumber(), 4);
    EXPECT_FALSE(r.next(line));

    // In a UTF-8 file characters are counted, not bytes.
    zolvar::test::writeFile(dir.path() / "utf8.txt", longCyrillic + "\nдалее\n");
    const auto lines = readAll(dir.path() / "utf8.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, "ж"_cp[0]));
    EXPECT_EQ(lines[1], "далее"_cp);
}

TEST(TextFile, BinaryBytesPassThroughAndMakeTheFileWindows1251)
{
    zolvar::test::TempDir dir;
    // A NUL, a stray CR inside a line and bytes that are no UTF-8.
    const std::string bytes = std::string("a\0b;1\n", 6) + "x\ry\n" + "\xFF\xFE\x80\n";
    zolvar::test::writeFile(dir.path() / "bin", bytes);
    TextEncoding enc{};
    const auto lines = readAll(dir.path() / "bin", &enc);
    EXPECT_EQ(enc, TextEncoding::Cp1251);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("a\0b;1", 5), "x\ry", "\xFF\xFE\x80"}));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong "/"
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_TRUE(isValidUtf8("Ж€"));
}

TEST(TextFile, OpenErrorsAreDriverCodes)
{
    zolvar::test::TempDir dir;
    TextFileReader r;
    EXPECT_EQ(r.open(dir.path() / "missing.csv"), 2);
    EXPECT_FALSE(r.errorText().empty());
    EXPECT_EQ(r.open(dir.path()), 5); // a directory
    std::string line;
    EXPECT_FALSE(r.next(line));
    zolvar::test::writeFile(dir.path() / "empty", "");
    EXPECT_TRUE(readAll(dir.path() / "empty").empty());
}

TEST(TextFile, TheWriterReplacesTheFileOnlyWhenComplete)
{
    zolvar::test::TempDir dir;
    const fs::path target = dir.path() / "ASSORT.CSV";
    zolvar::test::writeFile(target, "old\r\n");
    {
        TextFileWriter w;
        ASSERT_EQ(w.create(target), 0);
        EXPECT_TRUE(w.writeLine("Наименование,Код товара"_cp));
        // Not committed: the old file stays and no temporary file is left behind.
    }
    EXPECT_EQ(zolvar::test::readFile(target), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

    TextFileWriter w;
    ASSERT_EQ(w.create(target), 0);
    w.writeLine("a,1");
    w.writeLine("");
    ASSERT_EQ(w.commit(), 0);
    EXPECT_EQ(zolvar::test::readFile(target), "a,1\r\n\r\n");

    EXPECT_NE(TextFileWriter{}.create(dir.path() / "no-such-dir" / "x.csv"), 0);
    if (::geteuid() != 0) {
        ::chmod(dir.path().c_str(), 0500);
        TextFileWriter ro;
        EXPECT_EQ(ro.create(target), 5);
        EXPECT_FALSE(ro.errorText().empty());
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(zolvar::test::readFile(target), "a,1\r\n\r\n");
    }
}

} // namespace

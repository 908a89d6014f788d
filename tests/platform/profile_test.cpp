/*
 * Tests Profile, which reads and edits INI-style settings files. Reads fall back to the given
 * default and never create the file. Section and key names match without regard to letter case,
 * Cyrillic included, and so does the file's own name. A write changes or adds one line and keeps
 * every other byte, and refuses names and values that would break the file. On failure it leaves
 * the old file and no temporary behind. A Batch holds writes until commit, then applies them to
 * the file as it stands.
 */
#include "platform/profile.h"

#include "platform/codepage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <iterator>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zolvar;
using platform::Profile;
using platform::cp1251::operator""_cp;
using test::readFile;
using test::TempDir;
using test::writeFile;

namespace fs = std::filesystem;
using namespace std::string_literals;

// Reading a missing file returns each default and contains() stays false. The directory is checked
// afterwards to prove no read made the file.
TEST(Profile, MissingFileGivesDefaultsAndIsNotCreatedByReading)
{
    TempDir dir;
    const Profile p(dir / "ZOLVAR.INI");
    EXPECT_EQ(p.read("Path", "DATAPATH", ""), "");
    EXPECT_EQ(p.read("Other", "DEV", "A:\\"), "A:\\");
    EXPECT_EQ(p.readInt("Other", "Width", 190), 190);
    EXPECT_FALSE(p.contains("Other", "Width"));
    EXPECT_FALSE(fs::exists(dir / "ZOLVAR.INI"));
}

TEST(Profile, ReadsAGarbledFile)
{
    TempDir dir;
    std::string junk = "\x01\x02\xFF\xFE binary junk\0\0 more\r\n"s;
    junk += "Key=before any section\r\n"
            "[Other]\r\n"
            "a line without equals sign\r\n"
            "; Width=1\r\n"
            "  width =  210  \r\n"
            "=no key\r\n"
            "[ other ]\r\n"
            "Width=999\r\n"
            "Height=300\r\n"
            "[Broken\r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Empty=\r\n"
            "[Path]\n"
            "DATAPATH=C:\\ZOLVAR\\";
    writeFile(dir / "ZOLVAR.INI", junk);
    const Profile p(dir / "ZOLVAR.INI");
    // Key and value are both trimmed, so "  width =  210  " gives 210. The header "[ other ]"
    // trims to the same section, whose later Width=999 loses.
    EXPECT_EQ(p.readInt("OTHER", "WIDTH", 190), 210); // first occurrence wins, comment skipped
    EXPECT_EQ(p.readInt("Other", "Height", 270), 300); // found in the repeated section
    EXPECT_EQ(p.read("", "Key", "d"), "d");              // lines before any section belong to none
    // The unclosed "[Broken" header still opens a section named Broken. Surrounding double quotes
    // are stripped while the spaces inside them stay.
    EXPECT_EQ(p.read("Broken", "Quoted", ""), "  spaced  ");
    EXPECT_EQ(p.read("Broken", "Empty", "x"), "");
    EXPECT_TRUE(p.contains("Broken", "Empty"));
    EXPECT_EQ(p.readInt("Broken", "Empty", 7), 7); // an empty number is the default
    // The [Path] line ends in a bare LF and DATAPATH has no line end at all; both are still read.
    EXPECT_EQ(p.read("path", "datapath", ""), "C:\\ZOLVAR\\");
}

TEST(Profile, NumbersAreReadTheWindowsWay)
{
    TempDir dir;
    writeFile(dir / "z.ini", "[N]\nA=12abc\nB=abc\nC= -7 \nD=+5\nE=99999999999999999999999\nF=-\nG=-99999999999999999999999\n");
    const Profile p(dir / "z.ini");
    // Leading digits are taken and the rest ignored: "12abc" is 12, and "abc" and a lone "-" are
    // 0. " -7 " trims to -7, and the 23-digit values clamp to LONG_MAX and LONG_MIN.
    EXPECT_EQ(p.readInt("N", "A", 1), 12);
    EXPECT_EQ(p.readInt("N", "B", 1), 0);
    EXPECT_EQ(p.readInt("N", "C", 1), -7);
    EXPECT_EQ(p.readInt("N", "D", 1), 5);
    EXPECT_EQ(p.readInt("N", "E", 1), LONG_MAX);
    EXPECT_EQ(p.readInt("N", "G", 1), LONG_MIN);
    EXPECT_EQ(p.readInt("N", "F", 1), 0);
    EXPECT_EQ(p.readInt("N", "Missing", 42), 42);
}

TEST(Profile, WriteReplacesOneLineAndKeepsEveryOtherByte)
{
    TempDir dir;
    const std::string before = "; settings of the shop\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "  Width = 190\r\n"
                               "odd line\r\n"
                               "\r\n"
                               "[Unknown]\r\n"
                               "x=\xC0\xC1\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "Width=5\r\n";
    writeFile(dir / "ZOLVAR.INI", before);
    Profile p(dir / "ZOLVAR.INI");

    ASSERT_TRUE(p.write("other", "WIDTH", "200"));
    std::string expected = before;
    // The 13 bytes "  Width = 190" become "  Width =200": the indent and the key's spelling before
    // '=' are kept and only the value is replaced. The second section's Width=5 is untouched.
    expected.replace(expected.find("  Width = 190"), 13, "  Width =200");
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), expected);

    // A new key goes after the section's last line, before the blank separator line.
    ASSERT_TRUE(p.write("Other", "Height", "270"));
    // 10 is the length of "odd line\r\n", the section's last non-blank line. Height therefore
    // lands before the blank separator and ends in CR LF like the file's lines.
    expected.insert(expected.find("odd line\r\n") + 10, "Height=270\r\n");
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), expected);

    // A new section is appended after a blank line, with the file's own line ending.
    ASSERT_TRUE(p.write("MainMenu", "XPosit", "10"));
    expected += "\r\n[MainMenu]\r\nXPosit=10\r\n";
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), expected);
    EXPECT_EQ(p.readInt("Other", "Width", 0), 200);
}

TEST(Profile, CreatesTheFileAndEndsAnUnterminatedLastLine)
{
    TempDir dir;
    Profile fresh(dir / "ZOLVAR.INI");
    ASSERT_TRUE(fresh.write("Other", "WRITETEST", "1"));
    // A file made from nothing gets bare LF line ends.
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), "[Other]\nWRITETEST=1\n");

    writeFile(dir / "b.ini", "[A]\nk=1");
    Profile p(dir / "b.ini");
    ASSERT_TRUE(p.write("A", "m", "2"));
    // The unterminated "k=1" is ended with an LF before the new key, so the two are not joined on
    // one line.
    EXPECT_EQ(readFile(dir / "b.ini"), "[A]\nk=1\nm=2\n");
}

TEST(Profile, ValuesRoundTrip)
{
    TempDir dir;
    Profile p(dir / "ZOLVAR.INI");
    const std::string cyrillic = "Фирма Рога&Рога"_cp;
    // Each value starts with, ends with or holds something the format gives meaning to (spaces,
    // quotes, '=', ';', brackets). Each must read back exactly as written.
    const std::string values[] = {cyrillic, "Руб."_cp, "", " leading", "trailing ", "\"quoted\"", "'q'", "a=b=c",
                                  "; not a comment", "[not a section]", "Rar.exe a -wC:\\ ljpd@rzvrozc.dls "};
    int i = 0;
    for (const std::string& v : values)
        ASSERT_TRUE(p.write("Import", "K" + std::to_string(i++), v)) << v;
    i = 0;
    for (const std::string& v : values)
        EXPECT_EQ(p.read("Import", "K" + std::to_string(i++), "default"), v);
    // Cyrillic names match without regard to case, and the file holds Windows-1251 bytes.
    ASSERT_TRUE(p.write("Группа"_cp, "Ключ"_cp, cyrillic));
    EXPECT_EQ(p.read("ГРУППА"_cp, "ключ"_cp, ""), cyrillic);
    EXPECT_NE(readFile(dir / "ZOLVAR.INI").find("[\xC3\xF0\xF3\xEF\xEF\xE0]"), std::string::npos);
}

TEST(Profile, RefusesNamesAndValuesThatWouldBreakTheFile)
{
    TempDir dir;
    Profile p(dir / "ZOLVAR.INI");
    ASSERT_TRUE(p.write("Path", "DATAPATH", "C:\\"));
    const std::string before = readFile(dir / "ZOLVAR.INI");
    // A line break in a value could smuggle in a new section, and '=', '[', ';', a blank key, ']'
    // in a section or an empty section would be misread. Each is refused, and the unchanged file
    // proves nothing was written.
    EXPECT_FALSE(p.write("Path", "DATAPATH", "x\n[Path]\nDATAPATH=D:\\"));
    EXPECT_FALSE(p.write("Path", "DATAPATH", "x\ry"));
    EXPECT_FALSE(p.write("Path", "A=B", "1"));
    EXPECT_FALSE(p.write("Path", "[A", "1"));
    EXPECT_FALSE(p.write("Path", ";A", "1"));
    EXPECT_FALSE(p.write("Path", " ", "1"));
    EXPECT_FALSE(p.write("Pa]th", "A", "1"));
    EXPECT_FALSE(p.write("", "A", "1"));
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), before);
}

TEST(Profile, FindsTheFileWhateverTheLetterCase)
{
    TempDir dir;
    writeFile(dir / "ZOLVAR.INI", "[Other]\nLanguage=2\n");
    Profile p(dir / "zolvar.INI");
    // The name is matched to the existing file without regard to case, and the write replaces that
    // file instead of making a second one. With no match the path stays as given.
    EXPECT_EQ(p.filePath(), dir / "ZOLVAR.INI");
    EXPECT_EQ(p.readInt("Other", "Language", 1), 2);
    ASSERT_TRUE(p.write("Other", "Language", "1"));
    EXPECT_FALSE(fs::exists(dir / "zolvar.INI"));
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), "[Other]\nLanguage=1\n");

    Profile other(dir / "new.ini");
    EXPECT_EQ(other.filePath(), dir / "new.ini");
}

TEST(Profile, UnwritableDirectoryKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    TempDir dir;
    const fs::path sub = dir / "ro";
    fs::create_directory(sub);
    writeFile(sub / "ZOLVAR.INI", "[Other]\nDEV=A:\\\n");
    ::chmod(sub.c_str(), 0555);
    // Mode 0555 keeps the file readable but forbids new entries in the directory, so the write
    // fails. The entry count of 1 shows no temporary was left.
    Profile p(sub / "ZOLVAR.INI");
    EXPECT_FALSE(p.write("Other", "DEV", "B:\\"));
    EXPECT_EQ(p.read("Other", "DEV", ""), "A:\\");
    EXPECT_EQ(std::distance(fs::directory_iterator(sub), fs::directory_iterator()), 1); // no temporary left
    ::chmod(sub.c_str(), 0755);
}

TEST(Profile, AFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    // A missing directory and a path through a regular file both make the write fail.
    Profile missingDir(dir / "no" / "such" / "ZOLVAR.INI");
    EXPECT_FALSE(missingDir.write("Other", "DEV", "B:\\"));
    writeFile(dir / "plain", "");
    Profile underAFile(dir / "plain" / "ZOLVAR.INI");
    EXPECT_FALSE(underAFile.write("Other", "DEV", "B:\\"));

    // A full disk, as far as this process can tell: writes past 64 bytes fail.
    const std::string before = "[Other]\nDEV=A:\\\n";
    writeFile(dir / "ZOLVAR.INI", before);
    Profile p(dir / "ZOLVAR.INI");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which would end the process. Ignoring it turns
    // the oversize write into an error the Profile sees.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool written = p.write("Other", "DEV", std::string(200, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // Checked only after the limit and handler are restored, so no assertion runs under them.
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), before);
    // The two entries are ZOLVAR.INI and "plain"; the failed writes made nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2); // no temporary left
}

TEST(Profile, AnUnreadableFileIsNeverReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads anything";
    TempDir dir;
    writeFile(dir / "ZOLVAR.INI", "[Other]\nDEV=A:\\\nWidth=190\n");
    ::chmod((dir / "ZOLVAR.INI").c_str(), 0200);
    // Mode 0200 makes the file write-only. Since the old contents cannot be read, the write is
    // refused rather than replacing them with the new key alone.
    Profile p(dir / "ZOLVAR.INI");
    EXPECT_FALSE(p.write("Other", "DEV", "B:\\"));
    ::chmod((dir / "ZOLVAR.INI").c_str(), 0644);
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), "[Other]\nDEV=A:\\\nWidth=190\n");
}

TEST(Profile, SeesChangesMadeByOthersBetweenCalls)
{
    TempDir dir;
    Profile p(dir / "ZOLVAR.INI");
    ASSERT_TRUE(p.write("Other", "NDS", "18"));
    // Another writer replaces the file between calls. The read sees its value, and the next write
    // merges into those contents rather than the earlier ones.
    writeFile(dir / "ZOLVAR.INI", "[Other]\nNDS=20\nCTORG=1.5\n");
    EXPECT_EQ(p.readInt("Other", "NDS", 0), 20);
    ASSERT_TRUE(p.write("Other", "COPT", "1.4"));
    EXPECT_EQ(readFile(dir / "ZOLVAR.INI"), "[Other]\nNDS=20\nCTORG=1.5\nCOPT=1.4\n");
}

TEST(Profile, BatchOverAMissingFileCreatesItWithEveryKey)
{
    TempDir dir;
    const fs::path file = dir / "ZOLVAR.INI";
    Profile p(file);
    {
        // Over a missing file, commit creates it with one [FileNames] section holding the keys in
        // write order.
        Profile::Batch batch(p);
        ASSERT_TRUE(p.write("FileNames", "ASSORT", "DATA2008\\ASSORT.DAT"));
        ASSERT_TRUE(p.write("FileNames", "VINAP", "DATA2008\\VINAP.DAT"));
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(readFile(file), "[FileNames]\nASSORT=DATA2008\\ASSORT.DAT\nVINAP=DATA2008\\VINAP.DAT\n");
}

TEST(Profile, BatchWritesOnceAndKeepsOutsideChanges)
{
    TempDir dir;
    const fs::path file = dir / "ZOLVAR.INI";
    writeFile(file, "[FileNames]\nASSORT=old\n");
    Profile p(file);
    {
        Profile::Batch batch(p);
        ASSERT_TRUE(p.write("FileNames", "ASSORT", "C:\\DATA2008\\ASSORT.DAT"));
        {
            // Ending the inner Batch writes nothing; only the outer commit does.
            Profile::Batch inner(p);
            ASSERT_TRUE(p.write("FileNames", "VINAP", "C:\\DATA2008\\VINAP.DAT"));
        }
        EXPECT_EQ(readFile(file), "[FileNames]\nASSORT=old\n"); // nothing written yet
        EXPECT_EQ(p.read("FileNames", "VINAP", ""), "C:\\DATA2008\\VINAP.DAT");
        // Someone edits the file meanwhile; the batch keeps that edit.
        writeFile(file, "[FileNames]\nASSORT=old\nTEMPLST=mine\n");
        // commit applies the held writes to the file as it is now. ASSORT is replaced, the outside
        // TEMPLST stays, and VINAP goes after the section's last line.
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(readFile(file),
              "[FileNames]\nASSORT=C:\\DATA2008\\ASSORT.DAT\nTEMPLST=mine\nVINAP=C:\\DATA2008\\VINAP.DAT\n");
}

/*
 * Tests HostPaths, which maps DOS-style names onto a host working directory. Existing components
 * are matched regardless of case, including cp1251 Cyrillic. From the first missing component on,
 * the name is kept as written. Either slash works as a separator, and empty and "." components
 * vanish. Drive letters go through mapDrive, and ".." climbs from the full working directory,
 * stopping at the root.
 */
#include "platform/hostpath.h"

#include "platform/codepage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zolvar::platform::HostPaths;
using zolvar::platform::cp1251::operator""_cp;

TEST(HostPaths, FindsExistingComponentsWhateverTheirCase)
{
    zolvar::test::TempDir dir;
    fs::create_directories(dir / "DATA2008");
    zolvar::test::writeFile(dir / "DATA2008" / "ASSORT.DAT", "x");
    zolvar::test::writeFile(dir / "ZOLVAR.INI", "x");
    zolvar::test::writeFile(dir / "Шаблон.TXT", "x");
    // A leading backslash is taken relative to this working directory, not to the host root.
    HostPaths paths(dir.path());

    struct Case {
        std::string name;
        fs::path expected;
    } cases[] = {
        {"data2008\\assort.dat", dir / "DATA2008" / "ASSORT.DAT"},
        {"\\DATA2008\\ASSORT.DAT", dir / "DATA2008" / "ASSORT.DAT"},
        {"Data2008/Assort.Dat", dir / "DATA2008" / "ASSORT.DAT"},
        {"zolvar.INI", dir / "ZOLVAR.INI"},
        {"шаблон.txt"_cp, dir / "Шаблон.TXT"},
        // From the first missing component on, the name is kept as written.
        {"data2008\\New\\File.dat", dir / "DATA2008" / "New" / "File.dat"},
        {"DATA2009\\assort.dat", dir / "DATA2009" / "assort.dat"},
        {"DATA2008\\\\.\\ASSORT.DAT", dir / "DATA2008" / "ASSORT.DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths.resolve(c.name), c.expected) << c.name;
}

TEST(HostPaths, DriveLettersGoThroughTheMapAndUnmappedOnesDoNotExist)
{
    zolvar::test::TempDir dir;
    fs::create_directories(dir / "disk_d" / "Zolvar");
    HostPaths paths(dir.path());
    // The drive is mapped as lower-case 'd' yet "D:" resolves through it. The target "disk_d" is
    // relative to the working directory, and existing components such as "Zolvar" are still
    // matched by case.
    paths.mapDrive('d', "disk_d");

    EXPECT_EQ(paths.resolve("D:\\ZOLVAR\\DATA2008\\X.DAT"), dir / "disk_d" / "Zolvar" / "DATA2008" / "X.DAT");
    // A drive letter with no backslash ("d:zolvar") resolves from the drive's root.
    EXPECT_EQ(paths.resolve("d:zolvar"), dir / "disk_d" / "Zolvar");
    // An unmapped drive yields an empty optional. resolveOrMissing still returns a path, but its
    // parent does not exist.
    EXPECT_FALSE(paths.resolve("C:\\DATA2008\\X.DAT").has_value());
    EXPECT_FALSE(fs::exists(paths.resolveOrMissing("C:\\X.DAT").parent_path()));
}

TEST(HostPaths, DotDotAndDotResolveAgainstTheWholeWorkingDirectory)
{
    zolvar::test::TempDir dir;
    fs::create_directories(dir / "wd" / "DATA2008");
    fs::create_directories(dir / "Shared");
    HostPaths paths(dir / "wd");
    // A relative working directory of one component: its parent is the current directory.
    HostPaths relative("wd");

    struct Case {
        const HostPaths& paths;
        std::string name;
        fs::path expected;
    } cases[] = {
        {paths, "..\\shared\\DATA2008\\X.DAT", dir / "Shared" / "DATA2008" / "X.DAT"},
        {paths, ".\\data2008\\..\\..\\SHARED", dir / "Shared"},
        // Through a directory that does not exist yet, as Windows does it: by the name alone.
        {paths, "NEW\\..\\data2008\\X.DAT", dir / "wd" / "DATA2008" / "X.DAT"},
        {relative, "..\\shared\\X.DAT", fs::current_path() / "shared" / "X.DAT"},
        {relative, ".\\..\\..\\X.DAT", fs::current_path().parent_path() / "X.DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.paths.resolve(c.name), c.expected) << c.name;
    // Above the root is the root.
    std::string up;
    // One ".." per component of wd, including its root, is enough to climb past the root. The
    // extra steps are absorbed, so the result is "/X".
    const fs::path wd = dir / "wd";
    for (auto it = wd.begin(); it != wd.end(); ++it)
        up += "..\\";
    EXPECT_EQ(paths.resolve(up + "X"), fs::path("/X"));
}

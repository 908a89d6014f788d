// Drive kinds from the host's mounts, and starting command lines written the Windows way.

#include "platform/drive.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace zolvar::platform::test {

namespace fs = std::filesystem;

TEST(DriveType, MountOfTheLongestPrefixDecides)
{
    // Each line follows the /proc/self/mountinfo layout: the mount point is the fifth field, the
    // filesystem type follows the " - " separator, and \040 is the escaped space in "/mnt/my
    // disk".
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 8:17 / /media/stick rw shared:2 - vfat /dev/sdb1 rw\n"
        "31 22 11:0 / /media/cdrom ro shared:3 - iso9660 /dev/sr0 ro\n"
        "32 22 0:50 / /net/share rw shared:4 - cifs //server/share rw\n"
        "33 22 0:51 / /mnt/my\\040disk rw shared:5 - nfs4 server:/x rw\n"
        "34 22 0:52 / /run/ram rw shared:6 - tmpfs tmpfs rw\n"
        "35 22 0:53 / /home/u/remote rw - fuse.sshfs u@h:/ rw\n"
        "36 22 8:33 / /media/disk rw - ext4 /dev/sdc1 rw\n";
    // Only device 8:17, the vfat stick, counts as removable; /media/disk is ext4 on 8:33 and so
    // stays Fixed.
    const RemovableProbe probe = [](unsigned major, unsigned minor) { return major == 8 && minor == 17; };
    // Matching is by whole path components, so /media/sticky falls back to the root ext4 mount;
    // cifs, nfs4 and fuse.sshfs mounts read as Remote, iso9660 as CdRom and tmpfs as RamDisk.
    const std::pair<const char*, DriveType> cases[] = {
        {"/home/u/data", DriveType::Fixed},
        {"/media/stick", DriveType::Removable},
        {"/media/stick/zv/DATA", DriveType::Removable},
        {"/media/sticky", DriveType::Fixed},
        {"/media/cdrom/x", DriveType::CdRom},
        {"/net/share/zv", DriveType::Remote},
        {"/mnt/my disk/zv", DriveType::Remote},
        {"/run/ram", DriveType::RamDisk},
        {"/home/u/remote/zv", DriveType::Remote},
        {"/media/disk", DriveType::Fixed},
    };
    for (auto [path, type] : cases)
        EXPECT_EQ(driveTypeFromMounts(mountinfo, path, probe), type) << path;
    // An empty mount table gives Unknown rather than a guess.
    EXPECT_EQ(driveTypeFromMounts("", "/x", probe), DriveType::Unknown);
}

TEST(DriveType, UnmappedOrMissingDirectoryDoesNotExist)
{
    zolvar::test::TempDir dir;
    HostPaths paths(dir.path());
    // A letter with no mapping, or one mapped to a directory that does not exist, has no root; the
    // lowercase 'q' reaches the same mapping as 'Q'.
    EXPECT_EQ(driveType(paths, 'Q'), DriveType::NoRootDir);
    paths.mapDrive('Q', dir.path() / "gone");
    EXPECT_EQ(driveType(paths, 'Q'), DriveType::NoRootDir);
    paths.mapDrive('Q', dir.path());
    EXPECT_NE(driveType(paths, 'q'), DriveType::NoRootDir);
}

TEST(CommandLine, WordsAndHostArguments)
{
    // Runs of spaces separate words, and double quotes keep the spaces inside them and are
    // dropped.
    EXPECT_EQ(splitCommandLine("  Rar.exe a  \"C:\\My Dir\\x\" -y "),
              (std::vector<std::string>{"Rar.exe", "a", "C:\\My Dir\\x", "-y"}));

    zolvar::test::TempDir dir;
    fs::create_directories(dir / "Device");
    fs::create_directories(dir / "DATA2008");
    HostPaths paths(dir.path());
    paths.mapDrive('B', dir / "Device");
    // Switches and bare names pass unchanged; a drive path goes through the drive map whatever the
    // letter's case, and an unmapped drive becomes a path that cannot exist.
    EXPECT_EQ(hostArgument("-wC:\\", paths, dir.path()), "-wC:\\") << "switches stay";
    EXPECT_EQ(hostArgument("ljpd@rzvrozc.dls", paths, dir.path()), "ljpd@rzvrozc.dls");
    EXPECT_EQ(hostArgument("b:\\d2008", paths, dir.path()), (dir / "Device" / "d2008").string());
    EXPECT_EQ(hostArgument("A:\\d2008", paths, dir.path()), "/nonexistent-drive-A/d2008");
    // Backslashes become slashes, and the *.* pattern passes through.
    EXPECT_EQ(hostArgument("data2008\\*.*", paths, dir.path()), "DATA2008/*.*") << "found case, kept relative";
}

TEST(CommandLine, ProgramIsFoundWithoutExeAndCase)
{
    zolvar::test::TempDir dir;
    const fs::path tool = dir / "rar";
    zolvar::test::writeFile(tool, "#!/bin/sh\nexit 0\n");
    fs::permissions(tool, fs::perms::owner_all);
    // This file is written without execute permission, so findProgram must pass it over even
    // though its name matches.
    zolvar::test::writeFile(dir / "notepad", "not executable");
    HostPaths paths(dir.path());
    EXPECT_EQ(findProgram("Rar.exe", paths, {dir.path()}), tool);
    EXPECT_EQ(findProgram("RAR", paths, {dir.path()}), tool);
    EXPECT_EQ(findProgram("notepad.exe", paths, {dir.path()}), std::nullopt);
    EXPECT_EQ(findProgram("\\rar.exe", paths, {}), tool) << "a path through the host paths";

    // A program that cannot be found is reported and not started, with its name as the command
    // line gives it.
    const StartResult missing = startDetached("newyear.exe ", paths, dir.path(), {dir.path()});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, "Программа newyear.exe не найдена");
}

// The helpers are found beside the program in both layouts it runs from: the source tree
// (build/zolvar with scripts/ next to build/) and the installed one (/usr/bin/zolvar with
// /usr/share/zolvar), wherever that tree is rooted.
TEST(CommandLine, HelpersAreFoundFromTheSourceAndTheInstalledLayout)
{
    zolvar::test::TempDir dir;
    const std::pair<const char*, fs::path> layouts[] = {
        {"source", fs::path("scripts")},
        {"installed", fs::path("share") / "zolvar"},
    };
    for (const auto& [name, helpers] : layouts) {
        // Each layout gets its own root, so the helper of one layout cannot be found through the
        // other.
        const fs::path root = dir / name;
        fs::create_directories(root / "bin");
        fs::create_directories(root / helpers);
        const fs::path editor = root / helpers / "notepad";
        zolvar::test::writeFile(editor, "#!/bin/sh\nexit 0\n");
        fs::permissions(editor, fs::perms::owner_all);
        HostPaths paths(dir.path());
        // helperDirectories is given the bin directory the program sits in, and its list must
        // reach the helper directory of that layout.
        EXPECT_EQ(findProgram("notepad.exe", paths, helperDirectories(root / "bin")), editor) << name;
    }
}

// The default backup command line, run for real through the project's rar stand-in: an
// archive appears on the device mapped to A:.
TEST(CommandLine, DefaultBackupMakesAnArchive)
{
    const char* data = std::getenv("ZOLVAR_TEST_DATA");
    ASSERT_TRUE(data);
    // The scripts directory is looked for two levels above the test data path.
    const fs::path scripts = fs::path(data).parent_path().parent_path() / "scripts";
    // The check below lists the archive with 7z, so the test is skipped without it.
    if (!fs::exists("/usr/bin/7z") && !fs::exists("/usr/bin/7za"))
        GTEST_SKIP() << "7-Zip (p7zip-full) is not installed";

    zolvar::test::TempDir dir;
    fs::create_directories(dir / "floppy");
    fs::create_directories(dir / "DATA2008");
    zolvar::test::writeFile(dir / "DATA2008" / "ASSORT.DAT", "table bytes");
    HostPaths paths(dir.path());
    // A: is mapped to the floppy directory, where the A:\d2008 argument should leave d2008.rar.
    paths.mapDrive('A', dir / "floppy");
    const StartResult r =
        startDetached("Rar.exe a -wC:\\ ljpd@rzvrozc.dls A:\\d2008 data2008\\*.*", paths, dir.path(), {scripts});
    ASSERT_TRUE(r.started) << r.error;
    const fs::path archive = dir / "floppy" / "d2008.rar";
    // The archiver runs detached: poll until its archive lists the table (a half-written
    // archive does not), with a deadline.
    const std::string list = "7z l " + archive.string() + " 2>/dev/null | grep -q ASSORT.DAT";
    bool listed = false;
    // At 20 ms a pass, the 20-second deadline allows about a thousand checks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listed && std::chrono::steady_clock::now() < deadline) {
        // std::system returns 0 only when grep finds ASSORT.DAT in the listing; errors from 7z are
        // discarded.
        listed = fs::exists(archive) && std::system(list.c_str()) == 0;
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(listed) << "no archive listing ASSORT.DAT at " << archive.string();
}

} // namespace zolvar::platform::test

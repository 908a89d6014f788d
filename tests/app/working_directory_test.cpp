// A fresh working directory gets what the first start needs; a second init changes nothing.

#include "app/working_directory.h"
#include "platform/hostpath.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zolvar::app::test {

namespace fs = std::filesystem;

// initWorkingDirectory fills a directory with the template, import and export folders, the
// environment files and the default templates, with zolvar.env starting as a copy of zolvar0.env.
// Whatever already exists is kept, whether it is a user's news file or an edited zolvar.env, so a
// second call changes nothing. The second test shows failure comes back as false with a filled
// error string.
TEST(WorkingDirectory, FreshDirectoryGetsEnvironmentNewsAndFoldersAndKeepsWhatExists)
{
    zolvar::test::TempDir dir;
    zolvar::test::writeFile(dir / "READ1ST.TXT", "news of the user");
    std::string error;
    ASSERT_TRUE(initWorkingDirectory(dir.path(), &error)) << error;
    for (const char* folder : {"TEMPLATE", "TEMPLAT1", "IMPORT", "EXPORT"})
        EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
    EXPECT_EQ(zolvar::test::readFile(dir / "zolvar.env"), zolvar::test::readFile(dir / "zolvar0.env"));
    EXPECT_NE(zolvar::test::readFile(dir / "zolvar0.env"), zolvar::test::readFile(dir / "zolvar1.env"));
    // A news file under another letter case counts as existing, so no second copy is written
    // beside it.
    EXPECT_FALSE(fs::exists(dir / "read1st.txt")) << "the news file exists under another letter case";
    EXPECT_EQ(zolvar::test::readFile(dir / "READ1ST.TXT"), "news of the user");
    EXPECT_FALSE(fs::is_empty(dir / "TEMPLATE")) << "the default templates are installed";

    zolvar::test::writeFile(dir / "zolvar.env", "edited");
    ASSERT_TRUE(initWorkingDirectory(dir.path(), &error)) << error;
    // The second call leaves the edited zolvar.env alone.
    EXPECT_EQ(zolvar::test::readFile(dir / "zolvar.env"), "edited");
}

TEST(WorkingDirectory, FailureIsReported)
{
    zolvar::test::TempDir dir;
    zolvar::test::writeFile(dir / "file", "x");
    std::string error;
    // A path below a regular file cannot be created, which forces the failure.
    EXPECT_FALSE(initWorkingDirectory(dir / "file" / "sub", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace zolvar::app::test

/*
 * Checks how server table locations are told apart from file paths, split and rebuilt. A postgres
 * URI carries, after '#', a directory and a file name, which become a lower-cased schema and table
 * with any extension dropped. Either slash may separate them.
 */
#include "platform/isam/location.h"

#include <gtest/gtest.h>

using namespace zolvar::platform::isam;

TEST(ServerLocation, PartsAndRefusals)
{
    EXPECT_TRUE(isServerLocation("postgresql:///shop"));
    EXPECT_TRUE(isServerLocation("postgres://host/shop"));
    EXPECT_FALSE(isServerLocation("/home/shop/DATA2026/VINAP.DAT"));
    // Containing the scheme is not enough when it does not begin the string.
    EXPECT_FALSE(isServerLocation("C:\\postgresql://x"));

    const auto l = parseServerLocation("postgresql:///shop?host=/run/pg#DATA2026/VINAP.DAT");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->uri, "postgresql:///shop?host=/run/pg");
    EXPECT_EQ(l->schema, "data2026");
    EXPECT_EQ(l->table, "vinap");
    EXPECT_EQ(parseServerLocation(serverLocation("postgresql://h/db", "DATA2025", "KASSA"))->table, "kassa");
    EXPECT_EQ(parseServerLocation("postgresql://h/db#DATA2025\\DDECRASE.DAT")->table, "ddecrase");

    // Refused: no fragment, a file without a directory, an empty file name, a space or semicolon
    // in a name, the directory 2026, and a fragment on a plain path.
    for (const char* bad : {"postgresql://h/db", "postgresql://h/db#VINAP.DAT", "postgresql://h/db#DATA/",
                            "postgresql://h/db#DATA 1/VINAP", "postgresql://h/db#DATA/VIN;AP",
                            "postgresql://h/db#2026/VINAP", "/tmp/x#DATA/VINAP"})
        EXPECT_FALSE(parseServerLocation(bad)) << bad;
}

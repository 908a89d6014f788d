/*
 * Tests how the store builds, rewrites, expands and looks up the [FileNames] entries of its
 * profile. Each StoreTest gets a store, its profile file, a directory `dir` and a message sink.
 * The section is written for a local path and for a server URI, and hand-written entries are
 * replaced at the next login except TEMPLST. Stored values expand "@", %VAR% references,
 * upper-casing and trimming, and a table's lookup falls back to its current name.
 */
#include "store_fixture.h"

#include <sstream>

namespace zolvar::store::test {

TEST_F(StoreTest, FileNamesSectionHoldsTheTwentyTwoKeysInOrder)
{
    // The data path ends with a backslash. Year tables become the path plus "DATA2008\" plus the
    // file name, while ASCLIST goes to EXPORT directly under the path.
    store->setDataPath("D:\\ZV\\");
    ASSERT_TRUE(store->writeFileNames());

    // The profile file is read raw. The loop strips a trailing CR so CRLF lines compare equal, and
    // it drops empty lines. The comma expression pops the CR and then pushes the line.
    std::istringstream ini(zolvar::test::readFile(store->profile().filePath()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(ini, line);)
        if (!line.empty() && line.back() == '\r')
            line.pop_back(), lines.push_back(line);
        else if (!line.empty())
            lines.push_back(line);
    // The exact order of the keys is checked. TABLE and TMPTABLE appear here though they are not
    // catalogue layout labels, and FIRMA and TEMPLST are absent.
    const std::vector<std::string> expected = {
        "[FileNames]",
        "ASSORT=D:\\ZV\\DATA2008\\ASSORT.DAT",
        "SKLAD=D:\\ZV\\DATA2008\\SKLAD.DAT",
        "KASSA=D:\\ZV\\DATA2008\\KASSA.DAT",
        "NKASSA=D:\\ZV\\DATA2008\\NKASSA.DAT",
        "PKASSA=D:\\ZV\\DATA2008\\PKASSA.DAT",
        "DDECRASE=D:\\ZV\\DATA2008\\DDECRASE.DAT",
        "DECRASE=D:\\ZV\\DATA2008\\DECRASE.DAT",
        "IINCRASE=D:\\ZV\\DATA2008\\IINCRASE.DAT",
        "INCRASE=D:\\ZV\\DATA2008\\INCRASE.DAT",
        "TYPEID=D:\\ZV\\DATA2008\\TYPEID.DAT",
        "LSTTYPES=D:\\ZV\\DATA2008\\LISTTYPE.DAT",
        "GOODGRP=D:\\ZV\\DATA2008\\GOODGRP.DAT",
        "PRIVAT=D:\\ZV\\DATA2008\\PRIVAT.DAT",
        "VINAP=D:\\ZV\\DATA2008\\VINAP.DAT",
        "VALUTA=D:\\ZV\\DATA2008\\VALUTA.DAT",
        "NDS=D:\\ZV\\DATA2008\\NDS.DAT",
        "MREPORT=D:\\ZV\\DATA2008\\MREPORT.DAT",
        "TABLE=D:\\ZV\\DATA2008\\TABLE.DAT",
        "ASCLIST=D:\\ZV\\EXPORT\\ASCLISTG.CSV",
        "DESCRIPTOR=D:\\ZV\\DATA2008\\DESCRIPT.DAT",
        "GOOD=D:\\ZV\\DATA2008\\GOOD.DAT",
        "TMPTABLE=D:\\ZV\\DATA2008\\TMPTABLE.DAT",
    };
    EXPECT_EQ(lines, expected);
}

// A data path that is a connection URI names the year's tables on the server, in the letter
// case written (database and socket directory are case-sensitive); what is not a table of the
// year stays local, and nothing of the URI becomes a directory.
TEST_F(StoreTest, ServerDataPathNamesTablesOnTheServerAndKeepsTheRestLocal)
{
    // The URI has mixed case ("Shop", "/run/PG"), which every derived name must keep.
    const std::string uri = "postgresql:///Shop?host=/run/PG";
    store->setDataPath(uri);
    EXPECT_TRUE(store->serverMode());
    ASSERT_TRUE(store->writeFileNames());
    const auto& ini = store->profile();
    // A server name is the URI, "#", the year folder, "/" and the file name, with a forward slash.
    // ASCLIST is not a year table, so it stays a relative local name with backslashes.
    EXPECT_EQ(ini.read("FileNames", "VINAP"), uri + "#DATA2008/VINAP.DAT");
    EXPECT_EQ(ini.read("FileNames", "LSTTYPES"), uri + "#DATA2008/LISTTYPE.DAT");
    EXPECT_EQ(ini.read("FileNames", "ASCLIST"), "EXPORT\\ASCLISTG.CSV");
    EXPECT_EQ(store->dataDirectory(), uri + "#DATA2008");

    struct Case {
        const char* table;
        std::string name;
    } cases[] = {
        {"VINAP", uri + "#DATA2008/VINAP.DAT"},
        {"DESCRIPTOR", uri + "#DATA2008/DESCRIPT.DAT"},
        {"FIRMA", "FIRMA"},
        {"TEMPLST", "TEMPLATE\\TEMPLST.DAT"},
    };
    // FIRMA and TEMPLST resolve to local names even in server mode. Only the server names are also
    // passed through hostPath, which must give them back unchanged.
    for (const Case& c : cases) {
        TableBase& t = *store->table(c.table);
        EXPECT_EQ(store->lookupFileName(t), c.name) << c.table;
        if (c.name.starts_with("postgresql")) {
            EXPECT_EQ(store->hostPath(t).string(), c.name) << c.table;
        }
    }
    // "@" of a server name and a value written by hand keep their case too.
    EXPECT_EQ(store->expandFileName("@", uri + "#DATA2008/VINAP.DAT"), uri + "#DATA2008/VINAP.DAT");
    // The unknown %Y% adds nothing, which leaves "#/x.dat". Unlike local names, nothing here is
    // upper-cased.
    EXPECT_EQ(store->expandFileName(uri + "#%Y%/x.dat", ""), uri + "#/x.dat");

    // Creating directories for a server name succeeds but makes nothing under dir. It also leaves
    // no leftovers and shows no message.
    EXPECT_TRUE(store->createDirectories(uri + "#DATA2008/VINAP.DAT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "postgresql:"));
    EXPECT_TRUE(store->leftovers().empty());
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(StoreTest, HandEditedFileNamesAreReplacedAtTheNextLoginAndTemplstIsKept)
{
    // The profile is written in lower case with CRLF lines. The stale ASSORT entry must be
    // rewritten and the custom TEMPLST entry kept.
    zolvar::test::writeFile(dir / "zolvar.ini",
                            "[FileNames]\r\nASSORT=C:\\OLD\\ASSORT.DAT\r\nTEMPLST=TEMPLATE\\MY.DAT\r\n");
    auto s = makeStore(); // finds zolvar.ini as ZOLVAR.INI
    ASSERT_TRUE(s->writeFileNames());
    // With no data path set, ASSORT gets the relative default "DATA2008\ASSORT.DAT". TEMPLST's
    // hand-written value survives and is what lookup returns.
    EXPECT_EQ(s->profile().read("FileNames", "ASSORT"), "DATA2008\\ASSORT.DAT");
    EXPECT_EQ(s->profile().read("FileNames", "TEMPLST"), "TEMPLATE\\MY.DAT");
    EXPECT_EQ(s->lookupFileName(*s->table("TEMPLST")), "TEMPLATE\\MY.DAT");
}

TEST_F(StoreTest, FileNameExpansion)
{
    // DIR comes from the profile's Environment section and wins over the parameter of the same
    // name, so %DIR% gives Y2008. Variable names match without regard to case.
    store->profile().write("Environment", "DIR", "Y2008");
    store->setParameters({{"Par", "p1"}, {"DIR", "ignored"}});
    const std::string current = "data2008\\assort.dat";
    struct Case {
        std::string value;
        std::string expected;
    } cases[] = {
        {"@", "DATA2008\\ASSORT.DAT"},
        {"D:\\X\\%DIR%\\ASSORT.DAT", "D:\\X\\Y2008\\ASSORT.DAT"},
        {"d:\\x\\%dir%\\assort.dat", "D:\\X\\Y2008\\ASSORT.DAT"},
        {"D:\\X\\%PAR%\\ASSORT.DAT", "D:\\X\\p1\\ASSORT.DAT"}, // the value is used as given
        {"D:\\X\\%NONE%\\ASSORT.DAT", "D:\\X\\\\ASSORT.DAT"},
        {"NET\\@", "NET\\DATA2008\\ASSORT.DAT"},
        {"данные\\товар.dat   "_cp, "ДАННЫЕ\\ТОВАР.DAT"_cp},
        {"%DIR", ""}, // an unfinished variable adds nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->expandFileName(c.value, current), c.expected) << c.value;
}

TEST_F(StoreTest, LookupUsesTheFileNamesValueWithTheCurrentNameAsDefault)
{
    TableBase& t = *store->table("VINAP");
    // With no entry, and again with "@", lookup gives the table's current name. The %W% parameter
    // is found as "w" and keeps its value's case while the rest is upper-cased.
    EXPECT_EQ(store->lookupFileName(t), "DATA2008\\VINAP.DAT");
    store->profile().write("FileNames", "VINAP", "@");
    EXPECT_EQ(store->lookupFileName(t), "DATA2008\\VINAP.DAT");
    store->profile().write("FileNames", "VINAP", "shared\\%W%\\vinap.dat");
    store->setParameters({{"w", "Ws1"}});
    EXPECT_EQ(store->lookupFileName(t), "SHARED\\Ws1\\VINAP.DAT");

    // FIRMA stays a bare name. setTemplateSet moves TEMPLST into the named template folder.
    EXPECT_EQ(store->lookupFileName(*store->table("FIRMA")), "FIRMA");
    store->setTemplateSet("TEMPLAT1");
    EXPECT_EQ(store->lookupFileName(*store->table("TEMPLST")), "TEMPLAT1\\TEMPLST.DAT");
}

} // namespace zolvar::store::test

// zolvar-admin as the administrator runs it: the real binary, a real working directory.

#include "store_fixture.h"
#include "support/admin_run.h"

#include "runtime/date.h"

#include <nlohmann/json.hpp>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zolvar::store::test {

namespace fs = std::filesystem;

namespace {

using zolvar::test::AdminRun;

// Shell-quotes a path or argument, because these commands go through std::system, and a path must
// reach chattr or cd as one argument whatever characters it holds.
std::string quoted(const std::string& s)
{
    return zolvar::test::shellQuoted(s);
}

// Splits command output into lines. dump prints one JSON record per line, so the number of lines
// is the number of records.
std::vector<std::string> lines(const std::string& text)
{
    return zolvar::test::linesOf(text);
}

// A plain substring test for messages, which the program writes amid other text.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

/** chattr +i on a file or directory for the guard's life: the one way to refuse writes to
 *  root, who ignores permission bits (tests run as root in CI). */
class Immutable {
public:
    // Applies the attribute at once. The guard is on only when chattr exited with status 0, and
    // its error output is discarded, so where chattr cannot work the guard simply stays off.
    explicit Immutable(fs::path p)
        : m_path(std::move(p))
    {
        m_on = std::system(("chattr +i " + quoted(m_path.string()) + " 2>/dev/null").c_str()) == 0;
    }
    // Lifts the attribute when the guard leaves scope, so the path can be written and removed
    // again even after a failed expectation.
    ~Immutable() { release(); }
    // Copying is forbidden: two guards for one path would each run chattr -i, and the first to go
    // would lift the attribute the other still counts on.
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool on() const { return m_on; }
    // Lifts the attribute at most once. Afterwards on() is false and the destructor does nothing.
    void release()
    {
        if (m_on)
            std::system(("chattr -i " + quoted(m_path.string())).c_str());
        m_on = false;
    }

private:
    fs::path m_path;
    bool m_on = false;
};

// Used right after a guard is built: when the attribute could not be set, the test is skipped, not
// failed. GTEST_SKIP returns from the whole test body, so a skip inside a loop also ends every
// remaining iteration.
#define SKIP_WITHOUT_CHATTR(guard)                                                                      \
    if (!(guard).on())                                                                                  \
    GTEST_SKIP() << "chattr +i is not available here, and as root nothing else refuses a write"

// Returns the permission bits plus the set-id and sticky bits, the form that is compared against
// octal literals below.
unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

// Each test gets two fresh temporary directories. The path of io goes to every run, and root holds
// the working directory wd. SetUp creates wd but leaves it empty, so each test builds its state
// through the program itself.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(work); }

    // Runs the built binary on work with a fixed --year in front of the caller's arguments, so
    // every table lands in one data directory. Callers that add their own --year or --workdir
    // later in args rely on the later option taking effect. input is what the program reads, and
    // shellPrefix goes before the command, as with the umask settings below.
    AdminRun admin(const std::string& args, const std::string& input = {}, const std::string& shellPrefix = {})
    {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2008 " + args, input, io.path(), shellPrefix);
    }

    zolvar::test::TempDir io;
    zolvar::test::TempDir root;
    // Depends on root being declared, and so constructed, before work; reordering these members
    // would call root.path() before root exists.
    fs::path work = root.path() / "wd";
};

// init creates the FIRMA file holding one record whose password fields start empty. Running init
// again must keep that single record rather than add a second.
TEST_F(AdminTest, InitMakesAWorkingDirectoryWithTheFirmRecord)
{
    const AdminRun r = admin("init " + quoted(work.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(work / "FIRMA"));
    const AdminRun dump = admin("dump FIRMA");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto records = lines(dump.out);
    ASSERT_EQ(records.size(), 1u);
    const auto firm = nlohmann::json::parse(records[0]);
    EXPECT_EQ(firm["FIR:PASSWORD"], "");
    EXPECT_EQ(firm["FIR:PASSWORD0"], "");

    // Running it again keeps the one record.
    EXPECT_EQ(admin("init " + quoted(work.string())).exitCode, 0);
    EXPECT_EQ(lines(admin("dump FIRMA").out).size(), 1u);
}

// layout prints one line per table layout in the order allLayouts() holds them, ASSORT first. The
// other two lines only need to be present somewhere.
TEST_F(AdminTest, LayoutListsEveryTable)
{
    const AdminRun r = admin("layout");
    ASSERT_EQ(r.exitCode, 0);
    const auto l = lines(r.out);
    EXPECT_EQ(l.size(), allLayouts().size());
    EXPECT_EQ(l.front(), "ASSORT ASS: 119 4");
    EXPECT_NE(std::find(l.begin(), l.end(), "DDECRASE DDE: 488 4"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "ASCLIST ASC: 255 0"), l.end());
}

TEST_F(AdminTest, DumpAndLoadRoundTripCyrillicTextInKeyOrder)
{
    // The blank third line must be skipped rather than refused. The records are loaded in ASSID
    // order 2, 1, 3, which differs from the name order the dump must produce.
    const std::string input = "{\"ASS:ASSID\":2,\"ASS:NAME\":\"Ёлочные игрушки\",\"ASS:GROUP\":\"Разное\","
                              "\"ASS:PRICE\":12.5,\"ASS:CALC2\":150}\n"
                              "\n"
                              "{\"ASS:ASSID\":1,\"ASS:NAME\":\"абрикосы сушёные\",\"ASS:PRICE1\":0.1}\n"
                              "{\"ASS:ASSID\":3,\"ASS:NAME\":\"Жёлудь\",\"ASS:STATE\":\"Фирма Рога&Рога\"}\n";
    const AdminRun load = admin("load ASSORT", input);
    ASSERT_EQ(load.exitCode, 0) << load.err;

    const AdminRun dump = admin("dump ASSORT ASS:KEY_NAME");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto l = lines(dump.out);
    ASSERT_EQ(l.size(), 3u);
    std::vector<std::string> names;
    for (const auto& line : l)
        names.push_back(nlohmann::json::parse(line)["ASS:NAME"]);
    // Ё sorts after Е, so the key order is а…, Ё…, Ж…
    EXPECT_EQ(names, (std::vector<std::string>{"абрикосы сушёные", "Ёлочные игрушки", "Жёлудь"}));
    // By name order, l[1] is the record with ASSID 2. ordered_json keeps the fields in printed
    // order, so its first key shows the fields come in record order. ASS:UNIT2, never loaded, is
    // dumped as empty text.
    const auto first = nlohmann::ordered_json::parse(l[1]);
    EXPECT_EQ(first.begin().key(), "ASS:ASSID"); // fields in record order
    EXPECT_EQ(first["ASS:PRICE"], 12.5);
    EXPECT_EQ(first["ASS:CALC2"], 150);
    EXPECT_EQ(first["ASS:UNIT2"], "");
    EXPECT_EQ(nlohmann::json::parse(l[0])["ASS:PRICE1"], 0.1);

    // What was dumped loads into an empty year unchanged.
    const AdminRun reload = admin("--year 2009 load ASSORT", dump.out);
    ASSERT_EQ(reload.exitCode, 0) << reload.err;
    EXPECT_EQ(admin("--year 2009 dump ASSORT ASS:KEY_NAME").out, dump.out);
}

TEST_F(AdminTest, LoadIsAllOrNothingAndNamesTheBadLines)
{
    // One record is stored first, so the later failing loads can be compared with what was already
    // there.
    ASSERT_EQ(admin("load ASSORT", "{\"ASS:ASSID\":1,\"ASS:NAME\":\"Мука\"}\n").exitCode, 0);
    const std::string before = admin("dump ASSORT").out;

    const AdminRun bad = admin("load ASSORT", "{\"ASS:ASSID\":5,\"ASS:NAME\":\"Соль\"}\n"
                                         "{\"ASS:ASSID\":6,\"ASS:NAME\":\"Сахар\"\n"
                                         "{\"ASS:ASSID\":7,\"ASS:COLOUR\":\"красный\"}\n"
                                         "{\"ASS:ASSID\":8,\"ASS:NAME\":\"" + std::string(31, 'x') + "\"}\n"
                                         "{\"ASS:ASSID\":\"9\"}\n"
                                         "{\"ASS:CALC2\":70000}\n");
    // Exit code 1 and "nothing added": the valid first line is not written either.
    EXPECT_EQ(bad.exitCode, 1);
    for (const char* line : {"line 2: malformed JSON", "line 3: unknown field ASS:COLOUR", "line 4: ASS:NAME",
                             "line 5: ASS:ASSID", "line 6: ASS:CALC2", "nothing added"})
        EXPECT_NE(bad.err.find(line), std::string::npos) << line << "\n" << bad.err;
    // The valid line must not be named.
    EXPECT_EQ(bad.err.find("line 1"), std::string::npos);

    // A duplicate in the unique key ASS:KEY_ASSID, even on the last line, adds nothing either.
    const AdminRun dup = admin("load ASSORT", "{\"ASS:ASSID\":5,\"ASS:NAME\":\"Соль\"}\n"
                                         "{\"ASS:ASSID\":1,\"ASS:NAME\":\"Снова мука\"}\n");
    EXPECT_EQ(dup.exitCode, 1);
    EXPECT_NE(dup.err.find("line 2: duplicate in unique key ASS:KEY_ASSID"), std::string::npos) << dup.err;
    EXPECT_EQ(admin("dump ASSORT").out, before);

    // Thirty Cyrillic letters fill STRING(30) exactly: one byte each in the stored code page.
    std::string thirty = "Ж";
    // One uppercase and 29 lowercase letters make thirty. In UTF-8 each takes two bytes, so the
    // limit must be counted in stored characters, not input bytes.
    for (int i = 0; i < 29; ++i)
        thirty += "ж";
    EXPECT_EQ(admin("load ASSORT", "{\"ASS:ASSID\":9,\"ASS:NAME\":\"" + thirty + "\"}\n").exitCode, 0);
}

TEST_F(AdminTest, CheckFindsDamagedKeysAndAMismatchedLayoutStopsWithExitCodeThree)
{
    // A sound table comes first, so the later exit code 1 is owed to the dropped index alone.
    ASSERT_EQ(admin("load VINAP", "{\"VIN:NUMBER\":1,\"VIN:NAME\":\"Мука\"}\n").exitCode, 0);
    const AdminRun sound = admin("check");
    EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;

    // rawSql runs SQL on the table file directly, outside the program. The dropped key index is
    // the damage check must find.
    rawSql(work / "DATA2008" / "VINAP.DAT", "DROP INDEX \"VINAP_KEY_HOST\"");
    const AdminRun damaged = admin("check");
    EXPECT_EQ(damaged.exitCode, 1);
    // The report names the table, then the file with a backslash separator, as in the program's
    // other messages here.
    EXPECT_NE(damaged.out.find("VINAP DATA2008\\VINAP.DAT: "), std::string::npos) << damaged.out;

    // Re-indexing mends it.
    const AdminRun reindex = admin("reindex");
    EXPECT_EQ(reindex.exitCode, 0) << reindex.err;
    EXPECT_NE(reindex.err.find("Ждите... Идет переиндексация файла DATA2008\\VINAP.dat"), std::string::npos);
    EXPECT_EQ(admin("check").exitCode, 0);

    // A table file of another layout: message 1 on standard error, exit code 3.
    fs::remove(work / "DATA2008" / "NDS.DAT");
    // NDS.DAT becomes a copy of VINAP.DAT, a sound database with another table's layout, so
    // opening it as NDS must stop with exit code 3 and both messages.
    fs::copy_file(work / "DATA2008" / "VINAP.DAT", work / "DATA2008" / "NDS.DAT");
    const AdminRun stop = admin("dump NDS");
    EXPECT_EQ(stop.exitCode, 3);
    EXPECT_NE(stop.err.find("Недопустимая структура файла: Файл DATA2008\\NDS.DAT не соответствует описанию."),
              std::string::npos)
        << stop.err;
    EXPECT_NE(stop.err.find("Недопустимая структура файла!"), std::string::npos);
}

TEST_F(AdminTest, ReindexNamesACyrillicDataPathInUtf8)
{
    // The settings file is Windows-1251, like everything the program stores.
    zolvar::test::writeFile(work / "ZOLVAR.INI", "[Path]\r\nDATAPATH=" + "Данные\\"_cp + "\r\n");
    // reindex creates the missing data directory. The name read from the INI file in the stored
    // code page becomes a UTF-8 name, both on disk and in the output.
    const AdminRun r = admin("reindex");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(work / "Данные" / "DATA2008"));
    EXPECT_EQ(r.out, "re-indexed Данные\\DATA2008\n");
}

// Exit code 2 is for usage errors: no command, an unknown one, dump without a table, and a
// two-digit year. Exit code 1 is for names that parse but are refused: an unknown table, ASCLIST,
// and an unknown key of a known table.
TEST_F(AdminTest, UsageErrorsExitWithTwoAndBadNamesWithOne)
{
    EXPECT_EQ(admin("").exitCode, 2);
    EXPECT_EQ(admin("frobnicate").exitCode, 2);
    EXPECT_EQ(admin("dump").exitCode, 2);
    EXPECT_EQ(admin("--year 08 layout").exitCode, 2);
    EXPECT_EQ(admin("dump NOSUCH").exitCode, 1);
    EXPECT_EQ(admin("dump ASCLIST").exitCode, 1);
    EXPECT_EQ(admin("dump VINAP VIN:KEY_NONE").exitCode, 1);
}

// ---- hostile input, immutable files, leftovers of killed processes

TEST_F(AdminTest, LoadRefusesWhatTheTablesCannotHoldWithTheLineNumber)
{
    // lastDate() is the largest date the loader accepts; one more must be refused.
    const std::string last = std::to_string(runtime::lastDate());
    // All cases go into a single load, so every message's line number can be checked. Zero, day 4
    // and lastDate() are valid dates, while a negative number, lastDate()+1 and INT_MAX are not.
    // CALC_UNIT holds 0 through 30000. Ё and € can be stored but ✓ and 中 cannot, and U+0000 is
    // refused even when escaped in JSON. The NUL line is built with an explicit length of 25, so
    // the string keeps the NUL byte and what follows.
    struct Case {
        std::string line;
        std::string why; // what the message must name; empty = accepted
    } cases[] = {
        {std::string("{\"VIN:NUMBER\":1}\0 garbage", 25), "a NUL byte"},
        {"{\"VIN:NAME\":\"abc \u2713\"}", "VIN:NAME: character \"\u2713\" U+2713"},
        {"{\"VIN:NAME\":\"\u20ac and \u4e2d\"}", "VIN:NAME: character \"\u4e2d\" U+4E2D"},
        {"{\"VIN:NAME\":\"a\\u0000b\"}", "VIN:NAME: character U+0000"},
        {"{\"VIN:DATE\":-1000000}", "VIN:DATE: not a date"},
        {"{\"VIN:DATE\":2147483647}", "VIN:DATE: not a date"},
        {"{\"VIN:DATE\":" + std::to_string(runtime::lastDate() + 1) + "}", "VIN:DATE: not a date"},
        {"{\"VIN:CALC_UNIT\":-1}", "VIN:CALC_UNIT: out of range"},
        {"{\"VIN:CALC_UNIT\":30001}", "VIN:CALC_UNIT: out of range"},
        {"{\"VIN:DATE\":0,\"VIN:CALC_UNIT\":0}", ""},
        {"{\"VIN:DATE\":4,\"VIN:CALC_UNIT\":30000,\"VIN:NAME\":\"\u0401\u20ac\"}", ""},
        {"{\"VIN:DATE\":" + last + "}", ""},
    };
    std::string input;
    for (const Case& c : cases)
        input += c.line + "\n";
    // Exit code 1, and nothing is stored, not even the three accepted lines.
    const AdminRun r = admin("load VINAP", input);
    EXPECT_EQ(r.exitCode, 1);
    int lineNo = 0;
    for (const Case& c : cases) {
        const std::string prefix = "line " + std::to_string(++lineNo) + ": ";
        // An accepted line must produce no message at all.
        if (c.why.empty())
            EXPECT_FALSE(contains(r.err, prefix)) << r.err;
        else
            EXPECT_TRUE(contains(r.err, prefix + c.why)) << prefix << c.why << "\n" << r.err;
    }
    EXPECT_TRUE(contains(r.err, "nothing added"));
    EXPECT_EQ(admin("dump VINAP").out, "");

    // The other package counts and date fields follow the same rules.
    const AdminRun others = admin("load DDECRASE", "{\"DDE:DATE_RET\":-5}\n");
    EXPECT_TRUE(contains(others.err, "line 1: DDE:DATE_RET: not a date")) << others.err;
    // Each entry is "TABLE FIELD", split at the space. -100 must be refused as out of range in
    // every listed field.
    for (const char* table : {"ASSORT ASS:CALC2", "INCRASE INC:CALC_UNIT", "DECRASE DEC:CALC_UNIT"}) {
        const std::string label(table, std::strchr(table, ' '));
        const std::string field(std::strchr(table, ' ') + 1);
        const AdminRun bad = admin("load " + label, "{\"" + field + "\":-100}\n");
        EXPECT_TRUE(contains(bad.err, "line 1: " + field + ": out of range")) << bad.err;
    }
}

TEST_F(AdminTest, AnImmutableTableOrDirectoryIsBlamedOnTheFileNotOnTheInputLine)
{
    // One record first, so the final dump shows the refused loads added nothing.
    ASSERT_EQ(admin("load ASSORT", "{\"ASS:ASSID\":1}\n").exitCode, 0);
    const fs::path data = work / "DATA2008";
    // First the table file alone, then its directory; either must refuse the write. Each guard
    // lifts its attribute at the end of its iteration.
    for (const fs::path& target : {data / "ASSORT.DAT", data}) {
        Immutable guard(target);
        SKIP_WITHOUT_CHATTR(guard);
        const AdminRun r = admin("load ASSORT", "{\"ASS:ASSID\":2}\n");
        EXPECT_EQ(r.exitCode, 1);
        // The message names the table file by its label and by its full path and carries the
        // system's error text. No input line is blamed, because the line itself is valid.
        EXPECT_TRUE(contains(r.err, "the table file DATA2008\\ASSORT.DAT (" + (data / "ASSORT.DAT").string() + ")"))
            << r.err;
        EXPECT_TRUE(contains(r.err, "Operation not permitted")) << r.err;
        EXPECT_FALSE(contains(r.err, "line 1")) << r.err;
        EXPECT_TRUE(contains(r.err, "nothing added"));
    }
    EXPECT_EQ(lines(admin("dump ASSORT").out).size(), 1u);
}

TEST_F(AdminTest, ReindexOfRecordsRepeatingAUniqueKeyNamesTheKey)
{
    // rawSqlResummed writes the file directly. Dropping both unique indexes first lets the
    // identical second row be inserted.
    ASSERT_EQ(admin("load VALUTA", "{\"VAL:VALUTA\":\"U\",\"VAL:DATE\":1000,\"VAL:NAME\":\"USD\"}\n").exitCode, 0);
    // A tool that ignores the keys wrote a second record with the same values.
    rawSqlResummed(work / "DATA2008" / "VALUTA.DAT", "VALUTA",
                   "DROP INDEX VALUTA_KEY_VALUT; DROP INDEX VALUTA_KEY_NAME;"
                   "INSERT INTO VALUTA (VALUTA, DATE, NAME) VALUES ('U', 1000, 'USD')");
    const AdminRun r = admin("reindex");
    // reindex stops with exit code 3 on the duplicate, naming the key and the file, and without an
    // error text reading "not an error".
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.err, "(40)] при переиндексации ключа VAL:KEY_")) << r.err;
    EXPECT_TRUE(contains(r.err, "DATA2008\\VALUTA.dat")) << r.err;
    EXPECT_FALSE(contains(r.err, "not an error")) << r.err;
    // Nothing was lost: both records are still there for the administrator to mend.
    sqlite3* db = nullptr;
    // Counted with SQLite directly: the failed rebuild must have kept both copies.
    ASSERT_EQ(sqlite3_open((work / "DATA2008" / "VALUTA.DAT").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM VALUTA", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(AdminTest, CheckPutsTheTableOnEveryLineOfSqlitesReport)
{
    std::string input;
    // Three hundred records spread the name index over several pages, so damage to its root is
    // reported on more than one line.
    for (int i = 1; i <= 300; ++i)
        input += "{\"VIN:NUMBER\":" + std::to_string(i) + ",\"VIN:NAME\":\"name " + std::to_string(i) + "\"}\n";
    ASSERT_EQ(admin("load VINAP", input).exitCode, 0);
    // One flipped byte: the page type of an index's root page.
    const fs::path file = work / "DATA2008" / "VINAP.DAT";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // Looks up the index's root page number in the schema table.
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'VINAP_KEY_NAME'", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const int root = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Page numbers count from 1, and the offset assumes SQLite's default 4096-byte page. The
        // first byte of a b-tree page is its type, which here becomes 0xff.
        f.seekp(static_cast<std::streamoff>(root - 1) * 4096);
        f.put('\xff');
    }
    const AdminRun r = admin("check");
    EXPECT_EQ(r.exitCode, 1);
    int reported = 0;
    for (const std::string& l : lines(r.out)) {
        // Summary lines are skipped. Every other line must start with the table and the file.
        if (contains(l, "checked") || contains(l, "not created yet"))
            continue;
        EXPECT_EQ(l.rfind("VINAP DATA2008\\VINAP.DAT: ", 0), 0u) << l;
        ++reported;
    }
    // At least two lines, so the prefix is shown to cover more than the report's first line.
    EXPECT_GE(reported, 2) << r.out;
}

TEST_F(AdminTest, LeftoversOfKilledProcessesAreReportedAndOnlyTheDeadOnesRemoved)
{
    ASSERT_EQ(admin("load ASSORT", "{\"ASS:ASSID\":1}\n").exitCode, 0);
    const fs::path data = work / "DATA2008";
    // A process id that runs (this test) and one that cannot (beyond the kernel's limit).
    const std::string alive = std::to_string(::getpid());
    // The suffix after ".new" is a process id. This one is the test's own, so the program must see
    // it as still running.
    const fs::path creationAlive = data / ("GOOD.DAT.new" + alive);
    const fs::path creationDead = data / "GOOD.DAT.new4999999";
    const fs::path rebuild = data / "ASSORT.DAT.rebuild";
    // Each leftover holds a few bytes of text, not a database, so only its name decides what check
    // reports.
    for (const fs::path& p : {creationAlive, creationDead, rebuild})
        zolvar::test::writeFile(p, "partial");

    const AdminRun check = admin("check");
    EXPECT_TRUE(contains(check.out, "leftover " + creationAlive.string() + ": a table creation of process " + alive +
                                        ", which still runs"))
        << check.out;
    EXPECT_TRUE(contains(check.out, "leftover " + creationDead.string() + ": a table creation of process 4999999, "
                                                                          "which has ended"))
        << check.out;
    EXPECT_TRUE(contains(check.out, "leftover " + rebuild.string() + ": an unfinished key rebuild")) << check.out;

    // reindex removes only what it can tell is abandoned. The running process's file stays, while
    // the ended one's and the unfinished rebuild go. ASSORT keeps its record.
    const AdminRun reindex = admin("reindex");
    ASSERT_EQ(reindex.exitCode, 0) << reindex.err;
    EXPECT_TRUE(fs::exists(creationAlive));
    EXPECT_FALSE(fs::exists(creationDead));
    EXPECT_FALSE(fs::exists(rebuild));
    EXPECT_TRUE(contains(reindex.out, "removed the leftover " + creationDead.string())) << reindex.out;
    EXPECT_EQ(lines(admin("dump ASSORT").out).size(), 1u);
}

TEST_F(AdminTest, AHotJournalThatCannotBeRolledBackIsADiskErrorAndIsRolledBackLater)
{
    ASSERT_EQ(admin("load PRIVAT", "{\"PRI:NAME_IDX\":1,\"PRI:NAME\":\"Иванов\"}\n").exitCode, 0);
    // This dump is what the crashed copy must show once its journal has been rolled back.
    const std::string before = admin("dump PRIVAT").out;

    // A writer in the middle of a large transaction: its changed pages have spilled into the
    // file and the journal holds the originals. A copy of both taken now is what a crash leaves.
    const fs::path crashed = root.path() / "crashed";
    fs::create_directories(crashed / "DATA2008");
    {
        const fs::path file = work / "DATA2008" / "PRIVAT.DAT";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The one-page cache is what forces the spill; without it the changes could stay in memory
        // and leave the file unchanged. The open transaction keeps the journal on disk for the
        // check below.
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA cache_size=1; BEGIN; UPDATE PRIVAT SET ADRESS = 'Тверская, 1';"
                               "CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 2000) INSERT INTO filler SELECT randomblob(300) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(fs::exists(file.string() + "-journal"));
        // The file, the journal and an empty lock file are copied into a second working directory
        // while the transaction is still open. The original is then rolled back and closed
        // unchanged.
        fs::copy_file(file, crashed / "DATA2008" / "PRIVAT.DAT");
        fs::copy_file(file.string() + "-journal", crashed / "DATA2008" / "PRIVAT.DAT-journal");
        zolvar::test::writeFile(crashed / "DATA2008" / "PRIVAT.DAT-lock", "");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // A --workdir placed after the fixture's own points the runs at the crashed copy.
    const std::string other = "--workdir " + quoted(crashed.string()) + " ";
    {
        // Nobody may write the directory, so SQLite cannot delete the journal once it has
        // rolled back: the file is sound, the disk refuses.
        Immutable guard(crashed / "DATA2008");
        SKIP_WITHOUT_CHATTR(guard);
        // Expected: exit code 3, the cannot-open message with the system's error text, and no
        // mismatched-layout message, because the file itself is not blamed. The journal must
        // survive.
        const AdminRun r = admin(other + "dump PRIVAT");
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_FALSE(contains(r.err, "не соответствует описанию")) << r.err;
        EXPECT_TRUE(contains(r.err, "Невозможно открыть файл DATA2008\\PRIVAT.DAT")) << r.err;
        EXPECT_TRUE(contains(r.err, "Operation not permitted")) << r.err;
        EXPECT_TRUE(fs::exists(crashed / "DATA2008" / "PRIVAT.DAT-journal"));
        // check says what is there and touches nothing.
        const AdminRun check = admin(other + "check");
        // check reports this state as a file-system error on the table and exits 1, and the
        // journal stays in place.
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_TRUE(contains(check.out, "PRIVAT DATA2008\\PRIVAT.DAT: File System Error (90)")) << check.out;
        EXPECT_TRUE(fs::exists(crashed / "DATA2008" / "PRIVAT.DAT-journal"));
    }
    // Once the directory may be written again, the next open rolls the journal back.
    const AdminRun after = admin(other + "dump PRIVAT");
    // With the guard gone, the dump rolls the journal back, shows exactly the data from before the
    // update and deletes the journal. check then finds nothing wrong.
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, before);
    EXPECT_FALSE(fs::exists(crashed / "DATA2008" / "PRIVAT.DAT-journal"));
    EXPECT_EQ(admin(other + "check").exitCode, 0);
}

TEST_F(AdminTest, ADataPathAboveARelativeWorkingDirectoryIsFound)
{
    // DATAPATH is relative and written with backslashes. It is resolved from the working
    // directory, one level up into a sibling "shared".
    zolvar::test::writeFile(work / "ZOLVAR.INI", "[Path]\r\nDATAPATH=..\\shared\\\r\n");
    // Run through the shell from root with a relative --workdir, so the data path is resolved from
    // a relative start. Input and output go to /dev/null.
    const std::string cmd = "cd " + quoted(root.path().string()) + " && " + quoted(ZOLVAR_ADMIN_PATH) +
                            " --workdir wd --year 2008 load NDS < /dev/null > /dev/null 2>&1";
    // WEXITSTATUS extracts the program's exit code from the status that std::system returns.
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    // File names are upper-cased like every name the program computes.
    EXPECT_TRUE(fs::exists(root.path() / "SHARED" / "DATA2008" / "NDS.DAT"));
}

TEST_F(AdminTest, FilesAreTheOwnersAndTheGroupsAndDumpHidesThePasswords)
{
    // With nothing taken away by the umask, what the program asks for is what the files get.
    ASSERT_EQ(admin("init " + quoted(work.string()), {}, "umask 000 && ").exitCode, 0);
    ASSERT_EQ(admin("load NDS", "{\"NDS:LETTER\":\"A\"}\n", "umask 000 && ").exitCode, 0);
    // With umask 000 the files, lock files included, come out 0660 and the data directory 0770:
    // read and write for owner and group only.
    for (const fs::path& p : {work / "FIRMA", work / "FIRMA-lock", work / "DATA2008" / "NDS.DAT",
                              work / "DATA2008" / "NDS.DAT-lock"})
        EXPECT_EQ(modeOf(p), 0660u) << p;
    EXPECT_EQ(modeOf(work / "DATA2008"), 0770u);
    // The umask still takes away what it says.
    fs::remove_all(work / "DATA2008");
    // Removing DATA2008 makes the load create it again under umask 027: 0660 without 027 gives
    // 0640, and 0770 without 027 gives 0750.
    ASSERT_EQ(admin("load NDS", "{\"NDS:LETTER\":\"A\"}\n", "umask 027 && ").exitCode, 0);
    EXPECT_EQ(modeOf(work / "DATA2008" / "NDS.DAT"), 0640u);
    EXPECT_EQ(modeOf(work / "DATA2008"), 0750u);

    // The passwords are set straight in the file, bypassing load.
    rawSqlResummed(work / "FIRMA", "FIRMA", "UPDATE FIRMA SET PASSWORD = 'secret', PASSWORD1 = 'кассир'");
    // A plain dump shows every non-empty password as "***".
    const auto masked = nlohmann::json::parse(admin("dump FIRMA").out);
    EXPECT_EQ(masked["FIR:PASSWORD"], "***");
    EXPECT_EQ(masked["FIR:PASSWORD1"], "***");
    EXPECT_EQ(masked["FIR:PASSWORD0"], ""); // empty stays empty: "no password" is no secret
    // --show-passwords prints the stored text unchanged, Cyrillic included.
    const AdminRun shown = admin("dump FIRMA --show-passwords");
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(nlohmann::json::parse(shown.out)["FIR:PASSWORD1"], "кассир");
    // A masked dump never sets "***" as a password.
    fs::create_directories(root.path() / "copy");
    const AdminRun reload = admin("--year 2009 --workdir " + quoted((root.path() / "copy").string()) + " load FIRMA",
                                  admin("dump FIRMA").out);
    EXPECT_EQ(reload.exitCode, 1);
    EXPECT_TRUE(contains(reload.err, "line 1: FIR:PASSWORD: a masked password")) << reload.err;
}

} // namespace zolvar::store::test

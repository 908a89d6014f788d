// migrate --to URI | --from URI [--replace]: move every year of the working directory
// (each DATAyyyy folder) onto a PostgreSQL server, or back into table files, all or nothing.
//
// Every year goes into a staging place first (schema dataYYYY_migrating on the server, folder
// DATAyyyy_MIGRATING on disk), is read back and compared with the source (record count and the
// digest of the record images, table by table), and only when every table of every year
// agrees do the copies take the live names: on the server in one transaction, on disk by
// renaming folders (the former folder is kept under another name, never deleted). A failure or
// a killed run leaves the live data as they were; the next run removes its unfinished copy.
// Then the data path of ZOLVAR.INI is switched to where the data now are.

#include "platform/codepage.h"
#include "platform/hostpath.h"
#include "platform/isam/location.h"
#include "platform/server_schemas.h"
#include "store/admin/admin.h"
#include "store/table_copy.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <memory>
#include <ostream>
#include <system_error>

namespace zolvar::store::admin {

// The extern declaration gives the constant external linkage, which a namespace-scope const
// otherwise lacks, so registerStoreCommands can reach it; it also lets run print the usage before
// the definition.
extern const AdminCommand migrateCommand;

namespace {

namespace fs = std::filesystem;
using namespace platform::isam;

// Suffix of a year's staging copy: DATA2026_MIGRATING on disk, lowered to data2026_migrating as a
// server schema.
constexpr std::string_view kStaging = "_MIGRATING";

// The table's default file name without leading backslashes, e.g. \NAME.DAT gives NAME.DAT; the
// same file part is used on both sides.
std::string fileOf(const platform::RecordLayout& layout)
{
    std::string_view f = layout.defaultFileName;
    while (!f.empty() && f.front() == '\\')
        f.remove_prefix(1);
    return std::string(f);
}

// The tables of a year's folder: every keyed table but the firm record and the template list,
// which live in the working directory whatever the data path.
std::vector<const platform::RecordLayout*> yearLayouts(DataStore& store)
{
    std::vector<const platform::RecordLayout*> out;
    for (const TableBase* t : store.tables())
        if (t->label() != "FIRMA" && t->label() != "TEMPLST")
            out.push_back(&t->layout());
    return out;
}

// "DATA2026" (any letter case) -> 2026; 0 for anything else.
int yearOfFolder(std::string_view name)
{
    // Only names of exactly eight characters pass, so staging and replaced folders such as
    // DATA2026_MIGRATING give 0 and are never taken as years.
    if (name.size() != 8 || !platform::equalsNoCaseAscii(name.substr(0, 4), "DATA"))
        return 0;
    int year = 0;
    for (const char c : name.substr(4)) {
        if (c < '0' || c > '9')
            return 0;
        year = year * 10 + (c - '0');
    }
    return year;
}

std::string folderOf(int year)
{
    // The 16 bytes hold "DATA" plus any int with its sign and the terminating NUL; e.g. 987 gives
    // "DATA0987".
    char name[16];
    std::snprintf(name, sizeof name, "DATA%04d", year);
    return name;
}

std::string lower(std::string s)
{
    // ASCII-only lowering for schema names; bytes outside A-Z stay as they are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    // Fourteen digits, year down to second, in local time; it names the folders a run replaces.
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
    return text;
}

/** One side of a migration: where a year's table is, and how its files are opened. */
struct Side {
    std::string uri;  ///< the server's URI; empty for table files
    fs::path dataDir; ///< the folder holding the DATAyyyy folders (table files)

    bool server() const { return !uri.empty(); }
    // On a server the location is built from the URI, folder and file by serverLocation; on disk
    // the folder and then the file are looked up without regard to letter case, falling back to
    // the exact name when none exists, so a file being created gets that spelling.
    std::string location(const std::string& folder, const std::string& file) const
    {
        if (server())
            return serverLocation(uri, folder, file);
        const fs::path dir = platform::findNoCase(dataDir, folder).value_or(dataDir / folder);
        return platform::findNoCase(dir, file).value_or(dir / file).string();
    }
    std::string describe(const std::string& folder, const std::string& file) const
    {
        return folder + "/" + file;
    }
};

/** What a run copies and verifies; tables left open on the source keep workstations out. */
class Migration {
public:
    Migration(AdminContext& ctx, Side from, Side to, std::vector<int> years)
        : m_ctx(ctx), m_from(std::move(from)), m_to(std::move(to)), m_years(std::move(years))
    {
    }

    /** Copy every table of every year into the staging places and verify each copy. */
    bool copyAndVerify()
    {
        // For each year and table in turn, open the source, count it, create and open the staging
        // copy, copy while digesting what was read, then read the copy back into a second digest
        // and compare. The first failure returns false, and what was already made in staging is
        // left for the caller to drop.
        DataStore& store = m_ctx.store();
        const std::string password = store.dataPassword();
        for (const int year : m_years) {
            const std::string folder = folderOf(year);
            const std::string staging = folder + std::string(kStaging);
            for (const platform::RecordLayout* layout : yearLayouts(store)) {
                const std::string file = fileOf(*layout);
                const std::string what = m_from.describe(folder, file);
                // On the heap so that, once verified, the handle moves into m_sources and the
                // source stays open after this iteration.
                auto source = std::make_unique<IsamFile>(*layout);
                // Table files are held exclusively until the copies are live: nobody writes
                // into the source after its records were read. A server's tables are read
                // shared (the server keeps each statement consistent).
                int rc = source->open(m_from.location(folder, file), m_from.server() ? ReadWriteShared : ReadWriteExclusive,
                                      password);
                if (rc == FileNotFound)
                    continue; // never made in that year: it will be, empty, at the first open
                // A source whose keys need rebuilding is still copied; any other open error stops
                // the whole run.
                if (rc != NoError && rc != KeysNeedRebuilding)
                    return failed(what, "cannot open the source", source->lastError());
                const std::int64_t count = source->records();
                if (count < 0)
                    return failed(what, "cannot count the records of the source", source->lastError());

                IsamFile target(*layout);
                const std::string targetLocation = m_to.location(staging, file);
                // The copy is created at the staging location, then opened shared for writing the
                // records.
                if (target.create(targetLocation, password) != NoError)
                    return failed(m_to.describe(staging, file), "cannot create the copy", target.lastError());
                if (target.open(targetLocation, ReadWriteShared, password) != NoError)
                    return failed(m_to.describe(staging, file), "cannot open the copy", target.lastError());
                // Only tables of 10000 records or more get an announcing line; how often the
                // callback reports is up to copyRecords.
                if (count >= 10000)
                    m_ctx.err << what << ": copying " << count << " records\n";
                TableDigest read;
                rc = copyRecords(*source, target, read, [&](std::int64_t n) {
                    m_ctx.err << what << ": " << n << " of " << count << "\n";
                });
                if (rc != NoError) {
                    // An error code left on the source means reading failed; otherwise the copy
                    // refused a record, and the message names that side with its own error.
                    const bool readFailed = source->lastError().code != NoError;
                    return failed(readFailed ? what : m_to.describe(staging, file),
                                  readFailed ? "cannot read the source" : "the copy refused a record",
                                  readFailed ? source->lastError() : target.lastError());
                }
                target.close();

                // Read back through a fresh handle: what the copy holds, not what was sent.
                IsamFile check(*layout);
                TableDigest copied;
                if (check.open(targetLocation, ReadWriteShared, password) != NoError ||
                    digestOf(check, copied) != NoError)
                    return failed(m_to.describe(staging, file), "cannot read the copy back", check.lastError());
                check.close();
                // The copy loop must have read as many records as were counted before it, and the
                // copy's digest must equal the one taken while reading; e.g. a count of 500 with
                // 499 read fails even when the digests match.
                if (read.records != count || copied != read) {
                    m_ctx.err << "zolvar-admin: " << what << ": the copy differs from the source (source "
                              << count << " records, read " << read.records << ", copy " << copied.records
                              << (copied.sum == read.sum ? "" : ", record images differ") << ")\n";
                    return false;
                }
                m_tables += 1;
                m_records += count;
                // Kept open, and for table files held exclusively, until releaseSources or the end
                // of the run.
                m_sources.push_back(std::move(source));
            }
        }
        return true;
    }

    // Destroying the handles closes every source held since its copy was verified.
    void releaseSources() { m_sources.clear(); }
    long tables() const { return m_tables; }
    long long records() const { return m_records; }

private:
    // Prints the driver's error text and code, plus the system's text when there is one; always
    // returns false so callers can return it directly.
    bool failed(const std::string& what, const char* doing, const Error& e)
    {
        m_ctx.err << "zolvar-admin: " << what << ": " << doing << ": " << errorText(e.code) << " (" << e.code << ")";
        if (!e.fsText.empty())
            m_ctx.err << ", " << e.fsText;
        m_ctx.err << "\n";
        return false;
    }

    AdminContext& m_ctx;
    Side m_from;
    Side m_to;
    std::vector<int> m_years;
    std::vector<std::unique_ptr<IsamFile>> m_sources;
    long m_tables = 0;
    long long m_records = 0;
};

void switchDataPath(AdminContext& ctx, const std::string& dataPath)
{
    // Every table is closed before the data path changes. The profile is written first and
    // FileNames only when that succeeded; a failure is reported with the path to set by hand,
    // while the callers still return Done, since the data have already moved.
    DataStore& store = ctx.store();
    store.closeAll();
    store.setDataPath(dataPath);
    const bool written = store.profile().write("Path", "DATAPATH", dataPath) && store.writeFileNames();
    if (written)
        ctx.out << "ZOLVAR.INI: [Path] DATAPATH=" << platform::cp1251::toUtf8(dataPath) << "\n";
    else
        ctx.err << "zolvar-admin: cannot write ZOLVAR.INI; set [Path] DATAPATH=" << platform::cp1251::toUtf8(dataPath)
                << " by hand\n";
}

std::string yearList(const std::vector<int>& years)
{
    std::string out;
    // e.g. years 2025 and 2026 give "DATA2025, DATA2026".
    for (const int y : years)
        out += (out.empty() ? "" : ", ") + folderOf(y);
    return out;
}

int toServer(AdminContext& ctx, const std::string& uri, bool replace)
{
    DataStore& store = ctx.store();
    if (store.serverMode()) {
        ctx.err << "zolvar-admin: the data are already on a server (" << store.dataPath() << ")\n";
        return BadInput;
    }
    // With no data path the years sit in the working directory. A directory that cannot be listed
    // sets ec, ends the loop with no years and so the run with nothing to migrate.
    const fs::path dataDir =
        store.dataPath().empty() ? store.workDir() : store.paths().resolveOrMissing(store.dataPath());
    std::vector<int> years;
    std::error_code ec;
    for (fs::directory_iterator it(dataDir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (const int y = yearOfFolder(it->path().filename().string()); y && it->is_directory())
            years.push_back(y);
    // Ascending order, so years are copied and listed oldest first.
    std::sort(years.begin(), years.end());
    if (years.empty()) {
        ctx.err << "zolvar-admin: no DATAyyyy folder in " << dataDir.string() << ": nothing to migrate\n";
        return BadInput;
    }

    platform::ServerSchemas server(uri, store.dataPassword());
    if (!server.connected()) {
        ctx.err << "zolvar-admin: cannot connect to " << uri << ": " << server.error() << "\n";
        return BadInput;
    }
    std::vector<std::pair<std::string, std::string>> promote;
    for (const int y : years) {
        // Schemas use lower case: DATA2026 becomes data2026 and its staging schema
        // data2026_migrating.
        const std::string live = lower(folderOf(y));
        const std::string staging = live + lower(std::string(kStaging));
        const long live_tables = server.tableCount(live);
        if (live_tables < 0) {
            ctx.err << "zolvar-admin: " << server.error() << "\n";
            return BadInput;
        }
        // A live schema with tables is replaced only with --replace; otherwise the run stops
        // before anything is copied.
        if (live_tables > 0 && !replace) {
            ctx.err << "zolvar-admin: the server already holds " << folderOf(y) << " (schema " << live
                    << "); nothing copied. Add --replace to replace the server's data with this folder's\n";
            return BadInput;
        }
        // A staging schema left by an earlier run is only announced here; drop runs for every
        // year, existing or not, and a failing drop stops the run.
        if (server.tableCount(staging) > 0)
            ctx.err << "removing an unfinished copy of " << folderOf(y) << " left on the server (schema " << staging
                    << ")\n";
        if (!server.drop(staging)) {
            ctx.err << "zolvar-admin: " << server.error() << "\n";
            return BadInput;
        }
        promote.emplace_back(staging, live);
    }
    const auto dropStaging = [&] {
        for (const auto& [staging, live] : promote)
            server.drop(staging);
    };

    ctx.err << "copying " << yearList(years) << " from " << dataDir.string() << " to " << uri << "\n";
    // Source: table files under dataDir; target: the server, which needs no folder.
    Migration m(ctx, Side{"", dataDir}, Side{uri, {}}, years);
    if (!m.copyAndVerify()) {
        dropStaging();
        ctx.err << "nothing changed on the server; the data path stays " << platform::cp1251::toUtf8(store.dataPath())
                << "\n";
        return BadInput;
    }
    ctx.err << "verified " << m.tables() << " tables, " << m.records() << " records; making them live\n";
    ctx.err.flush();
    if (!server.promote(promote)) {
        // The reason is read before dropStaging sends more statements over the same connection.
        const std::string why = server.error();
        dropStaging();
        ctx.err << "zolvar-admin: the copies could not be made live: " << why
                << "\nnothing changed on the server\n";
        return BadInput;
    }
    // Sources are released only once the copies are live, so the table files stay held until then.
    m.releaseSources();
    ctx.out << "migrated " << yearList(years) << " (" << m.tables() << " tables, " << m.records() << " records) to "
            << uri << "\n";
    switchDataPath(ctx, uri);
    return Done;
}

int fromServer(AdminContext& ctx, const std::string& uri, bool replace)
{
    DataStore& store = ctx.store();
    platform::ServerSchemas server(uri, store.dataPassword());
    if (!server.connected()) {
        ctx.err << "zolvar-admin: cannot connect to " << uri << ": " << server.error() << "\n";
        return BadInput;
    }
    // The pattern matches only dataYYYY schemas, so staging schemas such as data2026_migrating are
    // not taken as years.
    const auto schemas = server.schemas("^data[0-9]{4}$");
    if (!schemas) {
        ctx.err << "zolvar-admin: " << server.error() << "\n";
        return BadInput;
    }
    std::vector<int> years;
    // Schemas without tables are skipped; yearOfFolder ignores letter case, so "data2026" gives
    // 2026.
    for (const std::string& s : *schemas)
        if (server.tableCount(s) > 0)
            years.push_back(yearOfFolder(s));
    if (years.empty()) {
        ctx.err << "zolvar-admin: " << uri << " holds no year's tables: nothing to migrate\n";
        return BadInput;
    }

    // The table files go into the working directory itself (an empty data path).
    const fs::path dataDir = store.workDir();
    std::vector<std::optional<fs::path>> existing;
    for (const int y : years) {
        // An existing year folder is found in any letter case, and its spelling is kept as the
        // live name.
        auto dir = platform::findNoCase(dataDir, folderOf(y));
        bool holdsTables = false;
        std::error_code ec;
        if (dir)
            for (fs::directory_iterator it(*dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
                holdsTables = holdsTables || it->path().extension() == ".DAT" || it->path().extension() == ".dat";
        if (holdsTables && !replace) {
            ctx.err << "zolvar-admin: " << dir->string()
                    << " already holds table files; nothing copied. Add --replace to put the server's data in "
                       "its place (the folder is kept under another name)\n";
            return BadInput;
        }
        existing.push_back(dir);
        const fs::path staging = dataDir / (folderOf(y) + std::string(kStaging));
        if (fs::exists(staging, ec)) {
            ctx.err << "removing an unfinished copy left in " << staging.string() << "\n";
            fs::remove_all(staging, ec);
        }
        // An error from exists or remove_all, or a failing mkdir, stops the run; 0770 grants owner
        // and group, less what the umask removes.
        if (ec || ::mkdir(staging.c_str(), 0770) != 0) {
            ctx.err << "zolvar-admin: cannot create " << staging.string() << "\n";
            return BadInput;
        }
    }
    const auto dropStaging = [&] {
        std::error_code ec;
        for (const int y : years)
            fs::remove_all(dataDir / (folderOf(y) + std::string(kStaging)), ec);
    };

    ctx.err << "copying " << yearList(years) << " from " << uri << " to " << dataDir.string() << "\n";
    Migration m(ctx, Side{uri, {}}, Side{"", dataDir}, years);
    if (!m.copyAndVerify()) {
        dropStaging();
        ctx.err << "no table file changed; the data path stays " << platform::cp1251::toUtf8(store.dataPath()) << "\n";
        return BadInput;
    }
    ctx.err << "verified " << m.tables() << " tables, " << m.records() << " records; making them live\n";
    // The server handles are closed before the folders are renamed.
    m.releaseSources();
    // One stamp for the whole run, so folders replaced together carry the same suffix.
    const std::string stamp = timeStamp();
    for (std::size_t i = 0; i < years.size(); ++i) {
        const fs::path live = existing[i].value_or(dataDir / folderOf(years[i]));
        std::error_code ec;
        if (existing[i]) {
            // e.g. DATA2026 is moved aside to DATA2026_REPLACED_ followed by the stamp, never
            // deleted.
            const fs::path kept = dataDir / (folderOf(years[i]) + "_REPLACED_" + stamp);
            fs::rename(live, kept, ec);
            if (ec) {
                ctx.err << "zolvar-admin: cannot move " << live.string() << " aside: " << ec.message() << "\n";
                dropStaging();
                return BadInput;
            }
            ctx.out << "the former " << live.filename().string() << " is kept as " << kept.string() << "\n";
        }
        fs::rename(dataDir / (folderOf(years[i]) + std::string(kStaging)), live, ec);
        if (ec) {
            ctx.err << "zolvar-admin: cannot rename the copy to " << live.string() << ": " << ec.message() << "\n";
            return BadInput;
        }
    }
    ctx.out << "migrated " << yearList(years) << " (" << m.tables() << " tables, " << m.records() << " records) from "
            << uri << "\n";
    switchDataPath(ctx, "");
    return Done;
}

int run(AdminContext& ctx)
{
    bool replace = false;
    // --replace is taken out wherever it stands, so exactly the direction and the URI remain.
    std::erase_if(ctx.args, [&](const std::string& a) {
        const bool option = a == "--replace";
        replace = replace || option;
        return option;
    });
    if (ctx.args.size() != 2 || (ctx.args[0] != "--to" && ctx.args[0] != "--from")) {
        ctx.err << "usage: zolvar-admin " << migrateCommand.usage << "\n";
        return Usage;
    }
    const std::string& uri = ctx.args[1];
    // Besides the URI form that isServerLocation checks, any '#' is refused.
    if (!isServerLocation(uri) || uri.find('#') != std::string::npos) {
        ctx.err << "zolvar-admin: " << uri
                << " is not a PostgreSQL connection URI (postgresql://host/dbname or "
                   "postgresql:///dbname?host=/socket/dir)\n";
        return Usage;
    }
    return ctx.args[0] == "--to" ? toServer(ctx, uri, replace) : fromServer(ctx, uri, replace);
}

} // namespace

// The bounds of 2 to 3 arguments count --replace; run checks the exact form after removing it.
const AdminCommand migrateCommand = {
    "migrate", "migrate --to URI | --from URI [--replace]",
    "copy every DATAyyyy year onto a PostgreSQL database (or back into table files), verified, all or nothing, "
    "and switch the data path",
    2, 3, run};

} // namespace zolvar::store::admin

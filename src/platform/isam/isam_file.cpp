#include "platform/isam/isam_file.h"

#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "platform/isam/connection.h"
#include "platform/isam/durable.h"
#include "platform/isam/field_codec.h"
#include "platform/isam/location.h"
#include "platform/isam/pg_file.h"
#include "platform/isam/record_sum.h"
#include "platform/isam/schema.h"
#include "platform/isam/transaction_access.h"

#include <QRandomGenerator>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace zolvar::platform::isam {

namespace {

// Records fetched per query while walking. A list shows about thirty rows; long passes ask for
// bigger pages with QUICKSCAN=on, and a walk that keeps going doubles its page up to the limit.
constexpr int kFirstPage = 32;
constexpr int kQuickScanPage = 512;
constexpr int kMaxPage = 2048;
// Writes per commit in a streamed pass.
constexpr int kStreamBatch = 2000;

using schema::quoteIdent;

int busyInTransaction(Error& e)
{
    e.clear();
    e.code = AccessDenied;
    e.fsText = "the file takes part in an open transaction";
    return e.code;
}

} // namespace

int mapSqlite(Error& e, sqlite3* db, int rc);

// --------------------------------------------------------------------------------------------


struct IsamFile::Impl {
    const RecordLayout& layout;
    IsamFile* self = nullptr;
    sqlite3* ownDb = nullptr;   // this file's own connection
    StatementMap ownStatements; // statements prepared on it
    // The connection statements go through now: the own one, or while the file takes part in
    // a Transaction, that transaction's connection (where the file is attached under an alias).
    sqlite3* db = nullptr;
    StatementMap* statements = &ownStatements;
    detail::Group* group = nullptr;
    int lockFd = -1;
    std::string label;  // quoted table name
    std::string schema; // "" on the own connection, "\"alias\"." on a transaction's
    std::string table;  // schema + label: what every statement names
    std::string columns; // "_id","_ver",fields...,"_sum"
    std::string sumArgs; // "?1, ..., ?n": the fields as the writes bind them
    int sumColumn = 0;   // index of _sum in `columns`
    bool snapshot = false; // a read transaction opened by beginSnapshot()

    // current record
    std::int64_t curId = 0;
    std::int64_t curVer = 0;
    std::vector<char> curImage; // record image of the current record (for positioning)
    bool curImageStale = false;  // watch() took the file's version, not its fields: put sets all

    // walk position
    enum class Pos { Start, AtValue, AtRecord };
    int key = -1;
    Pos pos = Pos::Start;
    std::vector<char> posImage;
    std::int64_t posId = 0;

    // page cache
    struct Row {
        std::int64_t id;
        std::int64_t ver;
    };
    std::vector<Row> page;
    std::vector<char> pageData; // record images of the page, one after another
    std::size_t pageNext = 0;
    int pageDir = 0; // +1 forward, -1 backward, 0 none
    bool pageExhausted = false; // the last query returned fewer rows than asked
    int pageSize = kFirstPage;
    bool quickScan = false;

    // transactions
    bool streaming = false;
    int streamWrites = 0;

    explicit Impl(const RecordLayout& l) : layout(l) {}

    /** Run a transaction statement; on failure the error is saved and returned. */
    int exec(Error& err, const char* sql)
    {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? NoError : mapSqlite(err, db, rc);
    }
    /** COMMIT, or on failure ROLLBACK so no half-finished transaction stays open. */
    int commitOrRollBack(Error& err)
    {
        const int rc = exec(err, "COMMIT");
        if (rc != NoError)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }

    int fetchPage(Error& err, int dir);
    int damagedRecords(std::vector<std::int64_t>& out);
    int setAsideDamaged(std::vector<std::int64_t>& bad);
    std::int64_t recordsSetAside();
    int step(Error& err, void* rec, int dir);
    int afterWrite(Error& err, bool keepPage = false);
    int writeFailed(Error& err, int rc);
    int checkWritable(Error& err);

    // A damaged page seen at any time marks the file, so the next open rebuilds its keys
    // even if this process cannot do it now.
    void noteDamage()
    {
        sqlite3_exec(db, ("UPDATE " + schema + "zolvar_meta SET value = '1' WHERE name = 'needs_rebuild'").c_str(), nullptr,
                     nullptr, nullptr);
    }

    /** The record the statement stands on (columns as `columns`) against its checksum. */
    bool sumHolds(sqlite3_stmt* s) const
    {
        return sqlite3_column_type(s, sumColumn) == SQLITE_INTEGER &&
               static_cast<std::uint32_t>(sqlite3_column_int64(s, sumColumn)) == recordSum(s, 0, sumColumn);
    }

    int damagedRecord(Error& err, std::int64_t id)
    {
        err.clear();
        err.code = KeysNeedRebuilding;
        err.fsText = std::string(layout.label) + ": record " + std::to_string(id) +
                     " does not match its checksum (damaged on disk)";
        noteDamage();
        return err.code;
    }

    /** Order of two record images in key k (file order: ids only): <0, 0, >0. */
    int compareRecords(int k, const char* a, std::int64_t aId, const char* b, std::int64_t bId) const
    {
        if (k >= 0) {
            const KeyDesc& kd = layout.keys[static_cast<std::size_t>(k)];
            for (std::uint8_t c : kd.parts()) {
                const int r = compareField(layout.fields[c], a, b, kd.caseSensitive);
                if (r != 0)
                    return r;
            }
        }
        return aId < bId ? -1 : aId > bId ? 1 : 0;
    }

    static int compareField(const FieldDesc& f, const char* ra, const char* rb, bool caseSensitive)
    {
        const char* a = ra + f.offset;
        const char* b = rb + f.offset;
        auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
        switch (f.type) {
        case FieldType::Byte:
            return cmp(*reinterpret_cast<const std::uint8_t*>(a), *reinterpret_cast<const std::uint8_t*>(b));
        case FieldType::Short: {
            std::int16_t x, y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            return cmp(x, y);
        }
        case FieldType::Long: {
            std::int32_t x, y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            return cmp(x, y);
        }
        case FieldType::Real: {
            double x, y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            return cmp(x, y);
        }
        case FieldType::String: {
            const std::string_view x(a, clippedLength(a, f.width));
            const std::string_view y(b, clippedLength(b, f.width));
            if (!caseSensitive)
                return compareNoCaseCp1251(x, y);
            // BINARY compares the stored UTF-8 bytes.
            const int r = cp1251::toUtf8(x).compare(cp1251::toUtf8(y));
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }
        }
        return 0;
    }

    void dropCache()
    {
        page.clear();
        pageData.clear();
        pageNext = 0;
        pageDir = 0;
        pageExhausted = false;
        pageSize = quickScan ? kQuickScanPage : kFirstPage;
    }

    sqlite3_stmt* prepare(const std::string& sql)
    {
        auto it = statements->find(sql);
        if (it != statements->end()) {
            sqlite3_reset(it->second->stmt);
            sqlite3_clear_bindings(it->second->stmt);
            return it->second->stmt;
        }
        auto st = std::make_unique<Statement>();
        if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st->stmt,
                               nullptr) != SQLITE_OK)
            return nullptr;
        sqlite3_stmt* s = st->stmt;
        statements->emplace(sql, std::move(st));
        return s;
    }

    void bindField(sqlite3_stmt* s, int index, const FieldDesc& f, const char* rec)
    {
        const char* p = rec + f.offset;
        switch (f.type) {
        case FieldType::Byte:
            sqlite3_bind_int(s, index, *reinterpret_cast<const std::uint8_t*>(p));
            break;
        case FieldType::Short: {
            std::int16_t v;
            std::memcpy(&v, p, sizeof v);
            sqlite3_bind_int(s, index, v);
            break;
        }
        case FieldType::Long: {
            std::int32_t v;
            std::memcpy(&v, p, sizeof v);
            sqlite3_bind_int(s, index, v);
            break;
        }
        case FieldType::Real: {
            double v;
            std::memcpy(&v, p, sizeof v);
            sqlite3_bind_double(s, index, v);
            break;
        }
        case FieldType::String: {
            const std::size_t n = clippedLength(p, f.width);
            bool ascii = true;
            for (std::size_t i = 0; i < n; ++i)
                if (static_cast<unsigned char>(p[i]) >= 0x80) {
                    ascii = false;
                    break;
                }
            if (ascii) {
                sqlite3_bind_text(s, index, p, static_cast<int>(n), SQLITE_TRANSIENT);
            } else {
                const std::string u = cp1251::toUtf8(std::string_view(p, n));
                sqlite3_bind_text(s, index, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        }
    }

    // Columns 0 and 1 are _id and _ver; fields follow from column 2.
    void decodeRow(sqlite3_stmt* s, char* rec)
    {
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            const FieldDesc& f = layout.fields[i];
            const int col = static_cast<int>(i) + 2;
            char* p = rec + f.offset;
            switch (f.type) {
            case FieldType::Byte:
                *reinterpret_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(sqlite3_column_int(s, col));
                break;
            case FieldType::Short: {
                const auto v = static_cast<std::int16_t>(sqlite3_column_int(s, col));
                std::memcpy(p, &v, sizeof v);
                break;
            }
            case FieldType::Long: {
                const auto v = static_cast<std::int32_t>(sqlite3_column_int(s, col));
                std::memcpy(p, &v, sizeof v);
                break;
            }
            case FieldType::Real: {
                const double v = sqlite3_column_double(s, col);
                std::memcpy(p, &v, sizeof v);
                break;
            }
            case FieldType::String: {
                const unsigned char* t = sqlite3_column_text(s, col);
                const int n = sqlite3_column_bytes(s, col);
                decodeText(p, f.width, t ? t : reinterpret_cast<const unsigned char*>(""), t ? static_cast<std::size_t>(n) : 0);
                break;
            }
            }
        }
    }

    std::string optionalCondition(int k) const
    {
        const KeyDesc& kd = layout.keys[static_cast<std::size_t>(k)];
        if (!kd.optional)
            return {};
        return " AND " + schema::optionalWhere(layout, kd);
    }

    std::string orderBy(int k, bool desc) const
    {
        const char* dir = desc ? " DESC" : "";
        std::string out = " ORDER BY ";
        if (k >= 0) {
            for (std::uint8_t c : layout.keys[static_cast<std::size_t>(k)].parts()) {
                out += quoteIdent(layout.fields[c].shortName());
                out += dir;
                out += ", ";
            }
        }
        out += "_id";
        out += dir;
        return out;
    }

    // "(a,b,c)" of a key
    std::string keyTuple(int k) const
    {
        std::string out = "(";
        bool first = true;
        for (std::uint8_t c : layout.keys[static_cast<std::size_t>(k)].parts()) {
            if (!first)
                out += ",";
            first = false;
            out += quoteIdent(layout.fields[c].shortName());
        }
        out += ")";
        return out;
    }

    std::string keyPlaceholders(int k) const
    {
        std::string out = "(";
        for (std::size_t i = 0; i < layout.keys[static_cast<std::size_t>(k)].count; ++i)
            out += i ? ",?" : "?";
        out += ")";
        return out;
    }

    std::string keyEquals(int k) const
    {
        std::string out;
        bool first = true;
        for (std::uint8_t c : layout.keys[static_cast<std::size_t>(k)].parts()) {
            if (!first)
                out += " AND ";
            first = false;
            out += quoteIdent(layout.fields[c].shortName()) + "=?";
        }
        return out;
    }

    int bindKey(sqlite3_stmt* s, int k, const char* image, int first)
    {
        int i = first;
        for (std::uint8_t c : layout.keys[static_cast<std::size_t>(k)].parts())
            bindField(s, i++, layout.fields[c], image);
        return i;
    }
};

// --------------------------------------------------------------------------------------------

const char* errorText(int code)
{
    switch (code) {
    case NoError:
        return "No Error";
    case FileNotFound:
        return "File Not Found";
    case PathNotFound:
        return "Path Not Found";
    case AccessDenied:
        return "Access Denied";
    case RecordNotAvailable:
        return "Record Not Available";
    case RecordNotFound:
        return "Record Not Found";
    case FileNotOpen:
        return "File Not Open";
    case DuplicateKey:
        return "Creates Duplicate Key";
    case KeysNeedRebuilding:
        return "Keys Need Rebuilding";
    case InvalidRecordDeclaration:
        return "Invalid Record Declaration";
    case FileAlreadyOpen:
        return "File Already Open";
    case InvalidOwnerPassword:
        return "Invalid Owner Password";
    case RecordChanged:
        return "Record Changed By Another Station";
    case FileSystemError:
        return "File System Error";
    default:
        return "Unknown Error";
    }
}

IsamFile::IsamFile(const RecordLayout& layout) : m_layout(layout), m_impl(std::make_unique<Impl>(layout))
{
    m_impl->self = this;
    m_impl->label = quoteIdent(layout.label);
    m_impl->table = m_impl->label;
    m_impl->columns = "_id, _ver";
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        m_impl->columns += ", " + quoteIdent(layout.fields[i].shortName());
        m_impl->sumArgs += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    m_impl->columns += ", _sum";
    m_impl->sumColumn = static_cast<int>(layout.fields.size()) + 2;
}

IsamFile::~IsamFile()
{
    close();
}

bool IsamFile::isOpen() const
{
    if (m_server)
        return m_server->isOpen();
    return m_impl->ownDb != nullptr;
}

void IsamFile::clearRecord(void* rec) const
{
    char* p = static_cast<char*>(rec);
    for (const FieldDesc& f : m_layout.fields)
        std::memset(p + f.offset, f.type == FieldType::String ? ' ' : 0, f.width);
}

int mapSqlite(Error& e, sqlite3* db, int rc)
{
    const int primary = rc & 0xFF;
    e.fsCode = rc;
    e.fsText = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        e.code = AccessDenied;
        break;
    case SQLITE_CORRUPT:
        e.code = KeysNeedRebuilding;
        break;
    case SQLITE_NOTADB:
        e.code = InvalidRecordDeclaration;
        break;
    case SQLITE_CONSTRAINT:
        e.code = DuplicateKey;
        break;
    default:
        e.code = FileSystemError;
        break;
    }
    return e.code;
}

int IsamFile::create(const std::string& path, std::string_view ownerPassword)
{
    m_error.clear();
    if (isServerLocation(path)) {
        const auto at = parseServerLocation(path);
        if (!at) {
            m_error.code = PathNotFound;
            m_error.fsText = "not a table location on a server: " + path;
            return m_error.code;
        }
        detail::PgTable table(m_layout, *this);
        return table.create(*at, ownerPassword, m_error);
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (fs::exists(p, ec)) {
        m_error.code = FileSystemError;
        m_error.fsCode = EEXIST;
        m_error.fsText = "file exists";
        return m_error.code;
    }
    if (!p.parent_path().empty() && !fs::is_directory(p.parent_path(), ec)) {
        m_error.code = PathNotFound;
        return m_error.code;
    }
    // Build the new file under a temporary name and rename it into place, so a file that
    // exists is always a complete table.
    // The temporary name is this process's own: two workstations may create the same missing
    // table at the same moment.
    const std::string tmp = path + ".new" + std::to_string(::getpid());
    fs::remove(tmp, ec);
    // Made empty here, so that it is readable by owner and group only (SQLite would make it
    // readable by everyone); SQLite takes an empty file as a new database, and gives its
    // journals the file's permissions.
    if (const int made = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660); made >= 0) {
        ::close(made);
    } else {
        m_error.code = FileSystemError;
        m_error.fsCode = errno;
        m_error.fsText = std::strerror(errno);
        return m_error.code;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        mapSqlite(m_error, db, rc);
        m_error.code = FileSystemError;
        sqlite3_close(db);
        fs::remove(tmp, ec);
        return m_error.code;
    }
    registerCollations(db);
    std::string salt;
    std::string hash;
    if (!ownerPassword.empty()) {
        salt = std::to_string(QRandomGenerator::system()->generate64());
        hash = hashPassword(salt, ownerPassword);
    }
    std::string sql = "PRAGMA journal_mode=DELETE; BEGIN;";
    sql += schema::createSql(m_layout);
    sql += "INSERT INTO zolvar_meta(name, value) VALUES ('layout', " + schema::quoteLiteral(schema::signature(m_layout)) +
           "), ('owner_salt', " + schema::quoteLiteral(salt) + "), ('owner_hash', " + schema::quoteLiteral(hash) +
           "), ('needs_rebuild', '0');";
    sql += "COMMIT;";
    char* msg = nullptr;
    rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        m_error.code = FileSystemError;
        m_error.fsCode = rc;
        m_error.fsText = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        sqlite3_close(db);
        fs::remove(tmp, ec);
        return m_error.code;
    }
    sqlite3_close(db);
    syncFileAndDirectory(tmp);
    // Put it in place only if nobody else did meanwhile: a rename would replace a table another
    // workstation has just created and filled. link() refuses an existing name; where the file
    // system has no hard links, fall back to a checked rename. When the other workstation won,
    // its file is the table: the open that follows checks it like any other.
    int placeErrno = 0;
    if (::link(tmp.c_str(), path.c_str()) != 0) {
        placeErrno = errno;
        if (placeErrno != EEXIST) {
            if (fs::exists(path, ec))
                placeErrno = EEXIST;
            else
                placeErrno = std::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
        }
    }
    fs::remove(tmp, ec);
    if (placeErrno != 0 && placeErrno != EEXIST) {
        m_error.code = FileSystemError;
        m_error.fsCode = placeErrno;
        m_error.fsText = std::strerror(placeErrno);
        return m_error.code;
    }
    syncFileAndDirectory(path);
    return NoError;
}

int IsamFile::open(const std::string& path, unsigned mode, std::string_view ownerPassword)
{
    if (isOpen()) {
        m_error.clear();
        m_error.code = FileAlreadyOpen;
        return FileAlreadyOpen;
    }
    m_error.clear();
    if (isServerLocation(path)) {
        const auto at = parseServerLocation(path);
        if (!at) {
            m_error.code = PathNotFound;
            m_error.fsText = "not a table location on a server: " + path;
            return m_error.code;
        }
        m_server = std::make_unique<detail::PgTable>(m_layout, *this);
        const int rc = m_server->open(*at, mode, ownerPassword, m_error);
        // KeysNeedRebuilding leaves the table open, so that build() can be called.
        if (rc != NoError && !m_server->isOpen()) {
            m_server.reset();
            return rc;
        }
        m_path = path;
        m_mode = mode;
        return rc;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (!fs::exists(p, ec)) {
        m_error.code = (p.parent_path().empty() || fs::is_directory(p.parent_path(), ec)) ? FileNotFound : PathNotFound;
        return m_error.code;
    }
    if (fs::is_directory(p, ec)) {
        m_error.code = AccessDenied;
        return m_error.code;
    }

    // Sharing between processes: a lock file beside the table, held shared by every normal
    // open and exclusively by re-indexing. flock() locks vanish with the process that held
    // them, so a crashed workstation never leaves a table locked.
    const std::string lockPath = path + "-lock";
    // Owner and group only, like the table (the umask may take more away).
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (fd < 0) {
        m_error.code = errno == EACCES ? AccessDenied : FileSystemError;
        m_error.fsCode = errno;
        m_error.fsText = std::strerror(errno);
        return m_error.code;
    }
    const bool exclusive = (mode & 0xF0) != 0x40;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        m_error.code = AccessDenied;
        m_error.fsCode = errno;
        m_error.fsText = "the file is in use by another program";
        return m_error.code;
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        mapSqlite(m_error, db, rc);
        if (m_error.code != InvalidRecordDeclaration && m_error.code != AccessDenied)
            m_error.code = FileSystemError;
        sqlite3_close(db);
        ::close(fd);
        return m_error.code;
    }
    configureConnection(db);
    sqlite3_exec(db, "PRAGMA cache_size=-4000;", nullptr, nullptr, nullptr);

    auto fail = [&](int code) {
        m_error.code = code;
        sqlite3_close(db);
        ::close(fd);
        return code;
    };

    // The first read rolls back a hot journal a crashed writer left. When that cannot be done
    // (the directory may not be written, so the journal cannot be deleted) the disk is at
    // fault, not the file: "does not match its layout" would have a good file replaced.
    const auto diskError = [&](int code) {
        const int primary = code & 0xFF;
        if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY &&
            primary != SQLITE_PERM)
            return false;
        if (const int sys = sqlite3_system_errno(db))
            m_error.fsText += std::string(": ") + std::strerror(sys);
        m_error.code = FileSystemError;
        return true;
    };
    // A commit over several files is all-or-nothing only with rollback journals: a file another
    // tool switched to WAL goes back to DELETE, which needs nobody else to have it open.
    if (const int jrc = schema::ensureRollbackJournal(db, m_error); jrc != NoError)
        return fail(jrc);

    // Who we are: the layout signature and the owner password.
    std::map<std::string, std::string> meta;
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT name, value FROM zolvar_meta", -1, &s, nullptr);
        if (rc != SQLITE_OK) {
            mapSqlite(m_error, db, rc);
            sqlite3_finalize(s);
            if (m_error.code == AccessDenied || m_error.code == KeysNeedRebuilding || diskError(rc))
                return fail(m_error.code);
            return fail(InvalidRecordDeclaration);
        }
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            meta[n ? n : ""] = v ? v : "";
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) {
            mapSqlite(m_error, db, rc);
            if (diskError(rc))
                return fail(FileSystemError);
            return fail(m_error.code == AccessDenied ? AccessDenied : KeysNeedRebuilding);
        }
    }
    if (meta["layout"] != schema::signature(m_layout)) {
        m_error.fsText = "the file holds another record layout";
        return fail(InvalidRecordDeclaration);
    }
    // The signature is only what the file says of itself: the columns must really be the
    // layout's, and nothing may act behind the driver's back (a trigger, a view).
    bool hasSum = false;
    if (const int lrc = schema::layoutProblems(db, m_layout, hasSum, m_error); lrc != NoError)
        return fail(lrc);
    const std::string& storedHash = meta["owner_hash"];
    const bool passwordOk = storedHash.empty() ? ownerPassword.empty()
                                               : hashPassword(meta["owner_salt"], ownerPassword) == storedHash;
    if (!passwordOk)
        return fail(InvalidOwnerPassword);
    // A file written before records carried checksums gets them now, all in one transaction.
    if (!hasSum) {
        if (const int urc = schema::addChecksums(db, m_layout, m_error); urc != NoError)
            return fail(urc);
    }

    m_impl->ownDb = db;
    m_impl->db = db;
    m_impl->statements = &m_impl->ownStatements;
    m_impl->lockFd = fd;
    m_path = path;
    m_mode = mode;
    m_impl->dropCache();
    m_impl->curId = 0;
    m_impl->pos = Impl::Pos::Start;
    m_impl->key = -1;

    // Keys: every index must be there as the catalogue declares it, and the file must not
    // carry the mark of a damage seen earlier.
    const auto problems = schema::indexProblems(db, m_layout);
    if (!problems.empty() || meta["needs_rebuild"] == "1") {
        m_error.code = KeysNeedRebuilding;
        m_error.fsText = problems.empty() ? "keys were found damaged" : problems.front();
        return KeysNeedRebuilding;
    }
    return NoError;
}

void IsamFile::close()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
        m_path.clear();
        m_mode = 0;
        return;
    }
    if (!m_impl->ownDb)
        return;
    // A file closed in the middle of a transaction takes no further part in it, and the
    // transaction will not commit: half of it would be missing.
    detail::Access::leaveOnClose(*this);
    if (m_impl->streaming || m_impl->snapshot)
        sqlite3_exec(m_impl->ownDb, "COMMIT", nullptr, nullptr, nullptr);
    m_impl->streaming = false;
    m_impl->snapshot = false;
    m_impl->ownStatements.clear();
    sqlite3_close(m_impl->ownDb);
    m_impl->ownDb = nullptr;
    m_impl->db = nullptr;
    if (m_impl->lockFd >= 0) {
        ::flock(m_impl->lockFd, LOCK_UN);
        ::close(m_impl->lockFd);
        m_impl->lockFd = -1;
    }
    m_impl->dropCache();
    m_impl->curId = 0;
    m_path.clear();
    m_mode = 0;
}

int IsamFile::send(std::string_view option)
{
    m_error.clear();
    std::string o(option);
    for (char& c : o)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (m_server && (o == "QUICKSCAN=ON" || o == "QUICKSCAN=OFF"))
        m_server->quickScan(o == "QUICKSCAN=ON");
    if (o == "QUICKSCAN=ON") {
        m_impl->quickScan = true;
        m_impl->pageSize = std::max(m_impl->pageSize, kQuickScanPage);
    } else if (o == "QUICKSCAN=OFF") {
        m_impl->quickScan = false;
    }
    // "RECOVER=n": locks of a process that died are released by the kernel and a journal it
    // left is rolled back by SQLite on the next read, so there is nothing more to release.
    // "'/ALLOWREAD=OFF'": access is always governed by the lock file.
    return NoError;
}

// ---- helpers for results

namespace {

int notOpen(Error& e)
{
    e.clear();
    e.code = FileNotOpen;
    return FileNotOpen;
}

} // namespace

// ---- positioning

int IsamFile::setBefore(int key)
{
    if (m_server) {
        m_error.clear();
        return m_server->setBefore(key, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    if (key < -1 || key >= static_cast<int>(m_layout.keys.size())) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    m_impl->key = key;
    m_impl->pos = Impl::Pos::Start;
    m_impl->dropCache();
    return NoError;
}

int IsamFile::setAt(int key, const void* keyValues)
{
    if (m_server) {
        m_error.clear();
        return m_server->setAt(key, keyValues, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    if (key < -1 || key >= static_cast<int>(m_layout.keys.size())) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    m_impl->key = key;
    m_impl->dropCache();
    if (key < 0) {
        m_impl->pos = Impl::Pos::Start;
        return NoError;
    }
    m_impl->pos = Impl::Pos::AtValue;
    const char* p = static_cast<const char*>(keyValues);
    m_impl->posImage.assign(p, p + m_layout.structSize);
    return NoError;
}

Position IsamFile::position() const
{
    if (m_server)
        return m_server->position();
    Position p;
    p.key = m_impl->key;
    p.rowId = m_impl->curId;
    if (m_impl->curId != 0)
        p.record = m_impl->curImage;
    return p;
}

int IsamFile::resetTo(const Position& p)
{
    if (m_server) {
        m_error.clear();
        return m_server->resetTo(p, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    m_impl->key = p.key;
    m_impl->dropCache();
    if (p.rowId == 0 || p.record.size() != m_layout.structSize) {
        m_impl->pos = Impl::Pos::Start;
        return NoError;
    }
    m_impl->pos = Impl::Pos::AtRecord;
    m_impl->posImage = p.record;
    m_impl->posId = p.rowId;
    return NoError;
}

// Fetch the next page in direction dir (+1/-1) from the walk position into the cache.
int IsamFile::Impl::fetchPage(Error& err, int dir)
{
    Impl& d = *this;
    d.page.clear();
    d.pageData.clear();
    d.pageNext = 0;
    d.pageDir = dir;
    const bool desc = dir < 0;
    const int k = d.key;
    const int want = d.pageSize;
    const std::string cols = d.columns;
    std::string base = "SELECT " + cols + " FROM " + d.table + " WHERE 1";
    if (k >= 0)
        base += d.optionalCondition(k);

    auto run = [&](sqlite3_stmt* s, int limit) -> int {
        const std::size_t size = d.layout.structSize;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (!d.sumHolds(s)) {
                const std::int64_t id = sqlite3_column_int64(s, 0);
                sqlite3_reset(s);
                return d.damagedRecord(err, id);
            }
            d.page.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)});
            const std::size_t at = d.pageData.size();
            d.pageData.resize(at + size);
            d.decodeRow(s, d.pageData.data() + at);
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return mapSqlite(err, d.db, rc);
        (void)limit;
        return NoError;
    };

    if (k < 0) {
        std::string sql = base;
        if (d.pos == IsamFile::Impl::Pos::AtRecord)
            sql += desc ? " AND _id < ?" : " AND _id > ?";
        sql += d.orderBy(-1, desc) + " LIMIT ?";
        sqlite3_stmt* s = d.prepare(sql);
        if (!s)
            return mapSqlite(err, d.db, sqlite3_errcode(d.db));
        int i = 1;
        if (d.pos == IsamFile::Impl::Pos::AtRecord)
            sqlite3_bind_int64(s, i++, d.posId);
        sqlite3_bind_int(s, i, want);
        const int rc = run(s, want);
        if (rc != NoError)
            return rc;
    } else if (d.pos == IsamFile::Impl::Pos::Start) {
        const std::string sql = base + d.orderBy(k, desc) + " LIMIT ?";
        sqlite3_stmt* s = d.prepare(sql);
        if (!s)
            return mapSqlite(err, d.db, sqlite3_errcode(d.db));
        sqlite3_bind_int(s, 1, want);
        const int rc = run(s, want);
        if (rc != NoError)
            return rc;
    } else if (d.pos == IsamFile::Impl::Pos::AtValue) {
        const std::string sql = base + " AND " + d.keyTuple(k) + (desc ? " <= " : " >= ") + d.keyPlaceholders(k) +
                                d.orderBy(k, desc) + " LIMIT ?";
        sqlite3_stmt* s = d.prepare(sql);
        if (!s)
            return mapSqlite(err, d.db, sqlite3_errcode(d.db));
        const int i = d.bindKey(s, k, d.posImage.data(), 1);
        sqlite3_bind_int(s, i, want);
        const int rc = run(s, want);
        if (rc != NoError)
            return rc;
    } else {
        // After a record: first the rest of its run of equal keys (by rowid), then the keys
        // beyond it. Two queries, because SQLite does not seek on a row value that includes
        // the rowid inside a run of duplicates.
        const std::string sql1 = base + " AND " + d.keyEquals(k) + (desc ? " AND _id < ?" : " AND _id > ?") +
                                 " ORDER BY _id" + (desc ? " DESC" : "") + " LIMIT ?";
        sqlite3_stmt* s = d.prepare(sql1);
        if (!s)
            return mapSqlite(err, d.db, sqlite3_errcode(d.db));
        int i = d.bindKey(s, k, d.posImage.data(), 1);
        sqlite3_bind_int64(s, i++, d.posId);
        sqlite3_bind_int(s, i, want);
        int rc = run(s, want);
        if (rc != NoError)
            return rc;
        const int rest = want - static_cast<int>(d.page.size());
        if (rest > 0) {
            const std::string sql2 = base + " AND " + d.keyTuple(k) + (desc ? " < " : " > ") + d.keyPlaceholders(k) +
                                     d.orderBy(k, desc) + " LIMIT ?";
            s = d.prepare(sql2);
            if (!s)
                return mapSqlite(err, d.db, sqlite3_errcode(d.db));
            i = d.bindKey(s, k, d.posImage.data(), 1);
            sqlite3_bind_int(s, i, rest);
            rc = run(s, rest);
            if (rc != NoError)
                return rc;
        }
    }
    // A damaged index or rowid can hand back rows out of order, and a walk that restarts from
    // where it stood would then go round forever: every row must lie beyond the one before it
    // (the position first) in the walk's direction.
    {
        const std::size_t size = d.layout.structSize;
        const bool fromRecord = d.pos == IsamFile::Impl::Pos::AtRecord;
        const char* prev = fromRecord ? d.posImage.data() : nullptr;
        std::int64_t prevId = fromRecord ? d.posId : 0;
        for (std::size_t i = 0; i < d.page.size(); ++i) {
            const char* image = d.pageData.data() + i * size;
            if ((prev || (fromRecord && k < 0)) && d.compareRecords(k, image, d.page[i].id, prev, prevId) * dir <= 0) {
                err.clear();
                err.code = KeysNeedRebuilding;
                err.fsText = std::string(d.layout.label) + ": the walk " +
                             (k >= 0 ? "in key " + std::string(d.layout.keys[static_cast<std::size_t>(k)].name)
                                     : std::string("in file order")) +
                             " does not advance (record " + std::to_string(d.page[i].id) + " after record " +
                             std::to_string(prevId) + "): the keys need rebuilding";
                d.page.clear();
                d.pageData.clear();
                return err.code;
            }
            prev = image;
            prevId = d.page[i].id;
        }
    }
    d.pageExhausted = static_cast<int>(d.page.size()) < want;
    // A walk that keeps going reads ever bigger pages.
    d.pageSize = std::min(kMaxPage, d.pageSize * 2);
    return NoError;
}

int IsamFile::Impl::step(Error& err, void* rec, int dir)
{
    Impl& d = *this;
    if (d.pageDir != dir || d.pageNext >= d.page.size()) {
        if (d.pageDir == dir && d.pageNext >= d.page.size() && d.pageExhausted && !d.page.empty()) {
            // The last page was short: nothing more that way (until the position changes).
        }
        if (d.pageDir != dir)
            d.pageSize = d.quickScan ? kQuickScanPage : kFirstPage;
        const int rc = d.fetchPage(err, dir);
        if (rc == KeysNeedRebuilding)
            d.noteDamage();
        if (rc != NoError)
            return rc;
    }
    if (d.pageNext >= d.page.size()) {
        err.code = RecordNotAvailable;
        return RecordNotAvailable;
    }
    const std::size_t size = d.layout.structSize;
    const IsamFile::Impl::Row& row = d.page[d.pageNext];
    const char* image = d.pageData.data() + d.pageNext * size;
    ++d.pageNext;
    std::memcpy(rec, image, size);
    d.curId = row.id;
    d.curVer = row.ver;
    d.curImage.assign(image, image + size);
    d.pos = IsamFile::Impl::Pos::AtRecord;
    d.posImage.assign(image, image + size);
    d.posId = row.id;
    return NoError;
}

int IsamFile::next(void* rec)
{
    if (m_server) {
        m_error.clear();
        return m_server->next(rec, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    return m_impl->step(m_error, rec, +1);
}

int IsamFile::previous(void* rec)
{
    if (m_server) {
        m_error.clear();
        return m_server->previous(rec, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    return m_impl->step(m_error, rec, -1);
}

std::int64_t ScanRow::integer(int i) const
{
    if (m_result)
        return std::strtoll(PQgetvalue(static_cast<const PGresult*>(m_result), m_row, (*m_columns)[static_cast<std::size_t>(i)]),
                            nullptr, 10);
    return sqlite3_column_int64(static_cast<sqlite3_stmt*>(m_statement), i);
}

double ScanRow::real(int i) const
{
    if (m_result)
        return std::strtod(PQgetvalue(static_cast<const PGresult*>(m_result), m_row, (*m_columns)[static_cast<std::size_t>(i)]),
                           nullptr);
    return sqlite3_column_double(static_cast<sqlite3_stmt*>(m_statement), i);
}

std::string_view ScanRow::text(int i) const
{
    if (m_result) {
        const auto* r = static_cast<const PGresult*>(m_result);
        const int c = (*m_columns)[static_cast<std::size_t>(i)];
        return {PQgetvalue(r, m_row, c), static_cast<std::size_t>(PQgetlength(r, m_row, c))};
    }
    auto* s = static_cast<sqlite3_stmt*>(m_statement);
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string_view();
}

int IsamFile::scan(std::span<const int> fields, const std::function<void(const ScanRow&)>& visit)
{
    if (m_server) {
        m_error.clear();
        return m_server->scan(fields, visit, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    Impl& d = *m_impl;
    // The checksum is computed by the statement itself over the stored values (the SQL function
    // the writes use), so only the fields asked for cross into the program.
    std::string sql = "SELECT ";
    for (int f : fields) {
        if (f < 0 || f >= static_cast<int>(m_layout.fields.size())) {
            m_error.code = InvalidRecordDeclaration;
            m_error.fsText = "scan of a field the layout does not have";
            return m_error.code;
        }
        sql += quoteIdent(m_layout.fields[static_cast<std::size_t>(f)].shortName()) + ", ";
    }
    const int checkColumn = static_cast<int>(fields.size());
    std::string all = "_id, _ver";
    for (const auto& f : m_layout.fields)
        all += ", " + quoteIdent(f.shortName());
    sql += "coalesce(" + std::string(kSumFunction) + "(" + all + ") = _sum, 0), _id FROM " + d.table + " ORDER BY _id";
    sqlite3_stmt* s = d.prepare(sql);
    if (!s)
        return mapSqlite(m_error, d.db, sqlite3_errcode(d.db));
    const ScanRow row(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_int(s, checkColumn) == 0) {
            const std::int64_t id = sqlite3_column_int64(s, checkColumn + 1);
            sqlite3_reset(s);
            return d.damagedRecord(m_error, id);
        }
        try {
            visit(row);
        } catch (...) {
            sqlite3_reset(s);
            throw;
        }
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? NoError : mapSqlite(m_error, d.db, rc);
}

int IsamFile::get(int key, void* rec)
{
    if (m_server) {
        m_error.clear();
        return m_server->get(key, rec, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    if (key < 0 || key >= static_cast<int>(m_layout.keys.size())) {
        m_error.code = RecordNotFound;
        return m_error.code;
    }
    Impl& d = *m_impl;
    if (m_layout.keys[static_cast<std::size_t>(key)].optional && keyIsBlank(m_layout, key, static_cast<const char*>(rec))) {
        m_error.code = RecordNotFound;
        return m_error.code;
    }
    const std::string sql = "SELECT " + d.columns + " FROM " + d.table + " WHERE " + d.keyEquals(key) +
                            d.optionalCondition(key) + d.orderBy(key, false) + " LIMIT 1";
    sqlite3_stmt* s = d.prepare(sql);
    if (!s)
        return mapSqlite(m_error, d.db, sqlite3_errcode(d.db));
    d.bindKey(s, key, static_cast<const char*>(rec), 1);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        if (!d.sumHolds(s)) {
            const std::int64_t id = sqlite3_column_int64(s, 0);
            sqlite3_reset(s);
            return d.damagedRecord(m_error, id);
        }
        std::vector<char> image(m_layout.structSize, 0);
        d.decodeRow(s, image.data());
        d.curId = sqlite3_column_int64(s, 0);
        d.curVer = sqlite3_column_int64(s, 1);
        sqlite3_reset(s);
        std::memcpy(rec, image.data(), m_layout.structSize);
        d.curImage = image;
        d.key = key;
        d.pos = Impl::Pos::AtRecord;
        d.posImage = std::move(image);
        d.posId = d.curId;
        d.dropCache();
        return NoError;
    }
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) {
        m_error.code = RecordNotFound;
        return m_error.code;
    }
    return mapSqlite(m_error, d.db, rc);
}

int IsamFile::reget(void* rec)
{
    if (m_server) {
        m_error.clear();
        return m_server->reget(rec, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    Impl& d = *m_impl;
    if (d.curId == 0) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    sqlite3_stmt* s = d.prepare("SELECT " + d.columns + " FROM " + d.table + " WHERE _id = ?");
    if (!s)
        return mapSqlite(m_error, d.db, sqlite3_errcode(d.db));
    sqlite3_bind_int64(s, 1, d.curId);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        if (!d.sumHolds(s)) {
            sqlite3_reset(s);
            return d.damagedRecord(m_error, d.curId);
        }
        std::vector<char> image(m_layout.structSize, 0);
        d.decodeRow(s, image.data());
        d.curVer = sqlite3_column_int64(s, 1);
        sqlite3_reset(s);
        std::memcpy(rec, image.data(), m_layout.structSize);
        d.curImage = std::move(image);
        return NoError;
    }
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    return mapSqlite(m_error, d.db, rc);
}

int IsamFile::watch()
{
    if (m_server) {
        m_error.clear();
        return m_server->watch(m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    Impl& d = *m_impl;
    if (d.curId == 0) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    sqlite3_stmt* s = d.prepare("SELECT _ver FROM " + d.table + " WHERE _id = ?");
    if (!s)
        return mapSqlite(m_error, d.db, sqlite3_errcode(d.db));
    sqlite3_bind_int64(s, 1, d.curId);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        d.curVer = sqlite3_column_int64(s, 0);
        d.curImageStale = true;
        sqlite3_reset(s);
        return NoError;
    }
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    return mapSqlite(m_error, d.db, rc);
}

// ---- writing

namespace {

// Name the key that a unique-constraint failure refers to, from SQLite's message
// "UNIQUE constraint failed: T.a, T.b".
std::string duplicateKeyName(const RecordLayout& layout, std::string_view msg)
{
    for (const KeyDesc& k : layout.keys) {
        if (!k.unique)
            continue;
        std::string cols;
        for (std::uint8_t c : k.parts()) {
            if (!cols.empty())
                cols += ", ";
            cols += std::string(layout.label) + "." + std::string(layout.fields[c].shortName());
        }
        if (msg.size() >= cols.size() && msg.substr(msg.size() - cols.size()) == cols)
            return std::string(k.name);
    }
    return {};
}

} // namespace

int IsamFile::Impl::afterWrite(Error& err, bool keepPage)
{
    Impl& d = *this;
    // The rows fetched ahead of the walk stay valid when the write touched only the record the
    // walk stands on and left its place in the key: a pass that marks every record then reads
    // page by page instead of once per record.
    if (!keepPage)
        d.dropCache();
    if (d.streaming && ++d.streamWrites >= kStreamBatch) {
        d.streamWrites = 0;
        char* msg = nullptr;
        int rc = sqlite3_exec(d.db, "COMMIT; BEGIN IMMEDIATE;", nullptr, nullptr, &msg);
        sqlite3_free(msg);
        if (rc != SQLITE_OK) {
            d.streaming = sqlite3_get_autocommit(d.db) == 0;
            return mapSqlite(err, d.db, rc);
        }
    }
    return NoError;
}

int IsamFile::Impl::writeFailed(Error& err, int rc)
{
    Impl& d = *this;
    mapSqlite(err, d.db, rc);
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
        err.code = DuplicateKey;
        err.keyName = duplicateKeyName(layout, sqlite3_errmsg(d.db));
    }
    if (err.code == KeysNeedRebuilding) {
        d.noteDamage();
    }
    if (d.group)
        detail::Access::writeFailed(*d.self, err);
    return err.code;
}

// A write inside a transaction that SQLite has already rolled back on its own (after a disk
// error, say) would run as its own commit: refuse it instead.
int IsamFile::Impl::checkWritable(Error& err)
{
    // A write would join the snapshot's read transaction and wait for its end to commit.
    if (snapshot) {
        err.clear();
        err.code = AccessDenied;
        err.fsText = "the file is being read as one snapshot";
        return err.code;
    }
    if (group && sqlite3_get_autocommit(db)) {
        err.clear();
        err.code = FileSystemError;
        err.fsText = "the transaction was rolled back";
        detail::Access::writeFailed(*self, err);
        return err.code;
    }
    return NoError;
}

int IsamFile::add(const void* rec)
{
    if (m_server) {
        m_error.clear();
        return m_server->add(rec, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    Impl& d = *m_impl;
    if (d.checkWritable(m_error) != NoError)
        return m_error.code;
    // The checksum covers the record id, so the id is chosen in the statement itself, as
    // AUTOINCREMENT would: beyond every id ever used. An INSERT takes the write lock before it
    // reads anything, so no other connection can take the same id in between.
    std::string sql = "INSERT INTO " + d.table + " (_id, _ver";
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
        sql += ", " + quoteIdent(m_layout.fields[i].shortName());
    sql += ", _sum) SELECT n, 1, " + d.sumArgs + ", " + kSumFunction + "(n, 1, " + d.sumArgs +
           ") FROM (SELECT max(coalesce((SELECT seq FROM " + d.schema + "sqlite_sequence WHERE name = " +
           schema::quoteLiteral(m_layout.label) + "), 0), coalesce((SELECT max(_id) FROM " + d.table +
           "), 0)) + 1 AS n)";
    sqlite3_stmt* s = d.prepare(sql);
    if (!s)
        return mapSqlite(m_error, d.db, sqlite3_errcode(d.db));
    const char* p = static_cast<const char*>(rec);
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
        d.bindField(s, static_cast<int>(i) + 1, m_layout.fields[i], p);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return d.writeFailed(m_error, rc);
    d.curId = sqlite3_last_insert_rowid(d.db);
    d.curVer = 1;
    d.curImage.assign(p, p + m_layout.structSize);
    return d.afterWrite(m_error);
}

int IsamFile::put(const void* rec)
{
    if (m_server) {
        m_error.clear();
        return m_server->put(rec, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    Impl& d = *m_impl;
    if (d.checkWritable(m_error) != NoError)
        return m_error.code;
    if (d.curId == 0) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    // Only the fields that differ from the record as read are set: SQLite then rewrites only
    // the keys that hold one of them, not every key of the record (a mark cleared on a stock
    // row touched all its keys before). The version check guarantees the row still holds the
    // image read. The checksum takes a field that is set from its parameter and a field that is
    // kept from the column itself: a stored value that does not come back the same through the
    // record image (a character outside Windows-1251 written by another tool) is kept as it is
    // and its record still matches its checksum.
    const char* p = static_cast<const char*>(rec);
    const bool haveImage = d.curImage.size() == m_layout.structSize && !d.curImageStale;
    std::string sql = "UPDATE " + d.table + " SET ";
    std::string sumArgs;
    const std::size_t nf = m_layout.fields.size();
    for (std::size_t i = 0; i < nf; ++i) {
        const FieldDesc& f = m_layout.fields[i];
        const std::string column = quoteIdent(f.shortName());
        sumArgs += ", ";
        if (haveImage && std::memcmp(d.curImage.data() + f.offset, p + f.offset, f.width) == 0) {
            sumArgs += column;
            continue;
        }
        const std::string param = "?" + std::to_string(i + 1);
        sql += column + " = " + param + ", ";
        sumArgs += param;
    }
    sql += "_ver = _ver + 1, _sum = " + std::string(kSumFunction) + "(_id, _ver + 1" + sumArgs + ") WHERE _id = ?" +
           std::to_string(nf + 1) + " AND _ver = ?" + std::to_string(nf + 2);
    sqlite3_stmt* s = d.prepare(sql);
    if (!s)
        return mapSqlite(m_error, d.db, sqlite3_errcode(d.db));
    int i = 1;
    for (const FieldDesc& f : m_layout.fields)
        d.bindField(s, i++, f, p);
    sqlite3_bind_int64(s, i++, d.curId);
    sqlite3_bind_int64(s, i, d.curVer);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return d.writeFailed(m_error, rc);
    if (sqlite3_changes(d.db) == 0) {
        m_error.code = RecordChanged;
        return m_error.code;
    }
    ++d.curVer;
    d.curImageStale = false;
    const bool walkStandsHere = d.pos == Impl::Pos::AtRecord && d.posId == d.curId;
    bool samePlace = walkStandsHere;
    if (samePlace && d.key >= 0 && d.curImage.size() == m_layout.structSize) {
        for (std::uint8_t c : m_layout.keys[static_cast<std::size_t>(d.key)].parts()) {
            const FieldDesc& f = m_layout.fields[c];
            if (std::memcmp(d.curImage.data() + f.offset, p + f.offset, f.width) != 0)
                samePlace = false;
        }
    }
    d.curImage.assign(p, p + m_layout.structSize);
    // The walk goes on from the record where it now stands in the key.
    if (walkStandsHere)
        d.posImage = d.curImage;
    return d.afterWrite(m_error, samePlace);
}

int IsamFile::erase()
{
    if (m_server) {
        m_error.clear();
        return m_server->erase(m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    Impl& d = *m_impl;
    if (d.checkWritable(m_error) != NoError)
        return m_error.code;
    if (d.curId == 0) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    sqlite3_stmt* s = d.prepare("DELETE FROM " + d.table + " WHERE _id = ? AND _ver = ?");
    if (!s)
        return mapSqlite(m_error, d.db, sqlite3_errcode(d.db));
    sqlite3_bind_int64(s, 1, d.curId);
    sqlite3_bind_int64(s, 2, d.curVer);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return d.writeFailed(m_error, rc);
    if (sqlite3_changes(d.db) == 0) {
        m_error.code = RecordChanged;
        return m_error.code;
    }
    // The walk position stays where the record was, so next() goes on with its successor; the
    // rows fetched ahead of it are untouched.
    const bool walkStandsHere = d.pos == Impl::Pos::AtRecord && d.posId == d.curId;
    d.curId = 0;
    return d.afterWrite(m_error, walkStandsHere);
}

std::int64_t IsamFile::records()
{
    if (m_server) {
        m_error.clear();
        return m_server->records(m_error);
    }
    m_error.clear();
    if (!isOpen()) {
        notOpen(m_error);
        return -1;
    }
    sqlite3_stmt* s = m_impl->prepare("SELECT count(*) FROM " + m_impl->table);
    if (!s) {
        mapSqlite(m_error, m_impl->db, sqlite3_errcode(m_impl->db));
        return -1;
    }
    const int rc = sqlite3_step(s);
    std::int64_t n = -1;
    if (rc == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    else
        mapSqlite(m_error, m_impl->db, rc);
    sqlite3_reset(s);
    return n;
}

int IsamFile::clearFile()
{
    if (m_server) {
        m_error.clear();
        return m_server->clearFile(m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    char* msg = nullptr;
    const int rc = sqlite3_exec(m_impl->db, ("DELETE FROM " + m_impl->table).c_str(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    m_impl->dropCache();
    m_impl->curId = 0;
    if (rc != SQLITE_OK)
        return mapSqlite(m_error, m_impl->db, rc);
    return NoError;
}

// ---- keys

namespace {

int execSql(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string idList(const std::vector<std::int64_t>& ids, std::size_t limit)
{
    std::string out;
    for (std::size_t i = 0; i < ids.size() && i < limit; ++i)
        out += (i ? ", " : "") + std::to_string(ids[i]);
    if (ids.size() > limit)
        out += ", ...";
    return out;
}

} // namespace

// Records whose checksum fails, in file order (SQLite result code of the scan).
int IsamFile::Impl::damagedRecords(std::vector<std::int64_t>& out)
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, ("SELECT " + columns + " FROM " + table + " NOT INDEXED ORDER BY _id").c_str(), -1, &s,
                                nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            if (!sumHolds(s))
                out.push_back(sqlite3_column_int64(s, 0));
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(s);
    return rc;
}

// Move the records whose checksum fails out of the table, into zolvar_damaged of the same
// file: keys are built only from records that hold, and nothing is thrown away.
int IsamFile::Impl::setAsideDamaged(std::vector<std::int64_t>& bad)
{
    int rc = damagedRecords(bad);
    if (rc != SQLITE_OK || bad.empty())
        return rc;
    std::string ids;
    for (std::size_t i = 0; i < bad.size(); ++i)
        ids += (i ? "," : "") + std::to_string(bad[i]);
    return execSql(db, "CREATE TABLE IF NOT EXISTS zolvar_damaged AS SELECT * FROM " + table + " WHERE 0;" +
                           "INSERT INTO zolvar_damaged SELECT * FROM " + table + " WHERE _id IN (" + ids + ");" +
                           "DELETE FROM " + table + " WHERE _id IN (" + ids + ");");
}

std::int64_t IsamFile::Impl::recordsSetAside()
{
    std::int64_t n = 0;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM zolvar_damaged", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

int IsamFile::build()
{
    if (m_server) {
        m_error.clear();
        return m_server->build(m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    if ((m_mode & 0xF0) == 0x40) {
        m_error.code = AccessDenied;
        m_error.fsText = "re-indexing needs the file opened exclusively";
        return m_error.code;
    }
    Impl& d = *m_impl;
    if (d.group || d.snapshot)
        return busyInTransaction(m_error);
    d.ownStatements.clear();
    d.dropCache();
    // The lock file keeps this program's other workstations out, but not a process that has the
    // file open already or another tool: hold SQLite's own exclusive lock from the first step to
    // the last. Busy is an answer, never a reason to copy the file.
    execSql(d.db, "PRAGMA locking_mode=EXCLUSIVE");
    auto unlock = [&d] {
        execSql(d.db, "PRAGMA locking_mode=NORMAL");
        execSql(d.db, "SELECT 1 FROM sqlite_master LIMIT 1"); // the first access after drops the lock
    };
    int rc = execSql(d.db, "BEGIN EXCLUSIVE");
    if (rc != SQLITE_OK) {
        mapSqlite(m_error, d.db, rc);
        unlock();
        return m_error.code;
    }
    std::vector<std::int64_t> bad;
    rc = execSql(d.db, schema::dropIndexesSql(d.db, m_layout));
    if (rc == SQLITE_OK)
        rc = d.setAsideDamaged(bad);
    if (rc == SQLITE_OK)
        rc = execSql(d.db, schema::createIndexesSql(m_layout) +
                               "UPDATE zolvar_meta SET value = '0' WHERE name = 'needs_rebuild'; COMMIT;");
    if (rc != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(d.db); // before the rollback overwrites it
        execSql(d.db, "ROLLBACK");
        const int primary = rc & 0xFF;
        if (primary == SQLITE_CONSTRAINT) {
            // Records that repeat a unique key's value: no copy mends that, the records must be
            // fixed. Name the key.
            m_error.clear();
            m_error.code = DuplicateKey;
            m_error.fsCode = rc;
            m_error.fsText = why;
            m_error.keyName = duplicateKeyName(m_layout, why);
            unlock();
            return m_error.code;
        }
        if (primary != SQLITE_CORRUPT) {
            mapSqlite(m_error, d.db, rc);
            unlock();
            return m_error.code;
        }
        // The pages are too damaged to be mended in place: copy the records into a fresh file and
        // write it back into this one, under the lock still held.
        bad.clear();
        rc = schema::rebuildByCopy(d.db, m_layout, m_path, m_error);
        if (rc != NoError) {
            unlock();
            return rc;
        }
        rc = execSql(d.db, "BEGIN EXCLUSIVE");
        if (rc == SQLITE_OK)
            rc = d.setAsideDamaged(bad);
        if (rc == SQLITE_OK)
            rc = execSql(d.db, "COMMIT");
        if (rc != SQLITE_OK) {
            mapSqlite(m_error, d.db, rc);
            execSql(d.db, "ROLLBACK");
            unlock();
            return m_error.code;
        }
    }
    unlock();
    // Whatever check() would still find is said now: a re-index never ends "done" over a file
    // that is not sound.
    const std::vector<std::string> problems = check();
    if (problems.empty())
        return NoError;
    m_error.clear();
    m_error.code = KeysNeedRebuilding;
    m_error.fsText = std::string(m_layout.label) + ": ";
    if (!bad.empty())
        m_error.fsText += "records " + idList(bad, 20) +
                          " do not match their checksums (damaged on disk) and are set aside in table "
                          "zolvar_damaged of the file; the keys hold the others; ";
    for (std::size_t i = 0; i < problems.size() && i < 5; ++i)
        m_error.fsText += (i ? "; " : "") + problems[i];
    return m_error.code;
}

int IsamFile::buildKey(int key)
{
    if (m_server) {
        m_error.clear();
        return m_server->buildKey(key, m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    if (key < 0 || key >= static_cast<int>(m_layout.keys.size())) {
        m_error.code = RecordNotAvailable;
        return m_error.code;
    }
    if ((m_mode & 0xF0) == 0x40) {
        m_error.code = AccessDenied;
        return m_error.code;
    }
    if (m_impl->group)
        return busyInTransaction(m_error);
    m_impl->ownStatements.clear();
    m_impl->dropCache();
    const KeyDesc& k = m_layout.keys[static_cast<std::size_t>(key)];
    const std::string sql = "BEGIN IMMEDIATE; DROP INDEX IF EXISTS " + quoteIdent(schema::indexName(m_layout, k)) + ";" +
                            schema::createIndexSql(m_layout, k) + "; COMMIT;";
    char* msg = nullptr;
    const int rc = sqlite3_exec(m_impl->db, sql.c_str(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK) {
        sqlite3_exec(m_impl->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return mapSqlite(m_error, m_impl->db, rc);
    }
    return NoError;
}

std::vector<std::string> IsamFile::check()
{
    if (m_server)
        return m_server->check();
    std::vector<std::string> out;
    if (!isOpen()) {
        out.emplace_back("file not open");
        return out;
    }
    for (const auto& p : schema::indexProblems(m_impl->db, m_layout))
        out.push_back(p);
    bool hasSum = false;
    Error layoutError;
    if (schema::layoutProblems(m_impl->db, m_layout, hasSum, layoutError) != NoError)
        out.push_back(layoutError.fsText);
    else if (!hasSum)
        out.emplace_back("the records carry no checksums");
    if (hasSum) {
        std::vector<std::int64_t> bad;
        if (m_impl->damagedRecords(bad) != SQLITE_OK)
            out.emplace_back(sqlite3_errmsg(m_impl->db));
        for (std::int64_t id : bad)
            out.push_back("record " + std::to_string(id) + " does not match its checksum");
    }
    if (const std::int64_t aside = m_impl->recordsSetAside(); aside > 0)
        out.push_back(std::to_string(aside) + " damaged record(s) set aside in zolvar_damaged");
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_impl->db, "PRAGMA integrity_check(20)", -1, &s, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            const std::string line = t ? t : "";
            if (line != "ok")
                out.push_back(line);
        }
        if (rc != SQLITE_DONE)
            out.emplace_back(sqlite3_errmsg(m_impl->db));
    } else {
        out.emplace_back(sqlite3_errmsg(m_impl->db));
    }
    sqlite3_finalize(s);
    return out;
}

std::vector<std::string> IsamFile::queryPlans()
{
    if (m_server)
        return m_server->queryPlans();
    std::vector<std::string> out;
    if (!isOpen())
        return out;
    for (const auto& [sql, st] : *m_impl->statements) {
        std::string text = sql + " =>";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_impl->db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
                text += " | ";
                text += t ? t : "";
            }
        }
        sqlite3_finalize(s);
        out.push_back(std::move(text));
    }
    return out;
}

// ---- transactions

int IsamFile::stream()
{
    if (m_server) {
        m_error.clear();
        return m_server->stream(m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    if (m_impl->streaming || m_impl->group)
        return NoError;
    if (m_impl->exec(m_error, "BEGIN IMMEDIATE") != NoError)
        return m_error.code;
    m_impl->streaming = true;
    m_impl->streamWrites = 0;
    return NoError;
}

int IsamFile::flush()
{
    if (m_server) {
        m_error.clear();
        return m_server->flush(m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    if (!m_impl->streaming)
        return NoError;
    m_impl->streaming = false;
    return m_impl->commitOrRollBack(m_error);
}

int IsamFile::beginSnapshot()
{
    if (m_server) {
        m_error.clear();
        return m_server->beginSnapshot(m_error);
    }
    m_error.clear();
    if (!isOpen())
        return notOpen(m_error);
    Impl& d = *m_impl;
    // Inside a transaction or a streamed pass the reads are already one transaction's.
    if (d.snapshot || d.group || d.streaming)
        return NoError;
    int rc = execSql(d.db, "BEGIN");
    if (rc == SQLITE_OK)
        rc = execSql(d.db, "SELECT _id FROM " + d.table + " LIMIT 1"); // BEGIN alone reads nothing yet
    if (rc != SQLITE_OK) {
        mapSqlite(m_error, d.db, rc);
        execSql(d.db, "ROLLBACK");
        return m_error.code;
    }
    d.snapshot = true;
    d.dropCache();
    return NoError;
}

void IsamFile::endSnapshot()
{
    if (m_server)
        return m_server->endSnapshot();
    Impl& d = *m_impl;
    if (!d.snapshot)
        return;
    d.snapshot = false;
    execSql(d.db, "COMMIT");
}

bool IsamFile::inTransaction() const
{
    if (m_server)
        return m_server->streaming() || m_server->group != nullptr;
    return m_impl->streaming || m_impl->group != nullptr;
}

// ---- the doors a Transaction uses

namespace detail {

sqlite3* Access::ownConnection(IsamFile& f)
{
    return f.m_impl->ownDb;
}

Group* Access::group(const IsamFile& f)
{
    return f.m_server ? f.m_server->group : f.m_impl->group;
}

std::shared_ptr<pg::Connection> Access::serverConnection(const IsamFile& f)
{
    return f.m_server ? f.m_server->sharedConnection() : nullptr;
}

std::string Access::serverTable(const IsamFile& f)
{
    return f.m_server ? f.m_server->qualifiedName() : std::string();
}

void Access::bind(IsamFile& f, Group* g, sqlite3* db, StatementMap* statements, const std::string& schema)
{
    if (f.m_server) {
        f.m_server->group = g;
        return;
    }
    IsamFile::Impl& d = *f.m_impl;
    d.group = g;
    if (!g) {
        d.db = d.ownDb;
        d.statements = &d.ownStatements;
        d.schema.clear();
    } else {
        d.db = db;
        d.statements = statements ? statements : &d.ownStatements;
        d.schema = schema;
    }
    d.table = d.schema + d.label;
}

CursorState Access::cursor(const IsamFile& f)
{
    if (f.m_server)
        return f.m_server->cursor();
    const IsamFile::Impl& d = *f.m_impl;
    return {d.curId, d.curVer, d.curImage, d.key, static_cast<int>(d.pos), d.posImage, d.posId};
}

void Access::restore(IsamFile& f, const CursorState& c)
{
    if (f.m_server)
        return f.m_server->restore(c);
    IsamFile::Impl& d = *f.m_impl;
    d.curId = c.curId;
    d.curVer = c.curVer;
    d.curImage = c.curImage;
    d.key = c.key;
    d.pos = static_cast<IsamFile::Impl::Pos>(c.pos);
    d.posImage = c.posImage;
    d.posId = c.posId;
    d.dropCache();
}

bool Access::endStream(IsamFile& f)
{
    if (!(f.m_server ? f.m_server->streaming() : f.m_impl->streaming))
        return false;
    f.flush();
    return true;
}

void Access::resumeStream(IsamFile& f)
{
    f.stream();
}

} // namespace detail

} // namespace zolvar::platform::isam

#include "platform/isam/pg_file.h"

#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "platform/isam/field_codec.h"
#include "platform/isam/record_sum.h"
#include "platform/isam/schema.h"

#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace zolvar::platform::isam::detail {

namespace {

// Page sizes of a walk: the first fetch asks for kFirstPage rows and each later fetch for twice as
// many, 32, 64, 128 and so on up to kMaxPage; a quick scan starts at kQuickScanPage instead.
constexpr int kFirstPage = 32;
constexpr int kQuickScanPage = 512;
constexpr int kMaxPage = 2048;
// Writes of a stream between commits of its private session's transaction, counted in afterWrite.
constexpr int kStreamBatch = 2000;
// Rows per query of scan and damagedRecords, which page through the table by _id.
constexpr int kScanChunk = 2000;

using schema::quoteIdent;
using schema::quoteLiteral;

// Returns UTF-8; a value with no byte at or above 0x80 reads the same in both encodings, so it is
// copied without calling cp1251::toUtf8.
std::string utf8Of(const char* p, std::size_t width)
{
    const std::string_view v(p, clippedLength(p, width));
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80)
            return cp1251::toUtf8(v);
    return std::string(v);
}

// A text column takes part in the case-insensitive order (and gets a sort-key column) unless
// every key it is in is case-sensitive, as the SQLite file declares its collation.
bool foldedColumn(const RecordLayout& layout, std::size_t field)
{
    // The field gets a sort column as soon as one key containing it is not case-sensitive; a field
    // in no key, or only in case-sensitive keys, returns false and is compared by its text column.
    bool inKey = false;
    for (const KeyDesc& k : layout.keys)
        for (std::uint8_t c : k.parts())
            if (c == field) {
                inKey = true;
                if (!k.caseSensitive)
                    return true;
            }
    (void)inKey;
    return false;
}

std::string sortColumnName(const FieldDesc& f)
{
    // Name of a field's sort-key column; open expects exactly this name, after all plain field
    // columns.
    return quoteIdent("_k_" + std::string(f.shortName()));
}

// bytea as the server writes it in text results: "\\x" and hex digits.
std::string hexOf(std::string_view bytes)
{
    // Used by build and check to compare a freshly computed sort key with the text the server
    // returns for a bytea column, e.g. the bytes 0x01 0xAB give \x01ab.
    static const char digits[] = "0123456789abcdef";
    std::string hex = "\\x";
    for (unsigned char ch : bytes) {
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    return hex;
}

int failWith(Error& err, int code, std::string text)
{
    // Clears first so nothing from an earlier failure stays in err; returning the code lets
    // callers write return failWith(...).
    err.clear();
    err.code = code;
    err.fsText = std::move(text);
    return code;
}

} // namespace

PgTable::PgTable(const RecordLayout& layout, IsamFile& self) : m_layout(layout), m_self(self)
{
    // m_columns fixes the result column order decode relies on: 0 is _id, 1 is _ver, 2 + i is
    // field i, and fields.size() + 2 is _sum; the sort-key columns are not in this list.
    m_columns = "_id, _ver";
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        m_columns += ", " + quoteIdent(layout.fields[i].shortName());
        // m_sortColumn[i] is 1 for a string field in a case-insensitive key; keyTuple, keyEquals
        // and bindKey then use its bytea sort key instead of its text.
        m_sortColumn.push_back(layout.fields[i].type == FieldType::String && foldedColumn(layout, i) ? 1 : 0);
    }
    m_columns += ", _sum";
}

PgTable::~PgTable()
{
    close();
}

pg::Connection& PgTable::conn() const
{
    // A private session exists while a stream or snapshot runs, and then every read of this table
    // goes through it and sees that session's transaction.
    return m_private ? *m_private : *m_shared;
}

// A write of a table that takes no part in the transaction open on the thread's session is its
// own commit, as on table files: it goes through a session of its own instead of joining that
// transaction (and being undone by its rollback).
// checkWritable() has opened that session.
pg::Connection& PgTable::writeConn()
{
    // The side session is chosen only with no private session, group unset, the shared session
    // inside a transaction (depth above 0) and m_side opened; otherwise the write goes where the
    // reads go.
    if (m_private || group || m_shared->depth == 0 || !m_side)
        return conn();
    return *m_side;
}

void PgTable::quickScan(bool on)
{
    // Turning quick scan off does not shrink the page at once; dropCache or a change of direction
    // in step brings the size back to kFirstPage.
    m_quickScan = on;
    if (on)
        m_pageSize = std::max(m_pageSize, kQuickScanPage);
}

void PgTable::dropCache()
{
    // Dropping the page makes the next step query again from m_pos; m_pageDir 0 matches neither
    // direction, so step refetches even when m_pageNext is in range.
    m_page.clear();
    m_pageData.clear();
    m_pageKept.clear();
    m_pageNext = 0;
    m_pageDir = 0;
    m_pageSize = m_quickScan ? kQuickScanPage : kFirstPage;
}

// ---- the shape of the table

bool PgTable::needsId(int k) const
{
    // A unique key orders its records by itself; the others end with the id, so equal keys
    // come back in the order the records were added.
    return k < 0 || !m_layout.keys[static_cast<std::size_t>(k)].unique;
}

std::string PgTable::keyTuple(int k, bool withId) const
{
    // Example: a non-unique key over a folded field a and a plain field b gives (_k_a, b, _id)
    // with each name quoted, and key -1 with the id gives (_id). Its order must match bindKey's
    // parameters and the index made for the key.
    std::string out = "(";
    if (k >= 0)
        for (std::uint8_t c : m_layout.keys[static_cast<std::size_t>(k)].parts()) {
            if (out.size() > 1)
                out += ", ";
            out += m_sortColumn[c] ? sortColumnName(m_layout.fields[c]) : quoteIdent(m_layout.fields[c].shortName());
        }
    if (withId)
        out += out.size() > 1 ? ", _id" : "_id";
    return out + ")";
}

std::string PgTable::orderColumns(int k, bool withId, bool desc) const
{
    std::string t = keyTuple(k, withId);
    // The parentheses are stripped and each part gets its own DESC, since a DESC after the whole
    // list would reverse only the last column: (_k_a, b, _id) gives _k_a DESC, b DESC, _id DESC.
    t = t.substr(1, t.size() - 2);
    if (!desc)
        return t;
    std::string out;
    std::size_t start = 0;
    while (start <= t.size()) {
        const std::size_t comma = t.find(", ", start);
        const std::string part = t.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        out += (out.empty() ? "" : ", ") + part + " DESC";
        if (comma == std::string::npos)
            break;
        start = comma + 2;
    }
    return out;
}

std::string PgTable::placeholders(int first, int n) const
{
    // placeholders(3, 2) gives ($3, $4), the right-hand side of a row comparison with keyTuple.
    std::string out = "(";
    for (int i = 0; i < n; ++i)
        out += (i ? ", $" : "$") + std::to_string(first + i);
    return out + ")";
}

std::string PgTable::keyEquals(int k, int first) const
{
    // Equality per key part, e.g. _k_a = $1 AND b = $2 for first 1; the numbering follows
    // bindKey's order of parts.
    std::string out;
    int i = first;
    for (std::uint8_t c : m_layout.keys[static_cast<std::size_t>(k)].parts()) {
        if (!out.empty())
            out += " AND ";
        out += (m_sortColumn[c] ? sortColumnName(m_layout.fields[c]) : quoteIdent(m_layout.fields[c].shortName())) +
               " = $" + std::to_string(i++);
    }
    return out;
}

std::string PgTable::optionalCondition(int k) const
{
    // Optional keys have a partial index with the same schema::optionalWhere predicate in create
    // and build; adding it limits a query to the rows that key holds.
    if (k < 0 || !m_layout.keys[static_cast<std::size_t>(k)].optional)
        return {};
    return " AND " + schema::optionalWhere(m_layout, m_layout.keys[static_cast<std::size_t>(k)]);
}

void PgTable::bindKey(pg::Params& p, int k, const char* rec, bool withId, std::int64_t id) const
{
    // Values take the form their columns hold: a folded string as sortKeyCp1251 bytes sent as
    // bytea, other strings as UTF-8 text, reals by their raw double, integers through intField;
    // the id, when asked for, comes last like _id in keyTuple.
    if (k >= 0)
        for (std::uint8_t c : m_layout.keys[static_cast<std::size_t>(k)].parts()) {
            const FieldDesc& f = m_layout.fields[c];
            const char* v = rec + f.offset;
            if (f.type == FieldType::String) {
                if (m_sortColumn[c])
                    p.bytes(sortKeyCp1251(std::string_view(v, clippedLength(v, f.width))));
                else
                    p.text(utf8Of(v, f.width));
            } else if (f.type == FieldType::Real) {
                double d;
                std::memcpy(&d, v, sizeof d);
                p.real(d);
            } else {
                p.integer(intField(f, v));
            }
        }
    if (withId)
        p.integer(id);
}

// Parameters of a write: every field, then the sort keys; the record's checksum over the
// values exactly as the server will hold them.
void PgTable::bindFields(pg::Params& p, const char* rec, std::uint32_t& sum, std::int64_t id, std::int64_t ver,
                         const Kept* kept) const
{
    // The checksum list holds id and version, then one entry per field in layout order, the same
    // order decode builds when reading, so a write and its later read give equal sums when both
    // see the same values.
    std::vector<SumValue> values;
    values.reserve(m_layout.fields.size() + 2);
    values.push_back({SQLITE_INTEGER, id, 0, {}});
    values.push_back({SQLITE_INTEGER, ver, 0, {}});
    // first is where this record's field values start in p: add has already put the id at $1.
    const std::size_t first = p.values.size();
    std::vector<std::string> sortKeys;
    for (const FieldDesc& f : m_layout.fields) {
        const char* v = rec + f.offset;
        const auto index = static_cast<std::size_t>(&f - m_layout.fields.data());
        const std::string* stored = nullptr;
        // A stored text the record image cannot hold is written back as it is while the caller
        // left its field as read: an update elsewhere in the record must not replace it.
        if (kept && m_curImage.size() == m_layout.structSize)
            for (const auto& [field, text] : *kept)
                if (field == index && std::memcmp(m_curImage.data() + f.offset, v, f.width) == 0)
                    stored = &text;
        if (f.type == FieldType::String && stored) {
            p.text(*stored);
            if (m_sortColumn[index])
                sortKeys.push_back(sortKey(*stored));
        } else if (f.type == FieldType::String) {
            p.text(utf8Of(v, f.width));
            if (m_sortColumn[index])
                sortKeys.push_back(sortKeyCp1251(std::string_view(v, clippedLength(v, f.width))));
        } else if (f.type == FieldType::Real) {
            double d;
            std::memcpy(&d, v, sizeof d);
            p.real(d);
        } else {
            p.integer(intField(f, v));
        }
    }
    // The checksum takes each string from the parameter just bound, the UTF-8 or kept text the
    // server will store, rather than the record's bytes. Reals and integers are read again from
    // the record. Sort keys stay out of the sum, so rewriting them leaves a record's checksum
    // valid.
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
        const FieldDesc& f = m_layout.fields[i];
        const std::string& v = p.values[first + i];
        if (f.type == FieldType::String) {
            values.push_back({SQLITE_TEXT, 0, 0, v});
        } else if (f.type == FieldType::Real) {
            double d;
            std::memcpy(&d, rec + f.offset, sizeof d);
            values.push_back({SQLITE_FLOAT, 0, d, {}});
        } else {
            values.push_back({SQLITE_INTEGER, intField(f, rec + f.offset), 0, {}});
        }
    }
    sum = recordSum(values);
    // Sort keys follow all fields, so their $ numbers come after the fields' in add and put.
    for (auto& k : sortKeys)
        p.bytes(std::move(k));
}

// One row (columns as m_columns) into a record image, its checksum verified.
int PgTable::decode(const pg::Result& r, int row, char* rec, Error& err, Kept* kept)
{
    // m_sumValues is reused between rows; its text entries are views into r, so the list is valid
    // only while r lives.
    std::vector<SumValue>& values = m_sumValues;
    values.clear();
    const std::int64_t id = r.integer(row, 0);
    values.push_back({SQLITE_INTEGER, id, 0, {}});
    values.push_back({SQLITE_INTEGER, r.integer(row, 1), 0, {}});
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
        const FieldDesc& f = m_layout.fields[i];
        // col skips _id and _ver, as laid out in m_columns.
        const int col = static_cast<int>(i) + 2;
        char* p = rec + f.offset;
        switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long: {
            const std::int64_t v = r.integer(row, col);
            values.push_back({SQLITE_INTEGER, v, 0, {}});
            // The full 64-bit value enters the checksum before it is narrowed into the field's 1,
            // 2 or 4 bytes.
            if (f.type == FieldType::Byte) {
                *reinterpret_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v);
            } else if (f.type == FieldType::Short) {
                const auto s = static_cast<std::int16_t>(v);
                std::memcpy(p, &s, sizeof s);
            } else {
                const auto l = static_cast<std::int32_t>(v);
                std::memcpy(p, &l, sizeof l);
            }
            break;
        }
        case FieldType::Real: {
            const double v = r.real(row, col);
            values.push_back({SQLITE_FLOAT, 0, v, {}});
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case FieldType::String: {
            const std::string_view t = r.text(row, col);
            values.push_back({SQLITE_TEXT, 0, 0, t});
            decodeText(p, f.width, t);
            // Only non-ASCII text can fail to come back unchanged; when the field converted back
            // to UTF-8 differs from the stored text, that text is kept by field index so put can
            // write it back as it was.
            if (kept && std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
                utf8Of(p, f.width) != t)
                kept->emplace_back(i, std::string(t));
            break;
        }
        }
    }
    const int sumCol = static_cast<int>(m_layout.fields.size()) + 2;
    // _sum is bigint while recordSum gives 32 bits, so the stored value is compared after a cast
    // to uint32; a NULL sum counts as damage like a mismatch.
    if (r.null(row, sumCol) || static_cast<std::uint32_t>(r.integer(row, sumCol)) != recordSum(values))
        return damaged(id, err);
    return NoError;
}

int PgTable::damaged(std::int64_t id, Error& err)
{
    // err is filled before the mark is written, and the mark's own result goes to a separate
    // Error, so the caller gets KeysNeedRebuilding with the record's id whatever the UPDATE does.
    failWith(err, KeysNeedRebuilding,
             std::string(m_layout.label) + ": record " + std::to_string(id) + " does not match its checksum (damaged)");
    // The mark makes the next open ask for a re-index, as on a table file.
    Error ignored;
    pg::Params p;
    p.text(m_at.table);
    int rc = NoError;
    // No mark while group is set, while a read-only snapshot holds the reads, or while
    // damagedRecords is only looking.
    if (!group && !m_snapshot && !m_onlyLooking)
        conn().run("UPDATE " + m_schema + ".zolvar_meta SET value = '1' WHERE tbl = $1 AND name = 'needs_rebuild'", &p,
                   ignored, rc);
    return err.code;
}

// ---- create and open

namespace {

/** SQL for the definition of index `oid` as the server writes it, with "ON schema.table" made
 *  "ON table": what a key index is does not depend on the schema's name. */
std::string indexDefinitionSql(const std::string& oid, const std::string& schema)
{
    // Example: with schema acc, CREATE INDEX t_k ON acc.t USING btree (...) becomes CREATE INDEX
    // t_k ON t USING btree (...); quote_ident makes a schema name that needs quotes match the
    // quoted form the server writes.
    return "replace(pg_get_indexdef(" + oid + "), ' ON ' || quote_ident(" + quoteLiteral(schema) + ") || '.', ' ON ')";
}

/** SQL that records the definitions of the table's indexes as the server writes them back
 *  (without the schema) in the schema's meta table, replacing what was there: what open
 *  compares against. */
std::string recordIndexDefinitionsSql(const std::string& quotedSchema, const std::string& quotedTable,
                                      const ServerLocation& at)
{
    // The primary key on _id is left out, so only key indexes are recorded, under 'index:' plus
    // the index name; the DELETE first drops records of indexes that no longer exist.
    const std::string tbl = quoteLiteral(at.table);
    return "DELETE FROM " + quotedSchema + ".zolvar_meta WHERE tbl = " + tbl + " AND name LIKE 'index:%';" +
           "INSERT INTO " + quotedSchema + ".zolvar_meta (tbl, name, value) SELECT " + tbl + ", 'index:' || c.relname, " +
           indexDefinitionSql("i.indexrelid", at.schema) +
           " FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = " + quoteLiteral(quotedTable) +
           "::regclass AND NOT i.indisprimary;";
}

} // namespace

int PgTable::create(const ServerLocation& at, std::string_view ownerPassword, Error& err)
{
    err.clear();
    // A session of its own: the table is made and committed whatever transaction the thread's
    // shared session is in.
    auto c = pg::Connection::open(at.uri, ownerPassword, err);
    if (!c)
        return err.code;
    const std::string schemaName = quoteIdent(at.schema);
    const std::string table = schemaName + "." + quoteIdent(at.table);
    {
        pg::Params p;
        p.text(at.schema + "." + at.table);
        int rc = NoError;
        // An existing table makes create answer FileSystemError with "file exists" without
        // touching it.
        pg::Result r = c->run("SELECT to_regclass(quote_ident(split_part($1, '.', 1)) || '.' || "
                              "quote_ident(split_part($1, '.', 2))) IS NOT NULL",
                              &p, err, rc);
        if (rc != NoError)
            return rc;
        if (r.text(0, 0) == "t")
            return failWith(err, FileSystemError, "file exists");
    }
    std::string salt;
    std::string hash;
    // An empty owner password leaves salt and hash empty, which open takes as a table without
    // password.
    if (!ownerPassword.empty()) {
        // The salt is a random 64-bit number written in decimal.
        salt = std::to_string(QRandomGenerator::system()->generate64());
        hash = hashPassword(salt, ownerPassword);
    }
    // add takes ids from this sequence by its name, table plus __id_seq, before inserting, so the
    // name must stay as made here; OWNED BY makes dropping the table drop the sequence with it.
    const std::string seq = quoteIdent(at.table + "__id_seq");
    std::string sql = "CREATE SCHEMA IF NOT EXISTS " + schemaName + ";";
    sql += "CREATE TABLE IF NOT EXISTS " + schemaName +
           ".zolvar_meta (tbl text NOT NULL, name text NOT NULL, value text NOT NULL, PRIMARY KEY (tbl, name));";
    sql += "CREATE SEQUENCE " + schemaName + "." + seq + ";";
    sql += "CREATE TABLE " + table + " (_id bigint PRIMARY KEY DEFAULT nextval(" +
           quoteLiteral(schemaName + "." + seq) + "), _ver bigint NOT NULL DEFAULT 1";
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
        const FieldDesc& f = m_layout.fields[i];
        sql += ", " + quoteIdent(f.shortName());
        switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
            sql += " integer NOT NULL DEFAULT 0";
            break;
        case FieldType::Real:
            sql += " double precision NOT NULL DEFAULT 0";
            break;
        case FieldType::String:
            // Strings compare by bytes under COLLATE "C"; the case-insensitive order comes from
            // the bytea sort-key columns instead.
            sql += " text COLLATE \"C\" NOT NULL DEFAULT ''";
            break;
        }
    }
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
        if (m_sortColumn[i])
            sql += ", " + sortColumnName(m_layout.fields[i]) + " bytea NOT NULL DEFAULT ''";
    // _sum stays nullable; decode treats a NULL as damage.
    sql += ", _sum bigint);";
    sql += "ALTER SEQUENCE " + schemaName + "." + seq + " OWNED BY " + table + "._id;";
    m_at = at;
    m_schema = schemaName;
    m_table = table;
    for (const KeyDesc& k : m_layout.keys) {
        // A non-unique key's index ends with _id, the same tuple fetchPage orders and compares by;
        // a unique key carries _id only as an included column, outside its uniqueness.
        sql += std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " +
               quoteIdent(at.table + "_" + std::string(k.shortName())) + " ON " + table + " " +
               keyTuple(static_cast<int>(&k - m_layout.keys.data()), !k.unique) + (k.unique ? " INCLUDE (_id)" : "");
        if (k.optional)
            sql += " WHERE " + schema::optionalWhere(m_layout, k);
        sql += ";";
    }
    const std::string tbl = quoteLiteral(at.table);
    // ON CONFLICT replaces meta rows already stored under this table name instead of failing on
    // the meta table's primary key.
    sql += "INSERT INTO " + schemaName + ".zolvar_meta (tbl, name, value) VALUES (" + tbl + ", 'layout', " +
           quoteLiteral(schema::signature(m_layout)) + "), (" + tbl + ", 'owner_salt', " + quoteLiteral(salt) + "), (" +
           tbl + ", 'owner_hash', " + quoteLiteral(hash) + "), (" + tbl +
           ", 'needs_rebuild', '0') ON CONFLICT (tbl, name) DO UPDATE SET value = excluded.value;";
    // The index definitions as the server writes them back, without the schema: open compares
    // against these, and a year's schema that is renamed or restored under another name (a
    // migration's switch, a dump loaded elsewhere) still has the keys it had.
    sql += recordIndexDefinitionsSql(schemaName, table, at);
    Error e;
    // Every statement runs in one transaction on the private session, so a failure leaves neither
    // schema objects nor meta rows of this table behind.
    int rc = c->begin(e);
    if (rc == NoError)
        rc = c->exec(sql, e);
    if (rc == NoError)
        rc = c->commit(e);
    else
        c->rollback();
    // m_at, m_schema and m_table were set only while building the SQL; they are cleared so the
    // object is not left looking open, and open must follow.
    m_at = {};
    m_schema.clear();
    m_table.clear();
    if (rc == NoError)
        return NoError;
    // Another workstation made the same table meanwhile: its table is the one to open.
    pg::Params p;
    p.text(table);
    Error ignored;
    int rc2 = NoError;
    // Checked on the same private session after the rollback; a table now present counts as
    // success.
    pg::Result r = c->run("SELECT to_regclass($1) IS NOT NULL", &p, ignored, rc2);
    if (rc2 == NoError && r.rows() == 1 && r.text(0, 0) == "t")
        return NoError;
    err = e;
    // Only AccessDenied passes through; any other failure is reported as FileSystemError, with the
    // server's text kept in err.
    if (err.code != AccessDenied)
        err.code = FileSystemError;
    return err.code;
}

std::vector<std::string> PgTable::indexDefinitions() const
{
    std::vector<std::string> out;
    Error err;
    int rc = NoError;
    pg::Params p;
    p.text(m_table);
    p.text(m_at.table);
    // Lists problems as text, empty when each key index matches its record: the FULL JOIN pairs
    // live non-primary indexes with the 'index:' meta rows, whose names substr(name, 7) strips of
    // those six characters, so an index without a record and a record without an index both show
    // up.
    pg::Result r = conn().run(
        "SELECT coalesce(c.relname, m.name), " + indexDefinitionSql("i.indexrelid", m_at.schema) +
            ", m.value, coalesce(i.indisvalid, true), pg_get_indexdef(i.indexrelid) "
        "FROM (SELECT * FROM pg_index WHERE indrelid = $1::regclass AND NOT indisprimary) i "
        "JOIN pg_class c ON c.oid = i.indexrelid "
        "FULL JOIN (SELECT substr(name, 7) AS name, value FROM " +
            m_schema + ".zolvar_meta WHERE tbl = $2 AND name LIKE 'index:%') m ON m.name = c.relname ORDER BY 1",
        &p, err, rc);
    // A failed query yields one entry, the server's text, so the caller still sees a problem.
    if (rc != NoError) {
        out.push_back(err.fsText);
        return out;
    }
    for (int i = 0; i < r.rows(); ++i) {
        const std::string name(r.text(i, 0));
        // Column 1 is NULL when no live index has the recorded name, column 2 when nothing was
        // recorded for a live one; coalesce lets a missing index count as valid, so it is reported
        // once, as missing.
        if (r.null(i, 1))
            out.push_back("key index " + name + " is missing");
        else if (r.null(i, 2))
            out.push_back("unknown index " + name);
        // Tables made before the definitions were kept without the schema carry it in theirs.
        else if (r.text(i, 1) != r.text(i, 2) && r.text(i, 4) != r.text(i, 2))
            out.push_back("key index " + name + " is declared differently");
        else if (r.text(i, 3) != "t")
            out.push_back("key index " + name + " is not valid");
    }
    return out;
}

int PgTable::open(const ServerLocation& at, unsigned mode, std::string_view ownerPassword, Error& err)
{
    err.clear();
    // The shared session is the one other tables of this URI on this thread use, so these checks
    // run inside whatever transaction it is in.
    auto c = pg::Connection::shared(at.uri, ownerPassword, err);
    if (!c)
        return err.code;
    const std::string schemaName = quoteIdent(at.schema);
    const std::string table = schemaName + "." + quoteIdent(at.table);
    int rc = NoError;
    {
        pg::Params p;
        p.text(at.schema);
        p.text(table);
        pg::Result r = c->run("SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = $1), to_regclass($2) IS NOT NULL",
                              &p, err, rc);
        if (rc != NoError)
            return rc;
        if (r.text(0, 0) != "t")
            return failWith(err, PathNotFound, {});
        if (r.text(0, 1) != "t")
            return failWith(err, FileNotFound, {});
    }
    // Only a mode whose bits 0xF0 equal 0x40 opens shared; any other mode takes the lock
    // exclusively, which build and buildKey require.
    const bool exclusive = (mode & 0xF0) != 0x40;
    const std::int64_t lockKey = pg::tableLockKey(at.schema, at.table);
    // The lock is taken before the remaining checks, and each later failure goes through fail so
    // it is released again.
    if ((rc = c->lockTable(lockKey, exclusive, err)) != NoError)
        return rc;
    auto fail = [&](int code) {
        c->unlockTable(lockKey, exclusive);
        err.code = code;
        return code;
    };
    std::map<std::string, std::string> meta;
    {
        pg::Params p;
        p.text(at.table);
        pg::Result r = c->run("SELECT name, value FROM " + schemaName + ".zolvar_meta WHERE tbl = $1", &p, err, rc);
        // A failed read of the meta table becomes InvalidRecordDeclaration unless it was
        // AccessDenied or FileSystemError.
        if (rc != NoError)
            return fail(rc == AccessDenied || rc == FileSystemError ? rc : InvalidRecordDeclaration);
        for (int i = 0; i < r.rows(); ++i)
            meta[std::string(r.text(i, 0))] = std::string(r.text(i, 1));
    }
    // meta[...] inserts an empty value for a name that is missing; an empty owner_hash means no
    // password below.
    if (meta["layout"] != schema::signature(m_layout)) {
        err.fsText = "the table holds another record layout";
        return fail(InvalidRecordDeclaration);
    }
    // The columns must really be the layout's, and nothing may act behind the driver's back.
    {
        pg::Params p;
        p.text(table);
        pg::Result r = c->run("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                              "$1::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
                              &p, err, rc);
        if (rc != NoError)
            return fail(rc);
        // The expected list mirrors create: _id, _ver, each field with the type format_type
        // reports, then the _k_ columns, then _sum, compared by position, name and type, so an
        // added, dropped or reordered column fails the open.
        std::vector<std::pair<std::string, std::string>> want{{"_id", "bigint"}, {"_ver", "bigint"}};
        for (const FieldDesc& f : m_layout.fields)
            want.emplace_back(std::string(f.shortName()),
                              f.type == FieldType::String ? "text"
                              : f.type == FieldType::Real ? "double precision"
                                                          : "integer");
        for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
            if (m_sortColumn[i])
                want.emplace_back("_k_" + std::string(m_layout.fields[i].shortName()), "bytea");
        want.emplace_back("_sum", "bigint");
        bool same = r.rows() == static_cast<int>(want.size());
        for (int i = 0; same && i < r.rows(); ++i)
            same = r.text(i, 0) == want[static_cast<std::size_t>(i)].first &&
                   r.text(i, 1) == want[static_cast<std::size_t>(i)].second;
        if (!same) {
            err.fsText = "the table's columns are not those of its layout";
            return fail(InvalidRecordDeclaration);
        }
        // User triggers and rewrite rules are counted together; internal triggers are not counted.
        pg::Result t = c->run("SELECT (SELECT count(*) FROM pg_trigger WHERE tgrelid = $1::regclass AND NOT tgisinternal) + "
                              "(SELECT count(*) FROM pg_rewrite WHERE ev_class = $1::regclass)",
                              &p, err, rc);
        if (rc != NoError)
            return fail(rc);
        if (t.integer(0, 0) != 0) {
            err.fsText = "the table has triggers or rules";
            return fail(InvalidRecordDeclaration);
        }
    }
    const std::string& storedHash = meta["owner_hash"];
    // With no stored hash only an empty password opens; otherwise the password hashed with the
    // stored salt must equal the stored hash.
    const bool passwordOk = storedHash.empty() ? ownerPassword.empty()
                                               : hashPassword(meta["owner_salt"], ownerPassword) == storedHash;
    if (!passwordOk)
        return fail(InvalidOwnerPassword);

    // From here the table counts as open: a KeysNeedRebuilding answer below leaves it open and
    // locked, so the caller can still run build on it.
    m_shared = std::move(c);
    m_at = at;
    m_password = std::string(ownerPassword);
    m_schema = schemaName;
    m_table = table;
    m_lockKey = lockKey;
    m_exclusive = exclusive;
    m_curId = 0;
    m_key = -1;
    m_pos = Pos::Start;
    dropCache();
    const auto problems = indexDefinitions();
    // needs_rebuild is '1' after damaged() met a bad checksum; the first index problem, if any,
    // becomes the message.
    if (!problems.empty() || meta["needs_rebuild"] == "1")
        return failWith(err, KeysNeedRebuilding, problems.empty() ? "keys were found damaged" : problems.front());
    return NoError;
}

void PgTable::close()
{
    if (!m_shared)
        return;
    // The advisory lock lives on the shared session, so it is released before this table drops its
    // reference to that session.
    Access::leaveOnClose(m_self);
    if (m_private) {
        Error ignored;
        // An open stream batch is committed on close, not rolled back; for a snapshot the commit
        // only ends its read-only transaction.
        if (m_private->depth > 0)
            m_private->commit(ignored);
        m_private.reset();
    }
    m_streaming = false;
    m_snapshot = false;
    m_side.reset();
    m_shared->unlockTable(m_lockKey, m_exclusive);
    m_shared.reset();
    m_curId = 0;
    dropCache();
}

// ---- walks

int PgTable::setBefore(int key, Error& err)
{
    // key -1 walks in _id order: keyTuple then holds only _id.
    if (key < -1 || key >= static_cast<int>(m_layout.keys.size()))
        return failWith(err, RecordNotAvailable, {});
    m_key = key;
    m_pos = Pos::Start;
    dropCache();
    return NoError;
}

int PgTable::setAt(int key, const void* keyValues, Error& err)
{
    if (key < -1 || key >= static_cast<int>(m_layout.keys.size()))
        return failWith(err, RecordNotAvailable, {});
    m_key = key;
    dropCache();
    // Without a key there is no value to start from, so the walk starts at the beginning.
    if (key < 0) {
        m_pos = Pos::Start;
        return NoError;
    }
    m_pos = Pos::AtValue;
    // The whole record image is copied because bindKey reads the key's fields at their offsets in
    // a full record.
    const char* p = static_cast<const char*>(keyValues);
    m_posImage.assign(p, p + m_layout.structSize);
    return NoError;
}

Position PgTable::position() const
{
    // The image is stored only for a current record; resetTo needs it, and a Position without id
    // or with an image of another size restarts the walk.
    Position p;
    p.key = m_key;
    p.rowId = m_curId;
    if (m_curId != 0)
        p.record = m_curImage;
    return p;
}

int PgTable::resetTo(const Position& p, Error&)
{
    m_key = p.key;
    dropCache();
    if (p.rowId == 0 || p.record.size() != m_layout.structSize) {
        m_pos = Pos::Start;
        return NoError;
    }
    // Resuming after the given record: the next fetch compares strictly by this image's key tuple
    // and id, so the record itself is not returned again.
    m_pos = Pos::AtRecord;
    m_posImage = p.record;
    m_posId = p.rowId;
    return NoError;
}

// One keyset query: the rows beyond the position in the walk's direction, a page of them.
int PgTable::fetchPage(int dir, Error& err)
{
    m_page.clear();
    m_pageData.clear();
    m_pageKept.clear();
    m_pageNext = 0;
    m_pageDir = dir;
    // Example, forward on a non-unique key over name, standing at name B with id 7: WHERE
    // (_k_name, _id) > ($1, $2) ORDER BY _k_name, _id LIMIT $3 resumes after record 7 among equal
    // names, then goes on to greater names.
    const bool desc = dir < 0;
    const int k = m_key;
    const bool withId = needsId(k);
    std::string sql = "SELECT " + m_columns + " FROM " + m_table + " WHERE TRUE" + optionalCondition(k);
    pg::Params p;
    // At a key value the comparison is on the key alone and not strict, so the records equal to
    // the value come first; going backward it is <= with descending order.
    if (m_pos == Pos::AtValue && k >= 0) {
        sql += " AND " + keyTuple(k, false) + (desc ? " <= " : " >= ") +
               placeholders(1, static_cast<int>(m_layout.keys[static_cast<std::size_t>(k)].count));
        bindKey(p, k, m_posImage.data(), false, 0);
    } else if (m_pos == Pos::AtRecord) {
        // n counts the key's parts plus _id when needsId, matching keyTuple's columns and
        // bindKey's values.
        const int n = (k >= 0 ? m_layout.keys[static_cast<std::size_t>(k)].count : 0) + (withId ? 1 : 0);
        sql += " AND " + keyTuple(k, withId) + (desc ? " < " : " > ") + placeholders(1, n);
        bindKey(p, k, m_posImage.data(), withId, m_posId);
    }
    // LIMIT takes the next free parameter number, after the key values.
    sql += " ORDER BY " + orderColumns(k, withId, desc) + " LIMIT $" + std::to_string(p.values.size() + 1);
    const int want = m_pageSize;
    p.integer(want);
    int rc = NoError;
    pg::Result r = conn().run(sql, &p, err, rc);
    if (rc != NoError)
        return rc;
    const std::size_t size = m_layout.structSize;
    m_pageData.resize(size * static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        char* image = m_pageData.data() + size * static_cast<std::size_t>(i);
        std::memset(image, 0, size);
        Kept kept;
        // A damaged row empties the whole page, so no half page is left to step through.
        if ((rc = decode(r, i, image, err, &kept)) != NoError) {
            m_page.clear();
            m_pageData.clear();
            m_pageKept.clear();
            return rc;
        }
        m_pageKept.push_back(std::move(kept));
        m_page.push_back({r.integer(i, 0), r.integer(i, 1)});
    }
    // The next fetch asks for twice as many rows, capped at kMaxPage: 32, 64, 128, ..., 2048.
    m_pageSize = std::min(kMaxPage, m_pageSize * 2);
    return NoError;
}

int PgTable::step(void* rec, int dir, Error& err)
{
    // A page is fetched when the direction changes or the page is used up; a change of direction
    // also returns to the first page size.
    if (m_pageDir != dir || m_pageNext >= m_page.size()) {
        if (m_pageDir != dir)
            m_pageSize = m_quickScan ? kQuickScanPage : kFirstPage;
        if (const int rc = fetchPage(dir, err); rc != NoError)
            return rc;
    }
    // An empty fetch ends the walk in that direction with RecordNotAvailable; the position stays
    // where it was.
    if (m_pageNext >= m_page.size())
        return failWith(err, RecordNotAvailable, {});
    const std::size_t size = m_layout.structSize;
    const Row& row = m_page[m_pageNext];
    const char* image = m_pageData.data() + m_pageNext * size;
    ++m_pageNext;
    std::memcpy(rec, image, size);
    m_curId = row.id;
    m_curVer = row.ver;
    m_curImage.assign(image, image + size);
    // The position follows each record handed out, so after a change of direction the next fetch
    // starts beyond the last row given, not beyond the cached page.
    m_curKept = m_pageKept[m_pageNext - 1];
    m_pos = Pos::AtRecord;
    m_posImage.assign(image, image + size);
    m_posId = row.id;
    return NoError;
}

int PgTable::get(int key, void* rec, Error& err)
{
    if (key < 0 || key >= static_cast<int>(m_layout.keys.size()))
        return failWith(err, RecordNotFound, {});
    const char* in = static_cast<const char*>(rec);
    // A blank value of an optional key is not in that key's partial index, so it is answered as
    // not found without asking the server.
    if (m_layout.keys[static_cast<std::size_t>(key)].optional && keyIsBlank(m_layout, key, in))
        return failWith(err, RecordNotFound, {});
    // On a non-unique key, ordering with _id makes the record with the lowest _id among equal ones
    // the one found.
    const std::string sql = "SELECT " + m_columns + " FROM " + m_table + " WHERE " + keyEquals(key, 1) +
                            optionalCondition(key) + " ORDER BY " + orderColumns(key, needsId(key), false) + " LIMIT 1";
    pg::Params p;
    bindKey(p, key, in, false, 0);
    int rc = NoError;
    pg::Result r = conn().run(sql, &p, err, rc);
    if (rc != NoError)
        return rc;
    if (r.rows() == 0)
        return failWith(err, RecordNotFound, {});
    if ((rc = takeCurrent(r, rec, err)) != NoError)
        return rc;
    // The walk moves to the record found, so next and previous continue from it along this key.
    m_key = key;
    m_pos = Pos::AtRecord;
    m_posImage = m_curImage;
    m_posId = m_curId;
    dropCache();
    return NoError;
}

int PgTable::takeCurrent(const pg::Result& r, void* rec, Error& err)
{
    // Decoded into a scratch image so the caller's record and the current state stay unchanged
    // when the checksum fails.
    std::vector<char> image(m_layout.structSize, 0);
    Kept kept;
    if (const int rc = decode(r, 0, image.data(), err, &kept); rc != NoError)
        return rc;
    m_curKept = std::move(kept);
    m_curId = r.integer(0, 0);
    m_curVer = r.integer(0, 1);
    std::memcpy(rec, image.data(), m_layout.structSize);
    m_curImage = std::move(image);
    return NoError;
}

int PgTable::reget(void* rec, Error& err)
{
    if (m_curId == 0)
        return failWith(err, RecordNotAvailable, {});
    pg::Params p;
    p.integer(m_curId);
    int rc = NoError;
    // Reads by _id alone, so it finds the record even after its key fields changed; a deleted
    // record answers RecordNotAvailable.
    pg::Result r = conn().run("SELECT " + m_columns + " FROM " + m_table + " WHERE _id = $1", &p, err, rc);
    if (rc != NoError)
        return rc;
    if (r.rows() == 0)
        return failWith(err, RecordNotAvailable, {});
    return takeCurrent(r, rec, err);
}

int PgTable::watch(Error& err)
{
    if (m_curId == 0)
        return failWith(err, RecordNotAvailable, {});
    pg::Params p;
    p.integer(m_curId);
    int rc = NoError;
    // Only the version is refreshed, not the image: a following put or erase then checks against
    // the row's present _ver and no longer answers RecordChanged for changes made before this
    // call.
    pg::Result r = conn().run("SELECT _ver FROM " + m_table + " WHERE _id = $1", &p, err, rc);
    if (rc != NoError)
        return rc;
    if (r.rows() == 0)
        return failWith(err, RecordNotAvailable, {});
    m_curVer = r.integer(0, 0);
    return NoError;
}

// Chunks of the file in id order, each row's checksum verified before it is handed over.
int PgTable::scan(std::span<const int> fields, const std::function<void(const ScanRow&)>& visit, Error& err)
{
    for (int f : fields)
        if (f < 0 || f >= static_cast<int>(m_layout.fields.size()))
            return failWith(err, InvalidRecordDeclaration, "scan of a field the layout does not have");
    std::vector<int> columns;
    // Field i is result column i + 2 in m_columns; the ScanRow reads the asked fields from these
    // column numbers.
    for (int f : fields)
        columns.push_back(f + 2);
    std::vector<char> image(m_layout.structSize, 0);
    std::int64_t after = 0;
    for (;;) {
        pg::Params p;
        p.integer(after);
        p.integer(kScanChunk);
        int rc = NoError;
        pg::Result r = conn().run("SELECT " + m_columns + " FROM " + m_table + " WHERE _id > $1 ORDER BY _id LIMIT $2", &p,
                                  err, rc);
        if (rc != NoError)
            return rc;
        for (int i = 0; i < r.rows(); ++i) {
            // The whole row is decoded only to verify its checksum; the image is not handed over,
            // and a damaged row stops the scan with its error.
            if ((rc = decode(r, i, image.data(), err)) != NoError)
                return rc;
            // The ScanRow points into r, which is cleared when this chunk's loop ends, so visit
            // cannot keep it past its call.
            ScanRow row(nullptr);
            row.m_result = r.get();
            row.m_row = i;
            row.m_columns = &columns;
            visit(row);
        }
        // A short chunk is the last: 4500 rows take chunks of 2000, 2000 and 500, while exactly
        // 4000 take one more query that returns none.
        if (r.rows() < kScanChunk)
            return NoError;
        after = r.integer(r.rows() - 1, 0);
    }
}

// ---- writing

int PgTable::checkWritable(Error& err)
{
    if (m_snapshot)
        return failWith(err, AccessDenied, "the file is being read as one snapshot");
    // With group set and the shared session back at depth 0, the write is refused with this
    // message and Access::writeFailed is told.
    if (group && m_shared->depth == 0) {
        failWith(err, FileSystemError, "the transaction was rolled back");
        Access::writeFailed(m_self, err);
        return err.code;
    }
    // In a stream the batch transaction is begun by the first write after stream and after each
    // batch commit in afterWrite.
    if (m_streaming && !group && m_private && m_private->depth == 0) {
        // The session of the pass was lost with its open batch: say so, once, rather than
        // go on as if those writes were there.
        if (m_streamWrites > 0) {
            m_streamWrites = 0;
            return failWith(err, FileSystemError,
                            "the connection to the server was lost; the writes of the open batch were rolled back");
        }
        return m_private->begin(err);
    }
    // A side session is opened the first time this table writes while the shared session is in a
    // transaction and group is not set; it stays until close.
    if (!m_private && !group && m_shared->depth > 0 && !m_side) {
        m_side = pg::Connection::open(m_at.uri, m_password, err);
        if (!m_side)
            return err.code;
    }
    return NoError;
}

int PgTable::writeFailed(Error& err)
{
    // The server names the unique index that refused the row, table plus '_' plus the key's short
    // name as create made it; it is turned back into the key's name, or left empty when no key
    // matches.
    if (err.code == DuplicateKey) {
        const std::string index = err.keyName;
        err.keyName.clear();
        for (const KeyDesc& k : m_layout.keys)
            if (index == m_at.table + "_" + std::string(k.shortName()))
                err.keyName = std::string(k.name);
    }
    // With group set, Access::writeFailed is told as well.
    if (group)
        Access::writeFailed(m_self, err);
    return err.code;
}

int PgTable::afterWrite(Error& err, bool keepPage)
{
    // keepPage lets put and erase keep the cached page when the write leaves the walk's order
    // unchanged.
    if (!keepPage)
        dropCache();
    // After each kStreamBatch writes, 2000, the stream's transaction is committed and the count
    // restarts; the next write's checkWritable begins the next batch.
    if (m_streaming && !group && m_private && ++m_streamWrites >= kStreamBatch) {
        m_streamWrites = 0;
        if (const int rc = m_private->commit(err); rc != NoError)
            return rc;
    }
    return NoError;
}

int PgTable::add(const void* rec, Error& err)
{
    if (checkWritable(err) != NoError)
        return err.code;
    // The checksum covers the id, so the id is taken from the sequence first (never reused,
    // even when the insert fails or rolls back).
    int rc = NoError;
    pg::Result id = writeConn().run("SELECT nextval(" + quoteLiteral(m_schema + "." + quoteIdent(m_at.table + "__id_seq")) + ")",
                               nullptr, err, rc);
    if (rc != NoError)
        return writeFailed(err);
    const std::int64_t newId = id.integer(0, 0);
    const char* p = static_cast<const char*>(rec);
    pg::Params params;
    // $1 is the id; _ver is the literal 1, so bindFields is given version 1 for the sum.
    params.integer(newId);
    std::uint32_t sum = 0;
    bindFields(params, p, sum, newId, 1);
    params.integer(sum);
    std::string sql = "INSERT INTO " + m_table + " (_id, _ver";
    for (const FieldDesc& f : m_layout.fields)
        sql += ", " + quoteIdent(f.shortName());
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i)
        if (m_sortColumn[i])
            sql += ", " + sortColumnName(m_layout.fields[i]);
    // Placeholders follow params: two fields, one of them folded, give VALUES ($1, 1, $2, $3, $4,
    // $5) for the id, the fields, the sort key and _sum.
    sql += ", _sum) VALUES ($1, 1";
    for (std::size_t i = 2; i <= params.values.size(); ++i)
        sql += ", $" + std::to_string(i);
    sql += ")";
    writeConn().run(sql, &params, err, rc);
    if (rc != NoError)
        return writeFailed(err);
    // The new record becomes current with an empty kept list; its image is the caller's record.
    m_curId = newId;
    m_curVer = 1;
    m_curKept.clear();
    m_curImage.assign(p, p + m_layout.structSize);
    // The page is dropped because the new record may belong inside it.
    return afterWrite(err, false);
}

int PgTable::put(const void* rec, Error& err)
{
    if (checkWritable(err) != NoError)
        return err.code;
    if (m_curId == 0)
        return failWith(err, RecordNotAvailable, {});
    const char* p = static_cast<const char*>(rec);
    pg::Params params;
    std::uint32_t sum = 0;
    // The sum is computed for version m_curVer + 1, the value _ver = _ver + 1 produces when the
    // WHERE matches.
    bindFields(params, p, sum, m_curId, m_curVer + 1, &m_curKept);
    std::string sql = "UPDATE " + m_table + " SET ";
    int i = 1;
    for (const FieldDesc& f : m_layout.fields)
        sql += quoteIdent(f.shortName()) + " = $" + std::to_string(i++) + ", ";
    for (std::size_t f = 0; f < m_layout.fields.size(); ++f)
        if (m_sortColumn[f])
            sql += sortColumnName(m_layout.fields[f]) + " = $" + std::to_string(i++) + ", ";
    // Numbering: fields from $1, then the sort keys, then _sum, _id and the expected _ver; with
    // two fields, one folded, that is $4 sum, $5 id, $6 version.
    sql += "_ver = _ver + 1, _sum = $" + std::to_string(i) + " WHERE _id = $" + std::to_string(i + 1) + " AND _ver = $" +
           std::to_string(i + 2);
    params.integer(sum);
    params.integer(m_curId);
    params.integer(m_curVer);
    int rc = NoError;
    pg::Result r = writeConn().run(sql, &params, err, rc);
    if (rc != NoError)
        return writeFailed(err);
    // No row changed means another session updated or deleted the record since it was read;
    // nothing is written and the current state stays as read.
    if (r.changed() == 0)
        return failWith(err, RecordChanged, {});
    ++m_curVer;
    // What was kept is still stored; a field the caller changed is no longer kept.
    std::erase_if(m_curKept, [&](const auto& k) {
        const FieldDesc& f = m_layout.fields[k.first];
        return m_curImage.size() != m_layout.structSize || std::memcmp(m_curImage.data() + f.offset, p + f.offset, f.width) != 0;
    });
    // The page can be kept only if the walk stands on this record and none of the walk key's
    // fields changed, so its place in the order is the same.
    const bool walkStandsHere = m_pos == Pos::AtRecord && m_posId == m_curId;
    bool samePlace = walkStandsHere;
    if (samePlace && m_key >= 0 && m_curImage.size() == m_layout.structSize)
        for (std::uint8_t c : m_layout.keys[static_cast<std::size_t>(m_key)].parts()) {
            const FieldDesc& f = m_layout.fields[c];
            if (std::memcmp(m_curImage.data() + f.offset, p + f.offset, f.width) != 0)
                samePlace = false;
        }
    m_curImage.assign(p, p + m_layout.structSize);
    // The walk's position takes the new image, so a refetch continues from where the record now
    // sorts.
    if (walkStandsHere)
        m_posImage = m_curImage;
    return afterWrite(err, samePlace);
}

int PgTable::erase(Error& err)
{
    if (checkWritable(err) != NoError)
        return err.code;
    if (m_curId == 0)
        return failWith(err, RecordNotAvailable, {});
    pg::Params p;
    p.integer(m_curId);
    p.integer(m_curVer);
    int rc = NoError;
    pg::Result r = writeConn().run("DELETE FROM " + m_table + " WHERE _id = $1 AND _ver = $2", &p, err, rc);
    if (rc != NoError)
        return writeFailed(err);
    if (r.changed() == 0)
        return failWith(err, RecordChanged, {});
    // When the walk stood on the erased record its page is kept: the remaining rows still follow
    // it, and m_posImage and m_posId still hold its key and id for a refetch.
    const bool walkStandsHere = m_pos == Pos::AtRecord && m_posId == m_curId;
    m_curId = 0;
    return afterWrite(err, walkStandsHere);
}

std::int64_t PgTable::records(Error& err)
{
    int rc = NoError;
    pg::Result r = conn().run("SELECT count(*) FROM " + m_table, nullptr, err, rc);
    // -1 reports a failed count, with the reason in err.
    return rc == NoError ? r.integer(0, 0) : -1;
}

int PgTable::clearFile(Error& err)
{
    if (checkWritable(err) != NoError)
        return err.code;
    int rc = NoError;
    // The id sequence is not reset, so later adds continue the numbering from before the clear.
    writeConn().run("DELETE FROM " + m_table, nullptr, err, rc);
    dropCache();
    m_curId = 0;
    return rc == NoError ? NoError : writeFailed(err);
}

// ---- keys

std::vector<std::int64_t> PgTable::damagedRecords(std::string& problem)
{
    // Collects ids whose checksum fails, paging by _id like scan; a failed query returns the ids
    // found so far, with the server's text in problem.
    std::vector<std::int64_t> bad;
    std::vector<char> image(m_layout.structSize, 0);
    std::int64_t after = 0;
    for (;;) {
        pg::Params p;
        p.integer(after);
        p.integer(kScanChunk);
        Error err;
        int rc = NoError;
        pg::Result r = conn().run("SELECT " + m_columns + " FROM " + m_table + " WHERE _id > $1 ORDER BY _id LIMIT $2", &p,
                                  err, rc);
        if (rc != NoError) {
            problem = err.fsText;
            return bad;
        }
        m_onlyLooking = true; // no needs_rebuild mark while only looking
        for (int i = 0; i < r.rows(); ++i) {
            Error e;
            // Each row's error goes to its own Error; only the id is kept.
            if (decode(r, i, image.data(), e) != NoError)
                bad.push_back(r.integer(i, 0));
        }
        m_onlyLooking = false;
        if (r.rows() < kScanChunk)
            return bad;
        after = r.integer(r.rows() - 1, 0);
    }
}

int PgTable::build(Error& err)
{
    if (!m_exclusive)
        return failWith(err, AccessDenied, "re-indexing needs the file opened exclusively");
    // Keys cannot be rebuilt inside a transaction, a snapshot or a group, because build begins and
    // commits its own transaction on the shared session.
    if (group || m_snapshot || m_shared->depth > 0)
        return failWith(err, AccessDenied, "the file takes part in an open transaction");
    dropCache();
    pg::Connection& c = *m_shared;
    // Nobody reads or writes the table while its keys are rebuilt; a session holding it makes
    // this wait up to the lock timeout and then answer AccessDenied, with nothing changed.
    int rc = c.begin(err);
    if (rc == NoError)
        rc = c.exec("LOCK TABLE " + m_table + " IN ACCESS EXCLUSIVE MODE", err);
    if (rc != NoError) {
        c.rollback();
        return rc;
    }
    std::string problem;
    // Damaged rows are found under the lock, before any index is dropped, and are copied to the
    // table named with _damaged and deleted in the same transaction.
    std::vector<std::int64_t> bad = damagedRecords(problem);
    std::string sql;
    for (const KeyDesc& k : m_layout.keys)
        sql += "DROP INDEX IF EXISTS " + m_schema + "." + quoteIdent(m_at.table + "_" + std::string(k.shortName())) + ";";
    if (!bad.empty()) {
        std::string ids;
        for (std::size_t i = 0; i < bad.size(); ++i)
            ids += (i ? "," : "") + std::to_string(bad[i]);
        const std::string aside = m_schema + "." + quoteIdent(m_at.table + "_damaged");
        // LIKE copies the columns without indexes, so later builds can add more rows with equal
        // keys there.
        sql += "CREATE TABLE IF NOT EXISTS " + aside + " (LIKE " + m_table + ");";
        sql += "INSERT INTO " + aside + " SELECT * FROM " + m_table + " WHERE _id IN (" + ids + ");";
        sql += "DELETE FROM " + m_table + " WHERE _id IN (" + ids + ");";
    }
    for (const KeyDesc& k : m_layout.keys) {
        sql += std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " +
               quoteIdent(m_at.table + "_" + std::string(k.shortName())) + " ON " + m_table + " " +
               keyTuple(static_cast<int>(&k - m_layout.keys.data()), !k.unique) + (k.unique ? " INCLUDE (_id)" : "");
        if (k.optional)
            sql += " WHERE " + schema::optionalWhere(m_layout, k);
        sql += ";";
    }
    // The keys were just made from the layout: what the server writes back for them is what
    // later opens compare against, whatever the record of them said before (a damaged one
    // would otherwise make every open after this build ask for another).
    sql += recordIndexDefinitionsSql(m_schema, m_table, m_at);
    sql += "UPDATE " + m_schema + ".zolvar_meta SET value = '0' WHERE tbl = " + quoteLiteral(m_at.table) +
           " AND name = 'needs_rebuild';";
    // Sort keys another tool left behind their text are computed afresh.
    for (std::size_t i = 0; i < m_layout.fields.size() && rc == NoError; ++i) {
        if (!m_sortColumn[i])
            continue;
        const FieldDesc& f = m_layout.fields[i];
        pg::Result r = c.run("SELECT _id, " + quoteIdent(f.shortName()) + ", " + sortColumnName(f) + " FROM " + m_table,
                             nullptr, err, rc);
        for (int row = 0; rc == NoError && row < r.rows(); ++row) {
            const std::string key = sortKey(r.text(row, 1));
            if (hexOf(key) == r.text(row, 2))
                continue;
            pg::Params p;
            p.bytes(key);
            p.integer(r.integer(row, 0));
            c.run("UPDATE " + m_table + " SET " + sortColumnName(f) + " = $1 WHERE _id = $2", &p, err, rc);
        }
    }
    if (rc == NoError)
        rc = c.exec(sql, err);
    if (rc != NoError) {
        c.rollback();
        // A duplicate in a unique key fails its CREATE UNIQUE INDEX; the rollback restores the old
        // indexes and damaged rows, and writeFailed maps the index name to the key's name.
        if (rc == DuplicateKey)
            writeFailed(err);
        return rc;
    }
    if ((rc = c.commit(err)) != NoError)
        return rc;
    // After commit the table is checked again; anything check reports, including rows in the
    // _damaged table, makes build answer KeysNeedRebuilding with up to five problems in the text,
    // while the rebuild stays committed.
    const std::vector<std::string> problems = check();
    if (problems.empty())
        return NoError;
    failWith(err, KeysNeedRebuilding, std::string(m_layout.label) + ": ");
    if (!bad.empty())
        err.fsText += std::to_string(bad.size()) + " record(s) do not match their checksums and are set aside in table " +
                      m_at.table + "_damaged; ";
    for (std::size_t i = 0; i < problems.size() && i < 5; ++i)
        err.fsText += (i ? "; " : "") + problems[i];
    return err.code;
}

int PgTable::buildKey(int key, Error& err)
{
    // Drops and creates the one key's index under an ACCESS EXCLUSIVE lock taken in the same exec,
    // all committed as one transaction on the shared session.
    if (key < 0 || key >= static_cast<int>(m_layout.keys.size()))
        return failWith(err, RecordNotAvailable, {});
    if (!m_exclusive)
        return failWith(err, AccessDenied, {});
    if (group || m_shared->depth > 0)
        return failWith(err, AccessDenied, "the file takes part in an open transaction");
    dropCache();
    const KeyDesc& k = m_layout.keys[static_cast<std::size_t>(key)];
    const std::string name = quoteIdent(m_at.table + "_" + std::string(k.shortName()));
    std::string sql = "LOCK TABLE " + m_table + " IN ACCESS EXCLUSIVE MODE; DROP INDEX IF EXISTS " + m_schema + "." +
                      name + "; CREATE " + (k.unique ? "UNIQUE " : "") + "INDEX " + name + " ON " + m_table + " " +
                      keyTuple(key, !k.unique) + (k.unique ? " INCLUDE (_id)" : "");
    if (k.optional)
        sql += " WHERE " + schema::optionalWhere(m_layout, k);
    int rc = m_shared->begin(err);
    if (rc == NoError)
        rc = m_shared->exec(sql, err);
    if (rc == NoError)
        return m_shared->commit(err);
    m_shared->rollback();
    // A duplicate key maps the index name through writeFailed; other failures return as they came.
    return rc == DuplicateKey ? writeFailed(err) : rc;
}

std::vector<std::string> PgTable::check()
{
    // Only reads: each problem becomes one line of text, from the index records, the checksums,
    // the sort keys and the set-aside table; an empty list means nothing was found.
    std::vector<std::string> out = indexDefinitions();
    std::string problem;
    for (std::int64_t id : damagedRecords(problem))
        out.push_back("record " + std::to_string(id) + " does not match its checksum");
    if (!problem.empty())
        out.push_back(problem);
    // Sort keys must follow their text (another tool may write the text alone).
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
        if (!m_sortColumn[i])
            continue;
        const FieldDesc& f = m_layout.fields[i];
        Error err;
        int rc = NoError;
        pg::Result r = conn().run("SELECT _id, " + quoteIdent(f.shortName()) + ", " + sortColumnName(f) + " FROM " +
                                      m_table + " ORDER BY _id",
                                  nullptr, err, rc);
        if (rc != NoError) {
            out.push_back(err.fsText);
            continue;
        }
        for (int row = 0; row < r.rows(); ++row) {
            const std::string_view stored(PQgetvalue(r.get(), row, 2), static_cast<std::size_t>(PQgetlength(r.get(), row, 2)));
            // Stored bytea comes back as hex text, so the freshly computed key is compared in that
            // form.
            if (stored != hexOf(sortKey(r.text(row, 1))))
                out.push_back("record " + std::string(r.text(row, 0)) + ": the sort key of " + std::string(f.name) +
                              " does not follow its text");
        }
    }
    std::string aside;
    {
        Error err;
        int rc = NoError;
        pg::Params p;
        p.text(m_schema + "." + quoteIdent(m_at.table + "_damaged"));
        pg::Result r = conn().run("SELECT to_regclass($1) IS NOT NULL", &p, err, rc);
        // The set-aside table exists only once a build has set damaged rows aside; its row count
        // is reported while it holds rows.
        if (rc == NoError && r.text(0, 0) == "t") {
            pg::Result n = conn().run("SELECT count(*) FROM " + m_schema + "." + quoteIdent(m_at.table + "_damaged"), nullptr,
                                      err, rc);
            if (rc == NoError && n.integer(0, 0) > 0)
                out.push_back(std::string(n.text(0, 0)) + " damaged record(s) set aside in " + m_at.table + "_damaged");
        }
    }
    return out;
}

std::vector<std::string> PgTable::queryPlans()
{
    return conn().plans();
}

// ---- long passes and snapshots: a session of their own, so that their transaction holds
// nothing of the other tables that share the thread's connection.

int PgTable::stream(Error& err)
{
    // Does nothing while already streaming or with group set. The private session is opened here
    // but no transaction is begun: the first write's checkWritable begins the first batch, and
    // reads meanwhile go through the private session.
    if (m_streaming || group)
        return NoError;
    if (!m_private) {
        m_private = pg::Connection::open(m_at.uri, m_password, err);
        if (!m_private)
            return err.code;
    }
    m_streaming = true;
    m_streamWrites = 0;
    dropCache();
    return NoError;
}

int PgTable::flush(Error& err)
{
    if (!m_streaming)
        return NoError;
    m_streaming = false;
    int rc = NoError;
    // The open batch is committed; a private session at depth 0 with writes counted has lost its
    // batch, which is reported here once.
    if (m_private && m_private->depth > 0)
        rc = m_private->commit(err);
    else if (m_streamWrites > 0)
        rc = failWith(err, FileSystemError, "the connection to the server was lost; the writes of the open batch were rolled back");
    m_streamWrites = 0;
    m_private.reset();
    dropCache();
    return rc;
}

int PgTable::beginSnapshot(Error& err)
{
    // Ignored while group is set or a stream runs, since the stream already holds m_private.
    if (m_snapshot || group || m_streaming)
        return NoError;
    m_private = pg::Connection::open(m_at.uri, m_password, err);
    if (!m_private)
        return err.code;
    // REPEATABLE READ gives the reads of this transaction one snapshot; READ ONLY makes the server
    // refuse writes as well as checkWritable.
    int rc = m_private->begin(err, "ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // The snapshot is taken at the first statement, not at BEGIN.
    if (rc == NoError)
        rc = m_private->exec("SELECT 1 FROM " + m_table + " LIMIT 1", err);
    if (rc != NoError) {
        m_private.reset();
        return rc;
    }
    m_snapshot = true;
    dropCache();
    return NoError;
}

void PgTable::endSnapshot()
{
    if (!m_snapshot)
        return;
    m_snapshot = false;
    Error ignored;
    // Committing a read-only transaction only ends it; a failure is ignored.
    m_private->commit(ignored);
    m_private.reset();
    dropCache();
}

CursorState PgTable::cursor() const
{
    // Captures the current record and the walk's position without the page or the kept texts, so
    // the step after restore fetches afresh.
    return {m_curId, m_curVer, m_curImage, m_key, static_cast<int>(m_pos), m_posImage, m_posId};
}

void PgTable::restore(const CursorState& c)
{
    m_curId = c.curId;
    m_curVer = c.curVer;
    m_curImage = c.curImage;
    // Kept texts are not part of CursorState, so after restore put writes every string from the
    // image's own text.
    m_curKept.clear();
    m_key = c.key;
    m_pos = static_cast<Pos>(c.pos);
    m_posImage = c.posImage;
    m_posId = c.posId;
    dropCache();
}

} // namespace zolvar::platform::isam::detail

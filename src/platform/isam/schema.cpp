/*
 * Turns a RecordLayout into the SQL text of an SQLite table file and checks an open file against
 * that same text. signature, createSql and createIndexSql build statements; indexProblems and
 * layoutProblems read sqlite_master and table_info and compare them with what those builders
 * produce, so the builders' exact output is part of every existing file's expected shape.
 * rebuildByCopy, ensureRollbackJournal and addChecksums change an open file in place through the
 * caller's connection; addChecksums needs zolvar_sum registered on it.
 */
#include "platform/isam/schema.h"

#include "platform/isam/collation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>
#include "platform/isam/durable.h"

namespace zolvar::platform::isam {
// Used by addChecksums to turn an SQLite result code into the caller's Error.
int mapSqlite(Error& e, sqlite3* db, int rc);
}

namespace zolvar::platform::isam::schema {

namespace {

const char* typeCode(FieldType t)
{
    switch (t) {
    case FieldType::Byte:
        return "B";
    case FieldType::Short:
        return "S";
    case FieldType::Long:
        return "L";
    case FieldType::Real:
        return "R";
    case FieldType::String:
        return "T";
    }
    return "?";
}

// A text column sorts with the key collation unless its only key is case-sensitive.
bool caseSensitiveColumn(const RecordLayout& layout, std::size_t field)
{
    // A field in no key gets the key collation; a field in keys gets BINARY only when every key
    // using it is case-sensitive. Example: a field in one case-sensitive and one case-insensitive
    // key returns false at the second.
    bool inSensitive = false;
    for (const KeyDesc& k : layout.keys)
        for (std::uint8_t c : k.parts())
            if (c == field) {
                if (!k.caseSensitive)
                    return false;
                inSensitive = true;
            }
    return inSensitive;
}

std::string collationOf(const RecordLayout& layout, std::size_t field)
{
    return caseSensitiveColumn(layout, field) ? "BINARY" : kNoCaseCollation;
}

} // namespace

// Doubles each embedded double quote, so a"b becomes "a""b" and the name stays one identifier.
std::string quoteIdent(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The same doubling for single quotes: it's becomes 'it''s'.
std::string quoteLiteral(std::string_view s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string signature(const RecordLayout& layout)
{
    // Example with one text field code of width 10 and a unique case-insensitive key k on field 0:
    // zolvar-table-1|label|collation|code:T10|k(0,)UI. The collation name is part of it, so
    // changing that name changes every signature.
    std::string s = "zolvar-table-1|" + std::string(layout.label) + "|" + kNoCaseCollation;
    for (const FieldDesc& f : layout.fields)
        s += "|" + std::string(f.name) + ":" + typeCode(f.type) + std::to_string(f.width);
    for (const KeyDesc& k : layout.keys) {
        s += "|" + std::string(k.name) + "(";
        for (std::uint8_t c : k.parts())
            s += std::to_string(c) + ",";
        s += ")";
        s += k.unique ? "U" : "D";
        s += k.caseSensitive ? "C" : "I";
        s += k.optional ? "O" : "";
    }
    return s;
}

std::string indexName(const RecordLayout& layout, const KeyDesc& key)
{
    // indexProblems and dropIndexesSql find indexes by this label_shortName form.
    return std::string(layout.label) + "_" + std::string(key.shortName());
}

std::string optionalWhere(const RecordLayout& layout, const KeyDesc& key)
{
    // Example: a string part code and a numeric part n give ("code" <> '' OR "n" <> 0), so records
    // whose parts are all blank or zero stay out of the index and a unique optional key allows
    // many of them.
    std::string w = "(";
    bool first = true;
    for (std::uint8_t c : key.parts()) {
        const FieldDesc& f = layout.fields[c];
        if (!first)
            w += " OR ";
        first = false;
        w += quoteIdent(f.shortName()) + (f.type == FieldType::String ? " <> ''" : " <> 0");
    }
    w += ")";
    return w;
}

std::string createIndexSql(const RecordLayout& layout, const KeyDesc& key)
{
    // sqlite_master keeps this text as written and indexProblems compares it exactly, so any
    // change to its spacing or quoting makes existing files report their keys as declared
    // differently.
    std::string sql = std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX " +
                      quoteIdent(indexName(layout, key)) + " ON " + quoteIdent(layout.label) + " (";
    bool first = true;
    for (std::uint8_t c : key.parts()) {
        if (!first)
            sql += ", ";
        first = false;
        sql += quoteIdent(layout.fields[c].shortName());
    }
    sql += ")";
    if (key.optional)
        sql += " WHERE " + optionalWhere(layout, key);
    return sql;
}

std::string createSql(const RecordLayout& layout)
{
    std::string sql = "CREATE TABLE zolvar_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);";
    // Column order is _id, _ver, the fields, then _sum; layoutProblems checks that order and
    // rebuildByCopy copies with SELECT *, so both depend on it. AUTOINCREMENT keeps SQLite from
    // reusing a deleted record's id.
    sql += "CREATE TABLE " + quoteIdent(layout.label) + " (_id INTEGER PRIMARY KEY AUTOINCREMENT, _ver INTEGER NOT NULL DEFAULT 1";
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldDesc& f = layout.fields[i];
        sql += ", " + quoteIdent(f.shortName());
        switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
            sql += " INTEGER NOT NULL DEFAULT 0";
            break;
        case FieldType::Real:
            sql += " REAL NOT NULL DEFAULT 0";
            break;
        case FieldType::String:
            sql += " TEXT NOT NULL DEFAULT '' COLLATE " + collationOf(layout, i);
            break;
        }
    }
    // _sum comes last and may be null; the ");" ending this statement is what rebuildByCopy cuts
    // the table statement at.
    sql += ", _sum INTEGER);";
    for (const KeyDesc& k : layout.keys)
        sql += createIndexSql(layout, k) + ";";
    return sql;
}

std::vector<std::string> indexProblems(sqlite3* db, const RecordLayout& layout)
{
    std::vector<std::string> out;
    std::map<std::string, std::string> present;
    sqlite3_stmt* s = nullptr;
    // sql IS NOT NULL leaves out the indexes SQLite creates itself for constraints, which no key
    // declares.
    const std::string q = "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = " +
                          quoteLiteral(layout.label) + " AND sql IS NOT NULL";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        out.emplace_back(sqlite3_errmsg(db));
        sqlite3_finalize(s);
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        present[n ? n : ""] = t ? t : "";
    }
    if (rc != SQLITE_DONE)
        out.emplace_back(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    // Matching indexes are erased, so afterwards present holds only mismatched and unknown ones.
    for (const KeyDesc& k : layout.keys) {
        const std::string name = indexName(layout, k);
        auto it = present.find(name);
        if (it == present.end())
            out.push_back("key " + std::string(k.name) + " is missing");
        else if (it->second != createIndexSql(layout, k))
            out.push_back("key " + std::string(k.name) + " is declared differently");
        else
            present.erase(it);
    }
    for (const auto& [name, sql] : present) {
        bool declared = false;
        // A declared index still present was already reported as declared differently; only names
        // no key produces are reported here.
        for (const KeyDesc& k : layout.keys)
            declared = declared || indexName(layout, k) == name;
        if (!declared)
            out.push_back("unknown index " + name);
    }
    return out;
}

std::string dropIndexesSql(sqlite3* db, const RecordLayout& layout)
{
    std::string sql;
    sqlite3_stmt* s = nullptr;
    const std::string q = "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = " +
                          quoteLiteral(layout.label) + " AND sql IS NOT NULL";
    // If the lookup fails, only the declared names are dropped; IF EXISTS makes the overlap
    // between the two lists harmless.
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (n)
                sql += "DROP INDEX IF EXISTS " + quoteIdent(n) + ";";
        }
    }
    sqlite3_finalize(s);
    for (const KeyDesc& k : layout.keys)
        sql += "DROP INDEX IF EXISTS " + quoteIdent(indexName(layout, k)) + ";";
    return sql;
}

std::string createIndexesSql(const RecordLayout& layout)
{
    std::string sql;
    for (const KeyDesc& k : layout.keys)
        sql += createIndexSql(layout, k) + ";";
    return sql;
}

int rebuildByCopy(sqlite3* db, const RecordLayout& layout, const std::string& path, Error& err)
{
    namespace fs = std::filesystem;
    const std::string tmp = path + ".rebuild";
    std::error_code ec;
    // A leftover file from an earlier attempt is removed so it is not attached with stale content.
    fs::remove(tmp, ec);
    // Every failure ends here: the SQLite code becomes fsCode, the attachment is dropped (the
    // error when nothing is attached is ignored) and the scratch file is removed.
    auto fail = [&](int rc, const char* what) {
        err.code = FileSystemError;
        err.fsCode = rc;
        err.fsText = std::string(what) + ": " + sqlite3_errmsg(db);
        sqlite3_exec(db, "DETACH DATABASE fresh", nullptr, nullptr, nullptr);
        fs::remove(tmp, ec);
        return err.code;
    };
    // The table's connection was opened without the right to create files, and ATTACH inherits
    // that: make the empty file first.
    {
        sqlite3* created = nullptr;
        const int rcCreate = sqlite3_open_v2(tmp.c_str(), &created, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rcCreate == SQLITE_OK)
            sqlite3_exec(created, "PRAGMA journal_mode=DELETE; PRAGMA user_version=0;", nullptr, nullptr, nullptr);
        sqlite3_close(created);
        if (rcCreate != SQLITE_OK)
            return fail(rcCreate, "create");
    }
    int rc = sqlite3_exec(db, ("ATTACH DATABASE " + quoteLiteral(tmp) + " AS fresh").c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, "attach");
    // The new file gets the schema without indexes first, then the records, then the keys.
    std::string create = "CREATE TABLE fresh.zolvar_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);";
    create += "INSERT INTO fresh.zolvar_meta SELECT name, value FROM main.zolvar_meta;";
    // The copy must not carry the rebuild request into the file it replaces.
    create += "UPDATE fresh.zolvar_meta SET value = '0' WHERE name = 'needs_rebuild';";
    std::string tableSql = createSql(layout);
    // createSql starts with the meta table and ends with the indexes: take the table part.
    const auto t0 = tableSql.find("CREATE TABLE " + quoteIdent(layout.label));
    // t1 + 2 keeps the ");"; the schema name is then spliced in after CREATE TABLE, giving CREATE
    // TABLE fresh."label".
    const auto t1 = tableSql.find(");", t0);
    std::string table = tableSql.substr(t0, t1 + 2 - t0);
    table.replace(std::string("CREATE TABLE ").size(), 0, "fresh.");
    create += table;
    create += "INSERT INTO fresh." + quoteIdent(layout.label) + " SELECT * FROM main." + quoteIdent(layout.label) +
              " NOT INDEXED ORDER BY _id;";
    // Meta table, table and records go in one transaction, so a failure is rolled back before fail
    // removes the file.
    rc = sqlite3_exec(db, ("BEGIN;" + create + "COMMIT;").c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(rc, "copy");
    }
    sqlite3_exec(db, "DETACH DATABASE fresh", nullptr, nullptr, nullptr);
    sqlite3* fresh = nullptr;
    rc = sqlite3_open_v2(tmp.c_str(), &fresh, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // Text columns name the key collation, so this connection must know it before it can build
        // the indexes.
        registerCollations(fresh);
        std::string idx = "BEGIN;";
        for (const KeyDesc& k : layout.keys)
            idx += createIndexSql(layout, k) + ";";
        idx += "COMMIT;";
        rc = sqlite3_exec(fresh, idx.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(fresh);
    if (rc != SQLITE_OK)
        return fail(rc, "keys");
    // Write the fresh pages back into the file itself: other connections (other workstations)
    // keep their handles on it and see the new content at their next read.
    rc = sqlite3_open_v2(tmp.c_str(), &fresh, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(fresh);
        return fail(rc, "reopen");
    }
    sqlite3_backup* b = sqlite3_backup_init(db, "main", fresh, "main");
    if (!b) {
        sqlite3_close(fresh);
        return fail(sqlite3_errcode(db), "backup");
    }
    // -1 copies every page in one step, and SQLITE_DONE means all were written; finish reports its
    // own result, so both are checked.
    rc = sqlite3_backup_step(b, -1);
    const int frc = sqlite3_backup_finish(b);
    sqlite3_close(fresh);
    if (rc != SQLITE_DONE)
        return fail(rc, "write back");
    if (frc != SQLITE_OK)
        return fail(frc, "write back");
    // The scratch file is removed only after the write-back has succeeded.
    fs::remove(tmp, ec);
    return NoError;
}

int ensureRollbackJournal(sqlite3* db, Error& err)
{
    auto mode = [db](const char* sql) {
        std::string out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out = t ? t : "";
        }
        sqlite3_finalize(s);
        return out;
    };
    if (mode("PRAGMA journal_mode") != "wal")
        return NoError;
    // Setting the mode returns the mode now in force; it stays wal while another connection has
    // the file open.
    if (mode("PRAGMA journal_mode=DELETE") == "delete")
        return NoError;
    err.code = FileSystemError;
    err.fsText = "the file was switched to WAL journal mode by another program and is still in use; "
                 "close every program that has it open and try again";
    return err.code;
}

int layoutProblems(sqlite3* db, const RecordLayout& layout, bool& hasSum, Error& err)
{
    auto foreign = [&err](std::string text) {
        err.code = InvalidRecordDeclaration;
        err.fsText = std::move(text);
        return err.code;
    };
    // Expected columns in table order with the types createSql writes: Byte, Short and Long all
    // map to INTEGER.
    std::vector<std::pair<std::string, std::string>> expected = {{"_id", "INTEGER"}, {"_ver", "INTEGER"}};
    for (const FieldDesc& f : layout.fields)
        expected.emplace_back(std::string(f.shortName()),
                              f.type == FieldType::Real ? "REAL" : f.type == FieldType::String ? "TEXT" : "INTEGER");
    std::vector<std::pair<std::string, std::string>> actual;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + quoteIdent(layout.label) + ")").c_str(), -1, &s, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            actual.emplace_back(n ? n : "", t ? t : "");
        }
    }
    sqlite3_finalize(s);
    // Exactly one extra trailing column named _sum of type INTEGER counts as the checksum column;
    // any other extra column fails the comparison below. Example: a two-field layout expects four
    // columns; five with _sum last sets hasSum.
    hasSum = actual.size() == expected.size() + 1 && actual.back() == std::pair<std::string, std::string>{"_sum", "INTEGER"};
    if (hasSum)
        actual.pop_back();
    if (actual != expected) {
        std::string text = "the columns of the table are not those of the layout";
        for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
            if (i >= actual.size() || i >= expected.size() || actual[i] != expected[i]) {
                text += i < expected.size() ? " (expected " + expected[i].first + " " + expected[i].second : " (";
                text += i < actual.size() ? ", found " + actual[i].first + " " + actual[i].second + ")" : ", found none)";
                break;
            }
        return foreign(text);
    }
    // Only the first trigger or view found is named.
    if (sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') LIMIT 1", -1, &s,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        std::string text = std::string("the file holds a ") + (t ? t : "") + " (" + (n ? n : "") +
                           "), which no table file of the program has";
        sqlite3_finalize(s);
        return foreign(text);
    }
    sqlite3_finalize(s);
    return NoError;
}

int addChecksums(sqlite3* db, const RecordLayout& layout, Error& err)
{
    // EXCLUSIVE keeps other connections from reading or writing while the column is added and
    // filled.
    int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return mapSqlite(err, db, rc);
    // Another workstation may have done it while this one waited.
    bool hasSum = false;
    Error ignored;
    // The re-check's own errors are ignored; only hasSum matters here.
    layoutProblems(db, layout, hasSum, ignored);
    if (!hasSum) {
        // ADD COLUMN puts _sum last, where createSql puts it; the arguments follow the order _id,
        // _ver, fields that the sum covers.
        std::string sql = "ALTER TABLE " + quoteIdent(layout.label) + " ADD COLUMN _sum INTEGER; UPDATE " +
                          quoteIdent(layout.label) + " SET _sum = zolvar_sum(_id, _ver";
        for (const FieldDesc& f : layout.fields)
            sql += ", " + quoteIdent(f.shortName());
        sql += ");";
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The error is mapped before ROLLBACK so the message is that of the failed statement.
        mapSqlite(err, db, rc);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return err.code;
    }
    return NoError;
}

} // namespace zolvar::platform::isam::schema

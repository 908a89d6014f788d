#include "platform/isam/schema.h"

#include "platform/isam/collation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>
#include "platform/isam/durable.h"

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
    return std::string(layout.label) + "_" + std::string(key.shortName());
}

std::string optionalWhere(const RecordLayout& layout, const KeyDesc& key)
{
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
    sql += ");";
    for (const KeyDesc& k : layout.keys)
        sql += createIndexSql(layout, k) + ";";
    return sql;
}

std::vector<std::string> indexProblems(sqlite3* db, const RecordLayout& layout)
{
    std::vector<std::string> out;
    std::map<std::string, std::string> present;
    sqlite3_stmt* s = nullptr;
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
        for (const KeyDesc& k : layout.keys)
            declared = declared || indexName(layout, k) == name;
        if (!declared)
            out.push_back("unknown index " + name);
    }
    return out;
}

std::string rebuildIndexesSql(sqlite3* db, const RecordLayout& layout)
{
    std::string sql;
    sqlite3_stmt* s = nullptr;
    const std::string q = "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = " +
                          quoteLiteral(layout.label) + " AND sql IS NOT NULL";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (n)
                sql += "DROP INDEX IF EXISTS " + quoteIdent(n) + ";";
        }
    }
    sqlite3_finalize(s);
    for (const KeyDesc& k : layout.keys)
        sql += "DROP INDEX IF EXISTS " + quoteIdent(indexName(layout, k)) + ";" + createIndexSql(layout, k) + ";";
    return sql;
}

int rebuildByCopy(sqlite3* db, const RecordLayout& layout, const std::string& path, Error& err)
{
    namespace fs = std::filesystem;
    const std::string tmp = path + ".rebuild";
    std::error_code ec;
    fs::remove(tmp, ec);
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
    create += "UPDATE fresh.zolvar_meta SET value = '0' WHERE name = 'needs_rebuild';";
    std::string tableSql = createSql(layout);
    // createSql starts with the meta table and ends with the indexes: take the table part.
    const auto t0 = tableSql.find("CREATE TABLE " + quoteIdent(layout.label));
    const auto t1 = tableSql.find(");", t0);
    std::string table = tableSql.substr(t0, t1 + 2 - t0);
    table.replace(std::string("CREATE TABLE ").size(), 0, "fresh.");
    create += table;
    create += "INSERT INTO fresh." + quoteIdent(layout.label) + " SELECT * FROM main." + quoteIdent(layout.label) +
              " NOT INDEXED ORDER BY _id;";
    rc = sqlite3_exec(db, ("BEGIN;" + create + "COMMIT;").c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(rc, "copy");
    }
    sqlite3_exec(db, "DETACH DATABASE fresh", nullptr, nullptr, nullptr);
    sqlite3* fresh = nullptr;
    rc = sqlite3_open_v2(tmp.c_str(), &fresh, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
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
    syncFileAndDirectory(tmp);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        err.code = FileSystemError;
        err.fsCode = errno;
        err.fsText = std::strerror(errno);
        fs::remove(tmp, ec);
        return err.code;
    }
    return NoError;
}

} // namespace zolvar::platform::isam::schema

#pragma once

// The server engine of IsamFile: one table of a PostgreSQL schema per table file. IsamFile
// hands every call to this class when its location is a server location; the contract of each
// call is IsamFile's (see isam_file.h), the differences are in docs/driver.md.

#include "platform/isam/isam_file.h"
#include "platform/isam/location.h"
#include "platform/isam/pg_connection.h"
#include "platform/isam/record_sum.h"
#include "platform/isam/transaction_access.h"

#include <memory>
#include <string>
#include <vector>

namespace zolvar::platform::isam::detail {

class PgTable {
public:
    PgTable(const RecordLayout& layout, IsamFile& self);
    ~PgTable();

    int create(const ServerLocation& at, std::string_view ownerPassword, Error& err);
    int open(const ServerLocation& at, unsigned mode, std::string_view ownerPassword, Error& err);
    void close();
    bool isOpen() const { return m_shared != nullptr; }
    void quickScan(bool on);

    int setBefore(int key, Error& err);
    int setAt(int key, const void* keyValues, Error& err);
    int next(void* rec, Error& err) { return step(rec, +1, err); }
    int previous(void* rec, Error& err) { return step(rec, -1, err); }
    int get(int key, void* rec, Error& err);
    int reget(void* rec, Error& err);
    Position position() const;
    int resetTo(const Position& p, Error& err);
    int scan(std::span<const int> fields, const std::function<void(const ScanRow&)>& visit, Error& err);

    int add(const void* rec, Error& err);
    int put(const void* rec, Error& err);
    int erase(Error& err);
    std::int64_t records(Error& err);
    int clearFile(Error& err);
    int watch(Error& err);

    int build(Error& err);
    int buildKey(int key, Error& err);
    std::vector<std::string> check();
    std::vector<std::string> queryPlans();

    int stream(Error& err);
    int flush(Error& err);
    int beginSnapshot(Error& err);
    void endSnapshot();
    bool streaming() const { return m_streaming; }

    // ---- for Transaction
    const std::shared_ptr<pg::Connection>& sharedConnection() const { return m_shared; }
    /** "schema"."table", for LOCK TABLE. */
    const std::string& qualifiedName() const { return m_table; }
    Group* group = nullptr;
    CursorState cursor() const;
    void restore(const CursorState& c);

private:
    enum class Pos { Start, AtValue, AtRecord };
    struct Row {
        std::int64_t id;
        std::int64_t ver;
    };

    pg::Connection& conn() const;
    pg::Connection& writeConn();
    int step(void* rec, int dir, Error& err);
    int fetchPage(int dir, Error& err);
    /** Text stored that a record image cannot hold (outside Windows-1251): field, stored text. */
    using Kept = std::vector<std::pair<std::size_t, std::string>>;
    int decode(const pg::Result& r, int row, char* rec, Error& err, Kept* kept = nullptr);
    /** The first row of `r` (a record read by get or reget) becomes the current record and is
     *  copied into `rec`; nothing changes when it fails its checksum. */
    int takeCurrent(const pg::Result& r, void* rec, Error& err);
    void bindFields(pg::Params& p, const char* rec, std::uint32_t& sum, std::int64_t id, std::int64_t ver,
                    const Kept* kept = nullptr) const;
    void bindKey(pg::Params& p, int k, const char* rec, bool withId, std::int64_t id) const;
    std::string orderColumns(int k, bool withId, bool desc) const;
    std::string keyTuple(int k, bool withId) const;
    std::string placeholders(int first, int n) const;
    std::string keyEquals(int k, int first) const;
    std::string optionalCondition(int k) const;
    bool needsId(int k) const;
    int damaged(std::int64_t id, Error& err);
    int writeFailed(Error& err);
    int checkWritable(Error& err);
    int afterWrite(Error& err, bool keepPage);
    void dropCache();
    std::vector<std::string> indexDefinitions() const;
    std::vector<std::int64_t> damagedRecords(std::string& problem);

    const RecordLayout& m_layout;
    IsamFile& m_self;
    std::shared_ptr<pg::Connection> m_shared;
    std::unique_ptr<pg::Connection> m_private; // a snapshot's or a streamed pass's own session
    std::unique_ptr<pg::Connection> m_side;    // own commits while the shared session is in a transaction
    ServerLocation m_at;
    std::string m_password;
    std::string m_table;   // "schema"."table"
    std::string m_schema;  // "schema"
    std::string m_columns; // _id, _ver, fields..., _sum
    std::vector<int> m_sortColumn; // per field: 1 when it has a sort-key column
    std::int64_t m_lockKey = 0;
    bool m_exclusive = false;
    bool m_snapshot = false;
    bool m_streaming = false;
    int m_streamWrites = 0;
    bool m_quickScan = false;
    bool m_onlyLooking = false; // check(): damage is reported, the table not marked

    std::int64_t m_curId = 0;
    std::int64_t m_curVer = 0;
    std::vector<char> m_curImage;
    Kept m_curKept;

    int m_key = -1;
    Pos m_pos = Pos::Start;
    std::vector<char> m_posImage;
    std::int64_t m_posId = 0;

    std::vector<Row> m_page;
    std::vector<char> m_pageData;
    std::vector<Kept> m_pageKept;
    std::vector<SumValue> m_sumValues; // reused by every decode
    std::size_t m_pageNext = 0;
    int m_pageDir = 0;
    int m_pageSize = 32;
};

} // namespace zolvar::platform::isam::detail

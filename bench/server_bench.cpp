// The keyed-table driver on a PostgreSQL server against raw libpq doing the same queries, in
// the same run: a list's page (position on a name, then 30 records) and a posted line (a
// transaction that writes a line and updates its stock row).
//
//   eval "$(scripts/test-postgres.sh start)"; ZOLVAR_TEST_PG=... build/server_bench
//
// Without ZOLVAR_TEST_PG every benchmark says so and skips. The raw twins neither decode
// records nor verify checksums, so the ratio includes their cost.

#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "platform/isam/isam_file.h"
#include "platform/isam/location.h"
#include "platform/isam/transaction.h"
#include "platform/server_schemas.h"
#include "store/catalogue.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

using namespace zolvar;
namespace isam = zolvar::platform::isam;

namespace {

// Each probe is drawn as rng() % kRows and rebuilt with makeRow, so every probe's name and prices
// belong to a row that was loaded.
constexpr int kRows = 100'000;

// Builds a row from its index alone, so a benchmark can make the same row again as a probe; for
// example, i = 7 gives SKLAD from groups[2] with suffix 7, the name number 7 * 7919 = 55433, PRICE
// 8.75, PRICE1 15.75 and CALC 7.
store::VINAP makeRow(int i)
{
    store::VINAP r;
    static const char* groups[] = {"Продукты", "Напитки", "Бытовая химия", "Канцтовары", "Игрушки"};
    r.SKLAD.setUtf8(std::string(groups[i % 5]) + " " + std::to_string(i % 50));
    r.NAME.setUtf8("Товар №" + std::to_string((i * 7919) % 1'000'003));
    r.PRICE = (i % 1000) * 1.25;
    r.PRICE1 = r.PRICE * 1.8;
    r.CALC = i % 37;
    r.NUMBER = i;
    r.UNIT = "шт";
    return r;
}

// A database of its own with 100 000 stock rows and an empty line table, made once per run
// and dropped at its end.
struct BenchDatabase {
    // Connection string taken from ZOLVAR_TEST_PG, used for creating and dropping the database.
    std::string admin;
    // Stays empty when the variable is unset, which tells the destructor there is nothing to drop.
    std::string name;
    // Empty whenever there is no usable server; skipWithoutServer tests only this field.
    std::string uri;
    BenchDatabase()
    {
        const char* env = std::getenv("ZOLVAR_TEST_PG");
        if (!env || !*env)
            return;
        admin = env;
        // The process id keeps concurrent runs from sharing a database.
        name = "zolvar_bench_" + std::to_string(::getpid());
        PGconn* c = PQconnectdb(admin.c_str());
        // The result of CREATE DATABASE is not inspected; if the database is missing, the table
        // creation below fails and uri is cleared.
        PQclear(PQexec(c, ("CREATE DATABASE " + name).c_str()));
        PQfinish(c);
        uri = platform::uriWithDatabase(admin, name);
        isam::IsamFile stock(store::VINAP::layout());
        isam::IsamFile lines(store::DECRASE::layout());
        // On any failure uri is cleared, so every benchmark skips, but name stays set and the
        // destructor still drops the database.
        if (stock.create(stockAt(), "") != isam::NoError || lines.create(linesAt(), "") != isam::NoError ||
            stock.open(stockAt(), isam::ReadWriteShared, "") != isam::NoError) {
            uri.clear();
            return;
        }
        // The 100 000 adds are wrapped in stream() and flush(), the same pairing the other benches
        // use for bulk loading.
        stock.stream();
        for (int i = 0; i < kRows; ++i) {
            const auto r = makeRow(i);
            stock.add(&r);
        }
        stock.flush();
        PGconn* a = PQconnectdb(uri.c_str());
        // ANALYZE gives the planner statistics on the freshly loaded rows before anything is
        // timed.
        PQclear(PQexec(a, "ANALYZE"));
        PQfinish(a);
    }
    ~BenchDatabase()
    {
        if (name.empty())
            return;
        PGconn* c = PQconnectdb(admin.c_str());
        // WITH (FORCE) ends sessions still connected to the database so the drop is not refused.
        PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
        PQfinish(c);
    }
    std::string stockAt() const { return isam::serverLocation(uri, "DATA", "VINAP.DAT"); }
    std::string linesAt() const { return isam::serverLocation(uri, "DATA", "DECRASE.DAT"); }
};

// A function-local static is built on the first call, which each benchmark makes before its timed
// loop, so loading never counts, and it is dropped at exit.
BenchDatabase& database()
{
    static BenchDatabase db;
    return db;
}

bool skipWithoutServer(benchmark::State& state)
{
    if (!database().uri.empty())
        return false;
    state.SkipWithError("ZOLVAR_TEST_PG is not set (or the server refused): no server to measure");
    return true;
}

// Column positions matter: the raw twins read _id at 0, _ver at 1, PRICE at 7 and CALC at 9.
const std::string kColumns = "_id, _ver, \"NUMBER\", \"SKLAD\", \"DATE\", \"SUMMA\", \"SUMMA1\", \"PRICE\", \"PRICE1\", "
                             "\"CALC\", \"CALC1\", \"CALC_UNIT\", \"UNIT\", \"UNIT1\", \"NAME\", _sum";

// The final 0 asks for text results, which is why the raw twins parse numbers with strtod.
PGresult* prepared(PGconn* c, const char* name, int n, const char* const* values, const int* lengths, const int* formats)
{
    return PQexecPrepared(c, name, n, values, lengths, formats, 0);
}

// ---- a list's page: position on a name, then 30 records

void BM_DriverSeek30(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    isam::IsamFile f(store::VINAP::layout());
    f.open(database().stockAt(), isam::ReadWriteShared, "");
    const int key = store::VINAP::layout().keyIndex("KEY_NAME");
    // Seed 1 matches BM_RawSeek30, so both benchmarks probe the same sequence of rows.
    std::mt19937 rng(1);
    store::VINAP r;
    for (auto _ : state) {
        store::VINAP probe = makeRow(static_cast<int>(rng() % kRows));
        // setAt positions on the probe's name key, then next reads forward; the loop ends early if
        // fewer than 30 records follow.
        f.setAt(key, &probe);
        for (int i = 0; i < 30 && f.next(&r) == isam::NoError; ++i)
            benchmark::DoNotOptimize(r.PRICE);
    }
}
BENCHMARK(BM_DriverSeek30)->Unit(benchmark::kMicrosecond);

void BM_RawSeek30(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    PGconn* c = PQconnectdb(database().uri.c_str());
    // Rows at or after the key, ordered by the key and then _id; LIMIT 32 returns a little more
    // than the 30 rows that are read.
    PQclear(PQprepare(c, "seek",
                      ("SELECT " + kColumns + " FROM data.vinap WHERE (\"_k_NAME\") >= ($1) ORDER BY \"_k_NAME\", _id LIMIT 32")
                          .c_str(),
                      0, nullptr));
    std::mt19937 rng(1);
    for (auto _ : state) {
        store::VINAP probe = makeRow(static_cast<int>(rng() % kRows));
        // The key is passed in binary format with an explicit length, so its bytes reach the
        // _k_NAME comparison unchanged.
        const std::string key = isam::sortKeyCp1251(probe.NAME.view());
        const char* values[] = {key.data()};
        const int lengths[] = {static_cast<int>(key.size())};
        const int formats[] = {1};
        PGresult* r = prepared(c, "seek", 1, values, lengths, formats);
        // The bound on PQntuples covers probes near the end of the key order, where fewer than 30
        // rows remain.
        for (int i = 0; i < 30 && i < PQntuples(r); ++i)
            benchmark::DoNotOptimize(std::strtod(PQgetvalue(r, i, 7), nullptr));
        PQclear(r);
    }
    PQfinish(c);
}
BENCHMARK(BM_RawSeek30)->Unit(benchmark::kMicrosecond);

// ---- a posted line: the line written and its stock row updated, all or nothing

void BM_DriverPostLine(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    isam::IsamFile stock(store::VINAP::layout());
    isam::IsamFile lines(store::DECRASE::layout());
    stock.open(database().stockAt(), isam::ReadWriteShared, "");
    lines.open(database().linesAt(), isam::ReadWriteShared, "");
    const int key = store::VINAP::layout().keyIndex("KEY_GOOD");
    // Seed 2 matches BM_RawPostLine, so both post against the same rows.
    std::mt19937 rng(2);
    for (auto _ : state) {
        const store::VINAP row = makeRow(static_cast<int>(rng() % kRows));
        // The transaction spans both files, and commit applies the line and the stock change
        // together.
        isam::Transaction txn{&lines, &stock};
        store::DECRASE l;
        l.DOCID = 1;
        l.NAME = row.NAME;
        // Every iteration adds another line, so the line table grows over the run.
        lines.add(&l);
        store::VINAP s = row;
        // The lookup uses the whole probe row as its key; when it misses, only the line is
        // written.
        if (stock.get(key, &s) == isam::NoError) {
            s.CALC -= 1;
            stock.put(&s);
        }
        // A failed commit marks the benchmark skipped, but the loop still runs to its end.
        if (txn.commit() != isam::NoError)
            state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_DriverPostLine)->Unit(benchmark::kMicrosecond);

void BM_RawPostLine(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    PGconn* c = PQconnectdb(database().uri.c_str());
    // The new line's _id comes from the table's sequence, as an extra round trip.
    PQclear(PQprepare(c, "id", "SELECT nextval('\"data\".\"decrase__id_seq\"')", 0, nullptr));
    PQclear(PQprepare(c, "line", "INSERT INTO data.decrase (_id, _ver, \"DOCID\", \"NAME\", \"_k_NAME\", _sum) VALUES ($1, 1, $2, $3, $4, 0)",
                      0, nullptr));
    PQclear(PQprepare(c, "get",
                      ("SELECT " + kColumns +
                       " FROM data.vinap WHERE \"_k_NAME\" = $1 AND \"PRICE\" = $2 AND \"PRICE1\" = $3 ORDER BY \"_k_NAME\", "
                       "\"PRICE\", \"PRICE1\", _id LIMIT 1")
                          .c_str(),
                      0, nullptr));
    // The update applies only if _ver still equals the value that was read, and it bumps _ver; a
    // row changed in between is left alone.
    PQclear(PQprepare(c, "put", "UPDATE data.vinap SET \"CALC\" = $1, _ver = _ver + 1, _sum = 0 WHERE _id = $2 AND _ver = $3", 0,
                      nullptr));
    std::mt19937 rng(2);
    for (auto _ : state) {
        const store::VINAP row = makeRow(static_cast<int>(rng() % kRows));
        // SHARE ROW EXCLUSIVE conflicts with itself, so two posting transactions on these tables
        // run one after the other.
        PQclear(PQexec(c, "BEGIN ISOLATION LEVEL READ COMMITTED; LOCK TABLE data.decrase, data.vinap IN SHARE ROW "
                          "EXCLUSIVE MODE"));
        PGresult* id = prepared(c, "id", 0, nullptr, nullptr, nullptr);
        // The name goes as UTF-8 text, while the sort key goes as binary.
        const std::string name = platform::cp1251::toUtf8(row.NAME.view());
        const std::string key = isam::sortKeyCp1251(row.NAME.view());
        {
            const char* values[] = {PQgetvalue(id, 0, 0), "1", name.c_str(), key.data()};
            // Lengths are read only for binary parameters, so the 0 entries for text parameters
            // are ignored.
            const int lengths[] = {0, 0, 0, static_cast<int>(key.size())};
            const int formats[] = {0, 0, 0, 1};
            PQclear(prepared(c, "line", 4, values, lengths, formats));
        }
        // The result is cleared only after the insert, because values[0] points into it.
        PQclear(id);
        char price[40], price1[40];
        // %.17g writes a double with enough digits to read back the same value, so the equality
        // tests against PRICE and PRICE1 can match.
        std::snprintf(price, sizeof price, "%.17g", row.PRICE);
        std::snprintf(price1, sizeof price1, "%.17g", row.PRICE1);
        const char* values[] = {key.data(), price, price1};
        const int lengths[] = {static_cast<int>(key.size()), 0, 0};
        const int formats[] = {1, 0, 0};
        PGresult* r = prepared(c, "get", 3, values, lengths, formats);
        // A miss leaves the stock row untouched, as in the driver twin.
        if (PQntuples(r) == 1) {
            char calc[40];
            std::snprintf(calc, sizeof calc, "%.17g", std::strtod(PQgetvalue(r, 0, 9), nullptr) - 1);
            // _id and _ver point into r, so r is cleared only after the update.
            const char* put[] = {calc, PQgetvalue(r, 0, 0), PQgetvalue(r, 0, 1)};
            PQclear(prepared(c, "put", 3, put, nullptr, nullptr));
        }
        PQclear(r);
        // COMMIT also releases the table locks taken at BEGIN.
        PQclear(PQexec(c, "COMMIT"));
    }
    PQfinish(c);
}
BENCHMARK(BM_RawPostLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

#include "money/debts.h"

#include "platform/isam/transaction.h"
#include "store/data_store.h"

#include <functional>
#include <vector>

namespace zolvar::money {

using namespace platform::isam;
using runtime::Amount;

namespace {

struct Sums {
    Amount owes;  // SUMMA_I
    Amount owed;  // SUMMA_D
};

/** Walk a whole table in file order, or only the records of one client by its key. */
template <class Record, class Visit>
int walk(store::Table<Record>& t, int clientKey, std::int16_t client, Visit visit)
{
    IsamFile& f = t.file();
    Record r;
    f.clearRecord(&r);
    int rc;
    if (client == 0) {
        rc = f.setBefore(-1);
    } else {
        r.PRV_IDX = client;
        rc = f.setAt(clientKey, &r);
    }
    while (rc == NoError && (rc = f.next(&r)) == NoError) {
        if (client != 0 && r.PRV_IDX != client)
            break;
        visit(r);
    }
    return rc == NoError || rc == RecordNotAvailable ? NoError : rc;
}

/** Sums by client number: every number a client can have, so a record's client is one index
 *  away (a tree of them cost more than the sums themselves over a year's records). */
class ClientSums {
public:
    ClientSums() : m_sums(65536) {}
    Sums& operator[](std::int16_t client) { return m_sums[static_cast<std::uint16_t>(client)]; }

private:
    std::vector<Sums> m_sums;
};

/** The fields `names` of every record of a table, by name, handed to `visit`. */
template <class Record>
int scanSums(store::Table<Record>& t, std::initializer_list<std::string_view> names,
             const std::function<void(const ScanRow&)>& visit)
{
    std::vector<int> fields;
    for (std::string_view n : names)
        fields.push_back(Record::layout().fieldIndex(n));
    return t.file().scan(fields, visit);
}

/** A movement counts in a client's debts unless it is flagged for the cash register (KKM), has
 *  no client, or its payer name begins with "_" (the convention for entries no total counts). */
bool counts(std::int64_t kkm, std::int16_t client, std::string_view payer)
{
    return kkm == 0 && client != 0 && !payer.starts_with('_');
}

void add(Sums& s, Amount owes, Amount owed)
{
    s.owes += owes;
    s.owed += owed;
}

int failed(store::DataStore& store, int code, std::string_view label, const Error& err)
{
    store.showError(code, label, err);
    return -1;
}

} // namespace

Amount balanceOf(const store::PRIVAT& client)
{
    return Amount::fromReal(client.SUMMA_I) - Amount::fromReal(client.SUMMA_D);
}

bool isDebtorOrCreditor(const store::PRIVAT& client)
{
    return balanceOf(client).abs() > Amount::fromMillionths(9'000);
}

int computeDebts(store::DataStore& store, std::string_view clientName)
{
    auto& clients = store.open<store::PRIVAT>();
    auto& movements = store.open<store::KASSA>();
    auto& sales = store.open<store::DDECRASE>();
    auto& receipts = store.open<store::IINCRASE>();
    IsamFile& cf = clients.file();

    Transaction txn{&cf, &movements.file(), &sales.file(), &receipts.file()};
    if (txn.status() != NoError)
        return failed(store, 35, clients.label(), txn.lastError());

    std::int16_t only = 0;
    store::PRIVAT client;
    cf.clearRecord(&client);
    if (!clientName.empty()) {
        client.NAME.assign(clientName);
        const int rc = cf.get(store::PRIVAT::layout().keyIndex("KEY_NAME"), &client);
        if (rc == RecordNotFound)
            return 0;
        if (rc != NoError)
            return failed(store, 35, clients.label(), cf.lastError());
        only = client.NAME_IDX;
        if (only == 0)
            return 0;
    }

    ClientSums sums;
    int rc = NoError;
    if (only != 0) {
        // One client: its own records by the client key, a few among many.
        rc = walk(movements, store::KASSA::layout().keyIndex("KEY_PRV_IDX"), only, [&](const store::KASSA& k) {
            if (counts(k.KKM, k.PRV_IDX, k.NAME.view()))
                add(sums[k.PRV_IDX], Amount::fromReal(k.SUMMA), Amount::fromReal(k.SUMMA1));
        });
        if (rc != NoError)
            return failed(store, 35, movements.label(), movements.file().lastError());
        rc = walk(sales, store::DDECRASE::layout().keyIndex("KEY_PRV"), only, [&](const store::DDECRASE& d) {
            add(sums[d.PRV_IDX], Amount::fromReal(d.SUMMA), Amount::fromReal(d.SUMMA1));
        });
        if (rc != NoError)
            return failed(store, 35, sales.label(), sales.file().lastError());
        rc = walk(receipts, store::IINCRASE::layout().keyIndex("KEY_PRV"), only, [&](const store::IINCRASE& i) {
            add(sums[i.PRV_IDX], Amount(), Amount::fromReal(i.SUMMA));
        });
        if (rc != NoError)
            return failed(store, 35, receipts.label(), receipts.file().lastError());
    } else {
        // Every client: each table read once in file order, only the fields the sums need
        // (a third of the time of decoding whole records), sums kept by client number.
        rc = scanSums(movements, {"PRV_IDX", "SUMMA", "SUMMA1", "KKM", "NAME"}, [&](const ScanRow& r) {
            const auto client = static_cast<std::int16_t>(r.integer(0));
            if (counts(r.integer(3), client, r.text(4)))
                add(sums[client], Amount::fromReal(r.real(1)), Amount::fromReal(r.real(2)));
        });
        if (rc != NoError)
            return failed(store, 35, movements.label(), movements.file().lastError());
        rc = scanSums(sales, {"PRV_IDX", "SUMMA", "SUMMA1"}, [&](const ScanRow& r) {
            add(sums[static_cast<std::int16_t>(r.integer(0))], Amount::fromReal(r.real(1)),
                Amount::fromReal(r.real(2)));
        });
        if (rc != NoError)
            return failed(store, 35, sales.label(), sales.file().lastError());
        rc = scanSums(receipts, {"PRV_IDX", "SUMMA"}, [&](const ScanRow& r) {
            add(sums[static_cast<std::int16_t>(r.integer(0))], Amount(), Amount::fromReal(r.real(1)));
        });
        if (rc != NoError)
            return failed(store, 35, receipts.label(), receipts.file().lastError());
    }

    int done = 0;
    auto write = [&](store::PRIVAT& c) {
        const Sums s = sums[c.NAME_IDX];
        c.SUMMA_I = s.owes.toReal();
        c.SUMMA_D = s.owed.toReal();
        ++done;
        return cf.put(&c);
    };
    if (only != 0) {
        rc = write(client);
    } else {
        rc = cf.setBefore(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"));
        while (rc == NoError && (rc = cf.next(&client)) == NoError)
            rc = write(client);
        if (rc == RecordNotAvailable)
            rc = NoError;
    }
    if (rc != NoError) {
        const Error err = cf.lastError();
        txn.rollback();
        return failed(store, 15, clients.label(), err);
    }
    if (txn.commit() != NoError) {
        return failed(store, 15, clients.label(), txn.lastError());
    }
    return done;
}

} // namespace zolvar::money

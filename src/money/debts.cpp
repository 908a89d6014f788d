#include "money/debts.h"

#include "platform/isam/transaction.h"
#include "store/data_store.h"

#include <map>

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

    std::map<std::int16_t, Sums> sums;
    int rc = walk(movements, store::KASSA::layout().keyIndex("KEY_PRV_IDX"), only, [&](const store::KASSA& k) {
        if (k.KKM != 0 || k.PRV_IDX == 0 || k.NAME.view().starts_with('_'))
            return;
        sums[k.PRV_IDX].owes += Amount::fromReal(k.SUMMA);
        sums[k.PRV_IDX].owed += Amount::fromReal(k.SUMMA1);
    });
    if (rc != NoError)
        return failed(store, 35, movements.label(), movements.file().lastError());
    rc = walk(sales, store::DDECRASE::layout().keyIndex("KEY_PRV"), only, [&](const store::DDECRASE& d) {
        sums[d.PRV_IDX].owes += Amount::fromReal(d.SUMMA);
        sums[d.PRV_IDX].owed += Amount::fromReal(d.SUMMA1);
    });
    if (rc != NoError)
        return failed(store, 35, sales.label(), sales.file().lastError());
    rc = walk(receipts, store::IINCRASE::layout().keyIndex("KEY_PRV"), only, [&](const store::IINCRASE& i) {
        sums[i.PRV_IDX].owed += Amount::fromReal(i.SUMMA);
    });
    if (rc != NoError)
        return failed(store, 35, receipts.label(), receipts.file().lastError());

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

/*
 * Recomputes the received and paid-out totals of one named account, or of every account, together
 * with the totals of their types and, for each ordinary account, the balance for the working date.
 * Movements are scanned once and summed by account and by stored type name. The type names are
 * then folded to upper case, and the cash desk also takes the day's sales. All writes to the
 * account, type and daily-balance tables happen inside one transaction that is committed only at
 * the end. Any failure shows a message and returns -1 before the commit.
 */
#include "money/account_totals.h"

#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "runtime/amount.h"
#include "store/data_store.h"

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace zolvar::money {

using namespace platform::isam;
using runtime::Amount;

namespace {

// The cash desk's name. It is converted to Windows-1251 below and compared with each chosen
// account's clipped, upper-cased name.
constexpr std::string_view kCashDesk = "КАССА";

struct Sums {
    Amount in;  // SUMMA_I: received
    Amount out; // SUMMA_D: paid out
};

// Clipped before upper-casing, so trailing blanks and letter case do not affect any comparison
// made with it.
std::string upper(std::string_view s)
{
    return platform::cp1251::upper(runtime::clip(s));
}

// Every caller returns this value at once, so a failure always skips the commit at the end.
int failed(store::DataStore& store, int code, std::string_view label, const Error& err)
{
    store.showError(code, label, err);
    return -1;
}

} // namespace

int refreshAccountTotals(store::DataStore& store, std::string_view accountName, std::int32_t workingDate)
{
    auto& accounts = store.open<store::NKASSA>();
    auto& types = store.open<store::TYPEID>();
    auto& daily = store.open<store::PKASSA>();
    auto& movements = store.open<store::KASSA>();
    auto& sales = store.open<store::DDECRASE>();
    IsamFile& af = accounts.file();
    IsamFile& tf = types.file();
    IsamFile& pf = daily.file();
    IsamFile& kf = movements.file();
    IsamFile& sf = sales.file();

    // All five tables are in one transaction, so totals, types and daily balances are committed
    // together or not at all.
    Transaction txn{&af, &tf, &pf, &kf, &sf};
    if (txn.status() != NoError)
        return failed(store, 15, accounts.label(), txn.lastError());

    // Which accounts.
    const std::string cashDesk = platform::cp1251::fromUtf8(kCashDesk);
    std::vector<store::NKASSA> chosen;
    store::NKASSA a;
    int rc;
    // A name given: one lookup by KEY_NAME. An unknown name returns 0 before anything is read or
    // written.
    if (!runtime::clip(accountName).empty()) {
        af.clearRecord(&a);
        a.NAME.assign(accountName);
        rc = af.get(store::NKASSA::layout().keyIndex("KEY_NAME"), &a);
        if (rc == RecordNotFound)
            return 0;
        if (rc != NoError)
            return failed(store, 35, accounts.label(), af.lastError());
        chosen.push_back(a);
    } else {
        // RecordNotAvailable is the normal end of the walk. Any other code that stops the loop is
        // a read failure.
        rc = af.setBefore(store::NKASSA::layout().keyIndex("KEY_NUMBER"));
        while (rc == NoError && (rc = af.next(&a)) == NoError)
            chosen.push_back(a);
        if (rc != RecordNotAvailable)
            return failed(store, 35, accounts.label(), af.lastError());
    }
    if (chosen.empty())
        return 0;
    // The numbers of the chosen accounts. Movements and types of any other account are skipped
    // below.
    std::set<std::int32_t> computed;
    std::int32_t cashNumber = 0;
    bool cashChosen = false;
    for (const auto& c : chosen) {
        computed.insert(c.NUMBER);
        // If more than one chosen account has the cash desk's name, the last one read becomes the
        // cash desk.
        if (upper(c.NAME.view()) == cashDesk) {
            cashNumber = c.NUMBER;
            cashChosen = true;
        }
    }

    // The sums, each table read once.
    std::map<std::int32_t, Sums> byAccount;
    std::map<std::pair<std::int32_t, std::string>, Sums> byType;
    // Every movement once, only the fields the sums need (IsamFile::scan). The types are
    // summed under their names as stored and folded into upper case afterwards: a year holds a
    // few dozen names over a million movements.
    std::map<std::int32_t, std::map<std::string, Sums, std::less<>>> byStoredType;
    const auto& kl = store::KASSA::layout();
    // The callback reads fields by their position in this array: 0 account, 1 SUMMA, 2 SUMMA1, 3
    // NAME1, 4 DATE, 5 KKM, 6 NAME. Reordering it changes every r.integer/r.real/r.text index.
    const int fields[] = {kl.fieldIndex("KASNUMBER"), kl.fieldIndex("SUMMA"), kl.fieldIndex("SUMMA1"),
                          kl.fieldIndex("NAME1"),     kl.fieldIndex("DATE"),  kl.fieldIndex("KKM"),
                          kl.fieldIndex("NAME")};
    rc = kf.scan(fields, [&](const ScanRow& r) {
        if (r.integer(5) != 0 || r.text(6).starts_with('_'))
            return; // counts nowhere
        const auto account = static_cast<std::int32_t>(r.integer(0));
        if (!computed.count(account))
            return;
        // The cash desk counts the working date only.
        if (cashChosen && account == cashNumber && r.integer(4) != workingDate)
            return;
        // SUMMA1 is received and SUMMA is paid out. Summing Amount values keeps the totals exact
        // over many movements.
        const Amount in = Amount::fromReal(r.real(2)), out = Amount::fromReal(r.real(1));
        Sums& s = byAccount[account];
        s.in += in;
        s.out += out;
        auto& types = byStoredType[account];
        // The transparent comparator lets the lookup take the row's text directly. A std::string
        // is built only the first time a name appears for an account.
        auto it = types.find(r.text(3));
        if (it == types.end())
            it = types.emplace(std::string(r.text(3)), Sums{}).first;
        it->second.in += in;
        it->second.out += out;
    });
    if (rc != NoError)
        return failed(store, 35, movements.label(), kf.lastError());
    // Stored names that differ only in case or trailing blanks fall into one key here, so their
    // sums add up. For example, 100 under one spelling and 50 under another give 150.
    for (const auto& [account, types] : byStoredType)
        for (const auto& [name, sums] : types) {
            Sums& t = byType[{account, upper(platform::cp1251::fromUtf8(name))}];
            t.in += sums.in;
            t.out += sums.out;
        }
    // setAt positions at the first sale of the working date on KEY_HOST. The loop stops at the
    // first record of another date, and each sale's SUMMA1 is added to the cash desk's received
    // total.
    if (cashChosen) {
        // The cash taken for the day's sales.
        store::DDECRASE d;
        sf.clearRecord(&d);
        d.DATE = workingDate;
        rc = sf.setAt(store::DDECRASE::layout().keyIndex("KEY_HOST"), &d);
        while (rc == NoError && (rc = sf.next(&d)) == NoError && d.DATE == workingDate)
            byAccount[cashNumber].in += Amount::fromReal(d.SUMMA1);
        if (rc != NoError && rc != RecordNotAvailable)
            return failed(store, 35, sales.label(), sf.lastError());
    }

    // The types of the computed accounts.
    store::TYPEID t;
    // Walks every type record. Only the types of computed accounts are rewritten, and a type with
    // no movements is written with 0 for both sums.
    rc = tf.setBefore(-1);
    while (rc == NoError && (rc = tf.next(&t)) == NoError) {
        if (!computed.count(t.KASNUMBER))
            continue;
        // The key matches the fold above: the account and the upper-cased, clipped GROUP.
        const auto it = byType.find({t.KASNUMBER, upper(t.GROUP.view())});
        const Sums s = it == byType.end() ? Sums{} : it->second;
        if (it != byType.end())
            byType.erase(it); // a second type of the same name gets nothing
        t.SUMMA_I = s.in.toReal();
        t.SUMMA_D = s.out.toReal();
        if (tf.put(&t) != NoError)
            return failed(store, 15, types.label(), tf.lastError());
    }
    if (rc != RecordNotAvailable)
        return failed(store, 35, types.label(), tf.lastError());

    // The accounts, and the day's balance of the ordinary ones.
    static const int byNumber = store::NKASSA::layout().keyIndex("KEY_NUMBER");
    static const int byIdDate = store::PKASSA::layout().keyIndex("KEY_ID_DATE");
    for (store::NKASSA& c : chosen) {
        // Reloads c from the table by its number before its two sums are set and it is put back.
        if (af.get(byNumber, &c) != NoError)
            return failed(store, 35, accounts.label(), af.lastError());
        // operator[] yields zero sums for an account with no counted movements, so its totals are
        // reset to 0.
        const Sums s = byAccount[c.NUMBER];
        c.SUMMA_I = s.in.toReal();
        c.SUMMA_D = s.out.toReal();
        if (af.put(&c) != NoError)
            return failed(store, 15, accounts.label(), af.lastError());
        // The cash desk gets no daily-balance record.
        if (cashChosen && c.NUMBER == cashNumber)
            continue;
        store::PKASSA p;
        pf.clearRecord(&p);
        p.ID = c.NUMBER;
        p.DATE = workingDate;
        // Whether the record for this account and date exists decides between updating (put, code
        // 15) and adding (add, code 14).
        const int found = pf.get(byIdDate, &p);
        if (found != NoError && found != RecordNotFound)
            return failed(store, 35, daily.label(), pf.lastError());
        // Set again because the get reads into p.
        p.ID = c.NUMBER;
        p.DATE = workingDate;
        // Both amounts are set to received minus paid out. For example, 1200.00 − 450.50 gives
        // 749.50.
        p.SUMMA_CALC = p.SUMMA_REAL = (s.in - s.out).toReal();
        if ((found == NoError ? pf.put(&p) : pf.add(&p)) != NoError)
            return failed(store, found == NoError ? 15 : 14, daily.label(), pf.lastError());
    }
    if (txn.commit() != NoError)
        return failed(store, 15, accounts.label(), txn.lastError());
    // The number of accounts whose totals were written.
    return static_cast<int>(chosen.size());
}

} // namespace zolvar::money

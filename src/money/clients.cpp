/*
 * Supports the clients windows without a window: it joins and splits the card address across two
 * record fields, decides which clients a list view or the debtors report shows, checks whether any
 * sale, receipt or money movement names a client, and sums the balances of the clients in a view.
 * Group comparisons go through clip and Windows-1251 upper-casing, so trailing blanks and letter
 * case never matter. clientInUse and clientsTotal read their tables through the data store and
 * show message 35 when a read fails.
 */
#include "money/clients.h"

#include "money/debts.h"
#include "platform/codepage.h"
#include "store/data_store.h"

namespace zolvar::money {

using namespace platform::isam;
namespace cp = platform::cp1251;

namespace {

// Only trailing spaces go, so "AB  " becomes "AB"; leading blanks and other whitespace stay.
std::string_view clip(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool sameGroup(std::string_view a, std::string_view b)
{
    return cp::upper(clip(a)) == cp::upper(clip(b));
}

} // namespace

std::string clientAddress(const store::PRIVAT& client)
{
    // ADRESS is taken with its padding so that DOCUMENT2 starts at character 31; blanks are
    // clipped only after joining, so blanks at the seam between the two parts stay.
    std::string whole(client.ADRESS.raw());
    whole += client.DOCUMENT2.raw();
    return std::string(clip(whole));
}

void setClientAddress(store::PRIVAT& client, std::string_view cp1251)
{
    // The split point is the first field's capacity, read from a default record; with a capacity
    // of 30, a 45-character address puts characters 1–30 into ADRESS and 31–45 into DOCUMENT2.
    const std::size_t first = store::PRIVAT{}.ADRESS.capacity();
    client.ADRESS.assign(cp1251.substr(0, std::min(cp1251.size(), first)));
    client.DOCUMENT2.assign(cp1251.size() > first ? cp1251.substr(first) : std::string_view{});
}

bool inView(const store::PRIVAT& client, ClientView view, std::string_view group, std::uint8_t boss)
{
    switch (view) {
    case ClientView::All:
        return true;
    case ClientView::Group:
        return sameGroup(group, client.GROUP.view());
    case ClientView::Marked:
        return client.GROUP_LOG == boss;
    }
    // Reached only for a value outside the enum, and such a view shows the client.
    return true;
}

bool inReportGroup(const store::PRIVAT& client, std::string_view group)
{
    // A selection of only blanks clips to empty and takes every client.
    return clip(group).empty() || sameGroup(group, client.GROUP.view());
}

namespace {

/** 1: a record of `t` names the client; 0: none does; -1: read failure (message shown). */
template <class Record>
int names(store::DataStore& store, store::Table<Record>& t, const char* key, std::int16_t number)
{
    IsamFile& f = t.file();
    Record r;
    f.clearRecord(&r);
    r.PRV_IDX = number;
    // Positions at the first record whose client key is at least `number`; the next record names
    // the client only if its PRV_IDX is exactly `number`. RecordNotAvailable means the walk ran
    // past the end.
    int rc = f.setAt(Record::layout().keyIndex(key), &r);
    if (rc == NoError)
        rc = f.next(&r);
    if (rc == NoError)
        return r.PRV_IDX == number ? 1 : 0;
    if (rc == RecordNotAvailable)
        return 0;
    store.showError(35, t.label(), f.lastError());
    return -1;
}

} // namespace

bool clientInUse(store::DataStore& store, std::int16_t number)
{
    // Stops at the first table that names the client or fails to read; -1 is nonzero, so a failed
    // read counts as in use.
    return names(store, store.open<store::DDECRASE>(), "KEY_PRV", number) != 0 ||
           names(store, store.open<store::IINCRASE>(), "KEY_PRV", number) != 0 ||
           names(store, store.open<store::KASSA>(), "KEY_PRV_IDX", number) != 0;
}

runtime::Amount clientsTotal(store::DataStore& store, ClientView view, std::string_view group, std::uint8_t boss)
{
    auto& t = store.open<store::PRIVAT>();
    IsamFile& f = t.file();
    runtime::Amount total;
    store::PRIVAT c;
    int rc = f.setBefore(-1);
    // The assignment inside the condition keeps the last status; RecordNotAvailable marks the
    // normal end of the file.
    while (rc == NoError && (rc = f.next(&c)) == NoError)
        if (inView(c, view, group, boss))
            total += balanceOf(c);
    // After a read failure the total still holds the balances summed before it.
    if (rc != NoError && rc != RecordNotAvailable)
        store.showError(35, t.label(), f.lastError());
    return total;
}

} // namespace zolvar::money

#pragma once

// What the clients windows compute without a window: the card's 60-character address kept in
// two 30-character fields, which clients a list view shows, and the exact total of their
// balances ("Итого:" under the clients list).

#include "runtime/amount.h"
#include "store/catalogue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

/** Characters of the whole address: PRI:ADRESS (1–30) and PRI:DOCUMENT2 (31–60). */
inline constexpr std::size_t kAddressLength = 60;

/** The address as the card shows it: PRI:ADRESS (all 30 characters) then PRI:DOCUMENT2, with
 *  trailing blanks removed (Windows-1251). */
std::string clientAddress(const store::PRIVAT& client);

/** Stores an address of up to 60 characters: 1–30 into PRI:ADRESS, 31–60 into PRI:DOCUMENT2;
 *  more is cut. */
void setClientAddress(store::PRIVAT& client, std::string_view cp1251);

/** The clients a view of the clients list shows. */
enum class ClientView {
    All,    ///< "Все": every client
    Group,  ///< "Группа": PRI:GROUP equal to GLO:Group, without regard to letter case or trailing blanks
    Marked, ///< "Отмеченные": PRI:GROUP_LOG equal to GLO:boss
};

/** Whether `client` belongs to `view` with the given GLO:Group and GLO:boss. */
bool inView(const store::PRIVAT& client, ClientView view, std::string_view group, std::uint8_t boss);

/** Whether a client's group is the selected group of the debtors report: a blank selection
 *  takes every client; otherwise the groups compare without trailing blanks and letter case,
 *  as the clients list's "Группа" tab compares them. */
bool inReportGroup(const store::PRIVAT& client, std::string_view group);

/** Σ balance (PRI:SUMMA_I − PRI:SUMMA_D, exact) of the clients in `view`. A read failure
 *  shows the standard read error for "PRIVAT" and gives the sum so far. */
runtime::Amount clientsTotal(store::DataStore& store, ClientView view, std::string_view group, std::uint8_t boss);

/**
 * Whether a sale, receipt or money movement of the year names client `number` (by their
 * client keys). Such a client is not deleted: the numbering gives the next new client the
 * last number + 1, so deleting the last client would hand its documents and its debt to
 * whoever is added next. A read failure shows message 35 and answers true (nothing deleted).
 */
bool clientInUse(store::DataStore& store, std::int16_t number);

} // namespace zolvar::money

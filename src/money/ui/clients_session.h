#pragma once

// What the clients windows share for the run: the data store, the client-side values of the
// working context (GLO:Group, GLO:boss, the access level, the print geometry) and the clock the
// debtors report is dated by. The main window keeps one session; the receipt and sale header
// forms pass theirs to pickClient.

#include "runtime/expr/resolvers.h"
#include "runtime/fixed_string.h"
#include "runtime/report.h"
#include "store/catalogue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money::ui {

class ClientsSession {
public:
    explicit ClientsSession(store::DataStore& store);
    ClientsSession(const ClientsSession&) = delete;
    ClientsSession& operator=(const ClientsSession&) = delete;

    store::DataStore& store;

    /** `GLO:Group`: the client-group filter of the list's "Группа" tab and of the debtors
     *  report (Windows-1251). */
    runtime::FixedString<30> Group{};
    /** `GLO:boss`: the mark the list's third tab "Отмеченные" shows (PRI:GROUP_LOG equal to
     *  it). Marking a client in the list sets its PRI:GROUP_LOG to this value. */
    std::uint8_t boss = 1;
    /** `GLO:Group_ID`: the list kind of the group pick list (5, client groups). */
    std::uint8_t Group_ID = 5;

    /** A storekeeper login: the list's total and "&Печать" are hidden. */
    bool storekeeper = false;
    bool wheelScrolling = true;
    /** Page geometry of the debtors report. */
    runtime::ReportFormat reportFormat;
    /** Print date and time (day number, hundredths of a second) of a report; default: now. */
    std::function<std::pair<std::int32_t, std::int32_t>()> clock;

    /** The last card saved in the run, for Ctrl+' (empty until one is saved). */
    std::optional<store::PRIVAT> lastCard;

    /** The GLO: values for list filters. */
    const runtime::expr::NamedValues& globals() const { return m_globals; }

private:
    runtime::expr::NamedValues m_globals;
};

} // namespace zolvar::money::ui

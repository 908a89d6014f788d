#pragma once

// What the money windows share for the run: the data store, the money side of the working
// context (working date, current account, access level, print geometry), the values the
// movements list's tabs compare with, the balances list's period, the cash counted for the
// daily cash report, and the clients session the payer choice opens the clients list with.

#include "runtime/expr/resolvers.h"
#include "runtime/fixed_string.h"
#include "runtime/report.h"
#include "templates/print_context.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money::ui {

class ClientsSession;

class MoneySession {
public:
    MoneySession(store::DataStore& store, ClientsSession& clients);
    MoneySession(const MoneySession&) = delete;
    MoneySession& operator=(const MoneySession&) = delete;

    store::DataStore& store;
    ClientsSession& clients;

    /** `GLO:date`, the working date. */
    std::int32_t date = 0;
    /** `GLO:KASNUMBER`, the current account (0: none), and its name (Windows-1251). */
    std::int32_t KASNUMBER = 0;
    std::string kasName;
    /** A storekeeper login: the movements list offers "Сегодня" only and no "Редактор". */
    bool storekeeper = false;
    bool wheelScrolling = true;
    /** Page geometry of the reports. */
    runtime::ReportFormat reportFormat;
    /** Directories searched first for the template editor. */
    std::vector<std::filesystem::path> programDirs;

    /** The highlighted movement's payer, date, type and goods, bound when a tab is chosen
     *  (`NAME_KAS`, `DATE_KAS`, `NAME1_KAS`, `NAME2_KAS`). */
    runtime::FixedString<30> NAME_KAS{};
    std::int32_t DATE_KAS = 0;
    runtime::FixedString<30> NAME1_KAS{};
    runtime::FixedString<30> NAME2_KAS{};
    /** `GLO:Group_ID`: the kind of the named list a pick list shows. */
    std::uint8_t Group_ID = 0;
    /** `GLO:Beg_date`, `GLO:End_date`: the period of "Остатки по счету". */
    std::int32_t Beg_date = 0;
    std::int32_t End_date = 0;
    /** "Сумма в кассе:" of the daily cash report, kept until the program ends. */
    double countedCash = 0;

    /** The template run's context: the store's settings and firm, with this session's working
     *  date, account and page geometry. */
    templates::PrintContext printContext() const;

    /** The GLO: values and the tab bindings for list filters. */
    const runtime::expr::NamedValues& globals() const { return m_globals; }

private:
    runtime::expr::NamedValues m_globals;
};

} // namespace zolvar::money::ui

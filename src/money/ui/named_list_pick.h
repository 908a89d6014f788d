#pragma once

// The pick list of one kind of named list (client groups, goods/services, documents, notes),
// with its entry form "Введи или выбери из списка": the same window for every choice button of
// the money windows.

#include "store/catalogue.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace zolvar::runtime::expr {
class NameResolver;
}
namespace zolvar::store {
class DataStore;
}

namespace zolvar::money::ui {

/** What the pick list needs of a session: the session's `GLO:Group_ID` (set to `kind` here, so
 *  the list's filter and a new entry's kind follow it), its global names and wheel option. */
struct NamedListSession {
    store::DataStore& store;
    std::uint8_t& groupId;
    const runtime::expr::NameResolver* globals;
    bool wheelScrolling;
};

/** The list of kind `kind` in select mode: the chosen entry by value, nullopt when closed. */
std::optional<store::LSTTYPES> pickNamedListEntry(const NamedListSession& s, std::uint8_t kind, QWidget* parent);

} // namespace zolvar::money::ui

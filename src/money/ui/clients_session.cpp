/*
 * Binds GLO:Group, GLO:boss and GLO:Group_ID to this session's fields by address; the clock
 * defaults to today and now.
 */
#include "money/ui/clients_session.h"

#include "runtime/date.h"

namespace zolvar::money::ui {

ClientsSession::ClientsSession(store::DataStore& s) : store(s)
{
    m_globals.add("GLO:Group", &Group);
    m_globals.add("GLO:boss", &boss);
    m_globals.add("GLO:Group_ID", &Group_ID);
    clock = [] { return std::pair{runtime::today(), runtime::clockNow()}; };
}

} // namespace zolvar::money::ui

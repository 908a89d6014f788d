/*
 * Binds the money GLO: values and the tab bindings NAME_KAS, DATE_KAS, NAME1_KAS and NAME2_KAS to
 * this session's fields by address. It also builds the print context for template runs.
 */
#include "money/ui/money_session.h"

#include "templates/print_settings.h"

namespace zolvar::money::ui {

MoneySession::MoneySession(store::DataStore& s, ClientsSession& c) : store(s), clients(c)
{
    m_globals.add("GLO:date", &date);
    m_globals.add("GLO:KASNUMBER", &KASNUMBER);
    m_globals.add("NAME_KAS", &NAME_KAS);
    m_globals.add("DATE_KAS", &DATE_KAS);
    m_globals.add("NAME1_KAS", &NAME1_KAS);
    m_globals.add("NAME2_KAS", &NAME2_KAS);
    m_globals.add("GLO:Group_ID", &Group_ID);
    m_globals.add("GLO:Beg_date", &Beg_date);
    m_globals.add("GLO:End_date", &End_date);
}

templates::PrintContext MoneySession::printContext() const
{
    // The store's settings come first; the session's date, account and geometry then override
    // them.
    templates::PrintContext ctx = templates::printContextFromStore(store);
    ctx.workDate = date;
    ctx.kasNumber = KASNUMBER;
    ctx.xpos = reportFormat.xpos;
    ctx.ypos = reportFormat.ypos;
    ctx.width = reportFormat.width;
    ctx.height = reportFormat.height;
    return ctx;
}

} // namespace zolvar::money::ui

/*
 * Sounds the stock update's warning beeps through Qt and builds the document session, registering
 * the working date under GLO:date so list filters read its current value.
 */
#include "documents/ui/document_session.h"

#include <QApplication>

namespace zolvar::documents::ui {

void BeepingWarnings::beep(int times)
{
    for (int i = 0; i < times; ++i)
        QApplication::beep();
}

DocumentSession::DocumentSession(store::DataStore& s, goods::ui::GoodsSession& g, money::ui::ClientsSession& c)
    : store(s), goods(g), clients(c)
{
    m_globals.add("GLO:date", &workDate);
}

} // namespace zolvar::documents::ui

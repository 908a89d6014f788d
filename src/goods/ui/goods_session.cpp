/*
 * Fills the session's GLO: names with the context's goods values, then binds `GLO:date` to
 * workDate.
 */
#include "goods/ui/goods_session.h"

namespace zolvar::goods::ui {

GoodsSession::GoodsSession(store::DataStore& s, GoodsContext& c) : store(s), ctx(c)
{
    ctx.registerNames(m_globals);
    m_globals.add("GLO:date", &workDate);
}

} // namespace zolvar::goods::ui

/*
 * Drives a table walk over the stock a batch at a time: each step reopens the streamed transaction
 * if none is open, then lets the walk read up to maxRecords rows into m_row and call visit() for
 * each. The stream is committed through endStream() when the walk ends, on cancel and in the
 * destructor. m_streaming ensures each open stream is flushed once.
 */
#include "goods/streamed_stock_pass.h"

namespace zolvar::goods {

using namespace platform::isam;

StreamedStockPass::StreamedStockPass(store::DataStore& store, int key)
    : m_store(store),
      m_table(store.open<store::VINAP>()),
      m_walk(m_table.file(), &m_row, key, [this] { return visit(); })
{
}

StreamedStockPass::~StreamedStockPass()
{
    endStream();
}

runtime::BatchProgress StreamedStockPass::step(int maxRecords)
{
    restartStream();
    const auto p = m_walk.step(maxRecords);
    if (p.done) {
        endStream();
        if (m_walk.error() != NoError) {
            // The file's own last error is saved when it carries a code; otherwise an error is
            // built from the walk's error code alone.
            m_store.saveError(m_table.file().lastError().code ? m_table.file().lastError()
                                                             : Error{m_walk.error(), {}, 0, {}});
            m_store.message(35, m_table.label());
        }
    }
    return p;
}

void StreamedStockPass::cancel()
{
    endStream();
}

void StreamedStockPass::endStream()
{
    if (m_streaming) {
        m_streaming = false;
        m_table.file().flush();
    }
}

void StreamedStockPass::restartStream()
{
    // If stream() fails, m_streaming stays false and the step still runs, just outside a stream.
    if (!m_streaming && m_table.file().stream() == NoError)
        m_streaming = true;
}

} // namespace zolvar::goods

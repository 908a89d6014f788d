#include "goods/mark_process.h"

namespace zolvar::goods {

using namespace platform::isam;
using store::Button;

bool nameMatches(std::string_view name, std::string_view fragment)
{
    const std::string_view f = runtime::clip(fragment);
    if (f.empty())
        return true;
    return runtime::clip(name).find(f) != std::string_view::npos;
}

MarkProcess::MarkProcess(store::DataStore& store, std::string fragment, std::int32_t mark)
    : m_store(store),
      m_table(store.open<store::VINAP>()),
      m_fragment(std::move(fragment)),
      m_mark(mark),
      m_walk(m_table.file(), &m_row, -1, [this] { return visit(); })
{
}

MarkProcess::~MarkProcess()
{
    endStream();
}

runtime::BatchProgress MarkProcess::step(int maxRecords)
{
    if (!m_streaming && m_table.file().stream() == NoError)
        m_streaming = true;
    const auto p = m_walk.step(maxRecords);
    if (p.done) {
        endStream();
        if (m_walk.error() != NoError) {
            m_store.saveError(m_table.file().lastError().code ? m_table.file().lastError()
                                                             : Error{m_walk.error(), {}, 0, {}});
            m_store.message(35, m_table.label());
        }
    }
    return p;
}

void MarkProcess::cancel()
{
    endStream();
}

void MarkProcess::endStream()
{
    if (m_streaming) {
        m_streaming = false;
        m_table.file().flush();
    }
}

bool MarkProcess::visit()
{
    if (m_row.DATE == m_mark || !nameMatches(m_row.NAME.view(), m_fragment))
        return true;
    IsamFile& f = m_table.file();
    for (;;) {
        m_row.DATE = m_mark;
        if (f.put(&m_row) == NoError) {
            ++m_written;
            return true;
        }
        // Keep what was written so far: commit before the layer rolls back on the error.
        const Error err = f.lastError();
        endStream();
        m_store.saveError(err);
        const Button b = m_store.message(16);
        if (b == Button::Cancel) {
            m_stopped = true;
            return false;
        }
        if (f.stream() == NoError)
            m_streaming = true;
        if (b != Button::Yes || f.reget(&m_row) != NoError)
            return true; // skip this row
        if (m_row.DATE == m_mark || !nameMatches(m_row.NAME.view(), m_fragment))
            return true;
    }
}

} // namespace zolvar::goods

/*
 * Sets or clears the mark VIN:DATE on stock rows whose name contains the fragment; visit() runs
 * once per row, and after a write error it commits, asks the user, then retries, skips or stops.
 */
#include "goods/mark_process.h"

namespace zolvar::goods {

using namespace platform::isam;
using store::Button;

// Both sides lose trailing blanks first, so fragment "Сахар  " matches "Сахар песок".
bool nameMatches(std::string_view name, std::string_view fragment)
{
    const std::string_view f = runtime::clip(fragment);
    if (f.empty())
        return true;
    return runtime::clip(name).find(f) != std::string_view::npos;
}

MarkProcess::MarkProcess(store::DataStore& store, std::string fragment, std::int32_t mark)
    : StreamedStockPass(store, -1),
      m_fragment(std::move(fragment)),
      m_mark(mark)
{
}

bool MarkProcess::visit()
{
    // Rows already holding the mark are skipped, so written() counts only changed rows.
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
        // Cancel ends the pass, Yes re-reads the row and retries, any other answer skips it.
        const Button b = m_store.message(16);
        if (b == Button::Cancel) {
            m_stopped = true;
            return false;
        }
        restartStream();
        if (b != Button::Yes || f.reget(&m_row) != NoError)
            return true; // skip this row
        // The re-read row may meanwhile carry the mark or another name, so it is tested again.
        if (m_row.DATE == m_mark || !nameMatches(m_row.NAME.view(), m_fragment))
            return true;
    }
}

} // namespace zolvar::goods

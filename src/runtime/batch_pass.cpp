/*
 * Implements the resumable passes declared in the header. TableWalkPass reads an IsamFile in key
 * order a batch at a time and hands each record to visit(). Between steps it keeps only the
 * position of the last record it handled, and each later step calls resetTo() before reading on.
 * It counts processed records against a total taken from setTotal() or from the file's record
 * count at the first step. runPass() calls step() until done and calls cancel() when the progress
 * callback refuses.
 */
#include "runtime/batch_pass.h"

#include <algorithm>
#include <cstring>

namespace zolvar::runtime {

using namespace platform::isam;

// A finished pass reports 100 even when it stopped early. For example, 100 processed of 250 gives
// 100*100/250 = 40, and the min caps the value when processed passes total.
int BatchProgress::percent() const
{
    if (done)
        return 100;
    if (total <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(100, processed * 100 / total));
}

BatchPass::~BatchPass() = default;

TableWalkPass::TableWalkPass(IsamFile& file, void* buffer, int key, Visit visit)
    : m_file(file), m_buffer(buffer), m_key(key), m_visit(std::move(visit))
{
}

void TableWalkPass::startAt(const void* keyValues)
{
    const char* p = static_cast<const char*>(keyValues);
    m_start.assign(p, p + m_file.layout().structSize);
}

BatchProgress TableWalkPass::step(int maxRecords)
{
    if (m_progress.done)
        return m_progress;
    int rc = NoError;
    if (!m_started) {
        m_started = true;
        if (!m_totalKnown)
            m_progress.total = std::max<std::int64_t>(0, m_file.records());
        // This runs on the first step only. An empty m_start positions before the first record;
        // otherwise the walk starts at the first key >= the start values.
        rc = m_start.empty() ? m_file.setBefore(m_key) : m_file.setAt(m_key, m_start.data());
    } else {
        rc = m_file.resetTo(m_position);
    }
    // A maxRecords of 0 or below still reads one record, so every step moves the pass forward.
    const int count = std::max(1, maxRecords);
    for (int i = 0; rc == NoError && i < count; ++i) {
        rc = m_file.next(m_buffer);
        if (rc != NoError)
            break;
        // The limit is tested after the read but before counting. The first out-of-range record is
        // never visited, and m_position still holds the last in-range record.
        if (m_inRange && !m_inRange()) {
            m_progress.done = true;
            return m_progress;
        }
        m_position = m_file.position();
        ++m_progress.processed;
        if (!m_visit()) {
            m_progress.done = true;
            return m_progress;
        }
    }
    if (rc != NoError) {
        // RecordNotAvailable is the normal end of the walk and leaves error() at 0; any other code
        // is kept.
        if (rc != RecordNotAvailable)
            m_error = rc;
        m_progress.done = true;
    }
    return m_progress;
}

BatchProgress runPass(BatchPass& pass, int batch, const std::function<bool(const BatchProgress&)>& onProgress)
{
    BatchProgress p;
    do {
        p = pass.step(batch);
        // cancel() is called only when the callback refuses a pass that has not finished yet.
        if (onProgress && !onProgress(p) && !p.done) {
            pass.cancel();
            return p;
        }
    } while (!p.done);
    return p;
}

} // namespace zolvar::runtime

#pragma once

// Long computations over many records (debts, balances, marks, header-to-lines updates,
// imports) are written as resumable passes: the caller asks for a few more records at a time
// and learns how far the pass has come. A window drives a pass from a timer, N records per
// tick, so the event loop stays alive and the user may cancel between two batches; a test or
// zolvar-admin drives the same pass to its end with runPass(). The caller wraps the pass in
// IsamFile::stream()/flush() (or begin()/commit()) so that a batch of writes costs one
// commit, not one fsync per record.

#include "platform/isam/isam_file.h"

#include <cstdint>
#include <functional>

namespace zolvar::runtime {

/** Where a pass stands after a step. */
struct BatchProgress {
    std::int64_t processed = 0; ///< records handled so far
    std::int64_t total = 0;     ///< records expected; 0 when not known
    bool done = false;          ///< nothing is left to do (also after an error)

    /** 0..100; 100 once done; 0 while the total is unknown. Never above 100, even when the
     *  file grew during the pass. */
    int percent() const;
};

class BatchPass {
public:
    virtual ~BatchPass();
    /** Handle at most maxRecords more records (at least one when maxRecords < 1). After done
     *  every further call does nothing and returns the same progress. */
    virtual BatchProgress step(int maxRecords) = 0;
    /** The user stopped the pass: finish what must be finished; no step() follows. */
    virtual void cancel() {}
};

/**
 * A pass over one table in key order: every record is read into the caller's buffer and
 * handed to visit(). Between steps only the position is kept and the walk is re-positioned at
 * the next step, so no statement stays open while the window waits for its next tick.
 *
 * visit() may update the record it was given (IsamFile::put) as long as the key values stay;
 * it returns false to stop the pass (it has told the user why).
 */
class TableWalkPass : public BatchPass {
public:
    using Visit = std::function<bool()>;

    /** key -1 = file order. The total is the file's record count, read at the first step. */
    TableWalkPass(platform::isam::IsamFile& file, void* buffer, int key, Visit visit);

    /** Start at the first record whose key is >= the key values in `keyValues` (a record
     *  image of the file's layout) instead of at the beginning. Call before the first step. */
    void startAt(const void* keyValues);
    /** Stop before the first record for which `inRange` is false (the end of a key range). */
    void setLimit(std::function<bool()> inRange) { m_inRange = std::move(inRange); }
    /** A known total instead of the file's record count (e.g. the records of one document). */
    void setTotal(std::int64_t total) { m_progress.total = total; m_totalKnown = true; }

    BatchProgress step(int maxRecords) override;

    /** The driver code that ended the pass early (0 when it ran out of records or visit()
     *  stopped it). */
    int error() const { return m_error; }

private:
    platform::isam::IsamFile& m_file;
    void* m_buffer;
    int m_key;
    Visit m_visit;
    std::function<bool()> m_inRange;
    std::vector<char> m_start;
    bool m_started = false;
    bool m_totalKnown = false;
    platform::isam::Position m_position;
    BatchProgress m_progress;
    int m_error = 0;
};

/** Drive a pass to its end without a window: steps of `batch` records, onProgress after each
 *  step (returning false cancels the pass). Returns the final progress. */
BatchProgress runPass(BatchPass& pass, int batch,
                      const std::function<bool(const BatchProgress&)>& onProgress = {});

} // namespace zolvar::runtime

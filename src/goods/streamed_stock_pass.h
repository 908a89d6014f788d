#pragma once

// What the passes over the stock that write as they go have in common: a walk over VINAP in
// one key order, driven a few records per tick, with the writes in one streamed transaction
// that the driver commits in batches (so a crash loses at most the open batch), committed at
// the end, on cancel and when the pass object goes; a read error ends the pass with message 35.

#include "runtime/batch_pass.h"
#include "store/data_store.h"

#include <cstdint>

namespace zolvar::goods {

class StreamedStockPass : public runtime::BatchPass {
public:
    ~StreamedStockPass() override;

    runtime::BatchProgress step(int maxRecords) override;
    /** The user stopped the pass: the rows written so far stay written. */
    void cancel() override;

    /** Rows the pass changed. */
    std::int64_t written() const { return m_written; }
    /** A read error ended the pass (message 35 shown). */
    bool failed() const { return m_walk.error() != platform::isam::NoError; }

protected:
    /** Opens VINAP; the walk goes in the order of `key` (-1 = file order). The table's record
     *  buffer is not used: the list windows keep their record there. */
    StreamedStockPass(store::DataStore& store, int key);

    /** One stock row, read into m_row; false stops the pass. */
    virtual bool visit() = 0;
    /** Commit what was written so far. */
    void endStream();
    /** Go on streaming after endStream() (after a write error has been shown). */
    void restartStream();

    store::DataStore& m_store;
    store::TableBase& m_table;
    store::VINAP m_row{};
    std::int64_t m_written = 0;

private:
    runtime::TableWalkPass m_walk;
    bool m_streaming = false;
};

} // namespace zolvar::goods

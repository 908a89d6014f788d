#pragma once

// "Last + 1" numbering of goods cards, documents and clients: the record is added the moment
// its insert form opens (so two workstations never offer the same number, and the lines of a
// new document can refer to it at once) and removed again when the insert is cancelled.

#include "store/data_store.h"

#include <cstdint>
#include <vector>

namespace zolvar::store {

class Numbering {
public:
    /** Numbers the LONG or SHORT field that is the first component of `key` in `table`. */
    Numbering(DataStore& store, TableBase& table, int key);

    /**
     * Add a new record: the table's buffer as the caller prepared it, with the number field
     * set to the last number in the key + 1 (1 in an empty file). Reading the last number and
     * adding run in one write transaction, so another workstation cannot take the same number
     * in between; a duplicate key all the same (a unique key hit by a writer outside the
     * transaction) is retried with a fresh number. Any other failure shows message 25 and,
     * on Retry, tries again.
     * Returns the number (the buffer holds the added record, which is the file's current
     * record), or 0 when the user cancelled: nothing added, the buffer as it was prepared.
     */
    std::int32_t reserve();

    /** Remove the record reserve() added (its insert was cancelled). Works whatever the form
     *  wrote into it meanwhile. 0 removed (or nothing reserved); 1 failed, message 17 shown. */
    int release();

    /** How many failed adds (other than a duplicate number, which is retried silently) are
     *  tried again before message 25 asks; Retry there restarts the count. Default 1. */
    void setAttemptsBeforeQuestion(int attempts) { m_attempts = attempts > 0 ? attempts : 1; }
    /** The reserved number; 0 when nothing is reserved. */
    std::int32_t number() const { return m_number; }
    /** Forget the reservation: the insert was completed and the record stays. */
    void keep() { m_number = 0; }

private:
    std::int32_t field(const void* record) const;
    void setField(void* record, std::int32_t value) const;

    DataStore& m_store;
    TableBase& m_table;
    int m_key;
    std::size_t m_offset = 0;
    std::int32_t m_number = 0;
    int m_attempts = 1;
    bool m_short = false;
    std::int64_t m_rowId = 0;
};

} // namespace zolvar::store

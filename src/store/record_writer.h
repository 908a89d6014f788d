#pragma once

// The one way a form writes its record: add or update the table's buffer with the standard
// messages of saving. Every form of the program (the generic form window, the goods card, the
// stock row, the firm form's record) saves through it, so the messages, the change check and
// the retry are the same everywhere.

#include "store/data_store.h"

#include <functional>
#include <string>
#include <string_view>

namespace zolvar::store {

/** How a write ended. */
enum class WriteStatus {
    Written,   ///< the record is in the file (and is its current record)
    Duplicate, ///< a unique key already holds the values: message 24 shown, nothing written
    Changed,   ///< another workstation changed the record: message 38 shown, the buffer now
               ///< holds its version and the next update is checked against that
    Failed,    ///< any other failure: message 14 (add) or 16 answered with No (update)
};

struct WriteResult {
    WriteStatus status = WriteStatus::Failed;
    /** For Duplicate: the index of the key that refused (-1 when the driver did not say). */
    int key = -1;
    bool written() const { return status == WriteStatus::Written; }
};

/**
 * Writes the record in a table's buffer. A duplicate key shows message 24 naming the key by
 * its description (setKeyDescriber; default the key's own name); an add that fails otherwise
 * shows message 14; an update that fails otherwise shows message 16, and Yes tries again.
 */
class RecordWriter {
public:
    RecordWriter(DataStore& store, TableBase& table) : m_store(store), m_table(table) {}

    /** The text message 24 names a key by (Windows-1251), from the key's name. */
    void setKeyDescriber(std::function<std::string(std::string_view keyName)> describe)
    {
        m_describe = std::move(describe);
    }

    /** Add the buffer as a new record. */
    WriteResult add();
    /** Update the file's current record from the buffer, change-checked. */
    WriteResult update();
    /** add() or update(). */
    WriteResult write(bool asNew) { return asNew ? add() : update(); }

    /** The first field of a key (the field a form puts the cursor on after message 24), or
     *  -1 when the key is unknown. */
    int keyFirstField(int key) const;

private:
    WriteResult duplicate(const platform::isam::Error& error);

    DataStore& m_store;
    TableBase& m_table;
    std::function<std::string(std::string_view)> m_describe;
};

} // namespace zolvar::store

#pragma once

// Writing the record of a goods form: the add and the update with the change check of the
// file access layer, plus the duplicate-key warning that names the key by its description
// ("ID товара", "валюта - дата" ...). A failed write shows its message and leaves the record
// in the file as it was; the form stays open.

#include "store/data_store.h"

namespace zolvar::goods {

enum class WriteResult {
    Written, ///< the record is in the file
    Refused, ///< a message was shown (duplicate key, file error); nothing was written
    Changed, ///< another workstation changed the record: the buffer now holds its version
};

/** Add the table's buffer as a new record (it becomes the current record). A duplicate key
 *  shows message 24 with the key's description, any other failure message 14. */
WriteResult addRecord(store::DataStore& store, store::TableBase& table);

/** Update the current record from the buffer with the change check. A duplicate key shows
 *  message 24; a change made meanwhile on another workstation message 15 ("Запись была
 *  изменена на другой станции."), after which the buffer holds the record as it is now and
 *  the next update is checked against that; any other failure message 15 with the label. */
WriteResult updateRecord(store::DataStore& store, store::TableBase& table);

} // namespace zolvar::goods

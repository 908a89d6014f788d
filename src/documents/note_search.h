#pragma once

// The note search of the sales list: every sale header whose note contains a text gets the
// search mark DDE:COD = "+", every other one a blank, and the "Поиск" tab shows the marked
// ones. The pass runs inside one Transaction over DDECRASE: the marks of all headers change
// together or not at all, so a crash, a write error or a cancel leaves the previous marks
// whole and never a mixture of two searches.

#include "platform/isam/transaction.h"
#include "runtime/batch_pass.h"
#include "store/data_store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::documents {

/** Records between two progress texts (the current note) of the progress window. */
inline constexpr int kNoteSearchRecordsPerTick = 50;

/** The search text that keeps the marks of the previous search (no pass runs). */
bool keepsPreviousMarks(std::string_view searchText);

/** True when the note (Windows-1251), trimmed and in upper case, contains the search text,
 *  trimmed and in upper case: "молоко" finds "Молоко". A blank text is found in every note. */
bool noteMatches(std::string_view note, std::string_view searchText);

/** True when the header carries the search mark (the "Поиск" tab shows it). */
bool isMarked(const store::DDECRASE& header);

/**
 * The marking pass over every DDECRASE header in DDE:KEY_DATE order: DDE:COD becomes "+" when
 * noteMatches(DDE:DESCRIPTOR, text), otherwise blank; a header is written only when its COD
 * changes. The table is held by one write transaction from the first step to the end (other
 * workstations read the previous marks and wait with their writes); the marks are committed at
 * the end. cancel(), a write error or destroying the pass before the end roll every mark back.
 */
class NoteSearchPass : public runtime::BatchPass {
public:
    /** `searchText` Windows-1251. Opens DDECRASE; its record buffer is not used. */
    NoteSearchPass(store::DataStore& store, std::string searchText);
    ~NoteSearchPass() override;
    NoteSearchPass(const NoteSearchPass&) = delete;
    NoteSearchPass& operator=(const NoteSearchPass&) = delete;

    runtime::BatchProgress step(int maxRecords) override;
    /** Roll back: the marks stay as the previous search left them. */
    void cancel() override;

    /** The note of every 50th header (UTF-8), for the progress window; empty before. */
    const std::string& progressText() const { return m_progressText; }
    /** Headers whose mark changed (committed only when succeeded()). */
    std::int64_t written() const { return m_written; }
    /** The pass reached its end and its marks were committed. */
    bool succeeded() const { return m_succeeded; }
    /** The pass ended on an error (message shown, nothing written). */
    bool failed() const { return m_failed; }

private:
    bool visit();
    void fail(int message, const platform::isam::Error& err);

    store::DataStore& m_store;
    store::TableBase& m_table;
    std::string m_text;
    store::DDECRASE m_row{};
    runtime::TableWalkPass m_walk;
    std::unique_ptr<platform::isam::Transaction> m_txn;
    std::string m_progressText;
    std::int64_t m_visited = 0;
    std::int64_t m_written = 0;
    bool m_succeeded = false;
    bool m_failed = false;
    bool m_finished = false;
    runtime::BatchProgress m_last;
};

/** One marked header, as zolvar-admin lists it. */
struct MarkedHeader {
    std::int32_t docId = 0;
    std::string docNumber; ///< Windows-1251, trailing blanks removed
};

/** The marked headers in DDE:KEY_DATE order (what the "Поиск" tab lists, AUTO_D aside).
 *  `error` receives the driver code of a failed read (0 otherwise). */
std::vector<MarkedHeader> markedHeaders(store::DataStore& store, int* error = nullptr);

} // namespace zolvar::documents

/*
 * Matching compares trimmed, upper-cased Windows-1251 text. NoteSearchPass drives a TableWalkPass
 * over DDECRASE in KEY_DATE order, and its visitor rewrites each header's COD. step() opens the
 * transaction on its first call and runs the walk; at the end it commits, or it reports the walk's
 * error. fail(), cancel() and the destructor all drop the transaction, which rolls it back.
 * markedHeaders reads the marks outside any transaction.
 */
#include "documents/note_search.h"

#include "platform/codepage.h"

namespace zolvar::documents {

using namespace platform::isam;

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

int keyDate()
{
    // The key index is looked up once and reused by the pass and by markedHeaders.
    static const int key = store::DDECRASE::layout().keyIndex("KEY_DATE");
    return key;
}

} // namespace

bool keepsPreviousMarks(std::string_view searchText)
{
    return trimmed(searchText) == "+";
}

bool noteMatches(std::string_view note, std::string_view searchText)
{
    // An empty trimmed text is found at position 0 of any note, so a blank search marks every
    // header.
    const std::string text = platform::cp1251::upper(trimmed(searchText));
    return platform::cp1251::upper(trimmed(note)).find(text) != std::string::npos;
}

bool isMarked(const store::DDECRASE& header)
{
    return runtime::clip(header.COD.view()) == "+";
}

// m_walk is declared after m_table and m_row, so both already exist when it is built with the
// row's address.
NoteSearchPass::NoteSearchPass(store::DataStore& store, std::string searchText)
    : m_store(store),
      m_table(store.open<store::DDECRASE>()),
      m_text(std::move(searchText)),
      m_walk(m_table.file(), &m_row, keyDate(), [this] { return visit(); })
{
}

NoteSearchPass::~NoteSearchPass()
{
    // A pass given up half-way keeps the previous marks (the Transaction rolls back).
    m_txn.reset();
}

void NoteSearchPass::fail(int message, const Error& err)
{
    m_txn.reset();
    m_failed = true;
    m_finished = true;
    m_store.showError(message, m_table.label(), err);
}

runtime::BatchProgress NoteSearchPass::step(int maxRecords)
{
    if (m_finished)
        return m_last;
    if (!m_txn) {
        // One write transaction for the whole pass: other workstations go on reading the
        // previous marks and wait with their writes until the new marks are committed.
        m_txn = std::make_unique<Transaction>(std::initializer_list<IsamFile*>{&m_table.file()});
        // A transaction that cannot start ends the pass at once with message 15, before any record
        // is visited.
        if (m_txn->status() != NoError) {
            fail(15, m_txn->lastError());
            m_last.done = true;
            return m_last;
        }
    }
    m_last = m_walk.step(maxRecords);
    // visit() sets m_failed through fail() when a put fails and stops the walk by returning false.
    if (m_failed) { // a write error, already shown
        m_last.done = true;
        return m_last;
    }
    if (!m_last.done)
        return m_last;
    m_finished = true;
    if (m_walk.error() != NoError) {
        // The file's own last error is preferred; when the file recorded none, the walk's code is
        // wrapped in a bare Error.
        const Error err = m_table.file().lastError().code ? m_table.file().lastError()
                                                          : Error{m_walk.error(), {}, 0, {}};
        fail(35, err);
        return m_last;
    }
    if (m_txn->commit() != NoError) {
        const Error err = m_txn->lastError();
        fail(15, err);
        return m_last;
    }
    m_txn.reset();
    m_succeeded = true;
    return m_last;
}

void NoteSearchPass::cancel()
{
    m_txn.reset();
    m_finished = true;
    m_last.done = true;
}

bool NoteSearchPass::visit()
{
    // The count is taken before incrementing, so headers 1, 51, 101… (m_visited 0, 50, 100)
    // refresh the progress text.
    if (m_visited++ % kNoteSearchRecordsPerTick == 0)
        m_progressText = platform::cp1251::toUtf8(runtime::clip(m_row.DESCRIPTOR.view()));
    const bool mark = noteMatches(m_row.DESCRIPTOR.view(), m_text);
    // A matching header already carrying "+" is skipped. A non-matching header is skipped only
    // when its COD is blank, so any other leftover value is rewritten to a blank.
    if (isMarked(m_row) == mark && (mark || runtime::clip(m_row.COD.view()).empty()))
        return true;
    m_row.COD = mark ? "+" : " ";
    IsamFile& f = m_table.file();
    if (f.put(&m_row) != NoError) {
        fail(15, f.lastError());
        return false;
    }
    ++m_written;
    return true;
}

std::vector<MarkedHeader> markedHeaders(store::DataStore& store, int* error)
{
    std::vector<MarkedHeader> out;
    IsamFile& f = store.open<store::DDECRASE>().file();
    store::DDECRASE h;
    int rc = f.setBefore(keyDate());
    // The loop stops at the first non-zero code, whether that is the normal end or a read error.
    while (rc == NoError && (rc = f.next(&h)) == NoError)
        if (isMarked(h))
            out.push_back({h.DOCID, std::string(runtime::clip(h.DOCNUMBER.view()))});
    if (error)
        *error = rc == RecordNotAvailable ? NoError : rc;
    return out;
}

} // namespace zolvar::documents

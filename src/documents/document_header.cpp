/*
 * Counts the lines of a receipt or sale and gives back a reserved but unsaved document. It also
 * holds the header form's rules for the payment delay and the document date. countLines and
 * release are templates over the line and header tables, and the two public functions pick the
 * instance from DocumentKind. Read failures show message 35.
 */
#include "documents/document_header.h"

#include "runtime/date.h"
#include "store/data_store.h"

namespace zolvar::documents {

using namespace platform::isam;

namespace {

template <class Line>
int countLines(store::DataStore& store, std::int32_t docId)
{
    auto& lines = store.open<Line>();
    IsamFile& f = lines.file();
    // The key index is looked up once for each line type.
    static const int key = Line::layout().keyIndex("KEY_DOCID");
    // A record of our own: the lines table's buffer may belong to an open line form.
    Line l;
    f.clearRecord(&l);
    l.DOCID = docId;
    int count = 0;
    int rc = f.setAt(key, &l);
    while (rc == NoError && (rc = f.next(&l)) == NoError && l.DOCID == docId)
        ++count;
    // RecordNotAvailable means the walk ran past the end of the file, so it is a normal end and
    // not an error.
    if (rc != NoError && rc != RecordNotAvailable) {
        store.showError(35, lines.label(), f.lastError());
        return -1;
    }
    return count;
}

template <class Header>
int release(store::DataStore& store, std::int32_t docId)
{
    auto& header = store.open<Header>();
    IsamFile& f = header.file();
    header.clearBuffer();
    header.rec().DOCID = docId;
    const int rc = f.get(Header::layout().keyIndex("KEY_DOCID"), header.buffer());
    // With no header under docId there is nothing to give back, which counts as success.
    if (rc == RecordNotFound) {
        header.clearBuffer();
        return 0;
    }
    if (rc != NoError) {
        store.showError(35, header.label(), f.lastError());
        return 1;
    }
    // The layer's delete of a header takes its lines with it, in one transaction.
    const int removed = store.remove(header);
    header.clearBuffer();
    return removed;
}

} // namespace

int paymentDelay(std::int32_t date, std::int32_t paymentDate)
{
    const std::int64_t days = static_cast<std::int64_t>(paymentDate) - date;
    // The subtraction is done in 64 bits so it cannot overflow. For example, day 100 to day 130
    // gives 30; day 100 to day 90 gives -10 and so 7; day 100 to day 500 gives 400 and so 7.
    return days < 1 || days > 365 ? 7 : static_cast<int>(days);
}

std::int32_t acceptDocumentDate(std::int32_t date, int workYear, std::int32_t workDate)
{
    return runtime::yearOf(date) == workYear ? date : workDate;
}

int documentLineCount(store::DataStore& store, DocumentKind kind, std::int32_t docId)
{
    return kind == DocumentKind::Receipt ? countLines<store::INCRASE>(store, docId)
                                         : countLines<store::DECRASE>(store, docId);
}

int releaseDocument(store::DataStore& store, DocumentKind kind, std::int32_t docId)
{
    return kind == DocumentKind::Receipt ? release<store::IINCRASE>(store, docId)
                                         : release<store::DDECRASE>(store, docId);
}

} // namespace zolvar::documents

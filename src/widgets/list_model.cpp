/*
 * Presents a sliding window of one keyed table's records to Qt views, reading them page by page
 * through the table's file and record buffer instead of loading the table. setOrder builds a low
 * and a high record image that bound the key range. scan walks the key forward or backward from a
 * saved cursor: m_headScan sits before the first row and m_tailScan after the last. It keeps the
 * positions that are in range and pass the filter, and stops at a full page, at the range end, or
 * when the examined-record budget runs out. reload, reloadAtEnd, locate and pageFrom rebuild all
 * rows with a model reset; extendForward and extendBackward add rows at one end and trim the other
 * end back to m_maxRows, moving that end's cursor. When the budget runs out, a zero-delay timer
 * carries the fill on in a later event-loop turn.
 */
#include "widgets/list_model.h"

#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "runtime/fixed_string.h"
#include "runtime/picture.h"

#include <QTimer>

#include <algorithm>
#include <cstring>
#include <limits>

namespace zolvar::widgets {

using namespace platform::isam;
using platform::FieldDesc;
using platform::FieldType;

namespace {

// Reads a numeric field at its offset as a double; memcpy avoids unaligned reads of the packed
// record, and a String field yields 0.
double readNumber(const FieldDesc& f, const void* record)
{
    const char* p = static_cast<const char*>(record) + f.offset;
    switch (f.type) {
    case FieldType::Byte: return *reinterpret_cast<const std::uint8_t*>(p);
    case FieldType::Short: { std::int16_t v; std::memcpy(&v, p, 2); return v; }
    case FieldType::Long: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
    case FieldType::Real: { double v; std::memcpy(&v, p, 8); return v; }
    case FieldType::String: break;
    }
    return 0;
}

// The field's raw bytes, exactly `width` long and untrimmed; callers clip them.
std::string_view readText(const FieldDesc& f, const void* record)
{
    return {static_cast<const char*>(record) + f.offset, f.width};
}

// Sets a key component to the lowest or highest value its type can hold, so that a range
// bound over the leading components takes in every value of the components after them.
void setExtreme(const FieldDesc& f, void* record, bool high)
{
    char* p = static_cast<char*>(record) + f.offset;
    switch (f.type) {
    case FieldType::Byte: *reinterpret_cast<std::uint8_t*>(p) = high ? 0xFF : 0; break;
    case FieldType::Short: {
        const std::int16_t v = high ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int16_t>::min();
        std::memcpy(p, &v, 2);
        break;
    }
    case FieldType::Long: {
        const std::int32_t v = high ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
        std::memcpy(p, &v, 4);
        break;
    }
    case FieldType::Real: {
        const double v = high ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
        std::memcpy(p, &v, 8);
        break;
    }
    case FieldType::String:
        // Blank is the lowest text; "я" (0xFF) sorts after every other letter in the key order.
        std::memset(p, high ? '\xFF' : ' ', f.width);
        break;
    }
}

} // namespace

// Only a reference to the table is kept, so the table must outlive the model.
TableListModel::TableListModel(store::TableBase& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table)
{
}

TableListModel::~TableListModel() = default;

// Each column's picture is compiled and its field name resolved once, so data() does no parsing.
// An empty picture gives nullopt and an empty field name gives -1 (a computed column). The reset
// is needed because the column count can change.
void TableListModel::setColumns(std::vector<ListColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_pictures.clear();
    m_fieldIndex.clear();
    for (const auto& c : m_columns) {
        m_pictures.push_back(c.picture.empty() ? std::nullopt : runtime::Picture::compile(c.picture));
        m_fieldIndex.push_back(c.field.empty() ? -1 : m_table.layout().fieldIndex(c.field));
    }
    endResetModel();
}

void TableListModel::setOrder(int key, KeyRange range, const runtime::expr::Expression* filter)
{
    const auto& layout = m_table.layout();
    // A key index outside the layout falls back to file order (-1) and drops any range. The
    // component count is clamped to the key's parts: 5 on a 3-part key becomes 3.
    m_key = key >= 0 && key < static_cast<int>(layout.keys.size()) ? key : -1;
    m_range = m_key < 0 ? KeyRange{} : std::move(range);
    if (m_key >= 0)
        m_range.components = std::clamp<int>(m_range.components, 0, layout.keys[m_key].count);
    m_filter = filter;
    // Both bound images are cleared, then every key part is set to its extreme, and only then do
    // the callbacks overwrite the covered components. With a 1-component range on a 3-part key,
    // low becomes (from, min, min) and high (to, max, max), so every record with that leading
    // value is taken in.
    m_low.assign(layout.structSize, 0);
    m_high.assign(layout.structSize, 0);
    m_table.file().clearRecord(m_low.data());
    m_table.file().clearRecord(m_high.data());
    if (m_key >= 0) {
        for (auto c : layout.keys[m_key].parts()) {
            setExtreme(layout.fields[c], m_low.data(), false);
            setExtreme(layout.fields[c], m_high.data(), true);
        }
        // A range needs a `from` callback; `to` falls back to `from`, giving an exact match on
        // those components. Without `from`, components becomes 0, meaning no range.
        if (m_range.components > 0 && m_range.from) {
            m_range.from(m_low.data());
            (m_range.to ? m_range.to : m_range.from)(m_high.data());
        } else {
            m_range.components = 0;
        }
    }
}

// At least one row per page and at least two pages kept: setPaging(50, 60) keeps up to 100 rows.
void TableListModel::setPaging(int pageRows, int maxRows)
{
    m_pageRows = std::max(1, pageRows);
    m_maxRows = std::max(2 * m_pageRows, maxRows);
}

// Compares the first `count` key components in key order and returns the first nonzero result.
// Text is clipped, converted from cp1251 to UTF-8 and compared case-insensitively unless the key
// is case-sensitive; numbers compare as doubles. Requires m_key >= 0.
int TableListModel::compareComponents(const void* a, const void* b, int count) const
{
    const auto& layout = m_table.layout();
    const auto& key = layout.keys[m_key];
    for (int i = 0; i < count; ++i) {
        const FieldDesc& f = layout.fields[key.components[i]];
        int c = 0;
        if (f.type == FieldType::String) {
            const std::string ua = platform::cp1251::toUtf8(runtime::clip(readText(f, a)));
            const std::string ub = platform::cp1251::toUtf8(runtime::clip(readText(f, b)));
            c = key.caseSensitive ? ua.compare(ub) : compareNoCase(ua, ub);
        } else {
            const double x = readNumber(f, a), y = readNumber(f, b);
            c = x < y ? -1 : (x > y ? 1 : 0);
        }
        if (c != 0)
            return c;
    }
    return 0;
}

bool TableListModel::sameKey(const void* a, const void* b) const
{
    // In file order there are no key values, so any two images count as the same key.
    if (m_key < 0)
        return true;
    return compareComponents(a, b, m_table.layout().keys[m_key].count) == 0;
}

// `dir` picks the bound that can be crossed: a forward walk leaves only past the high image and a
// backward walk only below the low one, while 0 checks both. With no range, every record is in
// range.
bool TableListModel::inRange(const void* record, int dir) const
{
    if (m_range.components == 0)
        return true;
    if (dir >= 0 && compareComponents(record, m_high.data(), m_range.components) > 0)
        return false;
    if (dir <= 0 && compareComponents(record, m_low.data(), m_range.components) < 0)
        return false;
    return true;
}

// One page fill in one direction. Reads through the table's buffer (the filter is bound to
// it) and puts the buffer back afterwards, so a form's record is never disturbed by paging.
TableListModel::Scan TableListModel::scan(int dir, int want, std::vector<Position>& out, bool fromBound,
                                           const void* startAt)
{
    IsamFile& f = m_table.file();
    void* buf = m_table.buffer();
    const std::size_t size = m_table.layout().structSize;
    // The buffer is saved before the file moves, because next/previous read into it.
    m_saved.assign(static_cast<const char*>(buf), static_cast<const char*>(buf) + size);

    // A zero rowId means this direction has no cursor yet, so the walk starts from a bound.
    Position& cursor = dir > 0 ? m_tailScan : m_headScan;
    if (cursor.rowId == 0)
        fromBound = true;
    int rc;
    // The start is an explicit image (locate), the saved cursor, the range bound facing the walk,
    // or setBefore on the key when there is no range.
    if (startAt)
        rc = f.setAt(m_key, startAt);
    else if (!fromBound)
        rc = f.resetTo(cursor);
    else if (m_range.components > 0)
        rc = f.setAt(m_key, dir > 0 ? m_low.data() : m_high.data());
    else
        rc = f.setBefore(m_key);

    // Budget stays the result when the loop stops on the examined count.
    Scan result = Scan::Budget;
    int examined = 0;
    m_error = 0;
    while (rc == NoError) {
        // Checked before each read, so exactly `want` positions are collected; Full means more may
        // follow.
        if (static_cast<int>(out.size()) >= want) {
            result = Scan::Full;
            break;
        }
        if (examined >= m_budget)
            break;
        rc = dir > 0 ? f.next(buf) : f.previous(buf);
        if (rc != NoError)
            break;
        ++examined;
        // The first record past the bound in the walk direction ends the walk as Done.
        if (!inRange(buf, dir)) {
            result = Scan::Done;
            break;
        }
        // The cursor moves past filtered-out records too, so the next scan resumes after them
        // instead of examining them again.
        cursor = f.position();
        if (startAt && examined == 1)
            m_headScan = cursor; // the located record: the backward walk starts before it
        // A walk that started outside the range (a record written elsewhere in the key)
        // passes over the records on the far side of it.
        if (inRange(buf, -dir) && (!m_filter || m_filter->test()))
            out.push_back(cursor);
    }
    // RecordNotAvailable is a normal end of the file; any other code is kept in m_error.
    if (rc != NoError) {
        result = Scan::Done;
        if (rc != RecordNotAvailable)
            m_error = rc;
    }
    // A good scan re-arms the announcement; readFailed is emitted only for the first failing scan
    // of a run. When the driver reports code 0, m_error is used instead.
    if (m_error == 0) {
        m_failureAnnounced = false;
    } else if (!m_failureAnnounced) {
        m_failure = f.lastError();
        if (m_failure.code == 0)
            m_failure.code = m_error;
        m_failureAnnounced = true;
        Q_EMIT readFailed();
    }
    m_examined += examined;
    // Puts the buffer back so a form's record is untouched by paging.
    std::memcpy(buf, m_saved.data(), size);
    return result;
}

// Replaces the whole window in one model reset.
void TableListModel::resetRows(std::vector<Position> rows, bool atStart, bool atEnd)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_atStart = atStart;
    m_atEnd = atEnd;
    endResetModel();
}

bool TableListModel::reload()
{
    // Clearing both cursors makes scan start from the range's low bound or from the key's start.
    m_headScan = {};
    m_tailScan = {};
    std::vector<Position> rows;
    const Scan s = scan(+1, m_pageRows, rows, true);
    resetRows(std::move(rows), true, s == Scan::Done);
    if (s == Scan::Budget)
        QTimer::singleShot(0, this, [this] { extendForward(); });
    return m_error == 0;
}

bool TableListModel::reloadAtEnd()
{
    m_headScan = {};
    m_tailScan = {};
    std::vector<Position> rows;
    const Scan s = scan(-1, m_pageRows, rows, true);
    // The backward walk yields records last-first, so they are reversed into key order.
    std::reverse(rows.begin(), rows.end());
    // Forward reading resumes after the last row.
    if (!rows.empty())
        m_tailScan = rows.back();
    resetRows(std::move(rows), s == Scan::Done, true);
    if (s == Scan::Budget)
        QTimer::singleShot(0, this, [this] { extendBackward(); });
    return m_error == 0;
}

int TableListModel::locate(const void* keyValues)
{
    // Without a key there is nothing to seek on, so the first page is shown with row 0 current.
    if (m_key < 0) {
        reload();
        return 0;
    }
    const auto& layout = m_table.layout();
    std::vector<char> image(static_cast<const char*>(keyValues),
                            static_cast<const char*>(keyValues) + layout.structSize);
    // The range's components are overwritten with the low bound's values, so the seek cannot start
    // outside the range: with a range fixing component 0 to 7, a typed 9 there becomes 7.
    for (int i = 0; i < m_range.components; ++i) {
        const FieldDesc& f = layout.fields[layout.keys[m_key].components[i]];
        std::memcpy(image.data() + f.offset, m_low.data() + f.offset, f.width);
    }
    // One walk from the typed value: the located record heads the page, and the records
    // before it are read only when the user moves up (or to fill a page near the end).
    m_headScan = {};
    m_tailScan = {};
    std::vector<Position> rows;
    const Scan forward = scan(+1, m_pageRows, rows, false, image.data());
    // m_headScan is set only when the first record read is in range, so a zero rowId means no
    // record at or after the typed value.
    if (m_headScan.rowId == 0) {
        // Nothing at or after the typed value: the end of the list is the nearest place.
        reloadAtEnd();
        return std::max(0, rowCount() - 1);
    }
    std::vector<Position> before;
    Scan backward = Scan::Full;
    // Records before the located one are read only to fill a short page at the range end: with 50
    // rows per page and 12 found forward with Done, up to 38 are read backward.
    if (static_cast<int>(rows.size()) < m_pageRows && forward == Scan::Done)
        backward = scan(-1, m_pageRows - static_cast<int>(rows.size()), before, false);
    std::reverse(before.begin(), before.end());
    // The located record comes right after the rows read before it.
    const int row = static_cast<int>(before.size());
    before.insert(before.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    resetRows(std::move(before), backward == Scan::Done, forward == Scan::Done);
    if (forward == Scan::Budget)
        QTimer::singleShot(0, this, [this] { extendForward(); });
    return std::min(row, std::max(0, rowCount() - 1));
}

int TableListModel::reloadAround(const Position& position)
{
    // A position without a driver row id or with a wrongly sized image cannot anchor a page, so
    // the first page is read instead.
    if (position.rowId == 0 || position.record.size() != m_table.layout().structSize) {
        reload();
        return 0;
    }
    Position p = position;
    p.key = m_key;
    void* buf = m_table.buffer();
    const std::size_t size = m_table.layout().structSize;
    m_saved.assign(static_cast<const char*>(buf), static_cast<const char*>(buf) + size);
    // The filter reads the table's buffer, so the record is copied in to be tested and the saved
    // contents are put back before paging.
    std::memcpy(buf, p.record.data(), size);
    const bool keep = inRange(buf, 0) && (!m_filter || m_filter->test());
    std::memcpy(buf, m_saved.data(), size);
    return pageFrom(p, keep);
}

// A page around a record: the record (when it belongs to the list) and what follows it, with
// enough records before it to fill the page, all read before the view is reset.
int TableListModel::pageFrom(const Position& anchor, bool includeAnchor)
{
    std::vector<Position> rows;
    if (includeAnchor)
        rows.push_back(anchor);
    // Both cursors start at the anchor: forward reading continues after it and backward reading
    // before it.
    m_tailScan = anchor;
    m_headScan = anchor;
    const Scan forward = scan(+1, m_pageRows, rows, false);
    std::vector<Position> before;
    // At least half a page comes before the anchor so it is not at the top: 50 rows found forward
    // give 25 before; 10 found forward give 40.
    const int wantBefore = std::max(m_pageRows / 2, m_pageRows - static_cast<int>(rows.size()));
    const Scan backward = scan(-1, wantBefore, before, false);
    std::reverse(before.begin(), before.end());
    // The min keeps the returned row on the last row when the anchor was excluded and nothing
    // followed it; an empty window gives -1, raised to 0 below.
    const int row = std::min(static_cast<int>(before.size()),
                             static_cast<int>(before.size() + rows.size()) - 1);
    before.insert(before.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    resetRows(std::move(before), backward == Scan::Done, forward == Scan::Done);
    if (forward == Scan::Budget)
        QTimer::singleShot(0, this, [this] { extendForward(); });
    return std::max(0, row);
}

int TableListModel::extendForward()
{
    // At the range end there is nothing to read, and 0 rows are added.
    if (m_atEnd)
        return 0;
    std::vector<Position> out;
    const Scan s = scan(+1, m_pageRows, out, false);
    const int n = static_cast<int>(out.size());
    if (n > 0) {
        beginInsertRows({}, rowCount(), rowCount() + n - 1);
        for (auto& p : out)
            m_rows.push_back(std::move(p));
        endInsertRows();
    }
    m_atEnd = s == Scan::Done;
    // Appending can push the window past m_maxRows; the oldest rows are dropped.
    trimFront();
    // The continuation is scheduled only when the budget ran out before a full page was found.
    if (s == Scan::Budget && n < m_pageRows)
        QTimer::singleShot(0, this, [this] { extendForward(); });
    return n;
}

int TableListModel::extendBackward()
{
    if (m_atStart)
        return 0;
    std::vector<Position> out;
    const Scan s = scan(-1, m_pageRows, out, false);
    const int n = static_cast<int>(out.size());
    if (n > 0) {
        // Backward results are reversed into key order before being prepended.
        std::reverse(out.begin(), out.end());
        beginInsertRows({}, 0, n - 1);
        m_rows.insert(m_rows.begin(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
        endInsertRows();
        // Lets the view shift its scroll position by n so the same records stay visible.
        Q_EMIT frontShifted(n);
    }
    m_atStart = s == Scan::Done;
    trimBack();
    if (s == Scan::Budget && n < m_pageRows)
        QTimer::singleShot(0, this, [this] { extendBackward(); });
    return n;
}

void TableListModel::trimFront()
{
    // Drops the rows over the limit from the top: with 450 rows and a limit of 400, rows 0 to 49
    // go and m_headScan moves to the old row 50, so extendBackward reads the dropped records
    // again.
    const int k = rowCount() - m_maxRows;
    if (k <= 0)
        return;
    beginRemoveRows({}, 0, k - 1);
    m_headScan = m_rows[k];
    m_rows.erase(m_rows.begin(), m_rows.begin() + k);
    m_atStart = false;
    endRemoveRows();
    Q_EMIT frontShifted(-k);
}

void TableListModel::trimBack()
{
    // Drops the rows over the limit from the bottom and puts m_tailScan on the last kept row.
    // frontShifted is not needed because the rows above are unchanged.
    const int k = rowCount() - m_maxRows;
    if (k <= 0)
        return;
    const int first = rowCount() - k;
    beginRemoveRows({}, first, rowCount() - 1);
    m_tailScan = m_rows[first - 1];
    m_rows.erase(m_rows.begin() + first, m_rows.end());
    m_atEnd = false;
    endRemoveRows();
}

void TableListModel::replaceRow(int row, const Position& position)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[row] = position;
    // The position is tagged with the current key so a later resume from it walks this order.
    m_rows[row].key = m_key;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableListModel::dropRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

const void* TableListModel::record(int row) const
{
    // at() rejects a row outside the window.
    return m_rows.at(row).record.data();
}

int TableListModel::rowOf(std::int64_t rowId) const
{
    // A linear search over the window, which is bounded by m_maxRows.
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[i].rowId == rowId)
            return i;
    return -1;
}

int TableListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TableListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString TableListModel::columnText(int column, const void* record) const
{
    // A computed text takes precedence over the field; a column with neither shows nothing.
    const ListColumn& c = m_columns.at(column);
    if (c.text)
        return c.text(record);
    const int fi = m_fieldIndex.at(column);
    if (fi < 0)
        return {};
    const FieldDesc& f = m_table.layout().fields[fi];
    const auto& pic = m_pictures.at(column);
    if (f.type == FieldType::String) {
        const std::string_view raw = readText(f, record);
        // Text goes through the picture, or is clipped, then is converted from cp1251 to UTF-8 and
        // trimmed.
        const std::string shown = pic ? pic->format(raw) : std::string(runtime::clip(raw));
        return QString::fromStdString(platform::cp1251::toUtf8(shown)).trimmed();
    }
    const double v = readNumber(f, record);
    if (pic)
        return QString::fromStdString(pic->format(v)).trimmed();
    // Without a picture a Real shows up to 15 significant digits; the other numeric types show as
    // whole numbers.
    return f.type == FieldType::Real ? QString::number(v, 'g', 15) : QString::number(static_cast<qint64>(v));
}

QVariant TableListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const void* rec = record(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return columnText(index.column(), rec);
    case Qt::TextAlignmentRole: {
        const int fi = m_fieldIndex[index.column()];
        // Numeric fields are right-aligned unless their picture is of a kind other than Number.
        const bool number = fi >= 0 && m_table.layout().fields[fi].type != FieldType::String
            && !(m_pictures[index.column()] && m_pictures[index.column()]->kind() != runtime::Picture::Kind::Number);
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case kHighlightRole:
    case kHighlightedTextRole: {
        if (!m_style)
            return {};
        // The style callback is called again for each colour role requested.
        const RowStyle s = m_style(rec);
        const QColor& c = role == Qt::ForegroundRole ? s.foreground
            : role == Qt::BackgroundRole             ? s.background
            : role == kHighlightRole                 ? s.highlight
                                                     : s.highlightedText;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TableListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers within the column range get the column title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return m_columns[section].title;
}

} // namespace zolvar::widgets

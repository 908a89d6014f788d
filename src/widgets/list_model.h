#pragma once

// The model of a list window: a window of a few hundred records of one table, read in pages
// around the current position through the keyed-table driver. It never loads a whole table:
// a list over a million records opens on its first page and moves by pages as the user
// scrolls; the window's rows slide (records are dropped at the far end) so memory stays
// bounded. There is deliberately no sort/filter proxy: the order is the key's and the
// filter is applied while a page is filled, with a bounded number of records examined per
// page so a filter that matches little never freezes the window.

#include "runtime/expr/expression.h"
#include "store/table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zolvar::runtime {
class Picture;
}

namespace zolvar::widgets {

/** One column: a field of the table shown through a picture, or a computed text. */
struct ListColumn {
    QString title;                                   ///< header text
    std::string field;                               ///< full field name ("NKA:NAME")
    std::string picture;                             ///< "n-_13.2B", "d6", "s20"; empty = by type
    std::function<QString(const void* record)> text; ///< computed column (field unused)
    bool hidden = false;
};

/** Colours of one row; an invalid colour keeps the view's own. `highlight` and
 *  `highlightedText` are the row's colours while it is the highlighted row, so that a row
 *  whose colours mean something still says it when highlighted. */
struct RowStyle {
    QColor foreground;
    QColor background;
    QColor highlight;
    QColor highlightedText;
};

/** Model roles of RowStyle::highlight and RowStyle::highlightedText. */
inline constexpr int kHighlightRole = Qt::UserRole + 1;
inline constexpr int kHighlightedTextRole = Qt::UserRole + 2;

/** A range over the leading components of the key: records whose first `components` key
 *  values lie between `from` and `to` (both inclusive). The callbacks set those components in
 *  a cleared record image; `to` may be left empty when it equals `from`. */
struct KeyRange {
    int components = 0; ///< 0 = no range
    std::function<void(void* record)> from;
    std::function<void(void* record)> to;
};

class TableListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /** A list over an open table. Pages are read through the table's record buffer (a filter
     *  is bound to it); the buffer's contents are put back after every page. */
    explicit TableListModel(store::TableBase& table, QObject* parent = nullptr);
    ~TableListModel() override;

    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& columns() const { return m_columns; }
    void setRowStyle(std::function<RowStyle(const void* record)> style) { m_style = std::move(style); }

    /** The order, range and filter for the next reload. `key` -1 = file order (no range).
     *  The filter (null = none) must stay alive while the model uses it. */
    void setOrder(int key, KeyRange range, const runtime::expr::Expression* filter);
    int key() const { return m_key; }

    /** Records read per page, and the most rows kept (the rest is dropped at the far end). */
    void setPaging(int pageRows, int maxRows);
    /** Records examined per page fill before the model gives the event loop a turn. */
    void setScanBudget(int records) { m_budget = records < 1 ? 1 : records; }

    /** Read the first page of the range. False when the driver failed (lastError()). */
    bool reload();
    /** Read the last page of the range. */
    bool reloadAtEnd();
    /** Read the page that starts at the first record whose key is >= `keyValues` (a record
     *  image; the range's components are taken from the range, not from it); when there is
     *  none, the last page. Returns the row to make current. */
    int locate(const void* keyValues);
    /** Read the page that starts at a record the caller holds a position of (e.g. one just
     *  written by a form); when that record is outside the range or filter, the page starts
     *  after it. Returns the row of the record, or 0. */
    int reloadAround(const platform::isam::Position& position);

    /** Read more records after the last row / before the first. Rows added (0 at the end of
     *  the range or when the budget ran out without a match). */
    int extendForward();
    int extendBackward();

    /** Put a record just written back in its row (same key values): the row is repainted,
     *  nothing is read. */
    void replaceRow(int row, const platform::isam::Position& position);
    /** Drop a row whose record was deleted. */
    void dropRow(int row);

    const void* record(int row) const;
    const platform::isam::Position& position(int row) const { return m_rows.at(row); }
    /** True when the first / last row is the first / last record of the range. */
    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }
    /** The row of a record by its driver row id; -1 when it is not in the window. */
    int rowOf(std::int64_t rowId) const;
    /** Whether the key values (the range's components and all others) of two images are
     *  equal under the key's comparison. */
    bool sameKey(const void* a, const void* b) const;
    /** The driver code of the last failed read (0 after a good one). */
    int lastError() const { return m_error; }
    /** What the driver said about the read failure readFailed() announced. */
    const platform::isam::Error& lastFailure() const { return m_failure; }
    /** Records examined by the page fills since the model was made (for the benchmarks and
     *  tests that check the paging stays bounded). */
    std::int64_t recordsExamined() const { return m_examined; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /** The text of a column for a record image (what the view shows). */
    QString columnText(int column, const void* record) const;

Q_SIGNALS:
    /** Rows were added (delta > 0) or removed (delta < 0) before the first row: the view
     *  shifts its scroll position by as much to keep showing the same records. */
    void frontShifted(int delta);
    /** A page could not be read (a damaged record, a server that went away): the rows end
     *  there, which must not pass for the end of the table. Emitted once per run of failing
     *  reads, so a list that goes on failing is named once, not at every scroll. */
    void readFailed();

private:
    enum class Scan { Done, Full, Budget };
    struct Fill;
    Scan scan(int dir, int want, std::vector<platform::isam::Position>& out, bool fromBound,
              const void* startAt = nullptr);
    int pageFrom(const platform::isam::Position& anchor, bool includeAnchor);
    bool inRange(const void* record, int dir) const;
    int compareComponents(const void* a, const void* b, int count) const;
    void resetRows(std::vector<platform::isam::Position> rows, bool atStart, bool atEnd);
    void trimFront();
    void trimBack();

    store::TableBase& m_table;
    std::vector<ListColumn> m_columns;
    std::vector<std::optional<runtime::Picture>> m_pictures;
    std::vector<int> m_fieldIndex;
    std::function<RowStyle(const void*)> m_style;

    int m_key = -1;
    KeyRange m_range;
    const runtime::expr::Expression* m_filter = nullptr;
    std::vector<char> m_low;  ///< range start: covered components set, the rest at their lowest
    std::vector<char> m_high; ///< range end: covered components set, the rest at their highest

    std::vector<platform::isam::Position> m_rows;
    platform::isam::Position m_headScan; ///< last record examined before the first row
    platform::isam::Position m_tailScan; ///< last record examined after the last row
    bool m_atStart = true;
    bool m_atEnd = true;
    int m_pageRows = 50;
    int m_maxRows = 400;
    int m_budget = 5000;
    int m_error = 0;
    platform::isam::Error m_failure;
    bool m_failureAnnounced = false;
    std::int64_t m_examined = 0;
    std::vector<char> m_saved;
};

} // namespace zolvar::widgets

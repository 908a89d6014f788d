/*
 * Implements the list dialog over one table: a TableListModel pages records into a QTableView, a
 * tab bar chooses the key order, range and filter, and buttons or keys call the table's form with
 * a request. The declaring calls (addTab, setColumns, setRequest and the like) come first. The
 * first showEvent sizes the window and calls start, which compiles every tab into a TabState and
 * applies the current tab. Actions on the highlighted record read it into the table's buffer
 * through currentToBuffer, then reload or repaint rows and rerun the totals through afterRefresh.
 * Typed printable keys build a locator text that positions the list on the tab's key, and
 * m_extending stops paging triggered by scrolling from re-entering itself.
 */
#include "widgets/list_window.h"

#include "platform/codepage.h"
#include "runtime/picture.h"
#include "widgets/title_fit.h"
#include "widgets/window_position.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstring>
#include <stdexcept>

namespace zolvar::widgets {

using namespace platform::isam;
namespace cp = platform::cp1251;

namespace {

// Paints the highlighted row in the row's own highlight colours when its style gives them;
// the view's palette has one highlight colour for every row.
class RowHighlightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option from the model first. Rows that are not selected keep the
    // view's palette, and a role that gives no value leaves the view's colour in place.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            return;
        const QVariant highlight = index.data(kHighlightRole);
        if (highlight.isValid())
            option->palette.setColor(QPalette::Highlight, highlight.value<QColor>());
        const QVariant text = index.data(kHighlightedTextRole);
        if (text.isValid())
            option->palette.setColor(QPalette::HighlightedText, text.value<QColor>());
    }
};

// Controls that use Enter, Insert or Delete themselves: the list leaves those keys to them.
bool takesEditingKeys(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

// Appends a layout's widgets in layout order, descending depth-first into nested layouts; spacers
// and stretches, which hold neither a widget nor a layout, are skipped.
void collectWidgets(QLayout* layout, std::vector<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            out.push_back(w);
        else if (QLayout* inner = item->layout())
            collectWidgets(inner, out);
    }
}

} // namespace

// Built by start from the ListTab with the same index: the key index (-1 when the tab names no
// key), the compiled filter (null when there is none or it failed to compile) and the locator
// field index.
struct ListWindow::TabState {
    int key = -1;
    std::unique_ptr<runtime::expr::Expression> filter;
    int locatorField = -1;
};

ListWindow::ListWindow(store::DataStore& store, store::TableBase& table, QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_table(table),
      m_model(new TableListModel(table, this)),
      m_tabs(new QTabBar(this)),
      m_view(new QTableView(this)),
      m_locatorLabel(new QLabel(this)),
      m_footer(new QHBoxLayout),
      m_buttons(new QHBoxLayout),
      m_select(new QPushButton(QStringLiteral("&Выбрать"), this)),
      m_insert(new QPushButton(QStringLiteral("&Добавить"), this)),
      m_change(new QPushButton(QStringLiteral("&Изменить"), this)),
      m_delete(new QPushButton(QStringLiteral("&Стереть"), this)),
      m_close(new QPushButton(QStringLiteral("Закрыть"), this))
{
    // Buttons are parented to the dialog; m_footer and m_buttons start without a parent and are
    // adopted when added to the main layout below.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new RowHighlightDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling per item makes the scroll bar's value count rows rather than pixels.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->verticalHeader()->hide();
    // One fixed row height: ensureRows divides the viewport height by it to count the visible
    // rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setTabKeyNavigation(false);
    // The view's filter handles the list keys and the locator; the viewport's filter can swallow
    // wheel events.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_tabs->setDrawBase(false);
    m_tabs->hide();

    // Without auto-default, Enter reaches the list's handlers instead of clicking a button.
    // TabFocus keeps a mouse click from taking focus off the list.
    for (QPushButton* b : {m_select, m_insert, m_change, m_delete, m_close}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        m_buttons->addWidget(b);
    }
    // Shown only by setRequest(Request::Select); the stretch at index 0 pushes every button to the
    // right.
    m_select->hide();
    m_buttons->insertStretch(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_view, 1);
    auto* locatorRow = new QHBoxLayout;
    m_locatorPrompt = new QLabel(this);
    m_locatorPrompt->hide();
    locatorRow->addWidget(m_locatorPrompt);
    locatorRow->addWidget(m_locatorLabel, 1);
    layout->addLayout(locatorRow);
    layout->addLayout(m_footer);
    layout->addLayout(m_buttons);

    connect(m_select, &QPushButton::clicked, this, &ListWindow::selectRecord);
    connect(m_insert, &QPushButton::clicked, this, &ListWindow::insertRecord);
    connect(m_change, &QPushButton::clicked, this, &ListWindow::changeRecord);
    connect(m_delete, &QPushButton::clicked, this, &ListWindow::deleteRecord);
    connect(m_close, &QPushButton::clicked, this, &ListWindow::reject);
    // A double-click acts like Enter: pick in select mode, otherwise open the form to change.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_request == Request::Select)
            selectRecord();
        else
            changeRecord();
    });
    // Before start m_tabState is empty, so tab changes made while declaring are ignored; start
    // applies the current tab itself.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_started)
            applyTab(tab);
    });
    // Told after the page fill that failed, never from inside it: the fill may run while the
    // view paints.
    connect(
        m_model, &TableListModel::readFailed, this,
        [this] {
            // The failure is saved in the store before message 35 is shown for the table.
            m_store.saveError(m_model->lastFailure());
            m_store.message(35, m_table.label());
        },
        Qt::QueuedConnection);
    // When the model adds or drops rows before the first one, the scroll bar moves by the same
    // delta so the same records stay in view.
    connect(m_model, &TableListModel::frontShifted, this, [this](int delta) {
        QScrollBar* bar = m_view->verticalScrollBar();
        bar->setValue(bar->value() + delta);
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ListWindow::onScroll);
    m_view->setFocus();
}

ListWindow::~ListWindow() = default;

void ListWindow::addTab(ListTab tab)
{
    // The bar is shown only from the second tab on; with no tab at all, start adds a default one.
    m_tabDecl.push_back(std::move(tab));
    const int i = m_tabs->addTab(m_tabDecl.back().title);
    m_tabs->setTabToolTip(i, m_tabDecl.back().tip);
    m_tabs->setVisible(m_tabDecl.size() > 1);
}

void ListWindow::setColumns(std::vector<ListColumn> columns)
{
    m_model->setColumns(std::move(columns));
    // Column visibility follows each column's hidden flag, then widths are recomputed for the new
    // set.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_view->setColumnHidden(i, m_model->columns()[i].hidden);
    fitColumns();
}

void ListWindow::fitColumns()
{
    const QFontMetrics cells = m_view->fontMetrics();
    const QFontMetrics header = m_view->horizontalHeader()->fontMetrics();
    // Padding per cell: twice (focus frame margin + 1) plus 8 pixels, e.g. a margin of 1 gives
    // 2*2+8 = 12.
    const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 8;
    const auto& layout = m_table.layout();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const ListColumn& c = m_model->columns()[i];
        int chars = 0;
        bool digits = false;
        // The width in characters comes from the picture when one is given. A picture that fails
        // to parse counts as 10 characters. A numeric field counts 12, a string field its own
        // width, and anything else 10.
        if (!c.picture.empty()) {
            try {
                const runtime::Picture picture(c.picture);
                chars = picture.width();
                digits = picture.kind() != runtime::Picture::Kind::String;
            } catch (const std::exception&) {
                chars = 10;
            }
        } else if (const int fi = c.field.empty() ? -1 : layout.fieldIndex(c.field); fi >= 0) {
            const auto& f = layout.fields[fi];
            digits = f.type != platform::FieldType::String;
            chars = digits ? 12 : static_cast<int>(f.width);
        } else {
            chars = 10;
        }
        // Digits all have one width; letters are measured by the average character.
        const int perChar = digits ? cells.horizontalAdvance(QLatin1Char('0')) : cells.averageCharWidth();
        const int text = chars * perChar + margin;
        const int title = header.horizontalAdvance(c.title) + margin
            + m_view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_view) * 2;
        // Example: 8 digits at 7 pixels each with a padding of 12 give 68; the column takes that
        // or the header text width, whichever is larger.
        m_view->setColumnWidth(i, std::max(text, title));
    }
}

void ListWindow::orderTabs()
{
    // Tab order chain: tab bar, list, footer controls, then the buttons, each linked to the next.
    std::vector<QWidget*> chain{m_tabs, m_view};
    collectWidgets(m_footer, chain);
    collectWidgets(m_buttons, chain);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ListWindow::setColumnHidden(int column, bool hidden)
{
    m_view->setColumnHidden(column, hidden);
}

void ListWindow::setRowStyle(std::function<RowStyle(const void*)> style)
{
    m_model->setRowStyle(std::move(style));
}

void ListWindow::setRequest(Request request)
{
    m_request = request;
    m_select->setVisible(request == Request::Select);
}

void ListWindow::setPaging(int pageRows, int maxRows)
{
    m_model->setPaging(pageRows, maxRows);
}

void ListWindow::setLocatorPrompt(const QString& prompt)
{
    m_locatorPrompt->setText(prompt);
    m_locatorPrompt->setVisible(!prompt.isEmpty());
}

void ListWindow::addButton(QPushButton* button)
{
    button->setAutoDefault(false);
    // The button goes just before "Закрыть", after any buttons added earlier.
    m_buttons->insertWidget(m_buttons->indexOf(m_close), button);
}

void ListWindow::start()
{
    // Runs once: showEvent calls it on first show, and a caller may call it earlier.
    if (m_started)
        return;
    m_started = true;
    // With no tab declared, one empty tab gives file order with no filter and no locator.
    if (m_tabDecl.empty())
        m_tabDecl.push_back(ListTab{});
    const auto& layout = m_table.layout();
    // Filters are compiled against a chain of the current record in the table's buffer, the
    // window's locals, the globals when set, and the store's fields; that is why afterWrite places
    // a record in the buffer before testing a filter.
    runtime::expr::RecordResolver record(layout, m_table.buffer());
    runtime::expr::ResolverChain chain{&record, &m_locals};
    if (m_globals)
        chain.append(*m_globals);
    chain.append(m_store.fields());
    for (const ListTab& decl : m_tabDecl) {
        auto state = std::make_unique<TabState>();
        state->key = decl.key.empty() ? -1 : layout.keyIndex(decl.key);
        if (!decl.filter.empty()) {
            auto compiled = runtime::expr::Expression::compile(cp::fromUtf8(decl.filter), chain);
            if (compiled) {
                state->filter = std::make_unique<runtime::expr::Expression>(std::move(compiled).expression());
            } else {
                // A filter that does not compile is a fault in the window's declaration or a
                // value the program lacks: say so and show the records unfiltered, rather than
                // an empty list the user cannot explain.
                store::SavedError err;
                err.runtimeText = cp::fromUtf8(compiled.error().message);
                m_store.messages().show(store::standardMessage(36, {}, {}, err));
            }
        }
        // With no explicit locator field, it is the first key component after the part fixed by
        // the range. Example: key components A, B, C with a range from 2 components gives C; a
        // range of 3 covers the whole key and leaves no locator (-1).
        if (!decl.locatorField.empty()) {
            state->locatorField = layout.fieldIndex(decl.locatorField);
        } else if (state->key >= 0) {
            const auto& k = layout.keys[state->key];
            const int skip = decl.range.from ? decl.range.components : 0;
            if (skip < k.count)
                state->locatorField = k.components[skip];
        }
        m_tabState.push_back(std::move(state));
    }
    // currentIndex is -1 when the bar holds no tabs, so the first tab state is used.
    applyTab(std::max(0, m_tabs->currentIndex()));
}

void ListWindow::showEvent(QShowEvent* event)
{
    // Only the first show sizes the window, restores its position and starts the list; later shows
    // go straight to the base class.
    if (!m_started) {
        orderTabs();
        // Wide enough for the visible columns (as far as the screen allows) and for the
        // title; a saved position and size, restored next, wins.
        int columns = 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width();
        for (int i = 0; i < m_model->columnCount(); ++i)
            if (!m_view->isColumnHidden(i))
                columns += m_view->columnWidth(i);
        // The width is at least the current width, the visible columns plus frame, scroll bar and
        // 24 pixels, and the title's width, capped at the screen's available width.
        int wanted = std::max({width(), columns + 24, titleWidth(*this)});
        if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            wanted = std::min(wanted, screen->availableGeometry().width());
        if (wanted > width())
            resize(wanted, height());
        // Restoring the saved geometry after resizing lets a stored size override the computed
        // one.
        if (!m_section.empty())
            restoreWindowPosition(*this, m_store.profile(), m_section, true);
        start();
    }
    QDialog::showEvent(event);
}

void ListWindow::applyTab(int tab)
{
    // Out-of-range indexes, including changes before start fills m_tabState, do nothing.
    if (tab < 0 || tab >= static_cast<int>(m_tabState.size()))
        return;
    const TabState& s = *m_tabState[tab];
    // Switching the order also clears the locator, since typed text belongs to the old key, then
    // reloads from the top and reruns the totals.
    m_model->setOrder(s.key, m_tabDecl[tab].range, s.filter.get());
    m_locatorField = s.locatorField;
    m_locatorText.clear();
    m_locatorLabel->clear();
    m_model->reload();
    setCurrentRow(0);
    afterRefresh();
}

int ListWindow::currentTab() const
{
    return std::max(0, m_tabs->currentIndex());
}

void ListWindow::setCurrentTab(int tab)
{
    // setCurrentIndex with the same index emits no currentChanged, so the tab is reapplied here to
    // reload it.
    if (m_tabs->currentIndex() == tab) {
        if (m_started)
            applyTab(tab);
        return;
    }
    m_tabs->setCurrentIndex(tab);
}

int ListWindow::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    // With no current index but some rows, the first row counts as current.
    return i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

void ListWindow::setCurrentRow(int row)
{
    if (m_model->rowCount() == 0)
        return;
    // The row is clamped into range. The highlight goes to the first visible column, e.g. with
    // columns 0 and 1 hidden out of 3 it is column 2; if all are hidden, the last column is used.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    int column = 0;
    while (column < m_model->columnCount() - 1 && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex i = m_model->index(row, column);
    m_view->setCurrentIndex(i);
    m_view->scrollTo(i);
}

void ListWindow::refresh()
{
    applyTab(currentTab());
}

void ListWindow::afterRefresh()
{
    if (m_totals)
        m_totals(*this);
}

// Makes the record at p the file's current record, read into the table's buffer: the record
// before it is read first, so that next() lands on exactly this record even in a run of equal
// keys.
bool ListWindow::readRecord(const Position& p)
{
    // Reading backwards fails with RecordNotAvailable when p is the first record in key order;
    // then the file is set before p's key and the next read is taken instead.
    IsamFile& f = m_table.file();
    void* buf = m_table.buffer();
    int rc = f.resetTo(p);
    if (rc == NoError) {
        rc = f.previous(buf);
        if (rc == NoError)
            rc = f.next(buf);
        else if (rc == RecordNotAvailable && (rc = f.setBefore(p.key)) == NoError)
            rc = f.next(buf);
    }
    // Success needs the read to land on the same row id, not just on an equal key.
    if (rc == NoError && f.position().rowId == p.rowId)
        return true;
    // The file's own last error is preferred. Otherwise rc is reported, or RecordNotAvailable when
    // reads succeeded but landed on another record.
    m_store.saveError(f.lastError().code ? f.lastError() : Error{rc == NoError ? RecordNotAvailable : rc, {}, 0, {}});
    m_store.message(35, m_table.label());
    return false;
}

bool ListWindow::currentToBuffer()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    if (readRecord(m_model->position(row)))
        return true;
    // The record could not be read, so the list is re-read to drop stale rows.
    refresh();
    return false;
}

void ListWindow::insertRecord()
{
    if (!m_insertAllowed) {
        m_store.message(19);
        return;
    }
    if (!m_form)
        return;
    // Insert gets a cleared buffer, as FormCall requires.
    m_table.clearBuffer();
    const Response r = m_form(Request::Insert);
    // What was typed into the locator before the form is stale now: the next letter starts a
    // new search.
    clearLocator();
    if (r != Response::Completed)
        return;
    // After a completed form the file's position is the saved record. The page is reloaded around
    // it, and its exact row is used when found, else the row reloadAround returned.
    const Position p = m_table.file().position();
    const int row = m_model->reloadAround(p);
    const int found = m_model->rowOf(p.rowId);
    setCurrentRow(found >= 0 ? found : row);
    afterRefresh();
}

void ListWindow::changeRecord()
{
    if (!m_form || !currentToBuffer())
        return;
    const int row = currentRow();
    // The position is taken before the form runs, so afterWrite can compare the key before and
    // after the save.
    const Position before = m_model->position(row);
    const Response r = m_form(Request::Change);
    clearLocator();
    if (r == Response::Completed)
        afterWrite(row, before);
}

void ListWindow::clearLocator()
{
    m_locatorText.clear();
    m_locatorLabel->clear();
}

bool ListWindow::switchTabByKey(const QKeyEvent* event)
{
    // The keypad modifier is dropped, so keypad keys count as the main ones; any Alt or Meta rules
    // the key out.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const bool shift = mods & Qt::ShiftModifier;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Tab: step = shift ? -1 : 1; break;
    case Qt::Key_Backtab: step = -1; break;
    // Ctrl+Shift+PgDn and Ctrl+Shift+PgUp are not tab keys and fall through.
    case Qt::Key_PageDown: step = shift ? 0 : 1; break;
    case Qt::Key_PageUp: step = shift ? 0 : -1; break;
    default: break;
    }
    if (step == 0)
        return false;
    const int n = m_tabs->count();
    if (n > 1)
        m_tabs->setCurrentIndex((currentTab() + step + n) % n);
    return true;
}

void ListWindow::keyPressEvent(QKeyEvent* event)
{
    if (switchTabByKey(event))
        return;
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Only unmodified keys, and only when the focused control does not use them itself.
    if (mods == Qt::NoModifier && !takesEditingKeys(focusWidget())) {
        switch (event->key()) {
        case Qt::Key_Insert:
            insertRecord();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_request == Request::Select)
                selectRecord();
            else
                changeRecord();
            return;
        case Qt::Key_Delete:
            deleteRecord();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

// After a form saved the highlighted record: when it kept its key values and still belongs
// to the list, only its row is repainted; otherwise the page is read again around it.
void ListWindow::afterWrite(int row, const Position& before)
{
    Position p = m_table.file().position();
    // The row can be repainted in place only when it is the same row with a record of the same
    // size and equal key values.
    if (p.rowId == before.rowId && p.record.size() == before.record.size()
        && m_model->sameKey(p.record.data(), before.record.data())) {
        const TabState& s = *m_tabState[currentTab()];
        // The filter reads the table's buffer, so the written record is copied in for the test and
        // the buffer's previous contents are put back afterwards.
        std::vector<char> saved(static_cast<const char*>(m_table.buffer()),
                                static_cast<const char*>(m_table.buffer()) + p.record.size());
        std::memcpy(m_table.buffer(), p.record.data(), p.record.size());
        const bool keep = !s.filter || s.filter->test();
        std::memcpy(m_table.buffer(), saved.data(), saved.size());
        if (keep) {
            m_model->replaceRow(row, p);
            afterRefresh();
            return;
        }
    }
    // The key changed or the record left the filter: reload around its position and highlight it
    // when it is still listed.
    const int at = m_model->reloadAround(p);
    const int found = m_model->rowOf(p.rowId);
    setCurrentRow(found >= 0 ? found : at);
    afterRefresh();
}

void ListWindow::deleteRecord()
{
    if (!m_deleteAllowed) {
        m_store.message(21);
        return;
    }
    if (!currentToBuffer())
        return;
    const int row = currentRow();
    bool deleted = false;
    if (m_form) {
        deleted = m_form(Request::Delete) == Response::Completed;
        clearLocator();
    } else if (m_store.message(32) == store::Button::Yes) {
        for (;;) {
            if (m_store.remove(m_table) == 0) {
                deleted = true;
                break;
            }
            if (m_store.message(18) != store::Button::Yes)
                break;
            if (!readRecord(m_model->position(row)))
                break;
        }
    }
    if (!deleted)
        return;
    // The row is dropped locally, ensureRows refills the page, and setCurrentRow clamps, so
    // deleting the last row highlights the new last one.
    m_model->dropRow(row);
    ensureRows();
    setCurrentRow(row);
    afterRefresh();
}

void ListWindow::selectRecord()
{
    if (m_request != Request::Select)
        return;
    if (!currentToBuffer())
        return;
    const char* b = static_cast<const char*>(m_table.buffer());
    // Exactly structSize bytes are copied; chosen<Record>() returns a value only when
    // sizeof(Record) matches.
    m_chosen.assign(b, b + m_table.layout().structSize);
    m_response = Response::Completed;
    done(QDialog::Accepted);
}

void ListWindow::done(int result)
{
    // Saved only while visible, before QDialog::done hides the window.
    if (!m_section.empty() && isVisible())
        saveWindowPosition(*this, m_store.profile(), m_section);
    if (result != QDialog::Accepted)
        m_response = Response::Cancelled;
    QDialog::done(result);
}

void ListWindow::ensureRows()
{
    // Extending changes rows and the scroll bar, which fires onScroll; the flag keeps both from
    // nesting.
    if (m_extending)
        return;
    m_extending = true;
    const int row = currentRow();
    // Rows that fit the viewport, at least 1, e.g. 400 pixels at 20 per row gives 20.
    const int visible = std::max(1, m_view->viewport()->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize()));
    // Read forward when the page does not fill the view or the highlight is within the last two
    // rows; read backward when it is on row 0 or 1.
    if (!m_model->atEnd() && (m_model->rowCount() < visible || row >= m_model->rowCount() - 2))
        m_model->extendForward();
    if (!m_model->atStart() && row >= 0 && row <= 1)
        m_model->extendBackward();
    m_extending = false;
}

void ListWindow::onScroll(int value)
{
    if (m_extending)
        return;
    m_extending = true;
    QScrollBar* bar = m_view->verticalScrollBar();
    // Reaching either end of the scroll bar reads one more page in that direction, unless the
    // model is already at that end.
    if (value >= bar->maximum() && !m_model->atEnd())
        m_model->extendForward();
    else if (value <= bar->minimum() && !m_model->atStart())
        m_model->extendBackward();
    m_extending = false;
}

void ListWindow::locateTyped()
{
    m_locatorLabel->setText(m_locatorText);
    // With no locator field or no key order, only the label shows the typed text.
    if (m_locatorField < 0 || m_model->key() < 0)
        return;
    const auto& layout = m_table.layout();
    const auto& f = layout.fields[m_locatorField];
    // The search image is a cleared record with only the locator field and the later key parts
    // set.
    std::vector<char> image(layout.structSize);
    m_table.file().clearRecord(image.data());
    char* p = image.data() + f.offset;
    if (f.type == platform::FieldType::String) {
        // The typed text is converted and truncated to the field width, e.g. 25 characters into a
        // 20-wide field keep 20.
        const std::string typed = cp::fromUtf8(m_locatorText.toStdString());
        std::memcpy(p, typed.data(), std::min<std::size_t>(typed.size(), f.width));
    } else {
        bool ok = false;
        // A comma is accepted as the decimal point, so "12,5" gives 12.5. Empty text passes with
        // 0, while other text that is not a number stops the search.
        const double v = QString(m_locatorText).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok && !m_locatorText.isEmpty())
            return;
        switch (f.type) {
        case platform::FieldType::Byte: *reinterpret_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v); break;
        case platform::FieldType::Short: { auto x = static_cast<std::int16_t>(v); std::memcpy(p, &x, 2); break; }
        case platform::FieldType::Long: { auto x = static_cast<std::int32_t>(v); std::memcpy(p, &x, 4); break; }
        case platform::FieldType::Real: std::memcpy(p, &v, 8); break;
        case platform::FieldType::String: break;
        }
    }
    // The rest of the key starts at its lowest value, so the first record of the typed
    // prefix is found.
    const auto& key = layout.keys[m_model->key()];
    bool after = false;
    // Only numeric key parts after the locator field are set low. String parts stay as the cleared
    // record leaves them.
    for (auto c : key.parts()) {
        if (after) {
            const auto& kf = layout.fields[c];
            if (kf.type == platform::FieldType::Real) {
                const double low = -1e308;
                std::memcpy(image.data() + kf.offset, &low, 8);
            } else if (kf.type == platform::FieldType::Long) {
                const std::int32_t low = INT32_MIN;
                std::memcpy(image.data() + kf.offset, &low, 4);
            } else if (kf.type == platform::FieldType::Short) {
                const std::int16_t low = INT16_MIN;
                std::memcpy(image.data() + kf.offset, &low, 2);
            }
        }
        if (c == m_locatorField)
            after = true;
    }
    const int row = m_model->locate(image.data());
    setCurrentRow(row);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // With wheel scrolling off, wheel events on the viewport are swallowed.
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel && !m_wheel)
        return true;
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    if (switchTabByKey(key))
        return true;
    switch (key->key()) {
    case Qt::Key_Insert:
        // Insert with a modifier goes to the view unchanged.
        if (mods != Qt::NoModifier)
            break;
        insertRecord();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_request == Request::Select)
            selectRecord();
        else
            changeRecord();
        return true;
    case Qt::Key_Delete:
        deleteRecord();
        return true;
    // Backspace shortens the locator text and searches again; it is consumed even when the text is
    // already empty.
    case Qt::Key_Backspace:
        if (!m_locatorText.isEmpty()) {
            m_locatorText.chop(1);
            locateTyped();
        }
        return true;
    case Qt::Key_Home:
    // Home and End reload from the start or end of the order, since the loaded page may not
    // contain the first or last record.
    case Qt::Key_End: {
        m_locatorText.clear();
        m_locatorLabel->clear();
        const bool end = key->key() == Qt::Key_End;
        if (end)
            m_model->reloadAtEnd();
        else
            m_model->reload();
        setCurrentRow(end ? m_model->rowCount() - 1 : 0);
        return true;
    }
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_PageUp: {
        // Ctrl with arrows or page keys is left to the view; the Ctrl tab keys were handled above.
        if (mods & Qt::ControlModifier)
            break;
        m_locatorText.clear();
        m_locatorLabel->clear();
        const bool down = key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown;
        // A page key counts as 20 rows, e.g. Down on row 18 of 20 gives 19 >= 19 and reads the
        // next page first.
        const int step = (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) ? 1 : 20;
        const int row = currentRow();
        // Extending here moves the scroll bar; the flag keeps onScroll from reading a second page.
        m_extending = true;
        if (down && row + step >= m_model->rowCount() - 1)
            m_model->extendForward();
        if (!down && currentRow() - step <= 0)
            m_model->extendBackward();
        m_extending = false;
        return false; // the view moves the highlight over the rows now there
    }
    default:
        break;
    }
    const QString text = key->text();
    // Printable text typed without Ctrl or Alt extends the locator and searches the key.
    if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        m_locatorText += text;
        locateTyped();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zolvar::widgets

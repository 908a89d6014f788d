#pragma once

// The list window over one table that every table window of the program is declared with:
// tabs (each a key order with an optional key range and a filter text), columns with
// pictures, row colours, an incremental locator on the tab's key, totals, and the buttons
// insert / change / delete / select / close that call the table's form with a request.
// See docs/windows.md for how a window is declared.

#include "runtime/expr/expression.h"
#include "runtime/expr/resolvers.h"
#include "runtime/request.h"
#include "store/data_store.h"
#include "widgets/list_model.h"

#include <QDialog>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabBar;
class QTableView;
class QVBoxLayout;

namespace zolvar::widgets {

using runtime::Request;
using runtime::Response;

/** One tab: its key order, range, filter and locator. */
struct ListTab {
    QString title;
    QString tip;
    std::string key;          ///< key name ("NKA:KEY_NAME" or "KEY_NAME"); empty = file order
    KeyRange range;
    std::string filter;       ///< expression text (UTF-8 in code, compiled as Windows-1251)
    std::string locatorField; ///< field the locator types into; empty = the first key
                              ///< component after the range (none when the range covers all)
};

class ListWindow : public QDialog {
    Q_OBJECT
public:
    /** The form of the table: called with the request, the record in the table's buffer (a
     *  cleared buffer for Insert), returns the response. */
    using FormCall = std::function<Response(Request)>;

    /** A list over `table`, which the caller has opened through the store. */
    ListWindow(store::DataStore& store, store::TableBase& table, QWidget* parent = nullptr);
    ~ListWindow() override;

    // ---- declaration -------------------------------------------------------------------
    void addTab(ListTab tab);
    void setColumns(std::vector<ListColumn> columns);
    void setColumnHidden(int column, bool hidden);
    void setRowStyle(std::function<RowStyle(const void* record)> style);
    void setForm(FormCall form) { m_form = std::move(form); }
    /** Recomputes the window's totals; called after every refresh of the list. */
    void setTotals(std::function<void(ListWindow&)> totals) { m_totals = std::move(totals); }
    /** Select mode: "&Выбрать" is shown and Enter / double-click pick the highlighted record. */
    void setRequest(Request request);
    Request request() const { return m_request; }
    /** Program-wide values (GLO:) for the filters; must outlive the window. */
    void setGlobals(const runtime::expr::NameResolver* globals) { m_globals = globals; }
    /** The window's own values (LOC:) for the filters: register them before the window opens. */
    runtime::expr::NamedValues& locals() { return m_locals; }
    /** Message 19 / 21 instead of calling the form. */
    void setInsertAllowed(bool allowed) { m_insertAllowed = allowed; }
    void setDeleteAllowed(bool allowed) { m_deleteAllowed = allowed; }
    void setWheelScrolling(bool on) { m_wheel = on; }
    /** Restore the position from this section of the settings file when the window opens and
     *  save it when it closes. */
    void setPositionSection(std::string section) { m_section = std::move(section); }
    /** A prompt shown before the typed locator text ("ФИО(фирма):"); empty = none. */
    void setLocatorPrompt(const QString& prompt);
    /** Rows per page read from the table and the most rows kept. */
    void setPaging(int pageRows, int maxRows);

    // ---- parts for windows that add their own controls -----------------------------------
    QTableView* view() const { return m_view; }
    TableListModel* model() const { return m_model; }
    QTabBar* tabBar() const { return m_tabs; }
    /** A row under the list for totals and other controls. */
    QHBoxLayout* footer() const { return m_footer; }
    /** Adds a button to the button row (before "Закрыть"). */
    void addButton(QPushButton* button);
    QPushButton* selectButton() const { return m_select; }
    QPushButton* insertButton() const { return m_insert; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* closeButton() const { return m_close; }
    store::TableBase& table() const { return m_table; }

    // ---- running -------------------------------------------------------------------------
    /** Compile the filters and read the first page (done when the window is first shown). */
    void start();
    /** The response the window closed with: Completed when a record was picked in select
     *  mode, else Cancelled. */
    Response response() const { return m_response; }
    /** Select mode, after Completed: a copy of the picked record, by value (the table's
     *  buffer may be reused by whatever runs next). Empty otherwise. */
    template <class Record>
    std::optional<Record> chosen() const
    {
        if (m_response != Response::Completed || m_chosen.size() != sizeof(Record))
            return std::nullopt;
        Record r;
        std::memcpy(static_cast<void*>(&r), m_chosen.data(), sizeof r);
        return r;
    }
    int currentTab() const;
    void setCurrentTab(int tab);
    /** The highlighted row, -1 when the list is empty. */
    int currentRow() const;
    void setCurrentRow(int row);
    /** Re-read the list from the start of the current tab. */
    void refresh();
    /** Read the highlighted record into the table's buffer as the file's current record (so a
     *  form's update is checked against it). False when the list is empty or the record has
     *  gone (message 35 shown, list re-read). */
    bool currentToBuffer();
    QString locatorText() const { return m_locatorText; }

public Q_SLOTS:
    void insertRecord();
    void changeRecord();
    void deleteRecord();
    void selectRecord();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /** Insert, Enter and Delete that a control of the window (a button, a check box) passed
     *  on act on the list; tab switching keys switch tabs. */
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TabState;
    /** Ctrl+Tab / Ctrl+PgDn to the next tab, Ctrl+Shift+Tab / Ctrl+PgUp to the previous one
     *  (round the end); true when the key was one of them. */
    bool switchTabByKey(const QKeyEvent* event);
    void clearLocator();
    /** Column widths from the pictures and the header texts. */
    void fitColumns();
    /** The tab order: the list, the controls under it, then the buttons as laid out. */
    void orderTabs();
    void applyTab(int tab);
    void afterRefresh();
    void afterWrite(int row, const platform::isam::Position& before);
    void locateTyped();
    void ensureRows();
    void onScroll(int value);
    bool readRecord(const platform::isam::Position& p);

    store::DataStore& m_store;
    store::TableBase& m_table;
    TableListModel* m_model;
    QTabBar* m_tabs;
    QTableView* m_view;
    QLabel* m_locatorLabel;
    QLabel* m_locatorPrompt = nullptr;
    QHBoxLayout* m_footer;
    QHBoxLayout* m_buttons;
    QPushButton* m_select;
    QPushButton* m_insert;
    QPushButton* m_change;
    QPushButton* m_delete;
    QPushButton* m_close;

    std::vector<ListTab> m_tabDecl;
    std::vector<std::unique_ptr<TabState>> m_tabState;
    FormCall m_form;
    std::function<void(ListWindow&)> m_totals;
    Request m_request = Request::None;
    Response m_response = Response::Cancelled;
    std::vector<char> m_chosen;
    const runtime::expr::NameResolver* m_globals = nullptr;
    runtime::expr::NamedValues m_locals;
    bool m_insertAllowed = true;
    bool m_deleteAllowed = true;
    bool m_wheel = true;
    bool m_started = false;
    bool m_extending = false;
    std::string m_section;
    QString m_locatorText;
    int m_locatorField = -1;
};

} // namespace zolvar::widgets

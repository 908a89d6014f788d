#pragma once

// The form over one record that every table form of the program is declared with: fields
// with prompts, pictures and tips; the request it was called with; OK and Cancel; the change
// check against other workstations; the standard messages of adding, updating and deleting;
// the ditto key Ctrl+' and Enter moving to the next field. See docs/windows.md.

#include "runtime/request.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "store/record_writer.h"
#include "widgets/form_keys.h"
#include "widgets/picture_edit.h"
#include "widgets/value_edit.h"

#include <QDialog>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPushButton;

namespace zolvar::widgets {

using runtime::Request;
using runtime::Response;

class FormWindow : public QDialog {
    Q_OBJECT
public:
    /**
     * A form over the record in `table`'s buffer: for Change and Delete the record the list
     * read (the file's current record), for Insert the record the caller prepared. The
     * caption per request is the caller's (setWindowTitle).
     */
    FormWindow(store::DataStore& store, store::TableBase& table, Request request, QWidget* parent = nullptr);
    ~FormWindow() override;

    // ---- declaration, in field order (which is also the tab order) -------------------------
    /** An entry for a field of the table, with its prompt (its "&" letter jumps to the entry),
     *  picture (empty = from the field) and tip. */
    PictureEdit* addField(std::string_view fieldName, const QString& prompt, std::string_view picture = {},
                          const QString& tip = {});
    /** An entry for a number that is not a field of the record (a factor, a currency price):
     *  shown from `*value` when the fields are loaded, read back into it at OK and before an
     *  accept rule runs. `value` must outlive the form. */
    ValueEdit* addValue(const QString& prompt, std::string_view picture, double* value, const QString& tip = {});
    /** A rule that runs when `entry` (a field or value entry) is accepted with a value that
     *  reads: everything typed that reads is put into the record and the values, the rule
     *  runs (it may change the buffer and the values), and the entries show the result. This
     *  is how a derived value (a sum from price and quantity) follows what is typed. */
    void onAccepted(QWidget* entry, std::function<void()> rule);
    /** Any other control with an optional prompt (check boxes, buttons, read-only labels). */
    void addRow(const QString& prompt, QWidget* widget);
    /** The rows declared from now on go into a framed group with this title, in the given
     *  column of the form (0 is the column of the first rows; groups of one column stack
     *  downwards). The tab order and Enter still follow the order of declaration. */
    QGroupBox* beginSection(const QString& title, int column = 1);
    /** The rows declared from now on go into the first column again, below its rows. */
    void endSection();
    PictureEdit* field(std::string_view fieldName) const;
    void setFieldHidden(std::string_view fieldName, bool hidden);
    void setFieldEnabled(std::string_view fieldName, bool enabled);
    /** Hide or show the row of a control added with addRow. */
    void setRowHidden(QWidget* widget, bool hidden);
    /** The entry the cursor starts in (default: the first entry that takes the focus). */
    void setInitialFocus(QWidget* entry) { m_initialFocus = entry; }

    /** For Insert: add the record at once with the next number and remove it again when the
     *  insert is cancelled. The numbering must outlive the form. */
    void setNumbering(store::Numbering* numbering) { m_numbering = numbering; }
    /** The text that message 24 names a key by (default: the key's name). */
    void setKeyDescription(std::string_view keyName, const QString& text);
    /** The form's name for the ditto key's memory (default: the table label); forms sharing
     *  a name share the last saved record. */
    void setDittoName(std::string name) { m_dittoName = std::move(name); }

    /** Hooks for controls that are not plain field entries. load: the record image → the
     *  controls; store: the controls → the record image; validate: false keeps the form open
     *  (the hook has told the user why). */
    void setLoadHook(std::function<void(const void* record)> hook) { m_loadHook = std::move(hook); }
    void setStoreHook(std::function<void(void* record)> hook) { m_storeHook = std::move(hook); }
    void setValidateHook(std::function<bool()> hook) { m_validate = std::move(hook); }
    /** For a form whose record an editor of the logic layer writes (it packs values first,
     *  keeps its own ditto memory): OK stores the entries, then calls `save` instead of the
     *  form's own write; true when written. The editor writes through store::RecordWriter;
     *  after a duplicate key the hook calls focusKeyField. `cancel` runs when the form is left
     *  without saving; `ditto` replaces the form's own ditto memory (the entries are stored
     *  first and loaded again after it). */
    void setSaveHook(std::function<bool()> save) { m_saveHook = std::move(save); }
    void setCancelHook(std::function<void()> cancel) { m_cancelHook = std::move(cancel); }
    void setDittoHook(std::function<void(QWidget* entry)> ditto) { m_dittoHook = std::move(ditto); }
    /** A control beside a field's entry on its row (a "..." button that picks its value). */
    void addBeside(std::string_view fieldName, QWidget* widget);
    /** A control beside an entry declared with addRow. */
    void addBeside(QWidget* entry, QWidget* widget);
    /** For controls that are not in the record image (flags kept elsewhere): true when they
     *  differ from what the form opened with, so that Esc asks before dropping them. */
    void setChangedHook(std::function<bool()> changed) { m_changedHook = std::move(changed); }
    /** Delete mode: OK calls `remove` instead of asking message 32 and deleting through the
     *  store (a document line deleted with its stock movement). It answers Completed when
     *  deleted, Cancelled when the user gave up (the form closes), nullopt to stay. */
    void setDeleteHook(std::function<std::optional<Response>()> remove) { m_deleteHook = std::move(remove); }
    /** Leaving without OK (Cancel, Esc, closing the window) is ignored while `refuse` answers
     *  true (a document header whose lines have already moved the stock). */
    void setLeaveGuard(std::function<bool()> refuse) { m_leaveGuard = std::move(refuse); }
    /** After message 24: the cursor to the key's first field, when the form shows it. */
    void focusKeyField(const store::WriteResult& result);

    // ---- running ---------------------------------------------------------------------------
    Request request() const { return m_request; }
    /** Show the form modally and return the response. Insert with numbering reserves the
     *  record first; when the user cancels message 25 the form does not open (Cancelled). */
    Response run();
    /** What run() does before the form is shown: the record at open remembered, the entries
     *  loaded, the cursor in the first entry. For a form shown without run(). */
    void prepare();
    Response response() const { return m_response; }

    /** The record as it was when the form opened (or was last re-read / saved). */
    const std::vector<char>& original() const { return m_original; }
    /** True when what is typed differs from the record at open (unreadable entries count as
     *  changed). */
    bool changed() const;
    /** Every entry that reads into the buffer and the values; the others are left as typed
     *  (before a pick list or a rule looks at the record). */
    void storeReadable();
    /** Buffer and values → entries. */
    void loadFields();
    /** Entries → buffer; false (focus on the entry, nothing written) when an entry does not
     *  read as a value of its picture. */
    bool storeFields();
    /** Copy the focused entry's value from the last record saved in this form (Ctrl+'). */
    bool ditto();

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    /** Forget every form's last saved record (tests; a new working directory). */
    static void clearDittoMemory();

public Q_SLOTS:
    void accept() override;
    void reject() override;

    /** The keys of the form (Enter, Tab, Ctrl+'); controls added with addRow are entries
     *  too. */
    FormKeys& keys() const { return *m_keys; }

private:
    bool storeValues(bool focusBad);
    /** Accepting one entry: false (message naming the field, cursor left in it) when what is
     *  typed is not a value of its picture. */
    bool checkField(PictureEdit* edit);
    bool storeInto(void* record, bool focusBad) const;
    bool save();
    bool saveDelete();
    bool writeRecord();
    void discard();
    void finish(Response response);

    store::DataStore& m_store;
    store::TableBase& m_table;
    Request m_request;
    Response m_response = Response::Cancelled;
    /** The form layout holding a control's row (the first column's or a section's). */
    QFormLayout* layoutOf(QWidget* widget) const;

    QFormLayout* m_form;    ///< the first column's rows
    QFormLayout* m_current; ///< where the next declared row goes
    QHBoxLayout* m_columns;
    std::vector<QVBoxLayout*> m_columnStacks;
    std::map<QWidget*, QFormLayout*> m_layoutOf;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::vector<PictureEdit*> m_fields;
    struct Value {
        ValueEdit* edit;
        double* target;
        QString title;
        double original = 0; ///< at open or the last save: what Esc compares with and restores
    };
    std::vector<Value> m_values;
    bool m_loading = false;
    std::vector<QWidget*> m_order;
    std::map<std::string, QLabel*> m_prompts;
    std::map<int, QString> m_keyText;
    store::Numbering* m_numbering = nullptr;
    std::string m_dittoName;
    std::function<void(const void*)> m_loadHook;
    std::function<void(void*)> m_storeHook;
    std::function<bool()> m_validate;
    std::function<bool()> m_saveHook;
    std::function<void()> m_cancelHook;
    std::function<void(QWidget*)> m_dittoHook;
    std::function<bool()> m_changedHook;
    std::function<std::optional<Response>()> m_deleteHook;
    std::function<bool()> m_leaveGuard;
    QWidget* m_initialFocus = nullptr;
    std::map<QWidget*, QWidget*> m_rowOf; ///< entry → the row widget holding it with its buttons
    std::vector<char> m_original;
    FormKeys* m_keys;
};

/** True for the ditto key: Ctrl with the key right of the semicolon on the US layout, found
 *  by its native scan code or by what it types on a Latin (') or Russian (Э) layout. */
bool isDittoKey(const class QKeyEvent& event);

} // namespace zolvar::widgets

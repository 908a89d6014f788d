/*
 * Builds a modal dialog over the record in a table's buffer: entries are declared in order into
 * form layouts, and each one is registered with FormKeys together with the check that refuses bad
 * input. prepare() snapshots the buffer into m_original and each value's original, then
 * loadFields() shows them. OK runs accept → save: storeFields() stores every entry into a scratch
 * copy and commits it only if all of them read, then the validate hook runs, then the save hook or
 * writeRecord(). Cancel runs reject(), which compares what is typed with m_original through
 * changed(). m_loading keeps accept rules from running while entries are being reloaded.
 */
#include "widgets/form_window.h"

#include "platform/codepage.h"
#include "widgets/field_check.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zolvar::widgets {

using namespace platform::isam;
namespace cp = platform::cp1251;

namespace {

// The last record saved in each form, by form name, for the ditto key. It lives as long as
// the program: "the last record saved in that form" survives closing and reopening the form.
std::map<std::string, std::vector<char>>& dittoMemory()
{
    // A function-local static, built on first use and shared by every FormWindow, so forms with
    // the same ditto name share one slot; only clearDittoMemory empties it.
    static std::map<std::string, std::vector<char>> memory;
    return memory;
}

} // namespace

bool isDittoKey(const QKeyEvent& event)
{
    // Only the Ctrl bit is tested, so Ctrl with Shift or Alt still counts as ditto.
    if (!(event.modifiers() & Qt::ControlModifier))
        return false;
    if (event.key() == Qt::Key_Apostrophe || event.key() == 0x042D /* Cyrillic Э */)
        return true;
    // Whatever the layout types on it: the physical key right of the semicolon.
    const QString platform = QGuiApplication::platformName();
    // On any platform other than these, only the typed key above can match, so the answer is
    // false.
    const quint32 scan = event.nativeScanCode();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        return scan == 48;
    if (platform == QLatin1String("windows"))
        return scan == 0x28;
    return false;
}

// m_current starts at m_form, so rows go into the first column until beginSection; FormKeys gets
// accept as its OK, so Enter in the last entry behaves like the OK button.
FormWindow::FormWindow(store::DataStore& store, store::TableBase& table, Request request, QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_table(table),
      m_request(request),
      m_form(new QFormLayout),
      m_current(m_form),
      m_columns(new QHBoxLayout),
      m_ok(new QPushButton(QStringLiteral("&OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Отменить"), this)),
      m_dittoName(table.label()),
      m_keys(new FormKeys(this, [this] { accept(); }))
{
    // The widget FormKeys passes is ignored: ditto() reads focusWidget() itself.
    m_keys->onDitto([this](QWidget*) { ditto(); });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto* first = new QVBoxLayout;
    first->addLayout(m_form);
    first->addStretch();
    m_columnStacks.push_back(first);
    // The first column gets stretch 3; columns added by beginSection get 2.
    m_columns->addLayout(first, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_columns);
    layout->addWidget(buttons);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_ok, &QPushButton::clicked, this, &FormWindow::accept);
    connect(m_cancel, &QPushButton::clicked, this, &FormWindow::reject);
}

FormWindow::~FormWindow() = default;

PictureEdit* FormWindow::addField(std::string_view fieldName, const QString& prompt, std::string_view picture,
                                  const QString& tip)
{
    // An unknown field name throws invalid_argument naming the field and the table label.
    const int index = m_table.layout().fieldIndex(fieldName);
    if (index < 0)
        throw std::invalid_argument("no field " + std::string(fieldName) + " in " + std::string(m_table.label()));
    auto* edit = new PictureEdit(m_table.layout().fields[index], picture, this);
    edit->setToolTip(tip);
    edit->setStatusTip(tip);
    m_fields.push_back(edit);
    edit->setTitle(fieldTitleOf(prompt));
    addRow(prompt, edit);
    // Only a non-empty prompt makes a label, so fields added with an empty prompt have no entry in
    // m_prompts.
    if (auto* label = qobject_cast<QLabel*>(m_current->labelForField(edit)))
        m_prompts[std::string(m_table.layout().fields[index].name)] = label;
    return edit;
}

ValueEdit* FormWindow::addValue(const QString& prompt, std::string_view picture, double* value, const QString& tip)
{
    auto* edit = new ValueEdit(picture, this);
    edit->setToolTip(tip);
    edit->setStatusTip(tip);
    // The title from the prompt is what refusals name this value by.
    m_values.push_back({edit, value, fieldTitleOf(prompt)});
    addRow(prompt, edit);
    return edit;
}

void FormWindow::onAccepted(QWidget* entry, std::function<void()> rule)
{
    // Rules are attached only to line edits; any other widget is silently ignored.
    auto* edit = qobject_cast<QLineEdit*>(entry);
    if (!edit)
        return;
    // The rule runs only with a readable entry: storeReadable puts what reads into the buffer and
    // values, the rule may change them, and loadFields shows the result.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, rule = std::move(rule)] {
        if (m_loading)
            return;
        if (auto* p = qobject_cast<PictureEdit*>(edit); p && !p->readable())
            return; // refused where it is typed; the rule waits for a value
        if (auto* v = qobject_cast<ValueEdit*>(edit); v && !v->value())
            return;
        storeReadable();
        rule();
        loadFields();
    });
}

void FormWindow::storeReadable()
{
    // Read-only entries are never written back, so text that is only shown cannot reach the
    // record.
    for (PictureEdit* e : m_fields)
        if (!e->isReadOnly())
            e->store(m_table.buffer()); // an entry that does not read writes nothing
    for (const Value& v : m_values)
        if (const auto x = v.edit->value())
            *v.target = *x;
    if (m_storeHook)
        m_storeHook(m_table.buffer());
}

// Two passes: the first checks every visible, editable value and stops at the first empty one
// (refused when focusBad) before anything is assigned; only when all read are the targets written.
bool FormWindow::storeValues(bool focusBad)
{
    for (const Value& v : m_values) {
        if (v.edit->isReadOnly() || !v.edit->isVisibleTo(this))
            continue;
        if (!v.edit->value()) {
            if (focusBad)
                refuse(m_store.messages(), v.edit, v.title, v.edit->takes());
            return false;
        }
    }
    for (const Value& v : m_values)
        if (const auto x = v.edit->value())
            *v.target = *x;
    return true;
}

QGroupBox* FormWindow::beginSection(const QString& title, int column)
{
    // A negative column becomes 0; missing columns are created up to the one asked for. Example:
    // with one column, beginSection("x", 2) creates columns 1 and 2, each a stack ending in a
    // stretch.
    if (column < 0)
        column = 0;
    while (static_cast<int>(m_columnStacks.size()) <= column) {
        auto* stack = new QVBoxLayout;
        stack->addStretch();
        m_columnStacks.push_back(stack);
        m_columns->addLayout(stack, 2);
    }
    auto* box = new QGroupBox(title, this);
    // Rows declared from now on go into this group's layout until endSection.
    m_current = new QFormLayout(box);
    QVBoxLayout* stack = m_columnStacks[static_cast<std::size_t>(column)];
    stack->insertWidget(stack->count() - 1, box); // above the stretch that keeps groups at the top
    return box;
}

void FormWindow::endSection()
{
    m_current = m_form;
}

QFormLayout* FormWindow::layoutOf(QWidget* widget) const
{
    // Widgets not recorded by addRow or addBeside fall back to the first column's layout.
    const auto it = m_layoutOf.find(widget);
    return it != m_layoutOf.end() ? it->second : m_form;
}

void FormWindow::addRow(const QString& prompt, QWidget* widget)
{
    // Inside a section the owner is the group box, so the widget and its label are children of the
    // box.
    QWidget* owner = m_current->parentWidget() ? m_current->parentWidget() : this;
    widget->setParent(owner);
    if (prompt.isEmpty()) {
        m_current->addRow(widget);
    } else {
        auto* label = new QLabel(prompt, owner);
        label->setBuddy(widget);
        m_current->addRow(label, widget);
    }
    m_layoutOf[widget] = m_current;
    // Each new widget is chained after the previous one, then OK and Cancel follow it; the last
    // declared widget's call wins, so Tab ends on OK and then Cancel.
    if (!m_order.empty())
        QWidget::setTabOrder(m_order.back(), widget);
    m_order.push_back(widget);
    QWidget::setTabOrder(widget, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);
    // A widget that is neither a PictureEdit nor a ValueEdit gets an empty check, which
    // FormKeys::check treats as passing.
    std::function<bool()> check;
    if (auto* edit = qobject_cast<PictureEdit*>(widget))
        check = [this, edit] { return checkField(edit); };
    else if (auto* value = qobject_cast<ValueEdit*>(widget))
        check = [this, value] {
            if (value->isReadOnly() || value->value())
                return true;
            const auto it = std::find_if(m_values.begin(), m_values.end(),
                                         [value](const Value& v) { return v.edit == value; });
            // A ValueEdit added through addRow rather than addValue is not in m_values, so its
            // refusal names an empty title.
            return refuse(m_store.messages(), value, it != m_values.end() ? it->title : QString(), value->takes());
        };
    m_keys->addEntry(widget, std::move(check));
}

bool FormWindow::checkField(PictureEdit* edit)
{
    // Read-only entries always pass; a refusal beeps before the message.
    if (edit->isReadOnly() || edit->readable())
        return true;
    QApplication::beep();
    return refuse(m_store.messages(), edit, edit->title(), edit->takes());
}

PictureEdit* FormWindow::field(std::string_view fieldName) const
{
    // Matches by the address of the layout's field object; an unknown name gives index -1, so
    // nothing matches and the answer is nullptr.
    const int index = m_table.layout().fieldIndex(fieldName);
    for (PictureEdit* e : m_fields)
        if (index >= 0 && &e->field() == &m_table.layout().fields[index])
            return e;
    return nullptr;
}

void FormWindow::setFieldHidden(std::string_view fieldName, bool hidden)
{
    if (PictureEdit* e = field(fieldName)) {
        const auto it = m_rowOf.find(e);
        // When addBeside has built a row widget for the entry, the whole row, buttons included, is
        // hidden.
        layoutOf(e)->setRowVisible(it != m_rowOf.end() ? it->second : e, !hidden);
    }
}

void FormWindow::setRowHidden(QWidget* widget, bool hidden)
{
    const auto it = m_rowOf.find(widget);
    QWidget* row = it != m_rowOf.end() ? it->second : widget;
    layoutOf(row)->setRowVisible(row, !hidden);
}

void FormWindow::addBeside(std::string_view fieldName, QWidget* widget)
{
    PictureEdit* e = field(fieldName);
    if (!e)
        throw std::invalid_argument("no entry for " + std::string(fieldName));
    addBeside(e, widget);
}

void FormWindow::addBeside(QWidget* e, QWidget* widget)
{
    // operator[] inserts a null row on first use; the row widget is built once and later calls
    // only append to its horizontal layout.
    QWidget*& row = m_rowOf[e];
    if (!row) {
        QFormLayout* form = layoutOf(e);
        int index = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(e, &index, &role);
        row = new QWidget(e->parentWidget());
        auto* h = new QHBoxLayout(row);
        // The entry is taken out of the form and put back at the same row index inside the row
        // widget, so the row's label keeps its place and buddy.
        h->setContentsMargins(0, 0, 0, 0);
        form->removeWidget(e);
        h->addWidget(e, 1);
        form->setWidget(index, QFormLayout::FieldRole, row);
        // Registering the row lets layoutOf(row) find the right layout for setFieldHidden and
        // setRowHidden.
        m_layoutOf[row] = form;
    }
    widget->setParent(row);
    static_cast<QHBoxLayout*>(row->layout())->addWidget(widget);
    // Enter on the button presses it. A button that is not auto-default leaves Enter to the
    // dialog, which pressed OK and saved the record half filled in.
    if (auto* b = qobject_cast<QPushButton*>(widget))
        b->setAutoDefault(true);
    // In the tab order right after its entry; Enter in the entry passes it by (it is not an entry).
    QWidget* after = e->nextInFocusChain();
    // The successor is read before this call, so the new widget is inserted between the entry and
    // whatever followed it.
    QWidget::setTabOrder(e, widget);
    if (after && after != widget)
        QWidget::setTabOrder(widget, after);
}

void FormWindow::setFieldEnabled(std::string_view fieldName, bool enabled)
{
    if (PictureEdit* e = field(fieldName))
        e->setEnabled(enabled);
}

void FormWindow::setKeyDescription(std::string_view keyName, const QString& text)
{
    // A key name the layout does not know is ignored.
    const int key = m_table.layout().keyIndex(keyName);
    if (key >= 0)
        m_keyText[key] = text;
}

void FormWindow::clearDittoMemory()
{
    dittoMemory().clear();
}

Response FormWindow::run()
{
    // For Insert with numbering and no number yet, a reserve() that answers 0 leaves the form
    // unopened and the response Cancelled.
    if (m_request == Request::Insert && m_numbering && m_numbering->number() == 0 && m_numbering->reserve() == 0)
        return m_response = Response::Cancelled;
    prepare();
    // exec blocks until finish() calls done; m_response is whatever finish set, Cancelled by
    // default.
    exec();
    return m_response;
}

void FormWindow::prepare()
{
    // This snapshot is the basis of changed(), discard() and the check that skips writing an
    // unchanged Change.
    const char* b = static_cast<const char*>(m_table.buffer());
    m_original.assign(b, b + m_table.layout().structSize);
    for (Value& v : m_values)
        v.original = *v.target;
    loadFields();
    // In Delete mode every entry is read-only, so storeInto writes nothing and reject never asks
    // about changes.
    if (m_request == Request::Delete)
        for (PictureEdit* e : m_fields)
            e->setReadOnly(true);
    if (m_request == Request::Delete)
        for (const Value& v : m_values)
            v.edit->setReadOnly(true);
    // The fallback is the first declared widget that is enabled, visible to the form (which works
    // before it is shown) and focusable.
    if (m_initialFocus && m_initialFocus->isEnabled() && m_initialFocus->isVisibleTo(this))
        m_initialFocus->setFocus();
    else
        for (QWidget* w : m_order)
            if (w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus();
                break;
            }
}

void FormWindow::loadFields()
{
    // While set, accept rules from onAccepted return at once.
    m_loading = true;
    for (PictureEdit* e : m_fields)
        e->load(m_table.buffer());
    for (const Value& v : m_values)
        v.edit->setValue(*v.target);
    if (m_loadHook)
        m_loadHook(m_table.buffer());
    m_loading = false;
}

// Writes into the record passed, never the buffer itself; stops at the first editable field that
// does not read, and the store hook runs only when all fields read.
bool FormWindow::storeInto(void* record, bool focusBad) const
{
    for (PictureEdit* e : m_fields) {
        if (e->isReadOnly())
            continue;
        if (!e->store(record)) {
            if (focusBad) {
                QApplication::beep();
                if (e->overflowed())
                    refuseOverflow(m_store.messages(), e, e->title(), e->takes());
                else
                    refuse(m_store.messages(), e, e->title(), e->takes());
            }
            return false;
        }
    }
    if (m_storeHook)
        m_storeHook(record);
    return true;
}

bool FormWindow::storeFields()
{
    // The scratch copy makes OK all-or-nothing: the buffer is overwritten only when every field
    // and every value reads.
    const std::size_t size = m_table.layout().structSize;
    std::vector<char> scratch(static_cast<const char*>(m_table.buffer()),
                              static_cast<const char*>(m_table.buffer()) + size);
    if (!storeInto(scratch.data(), true) || !storeValues(true))
        return false;
    std::memcpy(m_table.buffer(), scratch.data(), size);
    return true;
}

bool FormWindow::changed() const
{
    // The hook's answer comes first; then the entries are stored into a copy of the original, so
    // the comparison is with the record at open, not with the current buffer.
    if (m_changedHook && m_changedHook())
        return true;
    std::vector<char> scratch = m_original;
    if (!storeInto(scratch.data(), false))
        return true;
    for (const Value& v : m_values) {
        const auto x = v.edit->value();
        // Values are compared by their text under the entry's picture, so two numbers that format
        // alike count as unchanged.
        if (!x || v.edit->picture().format(*x) != v.edit->picture().format(v.original))
            return true;
    }
    return scratch != m_original;
}

bool FormWindow::ditto()
{
    // The focus widget is taken before storeReadable, and the entries are reloaded after the hook
    // has changed the buffer.
    if (m_dittoHook) {
        QWidget* w = focusWidget();
        storeReadable();
        m_dittoHook(w);
        loadFields();
        return true;
    }
    // Only a focused, editable, enabled field entry is filled; a memory slot whose size differs
    // from this table's record is ignored.
    auto* edit = qobject_cast<PictureEdit*>(focusWidget());
    if (!edit || edit->isReadOnly() || !edit->isEnabled())
        return false;
    const auto it = dittoMemory().find(m_dittoName);
    if (it == dittoMemory().end() || it->second.size() != m_table.layout().structSize)
        return false;
    // Only the text is set: the buffer changes when the entry is accepted or the form is saved.
    edit->setText(edit->formatted(it->second.data()));
    return true;
}

void FormWindow::accept()
{
    // When the save or delete fails, the form stays open.
    const bool ok = m_request == Request::Delete ? saveDelete() : save();
    if (ok)
        finish(Response::Completed);
}

void FormWindow::reject()
{
    // While the guard answers true, Cancel, Esc and closing do nothing.
    if (m_leaveGuard && m_leaveGuard())
        return;
    if (m_request == Request::Insert || m_request == Request::Change) {
        if (changed()) {
            // Yes saves and closes only when the save succeeds; No discards; any other answer
            // returns to the form.
            switch (m_store.message(33)) {
            case store::Button::Yes:
                if (save())
                    finish(Response::Completed);
                return;
            case store::Button::No:
                break;
            default:
                return; // Cancel: back to the form
            }
        }
    }
    discard();
    finish(Response::Cancelled);
}

bool FormWindow::saveDelete()
{
    // nullopt keeps the form open; Cancelled closes it here and returns false, so accept does not
    // finish it a second time.
    if (m_deleteHook) {
        const std::optional<Response> r = m_deleteHook();
        if (r == Response::Cancelled)
            finish(Response::Cancelled);
        return r == Response::Completed;
    }
    // Any answer but Yes closes the form as Cancelled; a remove answering other than 0 keeps it
    // open.
    if (m_store.message(32) != store::Button::Yes) {
        finish(Response::Cancelled);
        return false;
    }
    return m_store.remove(m_table) == 0;
}

bool FormWindow::save()
{
    // Order matters: entries first (nothing written when one fails), then validation, then the
    // write.
    if (!storeFields())
        return false;
    if (m_validate && !m_validate())
        return false;
    const std::size_t size = m_table.layout().structSize;
    if (m_saveHook) {
        if (!m_saveHook()) {
            loadFields(); // a refused save may have re-read the record another station changed
            return false;
        }
        // After the hook's write only the originals are updated: the form's ditto memory and
        // numbering are left to the editor.
        const char* b = static_cast<const char*>(m_table.buffer());
        m_original.assign(b, b + size);
        for (Value& v : m_values)
            v.original = *v.target;
        return true;
    }
    // A change that changes nothing writes nothing: no needless conflict with another
    // workstation, and the record keeps its version.
    if (m_request == Request::Change && std::memcmp(m_table.buffer(), m_original.data(), size) == 0)
        return true;
    if (!writeRecord())
        return false;
    const char* b = static_cast<const char*>(m_table.buffer());
    // The ditto memory is updated only after a successful own write, with the record as written.
    dittoMemory()[m_dittoName].assign(b, b + size);
    m_original.assign(b, b + size);
    for (Value& v : m_values)
        v.original = *v.target;
    if (m_numbering)
        m_numbering->keep();
    return true;
}

bool FormWindow::writeRecord()
{
    // An Insert whose numbering already holds a number was added when the number was reserved, so
    // it is written as an update.
    const bool add = m_request == Request::Insert && !(m_numbering && m_numbering->number() != 0);
    store::RecordWriter writer(m_store, m_table);
    // Texts set by setKeyDescription are converted from UTF-8 for the writer's messages; other
    // keys are named by their key name.
    writer.setKeyDescriber([this](std::string_view keyName) {
        const auto it = m_keyText.find(m_table.layout().keyIndex(keyName));
        return it != m_keyText.end() ? cp::fromUtf8(it->second.toStdString()) : std::string(keyName);
    });
    const store::WriteResult result = writer.write(add);
    switch (result.status) {
    case store::WriteStatus::Written: return true;
    case store::WriteStatus::Duplicate: focusKeyField(result); return false;
    case store::WriteStatus::Changed: {
        // The buffer holds what the other station wrote: show it, and check the next OK
        // against that version.
        const char* b = static_cast<const char*>(m_table.buffer());
        m_original.assign(b, b + m_table.layout().structSize);
        loadFields();
        return false;
    }
    // A failed write keeps the form open with the buffer as it is.
    case store::WriteStatus::Failed: return false;
    }
    return false;
}

void FormWindow::focusKeyField(const store::WriteResult& result)
{
    // When the key has no first field, or that field's entry is hidden or disabled, the focus does
    // not move.
    const int index = store::RecordWriter(m_store, m_table).keyFirstField(result.key);
    if (index < 0)
        return;
    for (PictureEdit* e : m_fields)
        if (&e->field() == &m_table.layout().fields[static_cast<std::size_t>(index)] && e->isVisibleTo(this)
            && e->isEnabled()) {
            e->setFocus();
            e->selectAll();
            return;
        }
}

void FormWindow::discard()
{
    // The cancel hook replaces all restoring here: values are not reset and numbering is not
    // released.
    if (m_cancelHook) {
        m_cancelHook();
        return;
    }
    for (const Value& v : m_values)
        *v.target = v.original;
    // A reserved number is released and the buffer is not copied back.
    if (m_request == Request::Insert && m_numbering && m_numbering->number() != 0) {
        m_numbering->release();
        return;
    }
    // Leave the table's buffer as the record is, not as it was half typed.
    if (m_original.size() == m_table.layout().structSize)
        std::memcpy(m_table.buffer(), m_original.data(), m_original.size());
}

void FormWindow::finish(Response response)
{
    m_response = response;
    // Completed closes the dialog as Accepted, anything else as Rejected.
    QDialog::done(response == Response::Completed ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace zolvar::widgets

#include "widgets/form_keys.h"

#include "widgets/form_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace zolvar::widgets {

namespace {

bool takesFocus(const QWidget* w)
{
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    return true;
}

QString stateOf(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->isCheckable() && b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* b = qobject_cast<const QAbstractSpinBox*>(w))
        return b->text();
    return {};
}

} // namespace

void FormKeys::markClean()
{
    m_clean.clear();
    for (const Entry& e : m_entries)
        m_clean.push_back(stateOf(e.widget));
}

bool FormKeys::edited() const
{
    if (m_clean.size() != m_entries.size())
        return false;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (stateOf(m_entries[i].widget) != m_clean[i])
            return true;
    return false;
}

FormKeys::FormKeys(QWidget* form, std::function<void()> ok) : QObject(form), m_form(form), m_ok(std::move(ok)) {}

void FormKeys::addEntry(QWidget* entry, std::function<bool()> check)
{
    m_entries.push_back({entry, std::move(check)});
    entry->installEventFilter(this);
}

bool FormKeys::check(QWidget* entry) const
{
    for (const Entry& e : m_entries)
        if (e.widget == entry)
            return !e.check || e.check();
    return true;
}

QWidget* FormKeys::lastEntry() const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (takesFocus(it->widget))
            return it->widget;
    return nullptr;
}

bool FormKeys::isEntry(const QWidget* widget) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [widget](const Entry& e) { return e.widget == widget; });
}

void FormKeys::leftByMouse(QWidget* entry)
{
    // Clicking into another entry accepts the one left, as Tab does: bad input is refused
    // there and the cursor goes back. A click on a button is the button's business (Cancel
    // must stay reachable; OK checks every entry itself). Run after the focus has moved, so
    // the refusal's own focus change is not taken for the user's.
    QPointer<QWidget> left = entry;
    QTimer::singleShot(0, this, [this, left] {
        QWidget* now = QApplication::focusWidget();
        if (!left || !now || now == left || !isEntry(now))
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_form->window())
            return; // a message is up: it decides where the focus goes
        check(left);
    });
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                leftByMouse(widget);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    if (isDittoKey(*key)) {
        if (m_ditto)
            m_ditto(widget);
        return true;
    }
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                       && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                     && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!enter && !tab)
        return QObject::eventFilter(watched, event);
    if (enter && qobject_cast<QPushButton*>(widget))
        return QObject::eventFilter(watched, event); // a button takes its Enter
    // Accepting the entry: bad input is refused here, with the cursor left in it.
    if (!check(widget))
        return true;
    if (tab)
        return QObject::eventFilter(watched, event);
    if (widget == lastEntry()) {
        if (m_ok)
            m_ok();
        return true;
    }
    // The next entry in the focus chain that takes the focus (skipping buttons beside the
    // entries, which Tab still reaches).
    QWidget* next = widget->nextInFocusChain();
    while (next && next != widget) {
        const bool isEntry = std::any_of(m_entries.begin(), m_entries.end(),
                                         [next](const Entry& e) { return e.widget == next; });
        if (isEntry && takesFocus(next))
            break;
        next = next->nextInFocusChain();
    }
    if (next && next != widget)
        next->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace zolvar::widgets

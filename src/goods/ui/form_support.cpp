#include "goods/ui/form_support.h"

#include "widgets/form_window.h"
#include "widgets/message_box.h"

#include <QDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace zolvar::goods::ui {

using widgets::PictureEdit;

void notifyError(store::MessageSink& messages, const QString& text)
{
    store::Message m;
    m.text = text.toStdString();
    m.caption = "Ошибка";
    m.buttons = {store::Button::Ok};
    m.icon = store::Icon::Exclamation;
    messages.show(m);
}

FormFields::FormFields(QDialog* form, store::MessageSink& messages) : QObject(form), m_form(form), m_messages(messages) {}

PictureEdit* FormFields::field(const platform::RecordLayout& layout, std::string_view name, std::string_view picture,
                               int dittoId)
{
    const int i = layout.fieldIndex(name);
    auto* e = new PictureEdit(layout.fields[static_cast<std::size_t>(i)], picture, m_form);
    e->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    remember(e, dittoId);
    return e;
}

QLineEdit* FormFields::text(int maxLength, int dittoId)
{
    auto* e = new QLineEdit(m_form);
    e->setMaxLength(maxLength);
    remember(e, dittoId);
    return e;
}

ValueEdit* FormFields::value(std::string_view picture, int dittoId)
{
    auto* e = new ValueEdit(picture, m_form);
    remember(e, dittoId);
    return e;
}

void FormFields::remember(QWidget* widget, int dittoId)
{
    m_ids[widget] = dittoId;
    widget->installEventFilter(this);
}

bool FormFields::refuse(QWidget* entry)
{
    QString prompt;
    if (auto* layout = qobject_cast<QFormLayout*>(entry->parentWidget() ? entry->parentWidget()->layout() : nullptr)) {
        if (auto* label = qobject_cast<QLabel*>(layout->labelForField(entry)))
            prompt = label->text();
    }
    auto* edit = qobject_cast<QLineEdit*>(entry);
    notifyError(m_messages, QStringLiteral("Недопустимое значение%1: \"%2\"|Повторите ввод!")
                                       .arg(prompt.isEmpty() ? QString() : QStringLiteral(" в поле ") + prompt)
                                       .arg(edit ? edit->text() : QString()));
    entry->setFocus();
    if (edit)
        edit->selectAll();
    return false;
}

bool FormFields::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (widgets::isDittoKey(*key)) {
            const auto it = m_ids.find(watched);
            if (it != m_ids.end() && m_ditto)
                m_ditto(it->second);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(watched)
            && key->modifiers() == Qt::NoModifier) {
            // Enter accepts the entry and moves on, as in every form of the program.
            // (leaving the entry emits editingFinished, which accepts it)
            QWidget* next = static_cast<QWidget*>(watched)->nextInFocusChain();
            while (next && next != watched
                   && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()))
                next = next->nextInFocusChain();
            if (next)
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zolvar::goods::ui

/*
 * FormFields adds entry handling to a QDialog: it is a child of the form, creates the FormKeys
 * that handle Enter, OK and ditto, and keeps two maps keyed by widget, ditto ids and titles. Every
 * entry made by field, text or value goes through remember, which records its id and gives
 * FormKeys a check that refuses input that does not read. titlesFrom has to run after the rows are
 * laid out so refusals can name the field; until then an entry's title is empty.
 */
#include "goods/ui/form_support.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace zolvar::goods::ui {

using widgets::PictureEdit;

FormFields::FormFields(QDialog* form, store::MessageSink& messages)
    : QObject(form), m_form(form), m_messages(messages), m_keys(new widgets::FormKeys(form, {}))
{
    // Ditto is forwarded only for registered widgets, and only once a handler has been set with
    // onDitto.
    m_keys->onDitto([this](QWidget* w) {
        const auto it = m_ids.find(w);
        if (it != m_ids.end() && m_ditto)
            m_ditto(it->second);
    });
}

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
    // FormKeys calls this check for the entry; a false result means the input was refused and the
    // entry focused.
    m_keys->addEntry(widget, [this, widget] { return check(widget); });
}

void FormFields::titlesFrom(QFormLayout* layout)
{
    for (int row = 0; row < layout->rowCount(); ++row) {
        QLayoutItem* labelItem = layout->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* fieldItem = layout->itemAt(row, QFormLayout::FieldRole);
        auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
        if (!label || !fieldItem || !fieldItem->widget())
            continue;
        const QString title = widgets::fieldTitleOf(label->text());
        QWidget* w = fieldItem->widget();
        // An entry placed directly in the field column takes the row's title.
        if (m_ids.count(w))
            m_titles[w] = title;
        // A row of an entry with its buttons: the entry is named by the row's prompt.
        for (QObject* child : w->children())
            if (m_ids.count(child) && qobject_cast<QLineEdit*>(child))
                m_titles[child] = title;
    }
}

bool FormFields::check(QWidget* entry)
{
    // A read-only or disabled picture entry always passes; an editable one passes only when
    // readable() is true.
    if (auto* p = qobject_cast<PictureEdit*>(entry))
        return p->isReadOnly() || !p->isEnabled() || p->readable() ? true : refuse(entry);
    if (auto* v = qobject_cast<ValueEdit*>(entry))
        return v->value() ? true : refuse(entry);
    // Plain line edits are never refused.
    return true;
}

bool FormFields::refuse(QWidget* entry)
{
    const auto it = m_titles.find(entry);
    const QString title = it != m_titles.end() ? it->second : QString();
    QString takes;
    bool overflow = false;
    if (auto* p = qobject_cast<PictureEdit*>(entry)) {
        takes = p->takes();
        overflow = p->overflowed();
    } else if (auto* v = qobject_cast<ValueEdit*>(entry)) {
        takes = v->takes();
    }
    // An overflowed picture entry gets its own message instead of the general refusal.
    if (overflow)
        return widgets::refuseOverflow(m_messages, entry, title, takes);
    return widgets::refuse(m_messages, entry, title, takes);
}

} // namespace zolvar::goods::ui

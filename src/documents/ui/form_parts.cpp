/*
 * Helpers the document windows share: conversion from Windows-1251, captions and buttons, focus
 * after pick lists, a keypad event filter, and PRIVAT lookups. The lookups read into local
 * records, so only makeCurrentClient changes the table buffer. The ditto and restore helpers copy
 * raw record bytes, either by a field's offset and width or as a whole record.
 */
#include "documents/ui/form_parts.h"

#include "platform/codepage.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>

namespace zolvar::documents::ui {

using platform::isam::NoError;
namespace cp = platform::cp1251;

QString qs(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(cp1251)); }

QString captionOf(runtime::Request r)
{
    switch (r) {
    case runtime::Request::Insert: return QStringLiteral("Добавление новых данных");
    case runtime::Request::Delete: return QStringLiteral("Удаление данных");
    // Any request other than Insert or Delete gets the editing caption.
    default: return QStringLiteral("Редактирование данных");
    }
}

QPushButton* makeButton(QWidget* parent, const char* text, const char* tip, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setToolTip(QString::fromUtf8(tip));
    b->setObjectName(QString::fromUtf8(name));
    // Enter on a focused button presses it, as in every form.
    b->setAutoDefault(true);
    return b;
}

QPushButton* addListButton(widgets::ListWindow& list, const char* text, const char* tipText, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(text), &list);
    b->setToolTip(QString::fromUtf8(tipText));
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    list.addButton(b);
    return b;
}

void setButtonText(QPushButton* b, const char* text, const char* tipText)
{
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(tipText));
}

void focusAfterPick(QWidget* entry)
{
    // Focus is set now and again on the next turn of the event loop, because reactivating the form
    // after the pick list closes would otherwise return focus to the previous widget. The timer is
    // parented to entry, so it is dropped if the entry goes first.
    entry->setFocus();
    QTimer::singleShot(0, entry, [entry] {
        entry->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(entry))
            line->selectAll();
    });
}

KeypadPlus::KeypadPlus(QWidget& form, QPushButton* target) : QObject(&form), m_target(target)
{
    // The filter is installed on the form and on each child that exists now. Widgets added later
    // are not watched, so build this after the form's entries.
    form.installEventFilter(this);
    for (QWidget* w : form.findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool KeypadPlus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only the keypad plus is swallowed, and only while the target is enabled; the main-row
        // plus and all other keys pass on.
        if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier) && m_target->isEnabled()) {
            m_target->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::string clientName(store::DataStore& store, std::int16_t id)
{
    // Id 0 means no client and is not looked up.
    if (id == 0)
        return {};
    auto& t = store.open<store::PRIVAT>();
    store::PRIVAT r;
    t.file().clearRecord(&r);
    r.NAME_IDX = id;
    // Any lookup failure, not only a missing key, gives an empty name.
    if (t.file().get(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"), &r) != NoError)
        return {};
    return r.NAME.str();
}

std::optional<store::PRIVAT> clientByName(store::DataStore& store, std::string_view cp1251Name)
{
    auto& t = store.open<store::PRIVAT>();
    store::PRIVAT r;
    t.file().clearRecord(&r);
    r.NAME = cp1251Name;
    if (t.file().get(store::PRIVAT::layout().keyIndex("KEY_NAME"), &r) != NoError)
        return std::nullopt;
    return r;
}

std::optional<store::PRIVAT> currentClient(store::DataStore& store)
{
    auto& t = store.open<store::PRIVAT>();
    // An empty name in the buffer means no current client; otherwise the file's record is returned
    // in place of the buffer's copy.
    if (t.rec().NAME.empty())
        return std::nullopt;
    return clientByName(store, t.rec().NAME.view());
}

void makeCurrentClient(store::DataStore& store, std::int16_t id)
{
    auto& t = store.open<store::PRIVAT>();
    store::PRIVAT r;
    t.file().clearRecord(&r);
    r.NAME_IDX = id;
    // Id 0 or a failed lookup leaves the buffer as it was.
    if (id != 0 && t.file().get(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"), &r) == NoError)
        t.rec() = r;
}

widgets::ListColumn clientNameColumn(store::DataStore& store, QString title,
                                     std::function<std::int16_t(const void* record)> idOf,
                                     std::shared_ptr<std::map<std::int16_t, QString>> names)
{
    return {std::move(title), {}, "s30",
            [&store, idOf = std::move(idOf), names = std::move(names)](const void* rec) {
                const std::int16_t id = idOf(rec);
                auto it = names->find(id);
                if (it == names->end())
                    it = names->emplace(id, qs(clientName(store, id))).first;
                return it->second;
            },
            false};
}

QLabel* footerLabel(widgets::ListWindow& list, const char* name)
{
    auto* l = new QLabel(&list);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

QString periodText(std::int32_t begin, std::int32_t end)
{
    return QStringLiteral("%1 - %2")
        .arg(QString::fromStdString(runtime::formatPicture(begin, "d6.")),
             QString::fromStdString(runtime::formatPicture(end, "d6.")));
}

void addCaption(widgets::FormWindow& f, runtime::Request r)
{
    auto* caption = new QLabel(captionOf(r), &f);
    caption->setObjectName(QStringLiteral("caption"));
    f.addRow({}, caption);
}

bool copyDittoField(QWidget* focused, void* buffer, const void* last)
{
    auto* edit = qobject_cast<widgets::PictureEdit*>(focused);
    if (!edit)
        return false;
    // Read-only or disabled entries still return true: the key counts as handled, but nothing is
    // copied.
    if (edit->isReadOnly() || !edit->isEnabled())
        return true;
    const auto& fd = edit->field();
    // Only the focused field's bytes are copied, so both records must have the layout the field
    // descriptor was made for.
    std::memcpy(static_cast<char*>(buffer) + fd.offset, static_cast<const char*>(last) + fd.offset, fd.width);
    return true;
}

void restoreOpened(const widgets::FormWindow& f, store::TableBase& table)
{
    const auto& original = f.original();
    // If the saved original is not exactly one record long, nothing is copied.
    if (original.size() == table.layout().structSize)
        std::memcpy(table.buffer(), original.data(), original.size());
}

} // namespace zolvar::documents::ui

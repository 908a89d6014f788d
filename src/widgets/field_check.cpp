/*
 * Builds and shows the messages for a value that an entry field does not take. pictureTakes
 * describes what a picture accepts, and refusalText or refuseOverflow wrap that text in a message
 * that notifyError shows. Both refuse helpers put focus back on the entry and return false, so a
 * validator can return their result directly.
 */
#include "widgets/field_check.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace zolvar::widgets {

QString pictureTakes(const runtime::Picture& picture)
{
    using Kind = runtime::Picture::Kind;
    switch (picture.kind()) {
    case Kind::Number: {
        // The largest value that fits the width: the separator takes a place, and a negative
        // value's minus one more.
        const int decimals = picture.decimals();
        // The decimal separator takes a place only when there are decimals and the code has no v
        // or V.
        const bool separator = decimals > 0 && picture.code().find_first_of("vV") == std::string::npos;
        // For example, width 8 with 2 decimals and a separator leaves 5 whole digits, so the text
        // reads "от 0 до 99999" plus the separator and 99. A signed picture gives one digit fewer
        // to the negative bound, for the minus.
        const int whole = std::max(1, picture.width() - (separator ? 1 : 0) - decimals);
        auto largest = [&](int digits) {
            // At least one 9 is kept even when the width leaves no whole digits.
            QString t(std::max(1, digits), QLatin1Char('9'));
            if (decimals > 0)
                t += QLatin1Char(picture.decimalSeparator()) + QString(decimals, QLatin1Char('9'));
            return t;
        };
        return picture.hasSign() ? QStringLiteral("число от -%1 до %2").arg(largest(whole - 1), largest(whole))
                                 : QStringLiteral("число от 0 до %1").arg(largest(whole));
    }
    case Kind::Date: return QStringLiteral("существующую дату в виде дд.мм.гггг");
    case Kind::Time: return QStringLiteral("время в виде чч:мм");
    case Kind::String: break;
    }
    return QStringLiteral("текст до %1 знаков").arg(picture.width());
}

QString refusalText(const QString& fieldTitle, const QString& typed, const QString& takes)
{
    return QStringLiteral("Поле «%1» не принимает «%2».|Введите %3.").arg(fieldTitle, typed.trimmed(), takes);
}

void notifyError(store::MessageSink& messages, const QString& text)
{
    store::Message m;
    m.text = text.toStdString();
    m.caption = "Ошибка";
    m.buttons = {store::Button::Ok};
    m.icon = store::Icon::Exclamation;
    messages.show(m);
}

bool refuse(store::MessageSink& messages, QWidget* entry, const QString& fieldTitle, const QString& takes)
{
    auto* edit = qobject_cast<QLineEdit*>(entry);
    // For an entry that is not a line edit, the typed text in the message is empty.
    notifyError(messages, refusalText(fieldTitle, edit ? edit->text() : QString(), takes));
    entry->setFocus();
    if (edit)
        edit->selectAll();
    return false;
}

bool refuseOverflow(store::MessageSink& messages, QWidget* entry, const QString& fieldTitle, const QString& takes)
{
    notifyError(messages, QStringLiteral("Рассчитанное значение поля «%1» не помещается в поле.|Поле принимает %2.")
                              .arg(fieldTitle, takes));
    entry->setFocus();
    return false;
}

// For example, "&Сумма :" becomes "Сумма". The ampersand is removed, then the colon, and the text
// is trimmed on both sides of that.
QString fieldTitleOf(const QString& prompt)
{
    QString t = prompt;
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    if (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

} // namespace zolvar::widgets

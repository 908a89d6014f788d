/*
 * A right-aligned line edit that shows a number through its picture and reads typed text back
 * through the read picture when one is set, else through the same picture.
 */
#include "widgets/value_edit.h"

#include "platform/codepage.h"
#include "widgets/field_check.h"
#include "widgets/keypad_decimal.h"

#include <QFocusEvent>
#include <cmath>

namespace zolvar::widgets {

ValueEdit::ValueEdit(std::string_view picture, QWidget* parent) : QLineEdit(parent), m_picture(picture)
{
    setProperty(kPictureProperty, QString::fromStdString(m_picture.code()));
    setAlignment(Qt::AlignRight);
}

void ValueEdit::setValue(double value)
{
    setText(QString::fromStdString(m_picture.format(value)).trimmed());
    setCursorPosition(0);
}

std::optional<double> ValueEdit::value() const
{
    // The text is converted from UTF-8 to Windows-1251 before parsing; a parse failure, an
    // infinite result or a NaN gives nullopt.
    const auto v = (m_read ? *m_read : m_picture).parse(platform::cp1251::fromUtf8(text().toStdString()));
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

QString ValueEdit::takes() const
{
    return pictureTakes(m_read ? *m_read : m_picture);
}

void ValueEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason && !isReadOnly())
        selectAll();
}

} // namespace zolvar::widgets

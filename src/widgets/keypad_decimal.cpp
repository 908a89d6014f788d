#include "widgets/keypad_decimal.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>

namespace zolvar::widgets {

QChar keypadDecimalChar(const QString& picture)
{
    return picture.indexOf(QLatin1Char('`'), 1) >= 0 ? QLatin1Char(',') : QLatin1Char('.');
}

QString keyboardLayoutName()
{
    const QLocale locale = QGuiApplication::inputMethod() ? QGuiApplication::inputMethod()->locale() : QLocale();
    return locale.language() == QLocale::Russian ? QStringLiteral("00000419") : QStringLiteral("00000409");
}

bool KeypadDecimalFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::KeypadModifier))
        return false;
    if (key->key() != Qt::Key_Period && key->key() != Qt::Key_Comma)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;

    QChar c = QLatin1Char('.');
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) {
        // The line edit inside a spin box carries no picture; its spin box does.
        c = keypadDecimalChar(spin->property(kPictureProperty).toString());
    } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) {
        c = keypadDecimalChar(widget->property(kPictureProperty).toString());
    }
    // With the Russian layout a comma is the shifted key that carries "/" on the US layout;
    // whichever way the layout would produce it, the entry receives the same character, so
    // both cases type it directly here.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    QKeyEvent typed(event->type(), c == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period, mods, QString(c),
                    key->isAutoRepeat(), static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(widget, &typed);
    return true;
}

void installKeypadDecimalFilter(QApplication& app)
{
    if (app.findChild<KeypadDecimalFilter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new KeypadDecimalFilter(&app));
}

} // namespace zolvar::widgets

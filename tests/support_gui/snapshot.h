#pragma once

// Pictures of the windows as the tests drive them, for the project's documentation: with
// ZOLVAR_SCREENSHOTS set to a folder, snapshot() saves the window of a widget there as
// NAME.png; otherwise it does nothing. scripts/screenshots.sh runs the window tests so and
// copies the pictures into docs/screenshots.

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace zolvar::test {

inline void snapshot(QWidget* w, const char* name)
{
    const QByteArray dir = qgetenv("ZOLVAR_SCREENSHOTS");
    if (dir.isEmpty() || !w)
        return;
    QWidget* top = w->window();
    top->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace zolvar::test

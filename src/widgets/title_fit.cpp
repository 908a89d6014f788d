/*
 * Widens each top-level dialog that has a title, on its first show, to the width that title needs
 * in the window frame, capped at the screen's available width; one application-wide event filter
 * does the work, and installTitleFit adds it only once.
 */
#include "widgets/title_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace zolvar::widgets {

int titleWidth(const QWidget& window)
{
    // The frame's title font is the window system's; the application font is a close measure.
    const QFontMetrics fm(QApplication::font());
    // The title bar height stands for the width of the icon and of each frame button; e.g. a
    // 200-pixel title with a 20-pixel bar needs 200 + 80 + 40 = 320 pixels.
    const int icon = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // Icon, close / maximise / minimise buttons and the frame's margins.
    return fm.horizontalAdvance(window.windowTitle()) + 4 * icon + 40;
}

bool TitleFitFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && !dialog->windowTitle().isEmpty()
            && !dialog->property("zolvarTitleFitted").toBool()) {
            // Marked before measuring, so later shows skip the dialog and keep any width the user
            // has set.
            dialog->setProperty("zolvarTitleFitted", true);
            int wanted = titleWidth(*dialog);
            if (const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
                wanted = std::min(wanted, screen->availableGeometry().width());
            if (dialog->width() < wanted && dialog->maximumWidth() >= wanted)
                dialog->resize(wanted, dialog->height());
        }
    }
    return QObject::eventFilter(watched, event);
}

void installTitleFit(QApplication& app)
{
    if (app.findChild<TitleFitFilter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new TitleFitFilter(&app));
}

} // namespace zolvar::widgets

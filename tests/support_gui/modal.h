#pragma once

// Answering modal windows in window tests: the code under test opens a window with its own
// event loop, so the test registers what to do with it before the click that opens it.

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zolvar::test {

/** Run `action` on the modal window named `name` as soon as it is up (polled from the event
 *  loop of whichever window is running then). Register before the click that opens it. */
inline void onModal(const QString& name, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

} // namespace zolvar::test

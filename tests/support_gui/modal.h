#pragma once

// Answering modal windows in window tests: the code under test opens a window with its own
// event loop, so the test registers what to do with it before the click that opens it.

#include <QApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace zolvar::test {

/** Run `action` on the modal window named `name` as soon as it is up (polled from the event
 *  loop of whichever window is running then). Register before the click that opens it. A
 *  window that has not come within the deadline is a failure of the test that waited for it,
 *  and the poller ends then: it must not answer a window of a later test. */
inline void onModal(const QString& name, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QDeadlineTimer deadline(30000);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action, deadline] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name || !w->isVisible()) {
            if (deadline.hasExpired()) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the modal window " << name.toStdString() << " never came";
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

} // namespace zolvar::test

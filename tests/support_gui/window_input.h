#pragma once

// Driving a window by keyboard in window tests: typing any text, making a window active so its
// keys and entry rules work, Enter through a form, finding an entry by its field.

#include "widgets/picture_edit.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include <string_view>

#include <gtest/gtest.h>

namespace zolvar::test {

/** Type text as key presses (QTest::keyClicks knows only ASCII). */
inline void typeKeys(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &up);
    }
}

/** Keyboard input needs the window active (the offscreen platform does not activate a modal
 *  window by itself, nor a form again after a pick list over it closed). */
inline void activate(QWidget* w)
{
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

/** Close a dialog the test is done with, if it is still open. */
inline void closeIfOpen(QWidget* w)
{
    if (w->isVisible())
        static_cast<QDialog*>(w)->done(QDialog::Rejected);
}

/** Enter from the focused entry until the form closes (Enter in the last entry is OK); a form
 *  still open after that fails the test and is closed, never left hanging. */
inline void enterThrough(QWidget* f)
{
    for (int i = 0; i < 20 && f->isVisible(); ++i)
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Return);
    EXPECT_FALSE(f->isVisible());
    closeIfOpen(f);
}

/** The entry of a form bound to `field` ("PRI:NAME"), or null. */
inline widgets::PictureEdit* entry(QWidget* form, std::string_view field)
{
    for (auto* e : form->findChildren<widgets::PictureEdit*>())
        if (e->field().name == field)
            return e;
    return nullptr;
}

} // namespace zolvar::test

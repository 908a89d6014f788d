#pragma once

// Message boxes: the standard messages of the store shown as real message boxes, and a plain
// error box for free texts.

#include "store/messages.h"

#include <QString>

class QWidget;

namespace zolvar::widgets {

/** Shows each standard message as a modal message box with its caption, icon, buttons and
 *  default button; "|" in the text starts a new line. Returns the button pressed; closing
 *  the box with Esc or the window's cross counts as Cancel, else No, else the default. */
class MessageBoxSink : public store::MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : m_parent(parent) {}
    store::Button show(const store::Message& message) override;
    void setParent(QWidget* parent) { m_parent = parent; }

private:
    QWidget* m_parent;
};

/** "|" to line breaks. */
QString messageText(const QString& text);

/** A free-text error: caption "Ошибка", the exclamation icon, OK. Texts are UTF-8. */
void showError(QWidget* parent, const QString& text);

} // namespace zolvar::widgets

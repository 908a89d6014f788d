/*
 * Turns store messages into modal QMessageBox dialogs and maps the clicked Qt button back to the
 * store's button value. show() builds the box, records each added Qt button against its
 * store::Button in a map, picks the Esc button, runs the box and looks the clicked button up in
 * that map. showError() is a fixed one-button box. Both pass their text through messageText() so
 * that "|" becomes a line break.
 */
#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace zolvar::widgets {

namespace {

QMessageBox::StandardButton toQt(store::Button b)
{
    switch (b) {
    case store::Button::Ok: return QMessageBox::Ok;
    case store::Button::Cancel: return QMessageBox::Cancel;
    case store::Button::Yes: return QMessageBox::Yes;
    case store::Button::No: return QMessageBox::No;
    case store::Button::Retry: return QMessageBox::Retry;
    }
    // Reached only for a value outside the listed enumerators, which then becomes an OK button.
    return QMessageBox::Ok;
}

} // namespace

QString messageText(const QString& text)
{
    QString t = text;
    // Each "|" becomes one line break, so "Нет файла a.txt|код 2" shows on two lines.
    t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return t;
}

store::Button MessageBoxSink::show(const store::Message& message)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(QString::fromStdString(message.caption));
    box.setText(messageText(QString::fromStdString(message.text)));
    box.setIcon(message.icon == store::Icon::Exclamation ? QMessageBox::Warning : QMessageBox::Information);
    std::map<QAbstractButton*, store::Button> answers;
    for (store::Button b : message.buttons) {
        QAbstractButton* qb = box.addButton(toQt(b));
        answers[qb] = b;
        if (b == message.defaultButton)
            box.setDefaultButton(static_cast<QPushButton*>(qb));
    }
    // A message with no buttons still gets an OK, so the box can be closed.
    if (message.buttons.empty())
        answers[box.addButton(QMessageBox::Ok)] = store::Button::Ok;
    // Esc: the Cancel button when there is one, else No, else the default (an OK-only box).
    store::Button escape = message.defaultButton;
    for (store::Button b : {store::Button::Cancel, store::Button::No}) {
        bool has = false;
        for (store::Button x : message.buttons)
            has = has || x == b;
        if (has) {
            escape = b;
            break;
        }
    }
    for (auto& [qb, b] : answers)
        if (b == escape)
            box.setEscapeButton(qb);
    box.exec();
    // clickedButton() is null, or not in the map, when the box was closed without one of the added
    // buttons; the Esc choice is returned then.
    const auto it = answers.find(box.clickedButton());
    return it == answers.end() ? escape : it->second;
}

void showError(QWidget* parent, const QString& text)
{
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Ошибка"));
    box.setText(messageText(text));
    box.setIcon(QMessageBox::Warning);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

} // namespace zolvar::widgets

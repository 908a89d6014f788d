#pragma once

// Refusing bad input where it is typed. An entry that does not hold a value of its picture
// (a number that does not parse or is too wide, an impossible date) is named to the user
// with what it takes; the cursor stays in it and what was typed stays as typed, so the user
// corrects it instead of typing it again.

#include "runtime/picture.h"
#include "store/messages.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace zolvar::widgets {

/** What an entry with this picture takes, for messages: "число до 99999999.99", "дату в виде
 *  дд.мм.гггг", "время в виде чч:мм". */
QString pictureTakes(const runtime::Picture& picture);

/** The message naming a field, what was typed and what the field takes:
 *  "Поле «Цена закупочная» не принимает «abc».|Введите число до 99999999.99." */
QString refusalText(const QString& fieldTitle, const QString& typed, const QString& takes);

/** A free-text error through the store's message sink: caption "Ошибка", OK, the
 *  exclamation icon; "|" starts a new line. (A message box in the program, a recording in
 *  tests.) */
void notifyError(store::MessageSink& messages, const QString& text);

/** Shows refusalText for `entry` and puts the cursor back in it with the text selected (the
 *  text itself is left as typed). Always false, for `return refuse(...)`. */
bool refuse(store::MessageSink& messages, QWidget* entry, const QString& fieldTitle, const QString& takes);

/** For a value the program computed that is too wide for its field's picture (the entry
 *  shows "####"): names the field, not the "####", and focuses it. Always false. */
bool refuseOverflow(store::MessageSink& messages, QWidget* entry, const QString& fieldTitle, const QString& takes);

/** A prompt as a field's name in messages: "&Цена закупочная:" → "Цена закупочная". */
QString fieldTitleOf(const QString& prompt);

} // namespace zolvar::widgets

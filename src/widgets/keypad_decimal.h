#pragma once

// The numeric keypad's decimal key types the decimal separator the focused entry expects:
// a comma in an entry whose picture is a decimal-comma picture, a point everywhere else,
// whatever the keyboard layout would have typed. An entry tells its picture through the
// widget property kPictureProperty (PictureEdit sets it; any entry or spin box may).

#include <QObject>
#include <QString>

class QApplication;

namespace zolvar::widgets {

inline constexpr const char* kPictureProperty = "zolvarPicture";

/** The character for a picture code: "," when the code holds "`" from its second character
 *  on ("@n-_15`2"), else ".". */
QChar keypadDecimalChar(const QString& picture);

/** The keyboard layout name in the Windows form: "00000419" for a Russian layout, else
 *  "00000409". */
QString keyboardLayoutName();

/** The application-wide filter; install it once on the application object. */
class KeypadDecimalFilter : public QObject {
    Q_OBJECT
public:
    explicit KeypadDecimalFilter(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/** Installs one KeypadDecimalFilter on the application (a second call does nothing). */
void installKeypadDecimalFilter(QApplication& app);

} // namespace zolvar::widgets

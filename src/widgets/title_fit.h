#pragma once

// Window titles are shown whole: a dialog narrower than its title (a small form called
// "Введи или выбери из списка") is widened when it is first shown, so the window frame does
// not cut the title to "Введи и… списка".

#include <QObject>

class QApplication;
class QWidget;

namespace zolvar::widgets {

/** The width a window needs for its whole title in the frame: the text, the window icon and
 *  the frame's buttons. */
int titleWidth(const QWidget& window);

/** The application-wide filter that widens dialogs for their titles. */
class TitleFitFilter : public QObject {
    Q_OBJECT
public:
    explicit TitleFitFilter(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/** Installs one TitleFitFilter on the application (a second call does nothing). */
void installTitleFit(QApplication& app);

} // namespace zolvar::widgets

#pragma once

// The progress window of a batch pass: a few records per timer tick, the percentage, a
// record counter and a cancel button. The pass itself lives in the core (runtime/batch_pass.h).

#include "runtime/batch_pass.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zolvar::widgets {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    /** `recordsPerTick` records are handled on every timer tick (the event loop runs between
     *  ticks, so the window repaints and Cancel is seen). */
    ProgressWindow(runtime::BatchPass& pass, int recordsPerTick, QWidget* parent = nullptr);

    /** The texts: title, the text above the bar, the percentage prefix ("Выполнено " + N +
     *  "%") and the counter prefix ("Обработано записей " + N). */
    void setTexts(const QString& title, const QString& text,
                  const QString& percentPrefix = QStringLiteral("Выполнено "),
                  const QString& counterPrefix = QStringLiteral("Обработано записей "));

    /** The counter line made by the caller instead of the prefix and the record count (a
     *  report shows its page as well: "Страница 3, обработано записей 1200"). */
    void setCounterText(std::function<QString()> text);

    /** A text shown in place of the text above the bar once the pass has run out (for example
     *  "Обработка завершена"); the window then stays a moment so it can be read, and closes by
     *  itself. Empty (the default): the window closes at once. */
    void setFinishedText(const QString& text, int showMilliseconds = 700);

    /** Run the pass to its end with the window shown: Completed when it ran out (accepted),
     *  Cancelled when the user stopped it (rejected). */
    int exec() override;

    bool cancelled() const { return m_cancelled; }
    const runtime::BatchProgress& progress() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void reject() override;

private:
    void tick();
    void showProgress();

    runtime::BatchPass& m_pass;
    int m_perTick;
    QLabel* m_text;
    QLabel* m_percent;
    QLabel* m_counter;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QTimer* m_timer;
    QString m_percentPrefix = QStringLiteral("Выполнено ");
    QString m_counterPrefix = QStringLiteral("Обработано записей ");
    runtime::BatchProgress m_progress;
    bool m_cancelled = false;
    std::function<QString()> m_counterText;
    QString m_finishedText;
    int m_finishedShowMs = 0;
};

} // namespace zolvar::widgets

/*
 * A modal dialog that drives a runtime::BatchPass from a zero-interval timer. Each timeout asks
 * the pass for up to m_perTick records and refreshes the labels and bar from the returned
 * progress. exec() starts the timer before entering the dialog's event loop. The dialog ends by
 * accept() once the pass reports done, or by reject() from Cancel or Esc, which cancels a pass
 * that is not yet done.
 */
#include "widgets/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zolvar::widgets {

ProgressWindow::ProgressWindow(runtime::BatchPass& pass, int recordsPerTick, QWidget* parent)
    : QDialog(parent),
      m_pass(pass),
      m_perTick(recordsPerTick < 1 ? 1 : recordsPerTick),
      m_text(new QLabel(this)),
      m_percent(new QLabel(this)),
      m_counter(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("&Отменить"), this)),
      m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Выполнение..."));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_percent);
    layout->addWidget(m_bar);
    layout->addWidget(m_counter);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
    // An interval of 0 fires whenever the event loop has no other events waiting, so painting and
    // clicks are handled between steps.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &ProgressWindow::tick);
    showProgress();
}

void ProgressWindow::setTexts(const QString& title, const QString& text, const QString& percentPrefix,
                              const QString& counterPrefix)
{
    setWindowTitle(title);
    m_text->setText(text);
    m_percentPrefix = percentPrefix;
    m_counterPrefix = counterPrefix;
    showProgress();
}

void ProgressWindow::setCounterText(std::function<QString()> text)
{
    m_counterText = std::move(text);
    showProgress();
}

void ProgressWindow::setFinishedText(const QString& text, int showMilliseconds)
{
    m_finishedText = text;
    m_finishedShowMs = showMilliseconds;
}

int ProgressWindow::exec()
{
    m_timer->start();
    return QDialog::exec();
}

void ProgressWindow::tick()
{
    m_progress = m_pass.step(m_perTick);
    showProgress();
    if (m_progress.done) {
        m_timer->stop();
        if (m_finishedText.isEmpty()) {
            accept();
            return;
        }
        m_text->setText(m_finishedText);
        // While the finished text shows, Cancel is disabled, and the single-shot accept closes the
        // window after the delay.
        m_cancel->setEnabled(false);
        QTimer::singleShot(m_finishedShowMs, this, &QDialog::accept);
    }
}

void ProgressWindow::showProgress()
{
    m_percent->setText(m_percentPrefix + QString::number(m_progress.percent()) + QLatin1Char('%'));
    m_bar->setValue(m_progress.percent());
    // A counter callback, when set, replaces the prefix and record count.
    m_counter->setText(m_counterText ? m_counterText() : m_counterPrefix + QString::number(m_progress.processed));
}

void ProgressWindow::reject()
{
    m_timer->stop();
    // A pass that has already run out is not cancelled, so closing the window during the finished
    // text leaves cancelled() false.
    if (!m_progress.done) {
        m_cancelled = true;
        m_pass.cancel();
    }
    QDialog::reject();
}

} // namespace zolvar::widgets

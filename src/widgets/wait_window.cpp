#include "widgets/wait_window.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

namespace zolvar::widgets {

WaitWindow::WaitWindow() = default;
WaitWindow::~WaitWindow() = default;

void WaitWindow::begin(const std::string& title, const std::string& text, const std::string& name, int widthDu)
{
    m_window = std::make_unique<QDialog>();
    m_window->setObjectName(QStringLiteral("WaitWindow"));
    m_window->setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(new QLabel(QString::fromStdString(text), m_window.get()));
    layout->addWidget(new QLabel(QString::fromStdString(name), m_window.get()));
    // A dialog unit is a quarter of the average character width.
    m_window->setMinimumWidth(widthDu * m_window->fontMetrics().averageCharWidth() / 4);
    m_window->show();
    m_window->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Let the window system map the window and every window repaint what was covered, then
    // draw the texts at once. The wait for the mapping is bounded: a window system that never
    // reports it must not hold up the work.
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    } while (m_window->windowHandle() && !m_window->windowHandle()->isExposed() && waited.elapsed() < 1000);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_window->repaint();
}

void WaitWindow::end()
{
    if (!m_window)
        return;
    m_window.reset();
    QApplication::restoreOverrideCursor();
    // The screen under the window is repainted before any further blocking work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitWindow::waitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace zolvar::widgets

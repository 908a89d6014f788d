#include "app/ui/program.h"

#include "app/main_frame.h"
#include "app/startup.h"
#include "app/ui/main_window.h"
#include "app/ui/start_window.h"
#include "platform/process.h"
#include "store/data_store.h"
#include "widgets/keypad_decimal.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace zolvar::app::ui {

namespace {

// The wait window of long key rebuilds and the wait cursor of locked files.
class WindowWaitNotice : public store::WaitNotice {
public:
    void begin(const std::string& title, const std::string& text, const std::string& name, int) override
    {
        m_window = std::make_unique<QDialog>();
        m_window->setWindowTitle(QString::fromStdString(title));
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(new QLabel(QString::fromStdString(text), m_window.get()));
        layout->addWidget(new QLabel(QString::fromStdString(name), m_window.get()));
        m_window->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents();
    }
    void end() override
    {
        m_window.reset();
        QApplication::restoreOverrideCursor();
    }
    void waitCursor(bool on) override
    {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

private:
    std::unique_ptr<QDialog> m_window;
};

} // namespace

int runProgram(QApplication& app, const std::filesystem::path& workDir, const std::vector<MainWindowPart>& parts)
{
    widgets::installKeypadDecimalFilter(app);
    widgets::MessageBoxSink messages;
    WindowWaitNotice wait;
    store::DataStore store(workDir, messages, wait);
    WorkingContext ctx;

    Startup startup(store, ctx);
    {
        StartWindow start;
        const int code = startup.run(start);
        if (code != ExitNormal)
            return code;
    }

    MainFrame frame(store, ctx);
    try {
        frame.initialise();
        const auto programDirs = platform::helperDirectories(QCoreApplication::applicationDirPath().toStdString());
        MainWindow window(frame, messages, programDirs, parts);
        messages.setParent(&window);
        window.show();
        // Closing the main window ends the run, whatever other window is still around.
        app.setQuitOnLastWindowClosed(false);
        struct Quit : QObject {
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Close)
                    QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
                return false;
            }
        } quitOnClose;
        window.installEventFilter(&quitOnClose);
        const int rc = app.exec();
        messages.setParent(nullptr);
        return rc;
    } catch (const store::StopProgram&) {
        return ExitStopped;
    }
}

} // namespace zolvar::app::ui

/*
 * Runs the program in two stages over one data store, message sink, wait window and working
 * context, all of which outlive both windows. The start-up drives a start window first and its
 * code is returned unless it is ExitNormal. Then the frame is initialised and the main window runs
 * in the application's event loop, which quits when that window gets a close event. A StopProgram
 * thrown while the frame initialises or the window runs gives ExitStopped.
 */
#include "app/ui/program.h"

#include "app/main_frame.h"
#include "app/startup.h"
#include "app/ui/main_window.h"
#include "app/ui/start_window.h"
#include "platform/process.h"
#include "store/data_store.h"
#include "widgets/keypad_decimal.h"
#include "widgets/message_box.h"
#include "widgets/title_fit.h"
#include "widgets/wait_window.h"

#include <QApplication>

namespace zolvar::app::ui {

int runProgram(QApplication& app, const std::filesystem::path& workDir, const std::vector<MainWindowPart>& parts)
{
    widgets::installKeypadDecimalFilter(app);
    widgets::installTitleFit(app);
    widgets::MessageBoxSink messages;
    widgets::WaitWindow wait;
    store::DataStore store(workDir, messages, wait);
    WorkingContext ctx;

    Startup startup(store, ctx);
    {
        // The start window lives only in this block, so it is destroyed before the frame and main
        // window are built.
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
        // The sink is given the window as parent for the run and is detached again after exec,
        // before the window is destroyed.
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

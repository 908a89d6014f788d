#pragma once

// The main window: the menu and toolbar that open everything else, the working context
// controls, the sibling programs, the backup and the end of the program. Its data side is
// MainFrame. Its menu is declared here whole; each subsystem implements its own commands in
// the window's command registry (a MainWindowPart, handed in by the program), and commands of
// subsystems that are not there yet stay present and disabled.

#include "app/main_frame.h"
#include "widgets/action_registry.h"

#include <QMainWindow>
#include <QPrinter>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace zolvar::app::ui {

/**
 * A subsystem's part of the main window: it implements the commands it owns in `commands`
 * (by id, see the .cpp). It gets the window (parent of whatever it keeps for the run), the
 * data store, the working context every subsystem shares, and the directories searched for
 * the programs it starts. After each of its commands the window shows the context again.
 */
using MainWindowPart = std::function<void(widgets::ActionRegistry& commands, QWidget& window, store::DataStore& store,
                                          WorkingContext& context,
                                          const std::vector<std::filesystem::path>& programDirs)>;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /**
     * The main window over an initialised frame. programDirs are searched before PATH for the
     * programs the window starts (the archiver stand-in, the sibling programs). Each part
     * implements its subsystem's commands.
     */
    MainWindow(MainFrame& frame, store::MessageSink& messages, std::vector<std::filesystem::path> programDirs,
               const std::vector<MainWindowPart>& parts = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    /** A menu command by its key ("sales", "firm", "backup", ... see the .cpp); null if none. */
    QAction* command(const QString& key) const;
    /** The toolbar button of a command, or null when it has none. */
    QAction* toolbarButton(const QString& key) const;
    /** A working-context control by key: "account", "balances", "date", "calendar", "group",
     *  "xpos", "ypos", "width", "height", "nds", "device", "normal". */
    QWidget* control(const QString& key) const;

    /** Show the context values again (after a window that may have changed them closed). */
    void showContext();

    /** The printer chosen with "Принтер", for whoever prints. */
    QPrinter& printer() { return m_printer; }

    /** True once the backup has ended the program: nothing more is saved on close. */
    bool endedByBackup() const { return m_backupEnded; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildCommands();
    void buildToolbar();
    void buildContext();
    void applyAccess();
    /** The money commands follow the current account: hidden / disabled while there is none. */
    void applyAccount();
    void startProgram(const std::string& commandLine);
    void openFirm();
    void choosePrinter();
    void backup();
    void newYear();
    void about();
    void news();
    void pickDate();
    void dateEntered();
    void geometryEntered();
    void deviceEntered();
    void setNormal();
    /** Run a command; a stopping message of the file access layer inside it ends the program
     *  (exit code 3) without writing anything more. */
    template <class F>
    void guarded(F&& command);
    void stopProgram();
    /** An error box (caption "Ошибка") through the message sink; text UTF-8. */
    void error(const std::string& text);

    MainFrame& m_frame;
    WorkingContext& m_ctx;
    store::MessageSink& m_messages;
    bool m_refusingDate = false;
    std::vector<std::filesystem::path> m_programDirs;
    widgets::ActionRegistry m_commands;
    std::map<QString, QAction*> m_toolbar;
    std::map<QString, QWidget*> m_controls;
    QLabel* m_accountName = nullptr;
    QLabel* m_groupName = nullptr;
    QLineEdit* m_date = nullptr;
    QSpinBox* m_geometry[4] = {};
    QDoubleSpinBox* m_nds = nullptr;
    QLineEdit* m_device = nullptr;
    QPrinter m_printer;
    std::optional<store::FIRMA> m_lastSavedFirm;
    bool m_backupEnded = false;
    bool m_closed = false;
    bool m_stopped = false;
};

} // namespace zolvar::app::ui

#pragma once

// Start-up and login: everything from the program's start to the moment the main window is
// ready, without a window of its own. The start window is reached through StartPrompt, so the
// same steps run under the real window and under a test's script of answers.

#include "app/working_context.h"
#include "store/data_store.h"

#include <string>

namespace zolvar::app {

/** How the program ends when start-up does not log in (the process exit code). */
enum ExitCode : int {
    ExitNormal = 0,        ///< the main window was closed
    ExitByUser = 1,        ///< "Выход" or the start window closed
    ExitNoLogin = 2,       ///< wrong password, or no firm record to take the passwords from
    ExitStopped = 3,       ///< a stopping message of the file access layer
    ExitSettingsReadOnly = 7, ///< the settings file cannot be written
};

/** What the start window shows. Texts are Windows-1251 unless named UTF-8. */
struct StartView {
    std::string titleUtf8;   ///< product title + " [V" + version + "]"
    bool passwordVisible = false;
    std::string dataPath;
    int year = 0;
    bool otherTemplates = false;
};

/** What the user did in the start window, with the entries as they stand at that moment. */
struct StartAnswer {
    enum class Kind { Continue, Reindex, DataPathEntered, Exit };
    Kind kind = Kind::Exit;
    std::string password; ///< Windows-1251
    std::string dataPath; ///< Windows-1251, as typed
    int year = 0;
    bool otherTemplates = false;
};

/** The start window as start-up sees it. */
class StartPrompt {
public:
    virtual ~StartPrompt() = default;
    /** Show the window (or bring it up to date with view) and wait for the next action. */
    virtual StartAnswer next(const StartView& view) = 0;
    /** Start-up is done with the window (logged in, or the program ends). */
    virtual void close() {}
};

class Startup {
public:
    /** Start-up over a store whose working directory is the program's; ctx receives the
     *  working context. today is injectable for tests (0 = the real today). */
    Startup(store::DataStore& store, WorkingContext& ctx, std::int32_t today = 0);

    /**
     * Runs the start-up up to a login: the older-installation question, the settings, the
     * start window with its firm record check and write test, the login, the "FileNames"
     * section, the template set and the environment file. Returns ExitNormal when logged in
     * (ctx.access and ctx.year set), else the exit code the program ends with. A stopping
     * message of the file access layer is caught here and gives ExitStopped.
     */
    int run(StartPrompt& prompt);

    // ---- the single steps, for the callers that need one of them --------------------------

    /** True when the working year's data directory has no nkassa.dat but "\Tavker\data" +
     *  year holds vinap.dat, decrase.dat and incrase.dat. */
    bool olderInstallationFound() const;
    /** The question about the older installation (UTF-8, "|" = new line). */
    static std::string olderInstallationQuestion();

    /** The data path check: a path "X:\..." on a drive that does not exist, is removable, a
     *  CD-ROM or of unknown type is refused with a message, cleared and stored cleared.
     *  True when the path is kept. */
    bool checkDataPath();

    /** The settings-file write test. */
    bool settingsWritable();

    /** Copy zolvar0.env or zolvar1.env (by the other-templates flag) over zolvar.env and set
     *  the template set. A missing source file is no error. */
    void chooseTemplateSet();

private:
    int startWindow(StartPrompt& prompt);
    void acceptDataPath(std::string path);
    void applyYear(int year);

    store::DataStore& m_store;
    WorkingContext& m_ctx;
    std::int32_t m_today;
    std::string m_chiefPassword;
    std::string m_storekeeperPassword;
};

} // namespace zolvar::app

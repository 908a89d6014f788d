#pragma once

// The whole run of the window program: start-up with the start window, the main window, and
// the exit code the program ends with.

#include "app/ui/main_window.h"

#include <filesystem>
#include <vector>

class QApplication;

namespace zolvar::app::ui {

/**
 * Run the program in a working directory: the start window until a login, then the main
 * window until it closes. Returns the process exit code: 0 after the main window closed,
 * otherwise the start-up's code (1 "Выход", 2 no login, 7 settings file not writable) or 3
 * when a stopping message of the file access layer ended the program. `parts` are the
 * subsystems' parts of the main window.
 */
int runProgram(QApplication& app, const std::filesystem::path& workDir, const std::vector<MainWindowPart>& parts);

} // namespace zolvar::app::ui

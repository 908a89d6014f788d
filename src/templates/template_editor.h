#pragma once

// Opening a template in the text editor. The program composes the Windows command line
// "notepad.exe TEMPLATE\factou01.txt"; the platform's program start maps "notepad" to the
// stand-in scripts/notepad, which opens the file in the host's editor.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::templates {

/** Longest command line the editor is started with. */
inline constexpr std::size_t kEditorCommandLimit = 60;

/** "notepad.exe " + dir + "\" + kind + the number in two digits + ".txt". */
std::string editorCommandLine(std::string_view dir, std::string_view kind, int number);

/** What the start of the editor did: code 0 started; otherwise the code and the reason. */
struct EditorStart {
    int code = 0;
    std::string error; ///< UTF-8
};

/**
 * EditTemplate: start the editor on template `number` of file kind `kind` (for the money type
 * "kassa" the first existing file of "kassai", "kassao", "kassal") of the store's template
 * set, without waiting for it. A failure is shown as "Ошибка номер " + the code ("n-02") + " "
 * + the reason, titled "Ошибка редактора": code 2 when there is no such template file or no
 * editor program, 1 when the program would not start, 3 when the command line would be
 * longer than 60 characters (a cut line would open another file). `programDirs` are searched
 * for the editor before PATH (platform::helperDirectories of the program).
 */
EditorStart EditTemplate(store::DataStore& store, std::string_view kind, int number,
                         const std::vector<std::filesystem::path>& programDirs);

} // namespace zolvar::templates

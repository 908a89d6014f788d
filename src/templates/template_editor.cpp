/*
 * Starts the text editor on a template file without waiting for it. The command line is built from
 * the store's template set and the file name as it exists on disk, then checked against the length
 * limit. It is then resolved to a host program and started detached. Any failure is reported to
 * the user once, at the end, through the store's message sink.
 */
#include "templates/template_editor.h"

#include "platform/process.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "templates/template_files.h"

#include <cstdio>

namespace zolvar::templates {

std::string editorCommandLine(std::string_view dir, std::string_view kind, int number)
{
    // With the 12-character prefix, the backslash and a 12-character name such as "factou01.txt",
    // the 60-character limit leaves 35 characters for dir.
    return "notepad.exe " + std::string(dir) + "\\" + templateFileName(kind, number);
}

EditorStart EditTemplate(store::DataStore& store, std::string_view kind, int number,
                         const std::vector<std::filesystem::path>& programDirs)
{
    EditorStart result;
    const auto files = templateFiles(templateDirectory(store), kind, number);
    if (files.empty()) {
        result.code = 2;
        result.error = "Нет файла " + templateFileName(templateFileKinds(kind).front(), number);
    } else {
        // The file's own spelling of the kind, so the editor opens the file that is there.
        const std::string fileKind = files.front().filename().string().substr(0, 6);
        const std::string line = editorCommandLine(store.templateSet(), fileKind, number);
        if (line.size() > kEditorCommandLimit) {
            result.code = 3;
            result.error = "Слишком длинная командная строка: " + line;
        } else {
            // A command that cannot be mapped to a host program gets code 2, with the reason
            // hostCommand filled in; the start is tried only after the mapping succeeds.
            if (!platform::hostCommand(line, store.paths(), store.workDir(), programDirs, &result.error)) {
                result.code = 2;
            } else if (const platform::StartResult started =
                           platform::startDetached(line, store.paths(), store.workDir(), programDirs);
                       !started.started) {
                result.code = 1;
                result.error = started.error;
            }
        }
    }
    if (result.code != 0) {
        store::Message m;
        m.text = "Ошибка номер " + runtime::formatPicture(result.code, "n-02") + " " + result.error;
        m.caption = "Ошибка редактора";
        m.buttons = {store::Button::Ok};
        m.icon = store::Icon::Exclamation;
        store.messages().show(m);
    }
    return result;
}

} // namespace zolvar::templates

/*
 * Saves the chosen report pages into a word-processor document by sending automation command texts
 * through platform::WordBasic in a fixed order. Before anything else it asks whether documents
 * were already open, which tells it whether the application was started for this export. That
 * fact, together with whether its own document is open, decides what gets closed when a command
 * throws. On success it decides whether the application or only the document is closed. Progress
 * goes to an optional callback.
 */
#include "preview/word_export.h"

#include <charconv>
#include <stdexcept>

namespace zolvar::preview {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

/** "CountWindows()" answers a number; only a positive one means documents were open. */
bool wordWasRunning(const std::string& answer)
{
    std::size_t b = 0;
    std::size_t e = answer.size();
    // Only spaces are trimmed, so " 2 " reads as 2. An answer such as "2\n" or "two" fails to
    // parse and counts as not running, which means the application is treated as started here.
    while (b < e && answer[b] == ' ')
        ++b;
    while (e > b && answer[e - 1] == ' ')
        --e;
    long n = 0;
    const auto [p, ec] = std::from_chars(answer.data() + b, answer.data() + e, n);
    // p must reach the end, so any trailing non-digit rejects the answer. "0" and "-1" parse but
    // are not positive.
    return ec == std::errc() && p == answer.data() + e && n > 0;
}

} // namespace

std::string trimmedDocumentName(const std::string& name)
{
    std::size_t n = name.size();
    // Only trailing spaces go: "  a.doc  " becomes "  a.doc", and a name made only of spaces
    // becomes empty.
    while (n > 0 && name[n - 1] == ' ')
        --n;
    return name.substr(0, n);
}

std::string exportToWord(platform::WordBasic& word, ReportPages& report, const std::vector<int>& pages,
                         const WordDocumentSettings& settings, const WordProgressFn& progress)
{
    const std::string name = trimmedDocumentName(settings.fileName);
    const int count = report.pageCount();
    // The percentage uses integer division, so page 3 of 8 gives 37. A report with no pages
    // reports 100.
    const auto tell = [&](const std::string& status, int page) {
        if (progress)
            progress({status, page, count, count > 0 ? page * 100 / count : 100});
    };

    // This command is sent outside the try, so if it throws nothing has been opened and the error
    // simply leaves.
    const bool started = !wordWasRunning(word.send("CountWindows()"));
    bool documentOpen = false;
    try {
        tell("Создание документа...", 0);
        word.send("FileNew");
        // The flag is set only after FileNew returns, so a failing FileNew closes nothing except
        // an application started here.
        documentOpen = true;
        word.send("FilePageSetup(,,0,0,0,0)");
        word.send("FileSaveAs(" + quoted(name) + ")");
        if (report.format().landscape)
            word.send("TogglePortrait");
        bool first = true;
        for (int page : pages) {
            const std::string file = report.imageFile(page).toStdString();
            if (!first)
                word.send("InsertBreak(0)");
            first = false;
            word.send("InsertPicture(" + quoted(file) + ",1)");
            // The report page number is passed, not its position in pages, so the percentage
            // follows page numbers.
            tell({}, page);
        }
        tell("Документ Microsoft Word создан!", count);
        word.send("FileSave");
    } catch (...) {
        // Close what this export opened, as a save without showing would, so that a failed
        // export leaves no word-processor window and no half-made document open.
        try {
            if (started)
                word.send("AppClose");
            else if (documentOpen)
                word.send("FileClose");
        } catch (...) {
        }
        throw;
    }
    // These show and close commands run outside the try, so an error here propagates without the
    // cleanup.
    if (settings.show) {
        word.send("AppMaximize(\"Microsoft Word\",1)");
        word.send("StartOfDocument");
        word.send("AppShow");
        word.send("AppActivate(\"Microsoft Word\",1)");
    } else {
        word.send(started ? "AppClose" : "FileClose");
    }
    return name;
}

} // namespace zolvar::preview

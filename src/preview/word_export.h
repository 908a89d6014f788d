#pragma once

// Saving report pages as a word-processor document, the way the word processor's automation
// object is driven: one command text after another, each page inserted as its picture.

#include "platform/word_basic.h"
#include "preview/report_pages.h"

#include <functional>
#include <string>

namespace zolvar::preview {

/** The save window's settings. */
struct WordDocumentSettings {
    std::string fileName = "doc1.doc"; ///< as typed (UTF-8); trailing blanks are dropped
    bool show = false;                 ///< leave the word processor open with the document
};

/** Where the export is: a status text (UTF-8) and the page being inserted. */
struct WordExportProgress {
    std::string status; ///< "Создание документа...", "Документ Microsoft Word создан!"; empty: unchanged
    int page = 0;       ///< the report page last inserted (0 before the first)
    int pageCount = 0;  ///< pages of the report
    int percent = 0;    ///< page * 100 / pageCount
};

using WordProgressFn = std::function<void(const WordExportProgress&)>;

/**
 * Sends the document to word:
 * "CountWindows()" (an answer of 0: the word processor was started for this export),
 * "FileNew", "FilePageSetup(,,0,0,0,0)", "FileSaveAs(\"name\")", "TogglePortrait" for a
 * landscape report; for every chosen page "InsertBreak(0)" before all but the first and
 * "InsertPicture(\"file\",1)"; "FileSave"; then to show: AppMaximize("Microsoft Word",1),
 * "StartOfDocument", "AppShow", AppActivate("Microsoft Word",1); otherwise "AppClose" when it
 * was started for this export, else "FileClose".
 *
 * A WordBasicError (or a page file that cannot be written) leaves the export: the document is
 * closed the way it would have been closed (errors of that ignored) and the error is thrown
 * on, so nothing claims success and no word-processor window stays behind.
 * Returns the name the document was saved under (trailing blanks removed).
 */
std::string exportToWord(platform::WordBasic& word, ReportPages& report, const std::vector<int>& pages,
                         const WordDocumentSettings& settings, const WordProgressFn& progress = {});

/** The file name as it is saved: trailing blanks removed. */
std::string trimmedDocumentName(const std::string& name);

} // namespace zolvar::preview

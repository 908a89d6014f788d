#pragma once

// The chosen pages of a report as a PDF file: one PDF page per report page, on the report's
// sheet, the text as text (searchable, copyable) in the report font.

#include "preview/report_pages.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace zolvar::preview {

/** Writes pages (numbers from 1) of the report into file, replacing it. False with *error
 *  set when the file cannot be written or no page is given. */
bool writePdf(const ReportPages& report, const std::vector<int>& pages, const QString& file, QString* error = nullptr);

/**
 * Puts the whole report into the archive: a PDF under ARCHIVE/ of the working directory (made
 * when missing), named by the date and time and the report's title
 * ("2026-12-12_23-41-05_Товарная_накладная.pdf"; a second one in the same second gets "_2").
 * Returns the file's path. Throws std::runtime_error with a message for the user when the
 * folder or the file cannot be written.
 */
std::filesystem::path archiveReport(const ReportPages& report, const std::filesystem::path& workDir);

/** The title as part of a file name: letters and digits kept (Cyrillic too), every run of
 *  anything else one "_", at most 60 characters, "отчет" when nothing is left. */
QString fileNamePart(const QString& title);

} // namespace zolvar::preview

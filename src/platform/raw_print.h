#pragma once

// Printing a text file as plain text to a print queue, outside the report pages: the viewer's
// "Пе&чать" hands the file it shows to the printer the user chose.
//
// The job goes to the CUPS queue by `lp` as UTF-8 text/plain, not as raw Windows-1251 bytes.
// A queue today is a driver (a laser printer, a PDF writer), not a matrix printer loaded with
// the Cyrillic code page: raw 1251 bytes come out as garbage or, on a PDF queue, not at all.
// CUPS's own text filter lays UTF-8 text out in a monospace font for any of those queues.
// The lines are those the viewer shows: read through TextFileReader (Windows-1251 or UTF-8
// input, lines cut at 255 characters).

#include <filesystem>
#include <string>

namespace zolvar::platform {

/** The outcome of a print job: the queue's job id ("ZolvarPDF-12"), or the reason (UTF-8). */
struct RawPrintResult {
    bool ok = false;
    std::string jobId;
    std::string error;
};

/**
 * Send the text file at `file` to the queue `queue` with the job title `title` (UTF-8).
 * Waits for `lp` to accept the job (not for the printer to print it). Never throws: a missing
 * file, an empty queue name, a missing `lp` or a refused job come back as `error`.
 */
RawPrintResult printTextFile(const std::filesystem::path& file, const std::string& queue, const std::string& title);

} // namespace zolvar::platform

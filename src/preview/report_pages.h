#pragma once

// A report as the preview holds it: the pages, each with its mark (selected for printing) and
// its image file, and the title the report was shown under.

#include "preview/page_choice.h"
#include "preview/page_layout.h"
#include "runtime/report.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zolvar::preview {

/**
 * The pages of one report. Pages are numbered from 1; all start marked. The page image files
 * (PNG, kImageDpi) are written on first request into a temporary directory that is removed
 * with this object, so a file name handed out (to the word processor) stays valid as long as
 * the report is open.
 */
class ReportPages {
public:
    /** Resolution of the page image files. */
    static constexpr double kImageDpi = 150;

    explicit ReportPages(const runtime::Report& report, QString title = {});
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    const runtime::ReportFormat& format() const { return m_format; }
    const QString& title() const { return m_title; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    /** The lines of page (1..pageCount). */
    const PageLines& lines(int page) const;

    bool marked(int page) const;
    void setMarked(int page, bool on);
    void markAll(bool on);
    int markedCount() const;
    const std::vector<bool>& marks() const { return m_marks; }

    /** The pages of a selection, by number. */
    std::vector<int> choose(const PageSelection& selection) const;

    /** Page as a picture at dpi. */
    QImage image(int page, double dpi) const;

    /**
     * The image file of page, written now if it was not yet: an absolute path. Throws
     * std::runtime_error (a message for the user) when the file cannot be written.
     */
    QString imageFile(int page);

private:
    std::size_t index(int page) const;

    runtime::ReportFormat m_format;
    QString m_title;
    std::vector<PageLines> m_pages;
    std::vector<bool> m_marks;
    std::vector<QString> m_files;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace zolvar::preview

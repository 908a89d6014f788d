/*
 * ReportPages lays the report out once, at construction, and keeps a mark and an image file name
 * per page in vectors as long as the page list. index() checks every page number and turns it into
 * a vector position, throwing std::out_of_range outside 1..pageCount. Pictures are drawn on demand
 * by renderPage; imageFile caches each page's PNG name and makes the temporary directory on first
 * need.
 */
#include "preview/report_pages.h"

#include "preview/page_painter.h"

#include <QDir>

#include <algorithm>
#include <stdexcept>

namespace zolvar::preview {

ReportPages::ReportPages(const runtime::Report& report, QString title)
    : m_format(report.format()), m_title(std::move(title)), m_pages(layoutPages(report)),
      m_marks(m_pages.size(), true), m_files(m_pages.size())
{
}

std::size_t ReportPages::index(int page) const
{
    if (page < 1 || page > pageCount())
        throw std::out_of_range("report page " + std::to_string(page) + " of " + std::to_string(pageCount()));
    return static_cast<std::size_t>(page - 1);
}

const PageLines& ReportPages::lines(int page) const { return m_pages[index(page)]; }

bool ReportPages::marked(int page) const { return m_marks[index(page)]; }

void ReportPages::setMarked(int page, bool on) { m_marks[index(page)] = on; }

void ReportPages::markAll(bool on) { std::fill(m_marks.begin(), m_marks.end(), on); }

int ReportPages::markedCount() const
{
    return static_cast<int>(std::count(m_marks.begin(), m_marks.end(), true));
}

std::vector<int> ReportPages::choose(const PageSelection& selection) const
{
    return choosePages(pageCount(), selection, m_marks);
}

QImage ReportPages::image(int page, double dpi) const { return renderPage(lines(page), m_format, dpi); }

QString ReportPages::imageFile(int page)
{
    const std::size_t i = index(page);
    // A page written before returns its cached name without being drawn again.
    if (!m_files[i].isEmpty())
        return m_files[i];
    if (!m_dir) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zolvar-report-XXXXXX"));
        if (!dir->isValid())
            throw std::runtime_error("Не удалось создать временную папку для страниц отчета: " +
                                     dir->errorString().toStdString());
        m_dir = std::move(dir);
    }
    // Four digits, zero-padded: page 7 becomes page0007.png.
    const QString file = m_dir->filePath(QStringLiteral("page%1.png").arg(page, 4, 10, QLatin1Char('0')));
    if (!image(page, kImageDpi).save(file, "PNG"))
        throw std::runtime_error("Не удалось записать страницу отчета в файл " + file.toStdString());
    m_files[i] = file;
    return file;
}

} // namespace zolvar::preview

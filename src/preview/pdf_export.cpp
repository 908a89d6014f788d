/*
 * writePdf turns the chosen page numbers into line sets and paints them onto a 300 dpi QPdfWriter
 * through paintPages. archiveReport names a file under ARCHIVE from the current time and
 * fileNamePart of the title, then writes every page through writePdf.
 */
#include "preview/pdf_export.h"

#include "preview/page_painter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>

#include <stdexcept>

namespace zolvar::preview {

bool writePdf(const ReportPages& report, const std::vector<int>& pages, const QString& file, QString* error)
{
    if (pages.empty()) {
        if (error)
            *error = QStringLiteral("Нет страниц для сохранения");
        return false;
    }
    std::vector<const PageLines*> sheets;
    // report.lines throws std::out_of_range for a number outside 1..pageCount, before the writer
    // opens the file.
    for (int page : pages)
        sheets.push_back(&report.lines(page));
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Zolvar"));
    writer.setTitle(report.title());
    QString why;
    // The message for the user names the file; paintPages' own reason stays in why.
    if (!paintPages(writer, sheets, report.format(), &why)) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(file);
        return false;
    }
    return true;
}

QString fileNamePart(const QString& title)
{
    QString out;
    bool gap = false;
    for (const QChar c : title) {
        if (c.isLetterOrNumber()) {
            // An underscore goes in only between kept characters, so separators at either end
            // vanish: " Акт №5 " gives "Акт_5".
            if (gap && !out.isEmpty())
                out += QLatin1Char('_');
            gap = false;
            out += c;
        } else {
            gap = true;
        }
        if (out.size() >= 60)
            break;
    }
    // left(60) cuts the one character past 60 that an underscore plus a letter added at length 59
    // can leave.
    return out.isEmpty() ? QStringLiteral("отчет") : out.left(60);
}

std::filesystem::path archiveReport(const ReportPages& report, const std::filesystem::path& workDir)
{
    const QDir dir(QString::fromStdString((workDir / "ARCHIVE").string()));
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw std::runtime_error("Не удалось создать папку архива " + QDir::toNativeSeparators(dir.path()).toStdString());
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) +
                         fileNamePart(report.title());
    QString file = dir.filePath(stem + QStringLiteral(".pdf"));
    // Counts up from 2 until a name is free: a second archive in the same second gets "_2", a
    // third "_3".
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir.filePath(stem + QStringLiteral("_%1.pdf").arg(n));
    std::vector<int> all;
    for (int i = 1; i <= report.pageCount(); ++i)
        all.push_back(i);
    QString error;
    if (!writePdf(report, all, file, &error))
        throw std::runtime_error(error.toStdString());
    return std::filesystem::path(file.toStdString());
}

} // namespace zolvar::preview

#pragma once

// Small reports for the preview's tests, and the poppler tools that read a PDF back.

#include "platform/codepage.h"
#include "platform/word_basic.h"
#include "runtime/report.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace zolvar::preview::test {

/** A report of `pages` pages, each broken by the report itself, whose first line is
 *  "Страница N" (UTF-8 in, Windows-1251 stored) followed by `extra` lines. */
inline runtime::Report pagedReport(int pages, bool landscape = false, int extra = 2)
{
    runtime::Report r;
    runtime::ReportFormat f;
    f.landscape = landscape;
    if (landscape)
        std::swap(f.width, f.height);
    r.begin(f);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            r.line(runtime::kPageBreak);
        r.line(platform::cp1251::fromUtf8("Страница " + std::to_string(p)));
        for (int i = 0; i < extra; ++i)
            r.line("line " + std::to_string(i));
    }
    r.end();
    return r;
}

/** Runs a program and gives its standard output; empty when it fails. */
inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

/** The page count pdfinfo reads from a PDF file, -1 when it cannot. */
inline int pdfPageCount(const QString& file)
{
    for (const QString& line : runTool(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

/** The text pdftotext reads from a PDF file (layout kept). */
inline QString pdfText(const QString& file)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

/** A word processor that writes down every command it is given; "CountWindows()" answers
 *  `windows`; the command named `failOn` throws. */
class RecordingWordBasic : public platform::WordBasic {
public:
    explicit RecordingWordBasic(int windows = 0, std::string failOn = {})
        : m_windows(windows), m_failOn(std::move(failOn))
    {
    }
    std::string send(const std::string& command) override
    {
        commands.push_back(command);
        if (!m_failOn.empty() && command.starts_with(m_failOn))
            throw platform::WordBasicError("Не удалось записать документ");
        return command == "CountWindows()" ? std::to_string(m_windows) : std::string();
    }
    std::vector<std::string> commands;

private:
    int m_windows;
    std::string m_failOn;
};

} // namespace zolvar::preview::test

#include "platform/raw_print.h"

#include "platform/codepage.h"
#include "platform/text_file.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace zolvar::platform {

namespace {

// lp answers at once once the scheduler has the job; a scheduler that does not answer in this
// time is reported rather than waited for forever.
constexpr int kLpTimeoutMs = 30000;

} // namespace

RawPrintResult printTextFile(const std::filesystem::path& file, const std::string& queue, const std::string& title)
{
    RawPrintResult result;
    if (queue.empty()) {
        result.error = "Не выбран принтер";
        return result;
    }
    TextFileReader reader;
    if (const int code = reader.open(file); code != 0) {
        result.error = "Нет файла " + file.string() + ": " + reader.errorText();
        return result;
    }
    std::string text;
    std::string line;
    while (reader.next(line)) {
        text += cp1251::toUtf8(line);
        text += '\n';
    }
    if (!reader.errorText().empty()) {
        result.error = "Ошибка чтения файла " + file.string() + ": " + reader.errorText();
        return result;
    }
    reader.close();

    QProcess lp;
    // The queue and the title are separate arguments, never a shell line: a printer name or a
    // title with blanks or quotes cannot become a command.
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments({QStringLiteral("-d"), QString::fromStdString(queue), QStringLiteral("-t"),
                     QString::fromStdString(title), QStringLiteral("-o"), QStringLiteral("document-format=text/plain")});
    lp.start();
    if (!lp.waitForStarted(kLpTimeoutMs)) {
        result.error = "Не удалось запустить lp: " + lp.errorString().toStdString();
        return result;
    }
    // An empty file still makes a job: an empty page says the file was empty.
    lp.write(text.data(), static_cast<qint64>(text.size()));
    lp.closeWriteChannel();
    if (!lp.waitForFinished(kLpTimeoutMs)) {
        lp.kill();
        lp.waitForFinished(1000);
        result.error = "Служба печати не отвечает";
        return result;
    }
    const QString out = QString::fromLocal8Bit(lp.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        result.error = "Принтер " + queue + " не принял задание" + (err.isEmpty() ? std::string() : ": " + err.toStdString());
        return result;
    }
    const auto match = QRegularExpression(QStringLiteral("request id is (\\S+)")).match(out);
    if (match.hasMatch())
        result.jobId = match.captured(1).toStdString();
    result.ok = true;
    return result;
}

} // namespace zolvar::platform

/*
 * A modal viewer for text files. load() reads a CP1251 file into lines through ReadLinesPass, with
 * a ProgressWindow for large files, and shows them in a list view. Searching uses SearchWindow to
 * fill a TextSearch and findLine() to move the current row, and remembers the last search for
 * "&Следующий". Printing sends the file itself to the chosen printer. viewTextFile() ties loading,
 * error reporting and the saved window position together.
 */
#include "widgets/text_viewer.h"

#include "widgets/chosen_printer.h"
#include "widgets/message_box.h"
#include "widgets/progress_window.h"
#include "widgets/window_position.h"

#include "platform/codepage.h"
#include "platform/raw_print.h"
#include "platform/text_file.h"
#include "runtime/batch_pass.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace zolvar::widgets {

namespace {

/** The lines of a text file, a few at a time, for the progress window. Progress counts bytes. */
class ReadLinesPass : public runtime::BatchPass {
public:
    ReadLinesPass(platform::TextFileReader& reader, QStringList& lines) : m_reader(reader), m_lines(lines)
    {
        // The total is the file size in bytes and processed is set to the bytes read, so the
        // percentage follows bytes, not lines.
        m_progress.total = reader.size();
    }

    runtime::BatchProgress step(int maxRecords) override
    {
        std::string line;
        for (int i = 0; i < maxRecords && !m_progress.done; ++i) {
            // A false from next() ends the pass, whether at end of file or on a read error; load()
            // checks errorText() afterwards to tell the two apart.
            if (m_reader.next(line))
                m_lines << QString::fromStdString(platform::cp1251::toUtf8(line));
            else
                m_progress.done = true;
        }
        m_progress.processed = m_reader.bytesRead();
        return m_progress;
    }

private:
    platform::TextFileReader& m_reader;
    QStringList& m_lines;
    runtime::BatchProgress m_progress;
};

QFont viewerFont()
{
    // Courier New Cyr is used when it is installed, else the system fixed-width font; either way
    // the size is 8 points.
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Courier New Cyr"))
                     ? QFont(QStringLiteral("Courier New Cyr"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(8);
    return font;
}

} // namespace

SearchWindow::SearchWindow(QWidget* parent)
    : QDialog(parent),
      m_what(new QLineEdit(this)),
      m_whole(new QCheckBox(QStringLiteral("По полным словам"), this)),
      m_case(new QCheckBox(QStringLiteral("С учетом регистра"), this)),
      m_forward(new QRadioButton(QStringLiteral("Вперед"), this)),
      m_backward(new QRadioButton(QStringLiteral("Назад"), this))
{
    setObjectName("SearchText");
    setWindowTitle(QStringLiteral("Поиск текста..."));
    m_what->setObjectName("what");
    // The search text is limited to 20 characters.
    m_what->setMaxLength(20);
    m_whole->setObjectName("wholeWords");
    m_case->setObjectName("caseSensitive");
    m_forward->setObjectName("forward");
    m_backward->setObjectName("backward");
    // Forward is the direction until setSearch() says otherwise.
    m_forward->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    auto* whatRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Что ищем:"), this);
    label->setBuddy(m_what);
    whatRow->addWidget(label);
    whatRow->addWidget(m_what);
    layout->addLayout(whatRow);
    layout->addWidget(m_whole);
    layout->addWidget(m_case);
    auto* direction = new QGroupBox(this);
    auto* dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(m_forward);
    dirLayout->addWidget(m_backward);
    layout->addWidget(direction);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Искать"), this);
    ok->setObjectName("find");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName("cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SearchWindow::setSearch(const TextSearch& search)
{
    m_what->setText(search.what);
    m_whole->setChecked(search.wholeWords);
    m_case->setChecked(search.caseSensitive);
    (search.forward ? m_forward : m_backward)->setChecked(true);
}

TextSearch SearchWindow::search() const
{
    // The braces fill TextSearch in member order: what, wholeWords, caseSensitive, forward.
    return {m_what->text(), m_whole->isChecked(), m_case->isChecked(), m_forward->isChecked()};
}

TextViewer::TextViewer(const QString& title, QWidget* parent)
    : QDialog(parent), m_model(new QStringListModel(this)), m_list(new QListView(this)),
      m_print(new QPushButton(QStringLiteral("Пе&чать"), this))
{
    setObjectName("ViewTextFile");
    setWindowTitle(title.isEmpty() ? QStringLiteral("Просмотр ASCII файла") : title);
    m_list->setObjectName("lines");
    m_list->setModel(m_model);
    m_list->setFont(viewerFont());
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* search = new QPushButton(QStringLiteral("&Поиск..."), this);
    auto* next = new QPushButton(QStringLiteral("&Следующий"), this);
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    m_print->setObjectName("print");
    search->setObjectName("search");
    next->setObjectName("next");
    close->setObjectName("close");
    // Print stays disabled until load() succeeds, since print() needs the loaded file's path.
    m_print->setEnabled(false);
    connect(m_print, &QPushButton::clicked, this, &TextViewer::print);
    connect(search, &QPushButton::clicked, this, &TextViewer::searchDialog);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_print, search, next, close}) {
        // Auto-default is off, so none of these buttons becomes the default button that Enter
        // presses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    resize(640, 480);
}

int TextViewer::load(const std::filesystem::path& file)
{
    // The lines are read into a local list first, so a failed or cancelled load leaves the earlier
    // lines, file and print state as they were.
    m_error.clear();
    platform::TextFileReader reader;
    if (const int code = reader.open(file); code != 0) {
        m_error = QString::fromStdString(reader.errorText());
        return code;
    }
    QStringList lines;
    ReadLinesPass pass(reader, lines);
    // Files above kProgressBytes are read at 2000 lines per tick under a progress window whose
    // counter shows the file size. Smaller files are read at once, in steps of 1000 lines.
    if (reader.size() > kProgressBytes) {
        ProgressWindow progress(pass, 2000, this);
        const QString size = QStringLiteral("Размер файла %1 байт").arg(reader.size());
        progress.setTexts(QStringLiteral("Чтение файла"), QString::fromStdString(file.filename().string()));
        progress.setCounterText([size] { return size; });
        progress.exec();
        // Cancel returns -1, which viewTextFile() treats as a quiet exit.
        if (progress.cancelled())
            return -1;
    } else {
        while (!pass.step(1000).done) {
        }
    }
    if (!reader.errorText().empty()) {
        m_error = QString::fromStdString(reader.errorText());
        // Reaching the end after a read error returns 5, with the reader's error text in m_error.
        return 5;
    }
    m_lines = std::move(lines);
    m_model->setStringList(m_lines);
    m_file = file;
    m_print->setEnabled(true);
    if (!m_lines.isEmpty())
        setCurrentLine(0);
    return 0;
}

int TextViewer::currentLine() const
{
    const QModelIndex index = m_list->currentIndex();
    // The -1 for no current row makes a forward search start at the first line.
    return index.isValid() ? index.row() : -1;
}

void TextViewer::setCurrentLine(int line)
{
    const QModelIndex index = m_model->index(line);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool TextViewer::find(const TextSearch& search)
{
    // The search is remembered even when nothing is found, so "&Следующий" repeats it from the
    // same line.
    m_last = search;
    const int found = findLine(m_lines, currentLine(), search);
    if (found < 0) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Поиск текста"),
                        QStringLiteral("Текст \"%1\" не найден").arg(search.what), QMessageBox::Ok, this);
        box.setObjectName("notFound");
        box.exec();
        return false;
    }
    setCurrentLine(found);
    return true;
}

bool TextViewer::findNext()
{
    if (!m_last) {
        searchDialog();
        // Without an earlier search the dialog opens instead; the result is then true when a
        // search was run, even one that found nothing.
        return m_last.has_value();
    }
    return find(*m_last);
}

void TextViewer::searchDialog()
{
    SearchWindow window(this);
    if (m_last)
        window.setSearch(*m_last);
    // An empty search text is ignored, and the earlier search is kept.
    if (window.exec() == QDialog::Accepted && !window.search().what.isEmpty())
        find(window.search());
}

void TextViewer::print()
{
    if (m_file.empty())
        return;
    QPrinter printer;
    // The printer is preset from the chosen printer before the print dialog opens, and only its
    // name is used afterwards: the file is sent whole through printTextFile() under the job title
    // "Печать файла".
    applyChosenPrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("printDialog");
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The wait cursor covers the blocking print call and is restored before any error box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto result = platform::printTextFile(m_file, printer.printerName().toStdString(), "Печать файла");
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Ошибка"), QString::fromStdString(result.error),
                        QMessageBox::Ok, this);
        box.setObjectName("printError");
        box.exec();
    }
}

void viewTextFile(QWidget* parent, platform::Profile& profile, const std::filesystem::path& file, const QString& title)
{
    TextViewer viewer(title, parent);
    // An empty path opens an empty viewer with Print disabled.
    if (!file.empty()) {
        const int code = viewer.load(file);
        // -1 means the user cancelled the reading, so nothing is shown.
        if (code == -1)
            return;
        if (code != 0) {
            // The "|" puts the missing file's path and the reader's error text on separate lines.
            showError(parent, QStringLiteral("Нет файла %1|%2")
                                  .arg(QString::fromStdString(file.string()), viewer.errorText()));
            return;
        }
    }
    // The window's position is restored and saved under the "ViewTextFile" key of the profile,
    // around the modal run.
    restoreWindowPosition(viewer, profile, "ViewTextFile", true);
    viewer.exec();
    saveWindowPosition(viewer, profile, "ViewTextFile");
}

} // namespace zolvar::widgets

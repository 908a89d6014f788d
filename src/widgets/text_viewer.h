#pragma once

// The text file viewer "Просмотр ASCII файла": the lines of a text file in a list, a search
// over them and printing of the file as plain text to a chosen printer.

#include "widgets/text_search.h"

#include "platform/profile.h"

#include <QDialog>
#include <QStringList>

#include <filesystem>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QStringListModel;

namespace zolvar::widgets {

/** "Поиск текста...": what to find and how. */
class SearchWindow : public QDialog {
    Q_OBJECT
public:
    explicit SearchWindow(QWidget* parent = nullptr);
    void setSearch(const TextSearch& search);
    TextSearch search() const;

private:
    QLineEdit* m_what;
    QCheckBox* m_whole;
    QCheckBox* m_case;
    QRadioButton* m_forward;
    QRadioButton* m_backward;
};

/**
 * The viewer. load() reads the file through platform::TextFileReader (Windows-1251 or UTF-8,
 * lines cut at 255 characters); a file above kProgressBytes is read under the progress window
 * "Чтение файла", which the user may cancel. The lines stand in a list in a monospace font of
 * size 8. "&Поиск..." asks with the search window and finds from the current line;
 * "&Следующий" repeats the last search from the current line; a text not found is said in a
 * message box "Поиск текста" (object name "notFound"). "Пе&чать" asks for a printer with the
 * platform printer dialog (object name "printDialog") and sends the file there as text under
 * the job title "Печать файла"; a job refused is said in a message box "printError".
 */
class TextViewer : public QDialog {
    Q_OBJECT
public:
    /** Files bigger than this are read under the progress window. */
    static constexpr qint64 kProgressBytes = 256 * 1024;

    explicit TextViewer(const QString& title, QWidget* parent = nullptr);

    /** Read the file: 0, -1 when the user cancelled the reading, or the driver code of the
     *  failed open or read with errorText() (UTF-8). The lines read replace the shown ones. */
    int load(const std::filesystem::path& file);
    const QString& errorText() const { return m_error; }

    const QStringList& lines() const { return m_lines; }
    /** The highlighted line, -1 when none. */
    int currentLine() const;
    void setCurrentLine(int line);

    /** Find with these options from the current line and remember them for "&Следующий".
     *  False (after the message) when not found; the current line stays then. */
    bool find(const TextSearch& search);
    /** "&Следующий": the last search again from the current line; without one, "&Поиск...". */
    bool findNext();

    QListView* list() const { return m_list; }

public Q_SLOTS:
    void searchDialog();
    void print();

private:
    QStringList m_lines;
    std::filesystem::path m_file;
    QString m_error;
    std::optional<TextSearch> m_last;
    QStringListModel* m_model;
    QListView* m_list;
    QPushButton* m_print;
};

/**
 * Show a text file in the viewer titled `title`, placed as saved in section "ViewTextFile" of
 * the settings and saved there when it closes. An empty `file` shows an empty viewer; a file
 * that cannot be read is reported in an error box instead.
 */
void viewTextFile(QWidget* parent, platform::Profile& profile, const std::filesystem::path& file, const QString& title);

} // namespace zolvar::widgets

#pragma once

// The small windows of the preview: go to a page, the view layout, print, save to the word
// processor and save as PDF. Each is a dialog the preview runs modally; tests drive them by
// their object names.

#include "preview/page_choice.h"
#include "preview/word_export.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPrinter;
class QSpinBox;

namespace zolvar::preview::ui {

class PageChoiceBox;

/** "Перейти к странице отчета": "&Номер страницы:" from 1 to the page count. */
class GoToPageWindow : public QDialog {
    Q_OBJECT
public:
    GoToPageWindow(int pageCount, int current, QWidget* parent = nullptr);
    int page() const;
    QSpinBox* pageField() const { return m_page; }

private:
    QSpinBox* m_page;
};

/** "Параментры просмотра отчета": columns and rows of pages shown at once (1 to 99 each). */
class ViewLayoutWindow : public QDialog {
    Q_OBJECT
public:
    ViewLayoutWindow(int columns, int rows, QWidget* parent = nullptr);
    int columns() const;
    int rows() const;
    QSpinBox* columnsField() const { return m_columns; }
    QSpinBox* rowsField() const { return m_rows; }

private:
    QSpinBox* m_columns;
    QSpinBox* m_rows;
};

/** Three stacks of sheets labelled 1, 2, 3: 1 2 3 on each stack when the copies are sorted,
 *  1 1 / 2 2 / 3 3 when not. */
class CollatePicture : public QWidget {
    Q_OBJECT
public:
    explicit CollatePicture(QWidget* parent = nullptr);
    void setCollate(bool on);
    bool collate() const { return m_collate; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_collate = false;
};

/** "Печать отчета": the printer and its port, copies and sorting, the page choice. */
class PrintWindow : public QDialog {
    Q_OBJECT
public:
    PrintWindow(const QPrinter& printer, int pageCount, int current, QWidget* parent = nullptr);
    PageSelection selection() const;
    int copies() const;
    bool collate() const;
    PageChoiceBox* pageChoice() const { return m_choice; }
    QSpinBox* copiesField() const { return m_copies; }
    QCheckBox* collateBox() const { return m_collate; }
    CollatePicture* collatePicture() const { return m_picture; }

private:
    PageChoiceBox* m_choice;
    QSpinBox* m_copies;
    QCheckBox* m_collate;
    CollatePicture* m_picture;
};

/** "Сохранение в Microsoft Word": the page choice, the file name and whether to show it. */
class WordWindow : public QDialog {
    Q_OBJECT
public:
    WordWindow(int pageCount, int current, QWidget* parent = nullptr);
    PageSelection selection() const;
    WordDocumentSettings settings() const;
    PageChoiceBox* pageChoice() const { return m_choice; }
    QLineEdit* nameField() const { return m_name; }
    QCheckBox* showBox() const { return m_show; }

private:
    PageChoiceBox* m_choice;
    QLineEdit* m_name;
    QCheckBox* m_show;
};

/** "Сохранение в PDF": the page choice; the file is asked for next. */
class PdfWindow : public QDialog {
    Q_OBJECT
public:
    PdfWindow(int pageCount, int current, QWidget* parent = nullptr);
    PageSelection selection() const;
    PageChoiceBox* pageChoice() const { return m_choice; }

private:
    PageChoiceBox* m_choice;
};

/** The printer's name as the print window shows it, and its port ("в " + this). */
QString printerTitle(const QPrinter& printer);
QString printerPort(const QPrinter& printer);

} // namespace zolvar::preview::ui

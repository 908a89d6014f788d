#pragma once

// The template a document list prints with: its number remembered under "SaveTemplate", its
// title, font size and page orientation from the template list, and what the list's buttons
// "Документ", "&Печать" and "Редактор" do with it. Receipts use the kind "factin", sales
// "factou".

#include <QString>

#include <string>

class QWidget;

namespace zolvar::documents::ui {

class DocumentSession;

class DocumentTemplate {
public:
    /** Reads the kind's remembered number (default 0) and looks it up in TEMPLST. */
    DocumentTemplate(DocumentSession& session, std::string kind);

    int number() const { return m_number; }
    /** The template's title (empty when the number is not listed). */
    QString name() const { return m_name; }
    /** "factin" + the number in two digits + ".txt". */
    std::string fileName() const;

    /** "Документ": the template choice; true when one was chosen (number, title, font and page
     *  taken from it). */
    bool choose(QWidget* parent);
    /** "&Печать": PrintTemplate with `mode` for the header in the table's buffer into a
     *  report handed to the report viewer. False when nothing was shown. */
    bool print(QWidget* parent, int mode);
    /** "Редактор": the template in the text editor ("Ошибка редактора" when it cannot start). */
    void edit();
    /** The number written back under "SaveTemplate" (when the list closes). */
    void remember();

private:
    void lookUp();

    DocumentSession& m_session;
    std::string m_kind;
    int m_number = 0;
    int m_fontSize = 8;
    bool m_landscape = false;
    QString m_name;
};

} // namespace zolvar::documents::ui

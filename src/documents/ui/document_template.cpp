/*
 * Holds the print template of one document list. The constructor and choose set its number, font
 * size and page orientation, and lookUp reads its title from TEMPLST. print, edit and remember
 * hand the kind and number to the templates module. The file name is built from those two, so
 * every action after choose works on the newly chosen template.
 */
#include "documents/ui/document_template.h"

#include "documents/ui/document_session.h"
#include "platform/codepage.h"
#include "runtime/report.h"
#include "store/data_store.h"
#include "templates/print_template.h"
#include "templates/template_editor.h"
#include "templates/template_files.h"
#include "templates/ui/template_windows.h"
#include "widgets/report_viewer.h"

#include <cstdio>

namespace zolvar::documents::ui {

DocumentTemplate::DocumentTemplate(DocumentSession& session, std::string kind)
    : m_session(session), m_kind(std::move(kind))
{
    const templates::TemplateChoice c = templates::rememberedTemplate(m_session.store, m_kind);
    m_number = c.number;
    m_fontSize = c.fontSize;
    m_landscape = c.landscape;
    lookUp();
}

void DocumentTemplate::lookUp()
{
    // The title is cleared first, so a failed lookup or a number outside 0 to 99 leaves it empty.
    m_name.clear();
    auto& t = m_session.store.open<store::TEMPLST>();
    store::TEMPLST r;
    t.file().clearRecord(&r);
    r.TYPE.assign(templates::templateListType(m_kind));
    r.NUMBER = static_cast<std::int16_t>(m_number);
    if (m_number >= 0 && m_number <= 99 && t.file().get(store::TEMPLST::layout().keyIndex("KEY_DOC"), &r) ==
                                                 platform::isam::NoError)
        m_name = QString::fromStdString(r.NAME.utf8());
}

std::string DocumentTemplate::fileName() const
{
    char digits[16];
    // %02d pads to two digits: kind factou and number 3 give factou03.txt, while a number of three
    // digits is written in full.
    std::snprintf(digits, sizeof digits, "%02d", m_number);
    return m_kind + digits + ".txt";
}

bool DocumentTemplate::choose(QWidget* parent)
{
    const auto chosen = templates::ui::ChooseTemplate(m_session.store, m_kind, parent, m_session.programDirs);
    if (!chosen)
        return false;
    const templates::TemplateChoice c = templates::templateChoice(*chosen);
    m_number = c.number;
    m_fontSize = c.fontSize;
    m_landscape = c.landscape;
    m_name = QString::fromStdString(chosen->NAME.utf8());
    return true;
}

bool DocumentTemplate::print(QWidget* parent, int mode)
{
    if (!widgets::hasReportViewer())
        return false;
    // The session's print context is copied, so the working date, font and orientation set here
    // apply to this print only.
    templates::PrintContext ctx = m_session.print;
    ctx.workDate = m_session.workDate;
    ctx.fontNumber = m_fontSize;
    ctx.landscape = m_landscape;
    runtime::Report report;
    const templates::PrintResult r =
        templates::PrintTemplate(static_cast<std::int16_t>(mode), fileName(), ctx, m_session.store, report);
    if (r == templates::PrintResult::NoTemplate || !report.begun())
        return false;
    // When the number has no listed title, the viewer is titled with the file name instead.
    return widgets::showReport(parent, report, m_name.isEmpty() ? QString::fromStdString(fileName()) : m_name);
}

void DocumentTemplate::edit()
{
    templates::EditTemplate(m_session.store, m_kind, m_number, m_session.programDirs);
}

void DocumentTemplate::remember()
{
    templates::rememberTemplate(m_session.store, m_kind, m_number);
}

} // namespace zolvar::documents::ui

#pragma once

// What a report produces: the page format and the printed lines. The template engine and the
// stock reports write into a ReportSink; the report preview takes a Report and lays the lines
// out on pages, the command-line tool prints them, the tests compare them.

#include <string>
#include <string_view>
#include <vector>

namespace zolvar::runtime {

/** How the lines are to be set on the page. */
struct ReportFormat {
    int fontSize = 8;   ///< points; the template list's font number, 8 when it gives none
    int lineHeight = 4; ///< height of one detail line, millimetres (3 below 9 points)
    bool landscape = false;
    bool bold = false;       ///< font weight 700 instead of the normal weight
    bool courierNew = false; ///< "Courier New" (character set 204) instead of the report font
    std::string fontName;    ///< "Courier New" or "Consultant"
    int charset = 0;         ///< 204 (Cyrillic) with Courier New, 0 = the font's own
    int xpos = 5;            ///< left margin, millimetres
    int ypos = 5;            ///< top margin, millimetres
    int width = 190;         ///< page width, millimetres (already exchanged with height in landscape)
    int height = 270;        ///< page length, millimetres
};

/** A line of exactly this text ends the page: the next line starts a new one. Reports that
 *  print their own page headers (title, page number) break pages themselves. */
inline constexpr std::string_view kPageBreak = "\f";

/** How many detail lines fit on one page of this format: the page length over the line
 *  height (both in millimetres), at least 1. Reports that print page headers and the preview
 *  that lays lines out use this one count, so a report's own page breaks and the preview's
 *  agree. */
inline int linesPerPage(const ReportFormat& format)
{
    const int lineHeight = format.lineHeight > 0 ? format.lineHeight : 1;
    const int lines = format.height / lineHeight;
    return lines > 0 ? lines : 1;
}

/** Receives one report: begin, the lines in order, end. Lines are Windows-1251 text. */
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void begin(const ReportFormat& format) = 0;
    virtual void line(std::string_view cp1251) = 0;
    /** The report is complete (also after a run stopped by the size limit). */
    virtual void end() = 0;
};

/** A report kept in memory: the format and every line as printed (255 characters at most). */
class Report : public ReportSink {
public:
    void begin(const ReportFormat& format) override
    {
        m_format = format;
        m_lines.clear();
        m_begun = true;
        m_ended = false;
    }
    void line(std::string_view cp1251) override { m_lines.emplace_back(cp1251); }
    void end() override { m_ended = true; }

    const ReportFormat& format() const { return m_format; }
    const std::vector<std::string>& lines() const { return m_lines; }
    /** True once begin() was called: a run that found no template file never begins. */
    bool begun() const { return m_begun; }
    bool ended() const { return m_ended; }

private:
    ReportFormat m_format;
    std::vector<std::string> m_lines;
    bool m_begun = false;
    bool m_ended = false;
};

} // namespace zolvar::runtime

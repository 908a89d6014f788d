/*
 * Prints the MREPORT lines as a resumable pass. reportLinesFormat fixes a Courier 8-point page
 * with the settings-file margins. ReportLinesPass wraps a walk of the table in KEY_ID order that
 * sends each record's LIST to the sink and counts it, and printReportLines runs the pass to its
 * end. The sink is begun on the first step and ended at most once, and only after it was begun.
 */
#include "templates/report_lines.h"

#include "platform/profile.h"
#include "store/data_store.h"

namespace zolvar::templates {

runtime::ReportFormat reportLinesFormat(store::DataStore& store)
{
    platform::Profile& p = store.profile();
    runtime::ReportFormat f;
    f.fontSize = 8;
    f.lineHeight = 3; // as the templates set it below 9 points
    f.courierNew = true;
    f.fontName = "Courier";
    f.charset = 204;
    const auto positive = [&p](const char* key, long fallback) {
        const long v = p.readInt("Other", key, fallback);
        // Only values from 1 to 9999 are kept, so Width=0 or Width=20000 both give 190.
        return static_cast<int>(v > 0 && v < 10000 ? v : fallback);
    };
    f.xpos = positive("Xpos", 5);
    f.ypos = positive("Ypos", 5);
    f.width = positive("Width", 190);
    f.height = positive("Height", 270);
    return f;
}

ReportLinesPass::ReportLinesPass(store::DataStore& store, runtime::ReportSink& sink, const runtime::ReportFormat& format)
    : m_sink(sink), m_format(format)
{
    auto& lines = store.open<store::MREPORT>();
    m_walk = std::make_unique<runtime::TableWalkPass>(
        lines.file(), lines.buffer(), lines.layout().keyIndex("KEY_ID"), [this, &lines] {
            m_sink.line(lines.rec().LIST.view());
            ++m_printed;
            return true;
        });
}

ReportLinesPass::~ReportLinesPass() = default;

runtime::BatchProgress ReportLinesPass::step(int maxRecords)
{
    if (!m_begun) {
        // Beginning here rather than in the constructor means a pass that is never stepped never
        // opens the sink.
        m_sink.begin(m_format);
        m_begun = true;
    }
    const runtime::BatchProgress p = m_walk->step(maxRecords);
    if (p.done)
        finish();
    return p;
}

void ReportLinesPass::cancel()
{
    // A pass cancelled before its first step never began the sink, so there is nothing to end.
    if (m_begun)
        finish();
}

void ReportLinesPass::finish()
{
    if (!m_ended) {
        m_sink.end();
        m_ended = true;
    }
}

int ReportLinesPass::page() const
{
    if (m_printed == 0)
        return 1;
    // With 60 lines per page, 60 printed lines are all on page 1 and the 61st starts page 2.
    return static_cast<int>((m_printed - 1) / runtime::linesPerPage(m_format)) + 1;
}

std::int64_t printReportLines(store::DataStore& store, runtime::ReportSink& sink)
{
    ReportLinesPass pass(store, sink, reportLinesFormat(store));
    // The pass runs in steps of up to 500 records until the walk reports that it is done.
    runtime::runPass(pass, 500);
    return pass.printed();
}

} // namespace zolvar::templates

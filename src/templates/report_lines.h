#pragma once

// Printing prepared report lines: the lines the balance computation leaves in MREPORT, one
// printed line each, in key order, in a fixed-pitch font so their columns stay columns.

#include "runtime/batch_pass.h"
#include "runtime/report.h"

#include <cstdint>
#include <memory>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::templates {

/** The page of the prepared lines: "Courier" (Windows-1251 as it is, no frame characters),
 *  8 points, portrait, the margins and page size of the settings file ("Other": "Xpos",
 *  "Ypos", "Width", "Height"), as the templates use them. */
runtime::ReportFormat reportLinesFormat(store::DataStore& store);

/**
 * PrintReportLines as a resumable pass: every MREPORT record in MRE:ID order becomes one line
 * of the report (MRE:LIST, 160 characters, trailing blanks dropped). The sink is begun at the
 * first step and ended when the lines run out (also when the table is empty); a cancelled
 * pass ends it with the lines so far. page() counts pages as the preview lays them out
 * (runtime::linesPerPage of the format).
 */
class ReportLinesPass : public runtime::BatchPass {
public:
    ReportLinesPass(store::DataStore& store, runtime::ReportSink& sink, const runtime::ReportFormat& format);
    ~ReportLinesPass() override;

    runtime::BatchProgress step(int maxRecords) override;
    void cancel() override;

    /** The page the last printed line is on (1 before any line). */
    int page() const;
    std::int64_t printed() const { return m_printed; }

private:
    void finish();

    runtime::ReportSink& m_sink;
    runtime::ReportFormat m_format;
    std::unique_ptr<runtime::TableWalkPass> m_walk;
    std::int64_t m_printed = 0;
    bool m_begun = false;
    bool m_ended = false;
};

/** The whole run without a window: the lines of MREPORT into `sink`. Returns the count. */
std::int64_t printReportLines(store::DataStore& store, runtime::ReportSink& sink);

} // namespace zolvar::templates

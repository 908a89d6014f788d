#pragma once

// The template commands of zolvar-admin: "words" writes an amount out in words, "print" runs
// a template over the working directory's tables and writes the printed lines. Both take the
// command's own arguments (after the command name) and write UTF-8.

#include "runtime/report.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace zolvar::store {
class DataStore;
}
namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::templates {

/**
 * words AMOUNT [--lang 1|2] [--no-currency]: prints AmountInWords of the amount (Russian by
 * default, or the language given). Returns 0, or 2 for arguments that are not understood.
 */
int runWordsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/**
 * print FILE [--id N] [--mode N] [--month-client] [--date DD.MM.YYYY] [--account N]: runs the
 * template FILE of the store's template set with the document (DDE:DOCID for "factou",
 * IIN:DOCID for "factin") or money movement (KAS:ID for "kassa...") --id current, the register
 * mode, the client-month flag, the working date (default today in the working year) and the
 * current account (default 1). The printed lines go to `out` in UTF-8 without trailing blanks;
 * messages go to the store's message sink. Returns 0 printed, 1 missing template, record not
 * found or a document stopped at the size limit, 2 bad arguments.
 *
 * With `toFile` the finished report goes there instead of `out`, with the template's title
 * (UTF-8); its exit code is the command's when the template printed.
 */
using ReportFileWriter = std::function<int(const runtime::Report& report, const std::string& title)>;
int runPrintCommand(store::DataStore& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err, const ReportFileWriter& toFile = {});

/** Adds "words" and "print" to the tool's commands. */
void registerAdminCommands(store::admin::AdminRegistry& registry);

} // namespace zolvar::templates

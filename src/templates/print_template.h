#pragma once

// The template engine: prints a business document (invoice, register of documents, cash
// order, list of money movements) from a plain-text template file the user edits.

#include "templates/print_context.h"
#include "runtime/report.h"

#include <cstdint>
#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::templates {

/** Outcome of one run; the user has already been told about every failure. */
enum class PrintResult {
    Printed = 0,    ///< the whole template was printed
    NoTemplate = 1, ///< the template file is missing or unreadable; nothing was printed
    TooBig = 2,     ///< stopped after 10000 passes; the lines so far were printed
};

/** Passes of the main loop after which a run stops with "Слишком большой документ!". */
inline constexpr int kMaxTemplatePasses = 10000;

/**
 * Print the template `templateFile` (a file name in ctx.templateDir, e.g. "factou01.txt") into
 * `sink`, for the record that is current in its table buffer of `store`: a sales header
 * (DDECRASE) for "factou", a receipt header (IINCRASE) for "factin", a money movement (KASSA)
 * for "kassai", "kassao" and "kassal". Templates numbered 50 and above of "factou"/"factin",
 * and every "kassal", are registers: `mode` (1-8) selects their records. The tables the run
 * reads are opened through the store if they are not open and closed again at the end; the
 * record buffers of the headers and the movement are given back as they were.
 *
 * Failures are shown through the store's message sink: a missing template file ("Нет
 * файла-шаблона:"), a document of more than 10000 passes ("Слишком большой документ!").
 */
PrintResult PrintTemplate(std::int16_t mode, std::string_view templateFile, const PrintContext& ctx,
                          store::DataStore& store, runtime::ReportSink& sink);

} // namespace zolvar::templates

#include "goods/admin_commands.h"

#include "goods/stock_reports.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/admin/admin.h"
#include "store/data_store.h"

#include <cstdio>
#include <ostream>

namespace zolvar::goods {

using namespace store::admin;

namespace {

constexpr const char* kReportUsage =
    "report pricelist|stock [--variant 1|2] [--group G] [--null] [--minus] [--no-wholesale] [--same-prices] "
    "[--only-groups] [--date DD.MM.YYYY] [--time HH:MM] (--text | --pdf FILE)";

/** "HH:MM" as hundredths of a second since midnight; -1 when it is no time of day. */
std::int32_t parseTime(const std::string& s)
{
    int h = 0, m = 0;
    char tail = 0;
    if (s.size() != 5 || s[2] != ':' || std::sscanf(s.c_str(), "%2d:%2d%c", &h, &m, &tail) != 2)
        return -1;
    return runtime::makeTime(h, m);
}

int runReport(AdminContext& ctx)
{
    const auto usage = [&ctx](const std::string& why) {
        ctx.err << "zolvar-admin: " << why << "\nusage: zolvar-admin " << kReportUsage << "\n";
        return Usage;
    };
    StockReportInputs in;
    in.runDate = workingDateOf(ctx.year());
    in.runTime = runtime::clockNow();
    bool text = false;
    bool kindGiven = false;
    // A file format another subsystem added ("--pdf FILE") takes the pages instead of text.
    const store::admin::AdminReportOutput* output = nullptr;
    std::string outputFile;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        const bool hasValue = i + 1 < ctx.args.size();
        if (!kindGiven && (a == "pricelist" || a == "stock")) {
            in.kind = a == "pricelist" ? StockReportKind::PriceList : StockReportKind::Stock;
            kindGiven = true;
        } else if (a == "--variant" && hasValue) {
            const std::string& v = ctx.args[++i];
            if (v != "1" && v != "2")
                return usage("--variant wants 1 or 2");
            in.variant = v == "2" ? 2 : 1;
        } else if (a == "--group" && hasValue) {
            const std::string& g = ctx.args[++i];
            in.group = platform::cp1251::fromUtf8(g);
            if (platform::cp1251::toUtf8(in.group) != g)
                return usage("--group: \"" + g + "\" has a character Windows-1251 lacks");
        } else if (a == "--date" && hasValue) {
            const auto d = parseDateArgument(ctx.args[++i]);
            if (!d)
                return usage("--date wants DD.MM.YYYY");
            in.runDate = *d;
        } else if (a == "--time" && hasValue) {
            const std::int32_t t = parseTime(ctx.args[++i]);
            if (t < 0)
                return usage("--time wants HH:MM");
            in.runTime = t;
        } else if (a == "--null") {
            in.includeNull = true;
        } else if (a == "--minus") {
            in.includeMinus = true;
        } else if (a == "--no-wholesale") {
            in.wholesaleColumn = false;
        } else if (a == "--same-prices") {
            in.diffPrices = false;
        } else if (a == "--only-groups") {
            in.onlyListedGroups = true;
        } else if (a == "--text") {
            text = true;
        } else if (const auto* o = ctx.registry ? ctx.registry->findReportOutput(a) : nullptr) {
            if (!hasValue || output)
                return usage(std::string(o->option) + " wants one FILE");
            output = o;
            outputFile = ctx.args[++i];
        } else {
            return usage("\"" + a + "\" is not understood");
        }
    }
    if (!kindGiven)
        return usage("which report: pricelist or stock?");
    if (text == (output != nullptr))
        return usage("one output: --text or a file (--pdf FILE)");

    store::DataStore& store = ctx.store();
    runtime::Report report;
    if (!runStockReport(store, in, reportPrintingFromProfile(store.profile()), report))
        return BadInput;
    if (output) {
        const std::string title = in.kind == StockReportKind::PriceList ? "Прайс-лист" : "Товар на складе";
        return output->write(ctx, report, title, outputFile);
    }
    // Pages are separated by a line holding a form feed alone, as text printers take it.
    for (const std::string& line : report.lines())
        ctx.out << (line == runtime::kPageBreak ? std::string("\f") : platform::cp1251::toUtf8(line)) << "\n";
    return Done;
}

const AdminCommand reportCommand = {
    "report", kReportUsage,
    "print the price list or the stock report (variant I with codes, II with the markup) as text pages", 1, 16,
    runReport};

} // namespace

void registerAdminCommands(AdminRegistry& registry)
{
    registry.add(reportCommand);
}

} // namespace zolvar::goods

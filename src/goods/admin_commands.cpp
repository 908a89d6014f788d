/*
 * Implements the goods commands of zolvar-admin, which are report, import and export. Each run
 * function reads ctx.args into the settings structure of the goods layer, then calls
 * runStockReport, goods::runImport or exportStock on ctx.store(). It writes results to ctx.out and
 * messages to ctx.err, and returns Done, Usage or BadInput. The three AdminCommand entries tie
 * each name to its usage text, its description and its run function. registerAdminCommands puts
 * them into the registry that dispatches the command line.
 */
#include "goods/admin_commands.h"

#include "goods/goods_import.h"
#include "goods/pricing_settings.h"
#include "goods/stock_export.h"
#include "goods/stock_reports.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/admin/admin.h"
#include "store/data_store.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>

namespace zolvar::goods {

using namespace store::admin;

namespace {

// The same text goes into the command entry and into every usage message that runReport prints.
constexpr const char* kReportUsage =
    "report pricelist|stock [--variant 1|2] [--group G] [--null] [--minus] [--no-wholesale] [--same-prices] "
    "[--only-groups] [--date DD.MM.YYYY] [--time HH:MM] (--text | --pdf FILE)";

/** "HH:MM" as hundredths of a second since midnight; -1 when it is no time of day. */
std::int32_t parseTime(const std::string& s)
{
    // The input must have exactly five characters with the colon third, and sscanf must fill
    // exactly two numbers. For example, "09:30" gives makeTime(9, 30), while "9:30" fails the size
    // test and gives -1.
    int h = 0, m = 0;
    char tail = 0;
    if (s.size() != 5 || s[2] != ':' || std::sscanf(s.c_str(), "%2d:%2d%c", &h, &m, &tail) != 2)
        return -1;
    return runtime::makeTime(h, m);
}

int runReport(AdminContext& ctx)
{
    // Every argument error prints its reason with the full usage and returns Usage, so each check
    // below ends in a single return.
    const auto usage = [&ctx](const std::string& why) {
        ctx.err << "zolvar-admin: " << why << "\nusage: zolvar-admin " << kReportUsage << "\n";
        return Usage;
    };
    StockReportInputs in;
    // Without --date and --time, the report is stamped with the working date of the context's year
    // and the current clock time.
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
        // Only the first report word sets the kind. A second "pricelist" or "stock" falls through
        // to the output lookup and then to "not understood".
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
            // A group has to survive the round trip UTF-8 to Windows-1251 and back unchanged. A
            // letter that Windows-1251 lacks would come back different, so it is refused here
            // instead of matching a wrong group.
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
    // Exactly one output is allowed. Both --text and a file are refused, and so is neither.
    if (text == (output != nullptr))
        return usage("one output: --text or a file (--pdf FILE)");

    store::DataStore& store = ctx.store();
    runtime::Report report;
    // The printing settings come from the profile, and a failed report run gives BadInput with
    // nothing printed.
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

constexpr const char* kImportUsage =
    "import FILE [--maker] [--groups] [--group G] [--maker-name M] [--markup F] [--wholesale F] [--rate R] "
    "[--sep comma|dot|minus]";
constexpr const char* kExportUsage =
    "export FILE [--columns code,purchase,retail,wholesale,quantity,purchase-sum,retail-sum,wholesale-sum,group]";

std::optional<double> factorArgument(const std::string& text)
{
    // Zero is accepted and only negatives or non-numbers are refused. A rate of 0 is later read as
    // 1 by importPrices.
    const auto a = runtime::Amount::fromString(text);
    if (!a || a->isNegative())
        return std::nullopt;
    return a->toReal();
}

/** A report text as lines: "|" starts a new line; the empty lines at its end are dropped. */
std::string reportLines(std::string text)
{
    // The import report separates its lines with "|". For example, "A|B||" becomes "A\nB\n\n", is
    // trimmed to "A\nB", and is returned as "A\nB\n".
    for (char& c : text) {
        if (c == '|')
            c = '\n';
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text + "\n";
}

int runImport(AdminContext& ctx)
{
    store::DataStore& store = ctx.store();
    // The import window's settings (factors, rate, default maker and group) unless given here;
    // the file's layout (maker column, group lines) is said for each file.
    ImportSettings s = readImportSettings(store.profile());
    // The factors, rate and default maker and group come from the profile, but the file layout is
    // off unless --maker or --groups is given. Because hostFile is set to the FILE argument,
    // GoodsImport opens it in place of the profile's import file name.
    s.makerColumn = false;
    s.groupLines = false;
    s.hostFile = ctx.args[0];
    for (std::size_t i = 1; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        const bool hasValue = i + 1 < ctx.args.size();
        auto bad = [&](const char* what) {
            ctx.err << "zolvar-admin: " << a << " wants " << what << "\n";
            return Usage;
        };
        if (a == "--maker") {
            s.makerColumn = true;
        } else if (a == "--groups") {
            s.groupLines = true;
        } else if (a == "--group" && hasValue) {
            s.group = platform::cp1251::fromUtf8(ctx.args[++i]);
        } else if (a == "--maker-name" && hasValue) {
            s.maker = platform::cp1251::fromUtf8(ctx.args[++i]);
        } else if ((a == "--markup" || a == "--wholesale" || a == "--rate") && hasValue) {
            const auto v = factorArgument(ctx.args[++i]);
            if (!v)
                return bad("a number such as 1.5");
            (a == "--markup" ? s.markup : a == "--wholesale" ? s.wholesale : s.rate) = *v;
        } else if (a == "--sep" && hasValue) {
            const std::string& v = ctx.args[++i];
            if (v == "comma")
                s.separator = DecimalSeparator::Comma;
            else if (v == "dot")
                s.separator = DecimalSeparator::Point;
            else if (v == "minus")
                s.separator = DecimalSeparator::Minus;
            else
                return bad("comma, dot or minus");
        } else {
            // An unknown option, or a value-taking one with nothing after it, prints the import
            // usage.
            ctx.err << "usage: zolvar-admin " << kImportUsage << "\n";
            return Usage;
        }
    }
    const ImportOutcome o = goods::runImport(store, s);
    const ImportReport report = importReport(o);
    (report.error ? ctx.err : ctx.out) << reportLines(report.text);
    // Any refused line, failed write or early stop makes the exit BadInput, even when some cards
    // were imported.
    if (report.error || o.refused > 0 || o.failed > 0 || o.stopped)
        return BadInput;
    return Done;
}

int runExport(AdminContext& ctx)
{
    store::DataStore& store = ctx.store();
    ExportColumns columns = readExportColumns(store.profile());
    // Only the exact form "FILE --columns LIST" replaces the profile's columns. The list then
    // starts from an empty ExportColumns, so only the named columns are written.
    if (ctx.args.size() == 3 && ctx.args[1] == "--columns") {
        columns = ExportColumns{};
        std::string_view list = ctx.args[2];
        // Empty names between commas are skipped. For example, "code,,retail," sets code and
        // retail only.
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view name = list.substr(0, comma);
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
            if (name == "code")
                columns.code = true;
            else if (name == "purchase")
                columns.purchase = true;
            else if (name == "retail")
                columns.retail = true;
            else if (name == "wholesale")
                columns.wholesale = true;
            else if (name == "quantity")
                columns.quantity = true;
            else if (name == "purchase-sum")
                columns.purchaseSum = true;
            else if (name == "retail-sum")
                columns.retailSum = true;
            else if (name == "wholesale-sum")
                columns.wholesaleSum = true;
            else if (name == "group")
                columns.group = true;
            else if (!name.empty()) {
                ctx.err << "zolvar-admin: no column " << name << "\nusage: zolvar-admin " << kExportUsage << "\n";
                return Usage;
            }
        }
    } else if (ctx.args.size() != 1) {
        ctx.err << "usage: zolvar-admin " << kExportUsage << "\n";
        return Usage;
    }
    // The row count is printed only when exportStock reports success.
    const ExportResult r = exportStock(store, columns, ctx.args[0]);
    if (!r.ok)
        return BadInput;
    ctx.out << "Экспортировано строк: " << r.rows << "\n";
    return Done;
}

const AdminCommand importCommand = {
    "import", kImportUsage,
    "goods cards from a semicolon-separated goods list, as the window \"Импорт товара\" makes them", 1, 16,
    runImport};

const AdminCommand exportCommand = {"export", kExportUsage,
                                    "every stock row with the chosen columns as a comma-separated file", 1, 3,
                                    runExport};

} // namespace

// Each command entry is added to the registry that dispatches zolvar-admin command lines.
void registerAdminCommands(AdminRegistry& registry)
{
    registry.add(importCommand);
    registry.add(exportCommand);
    registry.add(reportCommand);
}

} // namespace zolvar::goods

/*
 * Implements the zolvar-admin commands that print through the template engine: words, print and
 * report-lines. Each parses its own argument list with the small parsers here, builds its output
 * from the store, and either writes UTF-8 text or hands the finished Report to a registered report
 * output. runPrint and runReportLines take options such as --pdf FILE out of the arguments first,
 * and registerAdminCommands adds the three command entries to the registry.
 */
#include "templates/admin_commands.h"

#include "platform/codepage.h"
#include "platform/isam/isam_error.h"
#include "platform/profile.h"
#include "runtime/date.h"
#include "store/admin/admin.h"
#include "store/data_store.h"
#include "templates/field_filling.h"
#include "templates/print_settings.h"
#include "templates/print_template.h"
#include "templates/report_lines.h"
#include "templates/template_file.h"
#include "templates/template_header.h"
#include "templates/words.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace zolvar::templates {

namespace {

std::optional<long> parseLong(const std::string& s)
{
    long v = 0;
    // Accepts only a whole decimal string: an empty string, a leading '+', trailing text or a
    // value outside long's range gives nullopt, so "12x" is refused while "-3" is accepted.
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<double> parseAmount(std::string s)
{
    // Either decimal separator is accepted by turning commas into points first, so "1234,50" reads
    // as 1234.5; the string is taken by value because it is changed here.
    for (char& c : s)
        if (c == ',')
            c = '.';
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

/** DD.MM.YYYY as a day number; 0 when it is not a date. */
std::int32_t parseDate(const std::string& s)
{
    // Only the fixed shape passes, e.g. "05.03.2024" splits into day 5, month 3, year 2024; any
    // other length or separator position yields 0, which runPrintCommand treats as a bad --date.
    if (s.size() != 10 || s[2] != '.' || s[5] != '.')
        return 0;
    const auto d = parseLong(s.substr(0, 2));
    const auto m = parseLong(s.substr(3, 2));
    const auto y = parseLong(s.substr(6, 4));
    if (!d || !m || !y)
        return 0;
    return runtime::makeDate(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
}

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

/** Make the record with this id current in its table; false when there is none. */
template <class R> bool makeCurrent(store::DataStore& s, std::string_view key, long id)
{
    auto& t = s.open<R>();
    t.clearBuffer();
    // Chosen at compile time: record types with a DOCID field are keyed by it, the others by ID,
    // so the key name passed in must index that same field.
    if constexpr (requires { t.rec().DOCID; })
        t.rec().DOCID = static_cast<std::int32_t>(id);
    else
        t.rec().ID = static_cast<std::int32_t>(id);
    if (t.file().get(t.layout().keyIndex(key), t.buffer()) != platform::isam::NoError) {
        t.clearBuffer();
        return false;
    }
    return true;
}

} // namespace

int runWordsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::optional<double> amount;
    Language language = Language::Russian;
    bool withCurrency = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--no-currency") {
            withCurrency = false;
        } else if (a == "--lang" && i + 1 < args.size()) {
            const std::string& l = args[++i];
            if (l != "1" && l != "2") {
                err << "zolvar-admin: --lang wants 1 (Russian) or 2 (Ukrainian)\n";
                return 2;
            }
            language = languageFromSetting(l == "2" ? 2 : 1);
        } else if (!amount && (amount = parseAmount(a))) {
        } else {
            // Reached for a second amount, for an argument that is neither an option nor a number,
            // or for a --lang given as the last argument; the empty branch above keeps only the
            // first argument that parses as an amount.
            err << "zolvar-admin: words AMOUNT [--lang 1|2] [--no-currency]: \"" << a
                << "\" is not understood\n";
            return 2;
        }
    }
    if (!amount) {
        err << "zolvar-admin: words AMOUNT [--lang 1|2] [--no-currency]\n";
        return 2;
    }
    out << platform::cp1251::toUtf8(AmountInWords(*amount, withCurrency, language)) << "\n";
    return 0;
}

int runPrintCommand(store::DataStore& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err, const ReportFileWriter& toFile)
{
    std::string file;
    long id = 0;
    bool haveId = false;
    long mode = 0;
    bool monthClient = false;
    std::int32_t date = 0;
    long account = 1;
    const auto usage = [&err](const std::string& why) {
        err << "zolvar-admin: " << why << "\nusage: print FILE [--id N] [--mode N] [--month-client] "
            << "[--date DD.MM.YYYY] [--account N]\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option without the value it needs fails the checks below, and since it starts with
        // "--" it is not taken as the file name either, so it ends up as not understood.
        const bool hasValue = i + 1 < args.size();
        if (a == "--month-client") {
            monthClient = true;
        } else if ((a == "--id" || a == "--mode" || a == "--account") && hasValue) {
            const auto v = parseLong(args[++i]);
            if (!v)
                return usage(a + " wants a whole number");
            if (a == "--id") {
                id = *v;
                haveId = true;
            } else if (a == "--mode") {
                mode = *v;
            } else {
                account = *v;
            }
        } else if (a == "--date" && hasValue) {
            date = parseDate(args[++i]);
            if (date == 0)
                return usage("--date wants DD.MM.YYYY");
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            return usage("\"" + a + "\" is not understood");
        }
    }
    if (file.empty())
        return usage("which template?");
    // Values 0 through 8 pass; 0 is what an absent --mode leaves.
    if (mode < 0 || mode > 8)
        return usage("--mode wants 1 to 8");

    PrintContext ctx = printContextFromStore(store);
    // A --date sets both the working date and its year, so the template sees a matching pair;
    // without it the store's values stand.
    if (date != 0) {
        ctx.workDate = date;
        ctx.workYear = runtime::yearOf(date);
    }
    ctx.kasNumber = static_cast<std::int32_t>(account);
    ctx.clientMonth = monthClient;

    // The chosen template's font size and orientation come from its header line, as the
    // template list would give them.
    const std::string name = platform::cp1251::fromUtf8(file);
    TemplateFile tf;
    std::string header;
    std::string title;
    // When the template cannot be opened or has no first line, font size and orientation stay as
    // printContextFromStore set them and the title stays empty.
    if (tf.open(ctx.templateDir, name) == 0 && tf.next(header)) {
        const TemplateHeader h = parseTemplateHeader(header);
        ctx.fontNumber = h.fontSize;
        ctx.landscape = h.landscape;
        title = platform::cp1251::toUtf8(h.title);
    }
    tf.close();

    // At most the first six characters are case-folded, e.g. "FACTOU1.TXT" gives "factou"; a
    // shorter name keeps all its characters.
    const std::string kind = lowerAscii(file.substr(0, 6));
    // Only the three kinds below use --id; for any other template it is accepted and ignored,
    // because found stays true.
    if (haveId) {
        bool found = true;
        const char* label = "";
        if (kind == "factou") {
            found = makeCurrent<store::DDECRASE>(store, "DDE:KEY_DOCID", id);
            label = "DDECRASE";
        } else if (kind == "factin") {
            found = makeCurrent<store::IINCRASE>(store, "IIN:KEY_DOCID", id);
            label = "IINCRASE";
        } else if (kind.starts_with("kassa")) {
            found = makeCurrent<store::KASSA>(store, "KAS:KEY_ID", id);
            label = "KASSA";
        }
        if (!found) {
            err << "zolvar-admin: " << label << " has no record " << id << "\n";
            return 1;
        }
    }

    runtime::Report report;
    const PrintResult result = PrintTemplate(static_cast<std::int16_t>(mode), name, ctx, store, report);
    // With a file writer the text output is skipped; the writer runs only for a printed template,
    // and its return value becomes the command's exit code.
    if (toFile) {
        if (result != PrintResult::Printed)
            return 1;
        return toFile(report, title.empty() ? file : title);
    }
    for (const std::string& line : report.lines()) {
        // Trailing blanks are dropped; with Courier New the bytes are plain Windows-1251,
        // otherwise the report font's frame bytes come out as box-drawing characters.
        const std::string_view text = runtime::clip(line);
        out << (ctx.courierNew ? platform::cp1251::toUtf8(text) : reportFontToUtf8(text)) << "\n";
    }
    return result == PrintResult::Printed ? 0 : 1;
}

} // namespace zolvar::templates

namespace zolvar::templates {

using store::admin::AdminCommand;
using store::admin::AdminContext;

namespace {

int runWords(AdminContext& ctx)
{
    return runWordsCommand(ctx.args, ctx.out, ctx.err);
}

int runPrint(AdminContext& ctx)
{
    // A file format another subsystem added ("--pdf FILE") takes the report instead of the
    // text output.
    std::vector<std::string> args;
    ReportFileWriter toFile;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        // Each argument is offered to the registry's report outputs; without a registry every
        // argument goes through unchanged to the print parser.
        const store::admin::AdminReportOutput* output =
            ctx.registry ? ctx.registry->findReportOutput(ctx.args[i]) : nullptr;
        if (!output) {
            args.push_back(ctx.args[i]);
            continue;
        }
        if (i + 1 >= ctx.args.size() || toFile) {
            ctx.err << "zolvar-admin: " << output->option << " wants one FILE\n";
            return 2;
        }
        const std::string file = ctx.args[++i];
        // The lambda copies the file name and the output pointer and holds ctx by reference, which
        // holds because runPrintCommand calls the writer before this function returns.
        toFile = [&ctx, output, file](const runtime::Report& report, const std::string& title) {
            return output->write(ctx, report, title, file);
        };
    }
    return runPrintCommand(ctx.store(), args, ctx.out, ctx.err, toFile);
}

// report-lines [--text] [--pdf FILE]: the prepared lines of MREPORT, as the main menu prints
// them; as text (UTF-8, trailing blanks dropped) unless a report output takes them.
int runReportLines(AdminContext& ctx)
{
    const store::admin::AdminReportOutput* output = nullptr;
    std::string file;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        // --text only names the default and is skipped; any other argument must be a report-output
        // option followed by its FILE, and only one such option is allowed.
        if (a == "--text")
            continue;
        const store::admin::AdminReportOutput* o = ctx.registry ? ctx.registry->findReportOutput(a) : nullptr;
        if (!o || output || i + 1 >= ctx.args.size()) {
            ctx.err << "zolvar-admin: usage: report-lines [--text] [--pdf FILE]\n";
            return 2;
        }
        output = o;
        file = ctx.args[++i];
    }
    runtime::Report report;
    printReportLines(ctx.store(), report);
    if (output)
        return output->write(ctx, report, "Отчет", file);
    for (const std::string& line : report.lines())
        ctx.out << platform::cp1251::toUtf8(runtime::clip(line)) << "\n";
    return 0;
}

// The two numbers match the fewest and most arguments each usage line allows, e.g. none up to
// --text with --pdf FILE here, and up to twelve for print with all its options and one output
// pair.
const AdminCommand reportLinesCommand = {"report-lines",
                                         "report-lines [--text] [--pdf FILE]",
                                         "print the prepared report lines (MREPORT) in key order",
                                         0,
                                         3,
                                         runReportLines};

const AdminCommand wordsCommand = {"words",
                                   "words AMOUNT [--lang 1|2] [--no-currency]",
                                   "write an amount out in words, as the printed documents do",
                                   1,
                                   4,
                                   runWords};
const AdminCommand printCommand = {
    "print",
    "print FILE [--id N] [--mode N] [--month-client] [--date DD.MM.YYYY] [--account N]",
    "print a template of the template set over the tables of the working year",
    1,
    12,
    runPrint};

} // namespace

void registerAdminCommands(store::admin::AdminRegistry& registry)
{
    registry.add(wordsCommand);
    registry.add(printCommand);
    registry.add(reportLinesCommand);
}

} // namespace zolvar::templates

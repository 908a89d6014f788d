/*
 * Prints one template against the store's current records. The constructor takes the kind and
 * number from the file name and copies the caller's current sales, receipt and cash records. run
 * opens any tables not yet open, positions them through initialise, and then reads the template
 * line by line. A line starting with "." sets the command. The .DETAIL forms ask detailStep for
 * the next record (Print, Skip or Exhausted), which also adds to the totals in m_t. Every other
 * line is filled with placeholder values and sent to the sink. At the end the saved records are
 * put back and only the tables this run opened are closed.
 */
#include "templates/template_run.h"

#include "platform/codepage.h"
#include "platform/hostpath.h"
#include "platform/isam/isam_error.h"
#include "platform/profile.h"
#include "runtime/date.h"
#include "runtime/vat.h"
#include "store/vat_rates.h"

#include <cmath>
#include <cstdio>

namespace zolvar::templates {

using runtime::Amount;

namespace {

using platform::cp1251::fromUtf8;
namespace isam = platform::isam;

template <class R> int keyOf(const store::Table<R>& t, std::string_view name)
{
    return t.layout().keyIndex(name);
}

/** Position a table at a key value: the next read gives the first record at or after it. */
template <class R> void positionAt(store::Table<R>& t, std::string_view key, const R& values)
{
    t.file().setAt(keyOf(t, key), &values);
}

/** Read the next record into the buffer; past the end (or on any failure) the buffer is
 *  cleared, so link fields read 0 and texts blank. */
template <class R> bool readNext(store::Table<R>& t, int* error = nullptr)
{
    // The raw status goes to the caller when asked, so the receipt register can keep it for
    // printing.
    const int rc = t.file().next(&t.rec());
    if (error)
        *error = rc;
    if (rc != isam::NoError) {
        t.clearBuffer();
        return false;
    }
    return true;
}

/** Exact lookup by a key whose values are already in the buffer; cleared when not found. */
template <class R> bool getBy(store::Table<R>& t, std::string_view key)
{
    if (t.file().get(keyOf(t, key), &t.rec()) != isam::NoError) {
        t.clearBuffer();
        return false;
    }
    return true;
}

std::string lowerAscii(std::string_view s)
{
    // Only A-Z change, so Windows-1251 Cyrillic bytes pass through as they are.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool beginsWithUnderscore(const runtime::FixedString<30>& name)
{
    // Movements whose name starts with "_" are left out of the cash list and its opening balance.
    return name[0] == '_';
}

} // namespace

TemplateRun::TemplateRun(std::int16_t mode, std::string_view templateFile, const PrintContext& ctx,
                         store::DataStore& store, runtime::ReportSink& sink)
    : m_mode(mode), m_fileName(runtime::clip(templateFile)), m_ctx(ctx), m_store(store), m_sink(sink),
      m_sales(store.table<store::DDECRASE>()), m_salesLines(store.table<store::DECRASE>()),
      m_receipts(store.table<store::IINCRASE>()), m_receiptLines(store.table<store::INCRASE>()),
      m_kassa(store.table<store::KASSA>()), m_clients(store.table<store::PRIVAT>()),
      m_goods(store.table<store::ASSORT>()), m_purposes(store.table<store::DESCRIPTOR>()),
      m_vat(store.table<store::NDS>())
{
    // The template number is in characters 7-8 of the name ("factou01.txt").
    if (m_fileName.size() >= 8) {
        // When these are not digits the number stays 0, which counts as a single-document template
        // (below 50).
        const char a = m_fileName[6];
        const char b = m_fileName[7];
        if (a >= '0' && a <= '9' && b >= '0' && b <= '9')
            m_number = (a - '0') * 10 + (b - '0');
    }
    // kassai, kassao and any other name starting "kassa" except kassal print one order. factoe,
    // storel and all other names stay Kind::Other.
    const std::string kind = lowerAscii(std::string_view(m_fileName).substr(0, 6));
    if (kind == "factin")
        m_kind = Kind::FactIn;
    else if (kind == "factou")
        m_kind = Kind::FactOut;
    else if (kind == "kassal")
        m_kind = Kind::KassaList;
    else if (kind.substr(0, 5) == "kassa")
        m_kind = Kind::KassaOrder;
    // "factou51.txt" walks many documents as a register, while "factou01.txt" prints the current
    // one.
    m_register = (m_kind == Kind::FactIn || m_kind == Kind::FactOut) && m_number >= 50;

    // Taken before anything moves the buffers; initialise and restoreCallerRecords both rely on
    // these copies.
    m_startSales = m_sales.rec();
    m_startReceipt = m_receipts.rec();
    m_startKassa = m_kassa.rec();
}

TemplateRun::~TemplateRun()
{
    // run returns NoTemplate without closing, and an exception would skip its close too; the
    // tables this run opened are closed here in those cases.
    closeTables();
}

void TemplateRun::openTables()
{
    store::TableBase* tables[] = {&m_sales,   &m_salesLines, &m_receipts, &m_receiptLines, &m_kassa,
                                  &m_clients, &m_goods,      &m_purposes, &m_vat};
    for (store::TableBase* t : tables) {
        // A table that is already open belongs to the caller and is not recorded, so closeTables
        // leaves it open.
        if (t->isOpen())
            continue;
        m_store.open(*t);
        m_opened.push_back(t);
    }
}

void TemplateRun::closeTables()
{
    // Only what this run opened: the main window keeps its own tables open for the session.
    for (store::TableBase* t : m_opened)
        t->file().close();
    // Clearing the list makes the destructor's second call close nothing after run has closed.
    m_opened.clear();
}

PrintResult TemplateRun::run()
{
    openTables();
    // Runs before the template is opened. For "kassal" it already reads movements, which is why a
    // missing template still restores the caller's records.
    initialise(false);

    TemplateFile file;
    if (const int rc = file.open(m_ctx.templateDir, m_fileName); rc != 0) {
        reportMissingTemplate(rc);
        // The initialisation has already walked the movements for the opening balance.
        restoreCallerRecords();
        return PrintResult::NoTemplate;
    }

    runtime::ReportFormat format;
    // Font 0 falls back to 8. Sizes below 9 get line height 3, so 8 gives 3 and 10 gives 4.
    format.fontSize = m_ctx.fontNumber == 0 ? 8 : m_ctx.fontNumber;
    format.lineHeight = format.fontSize < 9 ? 3 : 4;
    format.courierNew = m_ctx.courierNew;
    format.fontName = m_ctx.courierNew ? "Courier New" : "Consultant";
    format.charset = m_ctx.courierNew ? 204 : 0;
    format.bold = m_ctx.bold;
    format.landscape = m_ctx.landscape;
    format.xpos = m_ctx.xpos;
    format.ypos = m_ctx.ypos;
    // Landscape swaps the page sides: width 210 and height 297 become width 297 and height 210.
    format.width = m_ctx.landscape ? m_ctx.height : m_ctx.width;
    format.height = m_ctx.landscape ? m_ctx.width : m_ctx.height;
    m_store.waitNotice().begin("", "Подождите немного ...", "", 0);
    m_sink.begin(format);

    PrintResult result = PrintResult::Printed;
    // Not a dot command, so the first pass takes the plain branch and reads the first line.
    std::string command = "YES";
    std::string line;
    bool haveLine = false;
    for (;;) {
        // Every pass counts, including skipped records and command lines. A long detail section,
        // or the endlessly repeating detail of a kind with no data, ends here with TooBig.
        if (++m_t.Steps > kMaxTemplatePasses) {
            store::Message m;
            m.caption = "Ошибка";
            m.text = "|Слишком большой документ!|Больше 10000 строк!";
            m.buttons = {store::Button::Ok};
            m.icon = store::Icon::Exclamation;
            m_store.messages().show(m);
            result = PrintResult::TooBig;
            break;
        }
        // Re-initialises with fromReset set, so "kassal" does not recompute its opening balance,
        // and clears the per-document totals. Register totals, counts and Balance are not cleared
        // here. The command becomes ".END" so that later plain lines are read one by one.
        if (command == ".RESET") {
            initialise(true);
            m_t.SumVat = m_t.SumNet = m_t.RetailSum = m_t.DocSum = m_t.QtyOut = m_t.QtyIn = Amount();
            m_t.LineCount = 0;
            command = ".END";
            if (!file.next(line))
                break;
            haveLine = true;
        } else if (command == ".DETAIL" || command == ".DETAIL-" || command == ".DETAIL+") {
            // Called once per pass while the command stays a detail. The detail line held in line
            // is reprinted for every record.
            const Step step = detailStep(command);
            // True when line still holds the .DETAIL command itself (or nothing has been read
            // yet), so the template line after it must be fetched. After that, line holds the
            // detail line, which is reused.
            const bool atCommandLine = !haveLine || runtime::clip(line) == command;
            // When the detail line was already printed for earlier records, ".END" makes the next
            // pass read on from the following template line.
            if (step == Step::Exhausted) {
                command = ".END";
                if (atCommandLine) {
                    // No record at all: the detail line is printed for none, so it is passed
                    // over here (a command in its place still takes effect).
                    if (!file.next(line))
                        break;
                    if (!line.empty() && line[0] == '.')
                        command = std::string(runtime::clip(line));
                }
                continue;
            }
            // The record is not printed and no template line is read, so the next pass asks for
            // the next record.
            if (step == Step::Skip)
                continue;
            if (atCommandLine) {
                if (!file.next(line))
                    break;
                haveLine = true;
            }
        } else {
            if (!file.next(line))
                break;
            haveLine = true;
        }

        // A command line only sets the command and is never printed; the same applies to a command
        // found right after a .DETAIL.
        if (!line.empty() && line[0] == '.') {
            command = std::string(runtime::clip(line));
            continue;
        }
        printLine(line);
    }

    m_sink.end();
    m_store.waitNotice().end();
    file.close();

    restoreCallerRecords();
    closeTables();
    return result;
}

void TemplateRun::restoreCallerRecords()
{
    m_sales.rec() = m_startSales;
    m_receipts.rec() = m_startReceipt;
    m_kassa.rec() = m_startKassa;
}

void TemplateRun::printLine(const std::string& templateLine)
{
    // A copy, because the same template line is filled again for each detail record.
    std::string out = templateLine;
    // The frame characters belong to the template: cleaning the line before the values go in
    // keeps the data's own characters (a Ukrainian "Ї" in a name) as they are.
    cleanForFont(out, m_ctx.courierNew);
    // Each placeholder name is resolved by this run's PlaceholderValue.
    fillPlaceholders(out, m_t,
                     [this](std::string_view name, TemplateTotals&) { return PlaceholderValue(name); });
    m_sink.line(out);
}

void TemplateRun::reportMissingTemplate(int code)
{
    char n3[8];
    // Right-aligned in three columns: code 2 shows as "  2".
    std::snprintf(n3, sizeof n3, "%3d", code);
    store::Message m;
    m.code = 0;
    m.caption = std::string("Ошибка ") + n3;
    m.text = "Нет файла-шаблона:" + (m_ctx.templateDir / platform::hostName(m_fileName)).string() + "|" +
             isam::errorText(code);
    m.buttons = {store::Button::Ok};
    m.icon = store::Icon::Exclamation;
    m_store.messages().show(m);
}

bool TemplateRun::lookupClient(std::int16_t nameIdx)
{
    // NAME_IDX goes into the buffer for the exact get. When no client matches, the cleared buffer
    // makes client fields print blank.
    m_clients.rec().NAME_IDX = nameIdx;
    return getBy(m_clients, "PRI:KEY_NAME_IDX");
}

void TemplateRun::initialise(bool fromReset)
{
    // A number below 50 means one document. Together with m_register this picks the branch below.
    const bool single = m_number < 50;
    if (m_kind == Kind::FactIn && single) {
        // The receipt lines are positioned at the current receipt's DOCID; detailStep stops at the
        // first line of another document.
        lookupClient(m_receipts.rec().PRV_IDX);
        store::INCRASE key;
        key.DOCID = m_receipts.rec().DOCID;
        positionAt(m_receiptLines, "INC:KEY_DOCID", key);
    } else if (m_kind == Kind::FactOut && single) {
        lookupClient(m_sales.rec().PRV_IDX);
        store::DECRASE key;
        // In the client-month variant the sales lines are walked by client instead. detailStep
        // stops at another client and passes over lines of other months than the one saved here.
        if (!m_ctx.clientMonth) {
            key.DOCID = m_sales.rec().DOCID;
            positionAt(m_salesLines, "DEC:KEY_DOCID", key);
        } else {
            key.PRV_IDX = m_sales.rec().PRV_IDX;
            positionAt(m_salesLines, "DEC:KEY_PRIV", key);
            m_t.MonthClient = m_sales.rec().PRV_IDX;
            m_t.MonthNo = runtime::monthOf(m_sales.rec().DATE);
        }
    } else if (m_register) {
        // The selection always starts from the document that was current when printing
        // began, also after ".RESET" when the buffer holds whatever the walk read last.
        if (m_kind == Kind::FactOut) {
            m_sales.rec() = m_startSales;
            m_t.SavedClient = m_startSales.PRV_IDX;
            m_t.SavedDate = m_startSales.DATE;
            m_t.SavedMonth = runtime::monthOf(m_startSales.DATE);
            store::DDECRASE key = m_startSales;
            // In mode 3 the walk runs along the client key from the start document. Other modes
            // position on the date key with DOCID cleared. insideRegister then decides where the
            // walk ends.
            if (m_mode == 3) {
                positionAt(m_sales, "DDE:KEY_PRV", key);
            } else {
                key.DOCID = 0;
                positionAt(m_sales, "DDE:KEY_DATE", key);
            }
        } else {
            m_receipts.rec() = m_startReceipt;
            m_t.SavedClient = m_startReceipt.PRV_IDX;
            m_t.SavedDate = m_startReceipt.DATE;
            m_t.SavedMonth = runtime::monthOf(m_startReceipt.DATE);
            store::IINCRASE key = m_startReceipt;
            if (m_mode == 3) {
                positionAt(m_receipts, "IIN:KEY_PRV", key);
            } else {
                key.DOCID = 0;
                positionAt(m_receipts, "IIN:KEY_DATE", key);
            }
        }
    } else if (m_kind == Kind::KassaList) {
        m_kassa.rec() = m_startKassa;
        m_savedName = std::string(m_startKassa.NAME.view());
        m_savedName1 = std::string(m_startKassa.NAME1.view());
        m_savedName2 = std::string(m_startKassa.NAME2.view());
        m_t.SavedDate = m_startKassa.DATE;
        m_t.SavedMonth = runtime::monthOf(m_startKassa.DATE);
        m_t.SavedOut = m_startKassa.SUMMA;
        m_t.SavedIn = m_startKassa.SUMMA1;
        // Mode 3 starts at the starting movement on the name key, and no opening balance is
        // computed.
        if (m_mode == 3) {
            positionAt(m_kassa, "KAS:KEY_NAME", m_startKassa);
            return;
        }
        // openingBalance moves the cursor (it reads from 1 January), so the list is positioned
        // again afterwards. After ".RESET", Balance simply runs on from its current value.
        positionKassaList();
        if (!fromReset) {
            openingBalance();
            positionKassaList();
        }
    } else if (m_kind == Kind::KassaOrder && single) {
        // After ".RESET" the buffer holds whatever a detail section read last (or a cleared
        // record past the end): the order printed is the one current when printing began.
        m_kassa.rec() = m_startKassa;
        lookupClient(m_kassa.rec().PRV_IDX);
        // The purpose text is the DESCRIPTOR record of type 0 with the order's ID.
        m_purposes.rec().ID = m_kassa.rec().ID;
        m_purposes.rec().TYP = 0;
        getBy(m_purposes, "DES:KEY_TYP_ID");
        // A detail section of an order lists the movements after this one.
        store::KASSA key;
        // Starting at ID + 1 keeps the order itself out of its own detail section.
        key.ID = m_kassa.rec().ID + 1;
        positionAt(m_kassa, "KAS:KEY_ID", key);
    }
}

int TemplateRun::workYear() const
{
    // The context's year when it is set, otherwise the year of the working date.
    return m_ctx.workYear != 0 ? m_ctx.workYear : runtime::yearOf(m_ctx.workDate);
}

void TemplateRun::positionKassaList()
{
    // Mode 1 starts at the working date and mode 2 at 1 January, both with the name cleared. Other
    // modes start at the starting movement's own date and name.
    store::KASSA key = m_startKassa;
    if (m_mode == 1) {
        key.DATE = m_ctx.workDate;
        key.NAME.clear();
    } else if (m_mode == 2) {
        key.DATE = runtime::makeDate(workYear(), 1, 1);
        key.NAME.clear();
    }
    positionAt(m_kassa, "KAS:KEY_DATE", key);
}

void TemplateRun::openingBalance()
{
    // The balance before the first listed movement: everything of the current account from
    // 1 January of the working year up to the start date.
    std::int32_t startDate = 0;
    // The first movement the list would show gives the start date. Reading it moves the cursor, so
    // the caller positions again.
    if (readNext(m_kassa)) {
        startDate = m_kassa.rec().DATE;
    } else {
        // Nothing to list: the balance is still the one at the date the selection asked for.
        startDate = m_mode == 1 ? m_ctx.workDate
                                : (m_mode == 2 ? runtime::makeDate(workYear(), 1, 1) : m_startKassa.DATE);
    }
    m_t.DateArg = startDate;
    store::KASSA key;
    key.DATE = runtime::makeDate(workYear(), 1, 1);
    positionAt(m_kassa, "KAS:KEY_DATE", key);
    m_t.Balance = Amount();
    // Sums income minus expense until the first movement dated on or after the start date. Only
    // this cash desk, names not starting "_" and KKM 0 count: income 500 and expense 200 add 300.
    while (readNext(m_kassa) && m_kassa.rec().DATE < startDate) {
        const store::KASSA& k = m_kassa.rec();
        if (k.KASNUMBER == m_ctx.kasNumber && !beginsWithUnderscore(k.NAME) && k.KKM == 0)
            m_t.Balance += Amount::fromReal(k.SUMMA1) - Amount::fromReal(k.SUMMA);
    }
}

TemplateRun::Step TemplateRun::detailStep(const std::string& command)
{
    const bool single = m_number < 50;
    if (m_kind == Kind::FactIn && single) {
        // The walk ends at the first line of another document or at the end of the file. RetailSum
        // adds PRICE1 times CALC: 12.50 × 4 adds 50.00.
        if (!readNext(m_receiptLines) || m_receiptLines.rec().DOCID != m_receipts.rec().DOCID)
            return Step::Exhausted;
        const store::INCRASE& l = m_receiptLines.rec();
        m_t.RetailSum += Amount::fromReal(l.PRICE1).times(Amount::fromReal(l.CALC));
        m_t.QtyIn += Amount::fromReal(l.CALC);
        ++m_t.LineCount;
        return Step::Print;
    }
    if (m_kind == Kind::FactOut && single) {
        if (!readNext(m_salesLines))
            return Step::Exhausted;
        const store::DECRASE& l = m_salesLines.rec();
        // Per document, a line of another document ends the section. Per client-month, another
        // client ends it and another month only skips the line.
        if (!m_ctx.clientMonth) {
            if (l.DOCID != m_sales.rec().DOCID)
                return Step::Exhausted;
        } else {
            if (l.PRV_IDX != m_sales.rec().PRV_IDX)
                return Step::Exhausted;
            if (runtime::monthOf(l.DATE) != m_t.MonthNo)
                return Step::Skip;
        }
        const Amount sum = Amount::fromReal(l.SUMMA);
        // The VAT contained in the line sum at the rate of its unit's VAT letter; the net amount
        // is the remainder.
        const Amount vat = runtime::includedVat(sum, vatRateOf(l.UNIT));
        m_t.DocSum += sum;
        m_t.SumVat += vat;
        m_t.SumNet += sum - vat;
        // In the client-month variant lines are printed and summed, but LineCount and QtyOut are
        // left unchanged.
        if (!m_ctx.clientMonth) {
            ++m_t.LineCount;
            m_t.QtyOut += Amount::fromReal(l.CALC);
        }
        return Step::Print;
    }
    if (m_register)
        return registerStep();
    if (m_kind == Kind::KassaList)
        return kassaListStep(command);
    if (m_kind == Kind::KassaOrder && single) {
        if (!readNext(m_kassa))
            return Step::Exhausted;
        ++m_t.LineCount;
        return Step::Print;
    }
    // No data behind this kind of template: the detail line repeats until the pass limit.
    return Step::Print;
}

// Whether a document read in a register run still belongs to it. Mode 5 is the one that differs
// by kind (sales: the month of the first document; receipts: payment due on the working date),
// so the caller says whether it holds.
bool TemplateRun::insideRegister(std::int32_t date, std::int16_t client, bool modeFiveHolds) const
{
    switch (m_mode) {
    case 1:
        return date == m_ctx.workDate;
    case 3:
        return client == m_t.SavedClient;
    case 4:
        return date == m_t.SavedDate;
    case 5:
        return modeFiveHolds;
    default:
        // Modes other than 1, 3, 4 and 5 (such as 2) keep every document, so the walk goes to the
        // end of the file.
        return true; // 2: to the end of the file
    }
}

TemplateRun::Step TemplateRun::registerStep()
{
    if (m_kind == Kind::FactOut) {
        if (!readNext(m_sales))
            return Step::Exhausted;
        const store::DDECRASE& d = m_sales.rec();
        // The client is looked up before the range test, so after Exhausted the client buffer
        // holds the client of the document that ended the walk.
        lookupClient(d.PRV_IDX);
        if (!insideRegister(d.DATE, d.PRV_IDX, runtime::monthOf(d.DATE) == m_t.SavedMonth))
            return Step::Exhausted;
    } else {
        int error = 0;
        const bool read = readNext(m_receipts, &error);
        // Kept on every read, successful ones included, and only for receipts.
        m_t.ReadError = error;
        if (!read)
            return Step::Exhausted;
        const store::IINCRASE& d = m_receipts.rec();
        lookupClient(d.PRV_IDX);
        if (!insideRegister(d.DATE, d.PRV_IDX, d.DATE_RET == m_ctx.workDate))
            return Step::Exhausted;
    }
    // Re-reads this document's lines to rebuild its per-rate sums, which are then added into the
    // register totals.
    vatSplit();
    const Amount summa =
        Amount::fromReal(m_kind == Kind::FactOut ? m_sales.rec().SUMMA : m_receipts.rec().SUMMA);
    m_t.TotVat10 += m_t.SumNet;
    m_t.TotNet10 += m_t.SumVat;
    m_t.TotSum += summa;
    m_t.TotSum2 += summa;
    m_t.TotVat20 += m_t.Vat20;
    m_t.TotNet20 += m_t.Net20;
    m_t.TotVat18 += m_t.Vat18;
    m_t.TotNet18 += m_t.Net18;
    m_t.TotNoVat += m_t.SumNoVat;
    m_t.TotWithVat += m_t.SumWithVat;
    if (m_kind == Kind::FactOut) {
        m_t.TotPaid += Amount::fromReal(m_sales.rec().SUMMA1);
        // Replaced rather than added, so DocSum holds the current document's sum.
        m_t.DocSum = Amount::fromReal(m_sales.rec().SUMMA);
    }
    ++m_t.LineCount;
    return Step::Print;
}

void TemplateRun::vatSplit()
{
    // Every per-document sum starts at zero. A rate other than 10, 20, 18 or 0 adds to none of
    // them.
    m_t.SumNet = m_t.SumNoVat = m_t.SumWithVat = m_t.SumVat = Amount();
    m_t.Net20 = m_t.Net18 = m_t.Vat20 = m_t.Vat18 = Amount();
    // The rate is compared exactly as a double, so it must come back from the rate lookup as a
    // whole number.
    auto add = [this](double r, double stored) {
        const Amount s = Amount::fromReal(stored);
        const Amount vat = runtime::includedVat(s, r);
        const Amount net = s - vat;
        if (r == 10) {
            m_t.SumNet += vat;
            m_t.SumVat += net;
            m_t.SumWithVat += s;
        } else if (r == 20) {
            m_t.Vat20 += vat;
            m_t.Net20 += net;
            m_t.SumWithVat += s;
        } else if (r == 18) {
            m_t.Vat18 += vat;
            m_t.Net18 += net;
            m_t.SumWithVat += s;
        } else if (r == 0) {
            m_t.SumNoVat += s;
        }
    };
    if (m_kind == Kind::FactOut) {
        store::DECRASE key;
        key.DOCID = m_sales.rec().DOCID;
        positionAt(m_salesLines, "DEC:KEY_DOCID", key);
        // Lines are read while the DOCID matches; the cursor is left just past the document.
        while (readNext(m_salesLines) && m_salesLines.rec().DOCID == key.DOCID)
            add(vatRateOf(m_salesLines.rec().UNIT), m_salesLines.rec().SUMMA);
    } else {
        store::INCRASE key;
        key.DOCID = m_receipts.rec().DOCID;
        positionAt(m_receiptLines, "INC:KEY_DOCID", key);
        while (readNext(m_receiptLines) && m_receiptLines.rec().DOCID == key.DOCID)
            add(vatRateOf(m_receiptLines.rec().UNIT), m_receiptLines.rec().SUMMA);
    }
}

TemplateRun::Step TemplateRun::kassaListStep(const std::string& command)
{
    if (!readNext(m_kassa))
        return Step::Exhausted;
    const store::KASSA& k = m_kassa.rec();
    const std::int32_t work = m_ctx.workDate;
    // Modes 1, 3, 4, 5 and 8 end the list at the first movement that fails their test. Modes 6 and
    // 7 only pass over it, so the walk goes on to the end of the file. Other modes keep every
    // movement.
    switch (m_mode) {
    case 1:
        if (k.DATE != work)
            return Step::Exhausted;
        break;
    case 3:
        if (k.NAME.view() != m_savedName)
            return Step::Exhausted;
        break;
    case 4:
        if (k.DATE != m_t.SavedDate)
            return Step::Exhausted;
        break;
    case 5:
        if (k.DATE_RET <= work)
            return Step::Exhausted;
        break;
    case 6:
        if (k.NAME1.view() != m_savedName1)
            return Step::Skip;
        break;
    case 7:
        if (k.NAME2.view() != m_savedName2)
            return Step::Skip;
        break;
    case 8:
        if (runtime::monthOf(k.DATE) != m_t.SavedMonth)
            return Step::Exhausted;
        break;
    default:
        break;
    }
    // ".DETAIL-" lists only movements with an expense (SUMMA) and ".DETAIL+" only those with an
    // income (SUMMA1).
    if (command == ".DETAIL-" && k.SUMMA == 0)
        return Step::Skip;
    if (command == ".DETAIL+" && k.SUMMA1 == 0)
        return Step::Skip;
    if (k.KASNUMBER != m_ctx.kasNumber || beginsWithUnderscore(k.NAME) || k.KKM == 1)
        return Step::Skip;
    // A movement with both sides set is counted in both counts.
    if (k.SUMMA != 0)
        m_t.CountOut += 1;
    if (k.SUMMA1 != 0)
        m_t.CountIn += 1;
    const Amount out = Amount::fromReal(k.SUMMA);
    const Amount in = Amount::fromReal(k.SUMMA1);
    m_t.TotSum += out;
    m_t.TotIn += in;
    m_t.Balance += in - out;
    // Recomputed for each record as total income minus total expense: 1000 in and 400 out give
    // 600.
    m_t.TotDiff = m_t.TotIn - m_t.TotSum;
    ++m_t.LineCount;
    return Step::Print;
}

double TemplateRun::vatRateOf(const runtime::FixedString<6>& unit)
{
    // Rates are kept per VAT letter for the whole run, so the NDS table is read at most once per
    // letter.
    const char letter = runtime::vatLetter(unit);
    if (const auto it = m_vatRates.find(letter); it != m_vatRates.end())
        return it->second;
    const double rate = store::vatRateOf(m_vat, letter, m_ctx.defaultVat);
    m_vatRates.emplace(letter, rate);
    return rate;
}

void TemplateRun::lookupGoodsCard(std::int32_t number, const runtime::FixedString<30>& name, double price,
                                  double price1)
{
    store::ASSORT& a = m_goods.rec();
    // A nonzero card number finds the card by ASSID. Otherwise name and both prices must match on
    // KEY_GOOD. Either way, a miss leaves a cleared buffer.
    if (number != 0) {
        a.ASSID = number;
        getBy(m_goods, "ASS:KEY_ASSID");
        return;
    }
    a.NAME = name.view();
    a.PRICE = price;
    a.PRICE1 = price1;
    getBy(m_goods, "ASS:KEY_GOOD");
}

std::string TemplateRun::profileValue(std::string_view key)
{
    // The profile is read once per name and run: a register prints the same names for
    // every record.
    const std::string upperKey = platform::cp1251::upper(key);
    // The cache is keyed by the upper-cased name, while the profile itself is read with the key as
    // given.
    if (const auto it = m_profileValues.find(upperKey); it != m_profileValues.end())
        return it->second;
    std::string value;
    // Without a profile path the value is empty, and that empty value is cached too.
    if (!m_ctx.profilePath.empty())
        value = platform::Profile(m_ctx.profilePath).read("Template", key);
    m_profileValues.emplace(upperKey, value);
    return value;
}

PrintResult PrintTemplate(std::int16_t mode, std::string_view templateFile, const PrintContext& ctx,
                          store::DataStore& store, runtime::ReportSink& sink)
{
    // The run object's destructor closes whatever run left open, including after a missing
    // template.
    TemplateRun run(mode, templateFile, ctx, store, sink);
    return run.run();
}

} // namespace zolvar::templates

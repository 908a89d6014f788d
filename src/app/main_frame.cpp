#include "app/main_frame.h"

#include "app/app_settings.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "templates/template_list.h"

#include <climits>
#include <cstdio>

namespace zolvar::app {

namespace cp = platform::cp1251;
using platform::cp1251::operator""_cp;
using namespace platform::isam;

namespace {

std::string fourDigits(int year)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", year);
    return buf;
}

// First and last date of a document table by its date key. Record is the table's struct; the
// walk uses its own buffer so that the shared record buffer a list may rely on stays as it is.
template <class Record>
ListPeriod periodOf(store::DataStore& ds, int year)
{
    auto& t = ds.open<Record>();
    IsamFile& f = t.file();
    const int key = t.layout().keyIndex("KEY_DATE");
    const std::int32_t firstOfYear = runtime::makeDate(year, 1, 1);
    const std::int32_t lastOfYear = runtime::makeDate(year, 12, 31);
    ListPeriod p{firstOfYear, firstOfYear, f.records()};

    Record rec{};
    f.clearRecord(&rec);
    if (f.setBefore(key) == NoError && f.next(&rec) == NoError)
        p.first = rec.DATE;

    // Position just after 31 December (next day, smallest other key parts) and walk back to
    // the first record that is not later than that day.
    f.clearRecord(&rec);
    rec.DATE = lastOfYear + 1;
    if constexpr (requires { rec.DOCID; })
        rec.DOCID = INT_MIN;
    if (f.setAt(key, &rec) == NoError) {
        while (f.previous(&rec) == NoError) {
            if (rec.DATE <= lastOfYear) {
                p.last = rec.DATE;
                break;
            }
        }
    }
    return p;
}

} // namespace

MainFrame::MainFrame(store::DataStore& store, WorkingContext& ctx, std::int32_t today)
    : m_store(store), m_ctx(ctx), m_today(today ? today : runtime::today())
{
}

const std::vector<std::string_view>& MainFrame::keptTables()
{
    static const std::vector<std::string_view> kTables = {"ASSORT",   "DDECRASE", "DECRASE", "FIRMA",
                                                          "IINCRASE", "INCRASE",  "KASSA",   "LSTTYPES",
                                                          "NKASSA",   "PRIVAT",   "SKLAD"};
    return kTables;
}

void MainFrame::initialise()
{
    for (std::string_view label : keptTables())
        m_store.open(*m_store.table(label));
    // The template list always reflects the template files: rebuilt at every start. A file
    // that cannot be read has been reported; the program goes on with the list it had.
    templates::RebuildTemplateList(m_store, "Create");
    readFirm();
    m_ctx.flags = decodeFirmFlags(m_store.table<store::FIRMA>().rec().STRINGV8.raw());
    m_ctx.date = todayInWorkingYear();
    selectCurrentAccount();
}

bool MainFrame::readFirm()
{
    auto& firma = m_store.open<store::FIRMA>();
    if (firma.file().setBefore(0) == NoError && firma.file().next(firma.buffer()) == NoError)
        return true;
    firma.clearBuffer();
    return false;
}

void MainFrame::selectCurrentAccount()
{
    auto& t = m_store.open<store::NKASSA>();
    IsamFile& f = t.file();
    const int byName = t.layout().keyIndex("KEY_NAME");
    const int byNumber = t.layout().keyIndex("KEY_NUMBER");
    const std::string kassa = "КАССА"_cp;

    store::NKASSA rec{};
    f.clearRecord(&rec);
    rec.NAME = kassa;
    if (f.get(byName, &rec) != NoError) {
        store::NKASSA last{};
        f.clearRecord(&last);
        std::int32_t highest = 0;
        if (f.setBefore(byNumber) == NoError && f.previous(&last) == NoError)
            highest = last.NUMBER;
        f.clearRecord(&rec);
        rec.NUMBER = highest + 1;
        rec.NAME = kassa;
        if (f.add(&rec) != NoError) {
            m_store.saveError(f.lastError());
            m_store.message(14);
        }
        f.clearRecord(&rec);
        rec.NAME = kassa;
        if (f.get(byName, &rec) != NoError) {
            m_ctx.kasNumber = 0;
            m_ctx.kasName.clear();
            return;
        }
    }
    t.rec() = rec;
    m_ctx.kasNumber = rec.NUMBER;
    m_ctx.kasName = rec.NAME.str();
}

std::int32_t MainFrame::todayInWorkingYear() const
{
    const int month = runtime::monthOf(m_today);
    int day = runtime::dayOf(m_today);
    day = std::min(day, runtime::daysInMonth(m_ctx.year, month));
    const std::int32_t d = runtime::makeDate(m_ctx.year, month, day);
    return d ? d : m_today;
}

std::int32_t MainFrame::acceptWorkingDate(std::int32_t date)
{
    if (date == 0 || runtime::yearOf(date) != m_ctx.year)
        date = todayInWorkingYear();
    m_ctx.date = date;
    return date;
}

ListPeriod MainFrame::listPeriod(PeriodTable table)
{
    switch (table) {
    case PeriodTable::Receipts: return periodOf<store::IINCRASE>(m_store, m_ctx.year);
    case PeriodTable::Sales: return periodOf<store::DDECRASE>(m_store, m_ctx.year);
    case PeriodTable::Money: return periodOf<store::KASSA>(m_store, m_ctx.year);
    }
    return {};
}

std::string MainFrame::backupQuestion() const
{
    const std::string device = cp::toUtf8(m_ctx.device);
    return "|Подготовьте устройство " + device + " для сохранения данных.|" + "Внимание! Все старые данные на диске " +
           device + " будут уничтожены!|" + "Данные будут сохранены в архиве d" +
           fourDigits(runtime::yearOf(m_ctx.date)) + ".rar";
}

std::string MainFrame::backupCommandLine() const
{
    const std::string year = fourDigits(runtime::yearOf(m_ctx.date));
    const std::string head = m_store.profile().read("Archive", "Backup", "Rar.exe a -wC:\\ ljpd@rzvrozc.dls " + m_ctx.device);
    return head + "d" + year + " " + m_store.dataPath() + "data" + year + "\\*.*";
}

bool MainFrame::acceptDevice(std::string device)
{
    device = cp::upper(runtime::clip(device));
    if (device.size() == 3 && device[0] >= 'A' && device[0] <= 'Z' && device[1] == ':' && device[2] == '\\') {
        m_ctx.device = device;
        return true;
    }
    m_ctx.device = "F:\\";
    return false;
}

bool MainFrame::close()
{
    const bool ok = writeContextSettings(m_store.profile(), m_ctx);
    closeTablesOnly();
    return ok;
}

void MainFrame::closeTablesOnly()
{
    m_store.closeAll();
    // FIRMA lives in the working directory and is not among the year's tables that closeAll
    // knows; the main window opened it, so it closes it.
    m_store.table<store::FIRMA>().file().close();
}

} // namespace zolvar::app

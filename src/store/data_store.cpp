/*
 * Holds one table object per record type and computes the file name of each table from the data
 * path, the working year and the template set. It expands "FileNames" values from the settings
 * file and passes failures to the message sink. The constructor builds the tables and gives them
 * their default names; loadSettings and each setter recompute those names, but only for tables
 * that are closed. An error goes first into m_saved through saveError, and the next message() both
 * uses it and clears it. A stopping message throws StopProgram once the sink has returned.
 */
#include "store/data_store.h"

#include "platform/codepage.h"
#include "platform/isam/location.h"
#include "runtime/fixed_string.h"

#include <chrono>
#include <ctime>
#include <tuple>

namespace zolvar::store {

namespace cp = platform::cp1251;
namespace fs = std::filesystem;

namespace {

// The fold expression emplaces one Table per type, keyed by its layout's label. emplace leaves an
// existing key alone, so if two types shared a label the first one would be kept.
template <class... Records>
void makeTables(std::map<std::string, std::unique_ptr<TableBase>, std::less<>>& tables)
{
    (tables.emplace(std::string(Records::layout().label), std::make_unique<Table<Records>>()), ...);
}

// tm_year counts from 1900, so a tm_year of 108 gives 2008.
int thisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

} // namespace

DataStore::DataStore(fs::path workDir, MessageSink& messages, WaitNotice& wait)
    : m_paths(std::move(workDir))
    , m_profile(std::make_unique<platform::Profile>(m_paths.workDir() / "ZOLVAR.INI"))
    , m_messages(messages)
    , m_wait(wait)
    , m_year(thisYear())
{
    // A type left out of this list has no table object, so the lookup below skips its layout and
    // it never enters m_order.
    makeTables<ASSORT, GOOD, VINAP, LSTTYPES, NDS, VALUTA, DDECRASE, DECRASE, IINCRASE, INCRASE, KASSA, NKASSA,
               PKASSA, TYPEID, PRIVAT, DESCRIPTOR, TEMPLST, MREPORT, FIRMA, GOODGRP, SKLAD>(m_tables);
    // m_order keeps allLayouts() order, limited to Isam-driven layouts that have a table object.
    for (const platform::RecordLayout* layout : allLayouts()) {
        if (layout->driver != platform::TableDriver::Isam)
            continue;
        const auto it = m_tables.find(layout->label);
        if (it != m_tables.end())
            m_order.push_back(it->second.get());
    }
    // Names are set before any settings are read. With an empty data path in 2008, a default of
    // "\VINAP.DAT" becomes "DATA2008\VINAP.DAT".
    resetFileNames();
}

DataStore::~DataStore()
{
    // Only the tables in m_order are closed here.
    for (TableBase* t : m_order)
        t->file().close();
}

void DataStore::loadSettings()
{
    m_dataPath = m_profile->read("Path", "DATAPATH", "");
    m_dataPassword = m_profile->read("OtherData", "DATAPASSWRD", "");
    // Any value other than 1, a missing key included, selects "TEMPLATE".
    m_templateSet = m_profile->readInt("Other", "OTHERTEMPL", 0) == 1 ? "TEMPLAT1" : "TEMPLATE";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string dir = m_profile->read("Drives", std::string(1, letter), "");
        if (!dir.empty())
            m_paths.mapDrive(letter, platform::hostName(dir));
    }
    // The data path and template set may have changed, so the names of the closed tables are
    // rebuilt.
    resetFileNames();
}

void DataStore::setDataPath(std::string dataPath)
{
    m_dataPath = std::move(dataPath);
    // An open table keeps its old name, because resetFileNames skips open tables.
    resetFileNames();
}

void DataStore::setYear(int year)
{
    m_year = year;
    resetFileNames();
}

void DataStore::setTemplateSet(std::string set)
{
    m_templateSet = std::move(set);
    resetFileNames();
}

void DataStore::setParameters(std::map<std::string, std::string> parameters)
{
    // The keys are upper-cased so that they match expandFileName, which upper-cases variable
    // names. Two names that differ only in case collapse into one key, and the one later in the
    // map's sorted order wins.
    m_parameters.clear();
    for (auto& [name, value] : parameters)
        m_parameters[cp::upper(name)] = std::move(value);
}

bool DataStore::serverMode() const
{
    return platform::isam::isServerLocation(m_dataPath);
}

std::string DataStore::dataDirectory() const
{
    char year[16];
    std::snprintf(year, sizeof year, "%04d", m_year);
    // "%04d" pads the year, so year 800 becomes "0800".
    return m_dataPath + (serverMode() ? "#DATA" : "DATA") + year;
}

std::string DataStore::yearFileName(std::string_view file) const
{
    // Leading separators are stripped, so "\VINAP.DAT" and "VINAP.DAT" give the same name.
    while (!file.empty() && (file.front() == '\\' || file.front() == '/'))
        file.remove_prefix(1);
    if (!serverMode())
        return dataDirectory() + "\\" + std::string(file);
    char year[16];
    std::snprintf(year, sizeof year, "DATA%04d", m_year);
    return platform::isam::serverLocation(m_dataPath, year, file);
}

std::string DataStore::defaultFileName(const TableBase& t) const
{
    if (t.label() == "FIRMA")
        return "FIRMA";
    if (t.label() == "TEMPLST")
        return m_templateSet + std::string(t.layout().defaultFileName);
    return yearFileName(t.layout().defaultFileName);
}

// The name a table has before "FileNames" is consulted: what the program itself computes for
// the current data path and year. "@" in a "FileNames" value stands for it.
void DataStore::resetFileNames()
{
    for (TableBase* t : m_order)
        if (!t->isOpen())
            t->setFileName(defaultFileName(*t));
}

TableBase* DataStore::table(std::string_view label)
{
    const auto it = m_tables.find(label);
    if (it != m_tables.end())
        return it->second.get();
    // An exact match is tried first; only then does a linear case-insensitive scan run.
    for (auto& [name, t] : m_tables)
        if (platform::equalsNoCaseAscii(name, label))
            return t.get();
    return nullptr;
}

std::string_view DataStore::ownerPassword(const TableBase& t) const
{
    return t.label() == "FIRMA" ? kFirmaPassword : std::string_view(m_dataPassword);
}

fs::path DataStore::hostPath(const TableBase& t) const
{
    if (platform::isam::isServerLocation(t.fileName()))
        return fs::path(t.fileName());
    return m_paths.resolveOrMissing(t.fileName());
}

bool DataStore::writeFileNames()
{
    // Keys are written in this order. TABLE and TMPTABLE have no table object here but are still
    // written. A null file marks the export CSV.
    static const std::pair<const char*, const char*> kNames[] = {
        {"ASSORT", "\\ASSORT.DAT"},     {"SKLAD", "\\SKLAD.DAT"},       {"KASSA", "\\KASSA.DAT"},
        {"NKASSA", "\\NKASSA.DAT"},     {"PKASSA", "\\PKASSA.DAT"},     {"DDECRASE", "\\DDECRASE.DAT"},
        {"DECRASE", "\\DECRASE.DAT"},   {"IINCRASE", "\\IINCRASE.DAT"}, {"INCRASE", "\\INCRASE.DAT"},
        {"TYPEID", "\\TYPEID.DAT"},     {"LSTTYPES", "\\LISTTYPE.DAT"}, {"GOODGRP", "\\GOODGRP.DAT"},
        {"PRIVAT", "\\PRIVAT.DAT"},     {"VINAP", "\\VINAP.DAT"},       {"VALUTA", "\\VALUTA.DAT"},
        {"NDS", "\\NDS.DAT"},           {"MREPORT", "\\MREPORT.DAT"},   {"TABLE", "\\TABLE.DAT"},
        {"ASCLIST", nullptr},           {"DESCRIPTOR", "\\DESCRIPT.DAT"}, {"GOOD", "\\GOOD.DAT"},
        {"TMPTABLE", "\\TMPTABLE.DAT"},
    };
    const auto valueOf = [&](const char* name) {
        // The export file sits under the data path itself, not in a year's directory; a
        // server has no place for it, so in server mode it stays in the working directory.
        if (!name)
            return (serverMode() ? std::string() : m_dataPath) + "EXPORT\\ASCLISTG.CSV";
        return yearFileName(name);
    };
    // One write of the file for all 22 keys.
    bool ok = true;
    // The Batch collects the writes so that the file is written once, at commit.
    platform::Profile::Batch batch(*m_profile);
    for (const auto& [name, file] : kNames)
        ok = m_profile->write("FileNames", name, valueOf(file)) && ok;
    return batch.commit() && ok;
}

std::string DataStore::expandFileName(std::string_view value, std::string_view currentName) const
{
    constexpr std::size_t kMaxVariable = 20;
    constexpr std::size_t kMaxName = 256;
    std::string result;
    std::string variable;
    bool inVariable = false;
    // A server location keeps its letter case: the URI's database, user and socket directory
    // are case-sensitive (the driver lower-cases the folder and file parts itself).
    const std::string_view clipped = runtime::clip(value);
    // Case is kept when the value is itself a server location, or when it starts with "@" and the
    // current name is one.
    const bool keepCase = platform::isam::isServerLocation(clipped) ||
                          (clipped.starts_with('@') && platform::isam::isServerLocation(currentName));
    const auto upper = [&](std::string_view s) { return keepCase ? std::string(s) : cp::upper(s); };
    // Walks the value once, switching between copying characters and collecting a %name%. For
    // example, "@" with current name "data2008\vinap.dat" gives "DATA2008\VINAP.DAT". An unclosed
    // "%" at the end drops the collected name.
    for (const char c : clipped) {
        if (!inVariable) {
            if (c == '@')
                result += upper(runtime::clip(currentName));
            else if (c == '%') {
                inVariable = true;
                variable.clear();
            } else
                result += keepCase ? c : cp::toUpper(c);
            continue;
        }
        if (c != '%') {
            // Characters after the 20th of a variable name are dropped.
            if (variable.size() < kMaxVariable)
                variable += cp::toUpper(c);
            continue;
        }
        inVariable = false;
        std::string text = std::string(runtime::clip(m_profile->read("Environment", variable, "")));
        // An empty Environment value counts as missing and falls back to the command-line
        // parameter; an unknown name expands to nothing.
        if (text.empty()) {
            const auto it = m_parameters.find(variable);
            if (it != m_parameters.end())
                text = std::string(runtime::clip(it->second));
        }
        result += text;
    }
    result = std::string(runtime::clip(result));
    if (result.size() > kMaxName)
        result.resize(kMaxName);
    return result;
}

const std::string& DataStore::lookupFileName(TableBase& t)
{
    // The current name is the default, so a missing key leaves the name as it was; it is also what
    // "@" expands to.
    const std::string value = m_profile->read("FileNames", std::string(t.label()), t.fileName());
    t.setFileName(expandFileName(value, t.fileName()));
    return t.fileName();
}

void DataStore::saveError(const platform::isam::Error& error)
{
    m_saved.code = error.code;
    m_saved.runtimeText = platform::isam::errorText(error.code);
    m_saved.fsCode = error.fsCode;
    m_saved.fsText = cp::fromUtf8(error.fsText);
    // Nothing is rolled back here: the operation that failed owns its Transaction, which rolls
    // back when it ends uncommitted (and a write that failed inside it keeps it from
    // committing). Other tables' transactions and passes are none of this failure's business.
}

void DataStore::showError(int code, std::string_view label, const platform::isam::Error& error)
{
    // A failure that left no code is reported as a file system error, with the text "failed" when
    // it gave none.
    if (error.code == platform::isam::NoError) {
        platform::isam::Error e = error;
        e.code = platform::isam::FileSystemError;
        if (e.fsText.empty())
            e.fsText = "failed";
        saveError(e);
    } else {
        saveError(error);
    }
    message(code, label);
}

void DataStore::saveError(int code)
{
    platform::isam::Error e;
    e.code = code;
    saveError(e);
}

Button DataStore::message(int code, std::string_view arg1, std::string_view arg2)
{
    const Message m = standardMessage(code, arg1, arg2, m_saved);
    // The saved error is cleared before the sink runs, so a message raised from inside the sink
    // does not see it.
    m_saved.clear();
    const Button b = m_messages.show(m);
    if (m.stops)
        throw StopProgram(code, m.exitText);
    return b;
}

void DataStore::stop(int code, std::string_view arg)
{
    message(code, arg);
    // message() throws for every stopping code; this keeps the promise of [[noreturn]] should
    // a non-stopping code ever be passed here by mistake.
    throw StopProgram(code, standardMessage(code).exitText);
}

} // namespace zolvar::store

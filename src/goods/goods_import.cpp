/*
 * Imports a semicolon-separated goods list into ASSORT cards. parseImportLine classifies each line
 * as blank, group, goods or refused, and importPrice and importPrices turn its price text into
 * purchase, retail and wholesale prices. GoodsImport reads the file in batches, one transaction
 * per step() over ASSORT. It skips cards whose key already exists, adds goods groups to LSTTYPES
 * on their own, and counts everything in an ImportOutcome. importReport turns that outcome into a
 * "|"-separated message. The settings functions read and write the import window's values in the
 * profile's "Import" and "Other" sections.
 */
#include "goods/goods_import.h"

#include "goods/pricing_settings.h"
#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "runtime/picture.h"

#include <algorithm>

namespace zolvar::goods {

using namespace platform::isam;
using platform::cp1251::operator""_cp;
using runtime::Amount;

namespace {

constexpr std::string_view kImport = "Import";
constexpr std::string_view kOther = "Other";
constexpr std::size_t kNameWidth = 30;
constexpr std::size_t kMakerWidth = 20;
constexpr std::size_t kGroupWidth = 25;
constexpr std::uint8_t kGoodsGroups = 4;
constexpr std::int64_t kProgressEvery = 20;

// Widths are counted in bytes, which match characters because the names are Windows-1251 by this
// point.
std::string cut(std::string s, std::size_t width)
{
    if (s.size() > width)
        s.resize(width);
    return s;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string driverErrorText(const Error& e)
{
    store::SavedError saved;
    // A zero driver code is reported as FileSystemError so the message always has a runtime text.
    saved.code = e.code ? e.code : FileSystemError;
    saved.runtimeText = errorText(saved.code);
    saved.fsCode = e.fsCode;
    saved.fsText = platform::cp1251::fromUtf8(e.fsText); // the driver's texts are UTF-8
    return store::formatError(saved);
}

} // namespace

ImportSettings::ImportSettings()
    : maker("Фирма Рога&Рога"_cp),
      group("Продукты"_cp),
      fileName(kImportFileName)
{
}

ImportSettings openImportSettings(platform::Profile& profile)
{
    // The fixed import file name is stored before the settings are read back.
    writeImportFileName(profile, kImportFileName);
    return readImportSettings(profile);
}

ImportSettings readImportSettings(const platform::Profile& profile)
{
    ImportSettings s;
    // The file name and the decimal comma are fixed here and never read from the profile, and
    // writeImportSettings does not store them.
    s.fileName = std::string(kImportFileName);
    s.makerColumn = profile.readInt(kImport, "STATE", 0) != 0;
    s.groupLines = profile.readInt(kImport, "GRP", 0) != 0;
    s.maker = profile.read(kImport, "STATES", s.maker);
    s.group = profile.read(kImport, "GROUPS", s.group);
    s.markup = readRealSetting(profile, kOther, "CTORG", 1.5);
    s.wholesale = readRealSetting(profile, kOther, "COPT", 1.4);
    s.rate = readRealSetting(profile, kOther, "CURS", 1);
    s.separator = DecimalSeparator::Comma;
    return s;
}

bool writeImportSettings(platform::Profile& profile, const ImportSettings& s)
{
    // All seven values are written in one batch, and the result is whether that batch committed.
    platform::Profile::Batch batch(profile);
    profile.writeInt(kImport, "STATE", s.makerColumn ? 1 : 0);
    profile.writeInt(kImport, "GRP", s.groupLines ? 1 : 0);
    profile.write(kImport, "STATES", s.maker);
    profile.write(kImport, "GROUPS", s.group);
    profile.write(kOther, "CTORG", settingText(s.markup));
    profile.write(kOther, "COPT", settingText(s.wholesale));
    profile.write(kOther, "CURS", settingText(s.rate));
    return batch.commit();
}

bool writeImportFileName(platform::Profile& profile, std::string_view fileName)
{
    return profile.write("FileNames", "ASCLIST", fileName);
}

// ---- one line -------------------------------------------------------------------------------

std::string removeQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // A doubled quote keeps one quote and a lone quote is dropped. For example, "Сок ""Лето""" in
    // quotes becomes Сок "Лето".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
            out += '"';
            ++i;
        }
    }
    return out;
}

bool isGroupLine(std::string_view line)
{
    const std::size_t semi = line.find(';');
    if (semi == std::string_view::npos)
        return false;
    // A line is a group line when at most one character follows the first ';', or at most one
    // follows a ";;". For example, "Обувь;" and "Обувь;;x" are groups, but "Боты;12,5" is not.
    if (line.size() - semi - 1 <= 1)
        return true;
    const std::size_t twice = line.find(";;");
    return twice != std::string_view::npos && line.size() - twice - 2 <= 1;
}

ImportLine parseImportLine(std::string_view line, bool makerColumn)
{
    ImportLine r;
    if (trimmed(line).empty())
        return r;
    for (const char c : line) {
        // Any control character other than a tab refuses the whole line, which keeps binary files
        // from being read as goods.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            r.kind = ImportLine::Kind::Refused;
            r.reason = "двоичные данные (управляющий символ в строке)";
            return r;
        }
    }
    const std::size_t semi = line.find(';');
    if (semi == std::string_view::npos) {
        r.kind = ImportLine::Kind::Refused;
        r.reason = "нет разделителя «;»";
        return r;
    }
    if (isGroupLine(line)) {
        r.kind = ImportLine::Kind::Group;
        std::string_view name = line.substr(0, semi);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        r.name = cut(removeQuotes(name), kGroupWidth);
        return r;
    }
    r.kind = ImportLine::Kind::Goods;
    r.name = cut(removeQuotes(line.substr(0, semi)), kNameWidth);
    std::string_view rest = line.substr(semi + 1);
    // When no second ';' is present, the maker stays empty and the whole rest is taken as the
    // price.
    if (makerColumn) {
        const std::size_t second = rest.find(';');
        if (second != std::string_view::npos) {
            r.maker = cut(std::string(rest.substr(0, second)), kMakerWidth);
            rest = rest.substr(second + 1);
        }
    }
    r.priceText = std::string(rest);
    return r;
}

std::optional<Amount> importPrice(std::string_view text, DecimalSeparator separator)
{
    std::string s(text);
    // Only the first separator is turned into a point. With Minus, "12-50" reads as 12.50.
    const char sep = separator == DecimalSeparator::Comma ? ',' : separator == DecimalSeparator::Minus ? '-' : '.';
    if (sep != '.') {
        if (const std::size_t at = s.find(sep); at != std::string::npos)
            s[at] = '.';
    }
    const std::string_view t = trimmed(s);
    // Empty price text gives a default Amount rather than a failure.
    if (t.empty())
        return Amount{};
    // ".5" is a number a person writes; the exact reader wants a digit before the point.
    if (t.front() == '.')
        return Amount::fromString("0" + std::string(t));
    return Amount::fromString(t);
}

Amount importRound(Amount value)
{
    // Values under 100 units are rounded with argument 1, and those from 100 up with argument -1.
    return value < Amount::fromUnits(100) ? value.roundedTo(1) : value.roundedTo(-1);
}

ImportPrices importPrices(Amount price, const ImportSettings& settings)
{
    // A rate of 0 counts as 1, so an unset rate leaves the price as read. For example, price 10
    // with markup 1.5 gives purchase 10 and retail 15 before rounding.
    const double rate = settings.rate == 0 ? 1 : settings.rate;
    ImportPrices p;
    p.purchase = price.times(Amount::fromReal(rate));
    p.retail = importRound(p.purchase.times(Amount::fromReal(settings.markup)));
    p.wholesale = importRound(p.purchase.times(Amount::fromReal(settings.wholesale)));
    return p;
}

// ---- the report ------------------------------------------------------------------------------

ImportReport importReport(const ImportOutcome& o)
{
    ImportReport r;
    // linesRead counts group and refused lines too, so this branch means the file did not open or
    // held only blank lines.
    if (!o.opened || o.linesRead == 0) {
        r.caption = "Ошибка";
        r.error = true;
        r.text = (o.openError.empty() ? std::string() : o.openError + "|") +
                 "Файл импорта пуст, отсутствует| или открыт другой программой!|";
        return r;
    }
    // Nothing was imported, refused or failed, and the import was not stopped. This happens when
    // every goods line already exists, or when the file holds only group lines.
    if (o.imported == 0 && o.refused == 0 && o.failed == 0 && !o.stopped) {
        r.caption = "Информация";
        r.text = "Этот товар уже есть в списке!";
        return r;
    }
    r.error = o.imported == 0;
    r.caption = r.error ? "Ошибка" : "Информация";
    r.text = "Импортировано " + runtime::formatPicture(static_cast<double>(o.imported), "n_12") +
             " записей.|Присвоено групп товара " + runtime::formatPicture(static_cast<double>(o.groupsAdded), "n_6");
    if (o.refused > 0)
        r.text += "|Пропущено строк с ошибкой: " + std::to_string(o.refused) + " (первая — строка " +
                  std::to_string(o.firstRefusedLine) + ": " + o.firstRefusedReason + ")";
    if (o.failed > 0)
        r.text += "|Не записано из-за ошибки записи: " + std::to_string(o.failed);
    if (o.stopped)
        r.text += "|Импорт прерван: строки после этого места не прочитаны.";
    return r;
}

// ---- the pass --------------------------------------------------------------------------------

GoodsImport::GoodsImport(store::DataStore& store, const ImportSettings& settings)
    : m_store(store),
      m_settings(settings),
      m_cards(store.open<store::ASSORT>()),
      m_lists(store.open<store::LSTTYPES>())
{
    m_currentGroup = m_settings.group;
    // A non-empty hostFile wins over the profile's file name. A failed open marks the pass done,
    // so step() does nothing and importReport shows the open error.
    const int rc = m_file.open(m_settings.hostFile.empty() ? store.paths().resolveOrMissing(m_settings.fileName)
                                                          : m_settings.hostFile);
    m_outcome.opened = rc == 0;
    if (rc != 0) {
        m_outcome.openError = driverErrorText(Error{rc, {}, 0, {}});
        m_progressState.done = true;
    }
    m_progressState.total = m_file.size();
}

GoodsImport::~GoodsImport() = default;

void GoodsImport::cancel()
{
    // Every step commits its own batch: nothing is pending between two steps.
    if (!m_progressState.done)
        m_outcome.stopped = true;
    m_progressState.done = true;
    m_file.close();
}

std::int32_t GoodsImport::highestCode()
{
    IsamFile& f = m_cards.file();
    store::ASSORT last{};
    // The card that previous() returns after setBefore on the code key supplies the highest code.
    // The result is 0 when either call fails, as it does on an empty file.
    if (f.setBefore(store::ASSORT::layout().keyIndex("KEY_ASSID")) == NoError && f.previous(&last) == NoError)
        return last.ASSID;
    return 0;
}

void GoodsImport::showAddError(const std::string& errorText, std::int32_t code)
{
    store::Message m;
    m.caption = "Ошибка";
    m.icon = store::Icon::Exclamation;
    m.buttons = {store::Button::Ok};
    m.text = "Ошибка при добавлении записи:|" + errorText;
    if (code != 0)
        m.text += "|AssID=" + runtime::formatPicture(code, "n_6");
    m_store.messages().show(m);
}

runtime::BatchProgress GoodsImport::step(int maxRecords)
{
    if (m_progressState.done)
        return m_progressState;
    // The cards of a batch are one transaction over ASSORT alone: a commit over two files
    // costs a super-journal and twice the syncs, and a goods group is rare enough to be written
    // on its own (addGroup).
    Transaction txn{&m_cards.file()};
    // If the batch transaction cannot start, the whole pass stops before any line of this step is
    // read.
    if (txn.status() != NoError) {
        showAddError(driverErrorText(txn.lastError()), 0);
        m_outcome.stopped = true;
        m_progressState.done = true;
        return m_progressState;
    }
    // Another workstation may have added cards since the last batch: the codes go on after them.
    m_nextCode = std::max(m_nextCode, highestCode() + 1);
    m_batchImported = 0;
    std::string line;
    // A step always handles at least one line, even for a zero or negative batch size.
    for (int n = 0; n < std::max(1, maxRecords); ++n) {
        if (!m_file.next(line)) {
            m_progressState.done = true;
            break;
        }
        handleLine(line);
    }
    if (txn.commit() != NoError) {
        showAddError(driverErrorText(txn.lastError()), 0);
        // The cards added in this batch were not committed, so they move from imported to failed.
        m_outcome.failed += m_batchImported;
        m_outcome.stopped = true;
        m_progressState.done = true;
    } else {
        m_outcome.imported += m_batchImported;
    }
    m_progressState.processed = m_file.bytesRead();
    if (m_progressState.done) {
        // Progress is raised to the full file size at the end, so a finished pass shows complete.
        m_progressState.processed = std::max(m_progressState.processed, m_progressState.total);
        m_file.close();
    }
    return m_progressState;
}

void GoodsImport::handleLine(const std::string& text)
{
    const ImportLine line = parseImportLine(text, m_settings.makerColumn);
    if (line.kind == ImportLine::Kind::Blank)
        return;
    ++m_outcome.linesRead;
    // The code advances even for lines that write nothing. Ten lines of which one is refused still
    // use up ten codes.
    const std::int32_t code = m_nextCode++; // every non-blank line uses up a code
    auto refuse = [&](const std::string& reason) {
        if (m_outcome.refused++ == 0) {
            m_outcome.firstRefusedLine = m_file.lineNumber();
            m_outcome.firstRefusedReason = reason;
        }
    };
    switch (line.kind) {
    case ImportLine::Kind::Group:
        if (m_settings.groupLines) {
            m_currentGroup = line.name;
            if (!runtime::clip(line.name).empty())
                addGroup(line.name);
        } else {
            // Without group lines, a group line sets the current group back to the configured one.
            m_currentGroup = m_settings.group;
        }
        return;
    case ImportLine::Kind::Refused:
        refuse(line.reason);
        return;
    default:
        break;
    }
    const auto price = importPrice(line.priceText, m_settings.separator);
    if (!price) {
        // The reason quotes at most 40 characters of the price text, converted to UTF-8 for the
        // report.
        refuse("цена «" + platform::cp1251::toUtf8(runtime::clip(trimmed(line.priceText)).substr(0, 40)) +
               "» не число");
        return;
    }
    if (runtime::clip(line.name).empty())
        return; // nothing to write, nothing counted
    // A record of its own: the table's buffer belongs to the windows.
    store::ASSORT c{};
    c.ASSID = code;
    c.NAME = line.name;
    c.STATE = m_settings.makerColumn ? line.maker : m_settings.maker;
    c.GROUP = removeQuotes(m_settings.groupLines ? m_currentGroup : m_settings.group);
    const ImportPrices p = importPrices(*price, m_settings);
    c.PRICE = p.purchase.toReal();
    c.PRICE1 = p.retail.toReal();
    c.PRICE2 = p.wholesale.toReal();
    c.UNIT2 = "Штук"_cp;
    c.UNIT3 = "Мест"_cp;
    c.CALC2 = 100;
    c.CALC3 = 1;

    IsamFile& f = m_cards.file();
    store::ASSORT found = c;
    // The lookup on KEY_GOOD uses the new card's own fields. A hit counts as existing and writes
    // nothing, which lets a file be imported twice without duplicating cards.
    const int rc = f.get(store::ASSORT::layout().keyIndex("KEY_GOOD"), &found);
    if (rc == NoError) {
        ++m_outcome.existing;
        return;
    }
    if (rc != RecordNotFound) {
        showAddError(driverErrorText(f.lastError().code ? f.lastError() : Error{rc, {}, 0, {}}), 0);
        ++m_outcome.failed;
        return;
    }
    // A savepoint of the batch: a card that cannot be added is reported and the batch goes on.
    Transaction one{&f};
    // The inner transaction makes a failed add cost only this card, while the batch's other cards
    // still commit.
    int added = f.add(&c);
    Error err = f.lastError();
    if (added == NoError) {
        added = one.commit();
        err = one.lastError();
    }
    if (added != NoError) {
        showAddError(driverErrorText(err.code ? err : Error{added, {}, 0, {}}), code);
        ++m_outcome.failed;
        return;
    }
    ++m_batchImported;
    // Every 20th added card reports its running number and name to the progress callback, when one
    // is set.
    if (++m_counted % kProgressEvery == 0 && m_progress)
        m_progress(runtime::formatPicture(static_cast<double>(m_counted), "n04") + "." +
                   platform::cp1251::toUtf8(c.NAME.view()));
}

void GoodsImport::addGroup(const std::string& name)
{
    IsamFile& f = m_lists.file();
    const std::string wanted = platform::cp1251::upper(runtime::clip(name));
    store::LSTTYPES probe{};
    probe.NAME = name;
    const int key = store::LSTTYPES::layout().keyIndex("KEY_GROUP");
    // The key ignores letter case, and so does the goods-group filter: "Обувь" and "обувь" are
    // one group, listed once.
    if (f.setAt(key, &probe) == NoError) {
        store::LSTTYPES e{};
        // The entries that follow the key position are scanned while their upper-cased name
        // matches. The group is added only when none of them is already a goods group of kind 4.
        while (f.next(&e) == NoError && platform::cp1251::upper(e.NAME.view()) == wanted) {
            if (e.GROUP_ID == kGoodsGroups)
                return;
        }
    }
    store::LSTTYPES entry{};
    entry.NAME = name;
    entry.GROUP_ID = kGoodsGroups;
    const int rc = f.add(&entry);
    const Error err = f.lastError();
    if (rc != NoError) {
        showAddError(driverErrorText(err.code ? err : Error{rc, {}, 0, {}}), 0);
        return;
    }
    ++m_outcome.groupsAdded;
}

ImportOutcome runImport(store::DataStore& store, const ImportSettings& settings, int batch)
{
    GoodsImport pass(store, settings);
    // runPass calls step() in batches of the given size until the pass is done, and the outcome is
    // then read back.
    runtime::runPass(pass, batch);
    return pass.outcome();
}

} // namespace zolvar::goods

/*
 * Writes the stock register as a CSV file. The column switches live in profile section "Export"
 * and are keyed through one table of member pointers; the header and each line are built from
 * those switches. exportStock reads VINAP through a handle of its own inside one snapshot and
 * commits the text file only when every row and the read ended well. Any failure fills the result
 * and shows one message naming the file.
 */
#include "goods/stock_export.h"

#include "platform/codepage.h"
#include "platform/isam/isam_file.h"
#include "platform/text_file.h"
#include "runtime/amount.h"

#include <string>

namespace zolvar::goods {

using namespace platform::isam;
using platform::cp1251::operator""_cp;
using runtime::Amount;

namespace {

constexpr std::string_view kExport = "Export";

// One column: the ExportColumns member that switches it, its profile key and its UTF-8 heading.
// The order of kColumns drives the header and the reading and writing of the keys, and exportLine
// must add its cells in that same order.
struct Column {
    bool ExportColumns::*flag;
    const char* key;
    const char* heading; // UTF-8
};

// File order of the columns after the name.
constexpr Column kColumns[] = {
    {&ExportColumns::code, "DATE", "Код товара"},
    {&ExportColumns::purchase, "PRICE_IN", "Цена закуп."},
    {&ExportColumns::retail, "PRICE_OUT", "Цена розница"},
    {&ExportColumns::wholesale, "PRICE_OUT1", "Цена опт"},
    {&ExportColumns::quantity, "CALC", "Кол-во"},
    {&ExportColumns::purchaseSum, "SUMMA_IN", "Сумма закуп."},
    {&ExportColumns::retailSum, "SUMMA_OUT", "Сумма розница"},
    {&ExportColumns::wholesaleSum, "SUMMA_OUT1", "Сумма опт"},
    {&ExportColumns::group, "GRP", "Группа"},
};

/** Two decimals, "." and "-": the exact decimal of the stored value, never cut to a width. */
std::string number(Amount value)
{
    return value.toString(2);
}

std::string number(double value)
{
    return number(Amount::fromReal(value));
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Marks the result failed, keeps the reason in it and shows the reason after the file's path.
void fail(store::DataStore& store, ExportResult& r, std::string text)
{
    r.ok = false;
    r.error = std::move(text);
    store::Message m;
    m.caption = "Ошибка";
    m.icon = store::Icon::Exclamation;
    m.buttons = {store::Button::Ok};
    m.text = "Файл экспорта не записан: " + r.path.string() + "|" + r.error;
    store.messages().show(m);
}

} // namespace

std::string openExportFileName(platform::Profile& profile)
{
    // The fixed name is written back each time, replacing whatever "FileNames"/"ASCLIST" held
    // before.
    profile.write("FileNames", "ASCLIST", kExportFileName);
    return std::string(kExportFileName);
}

ExportColumns readExportColumns(const platform::Profile& profile)
{
    ExportColumns c;
    for (const Column& col : kColumns)
        c.*col.flag = profile.readInt(kExport, col.key, 0) != 0;
    return c;
}

bool writeExportColumns(platform::Profile& profile, const ExportColumns& columns)
{
    platform::Profile::Batch batch(profile);
    for (const Column& col : kColumns)
        profile.writeInt(kExport, col.key, columns.*col.flag ? 1 : 0);
    return batch.commit();
}

std::string exportHeader(const ExportColumns& columns)
{
    std::string line = "Наименование"_cp;
    for (const Column& col : kColumns) {
        if (columns.*col.flag)
            line += "," + platform::cp1251::fromUtf8(col.heading);
    }
    return line;
}

std::string exportLine(const store::VINAP& row, const ExportColumns& c)
{
    // The name starts the line as stored. Only the cells after it are trimmed of blanks on both
    // sides, and no cell is quoted.
    std::string line(row.NAME.view());
    auto add = [&](std::string_view value) {
        line += ',';
        line += trimBlanks(value);
    };
    if (c.code)
        add(std::to_string(row.NUMBER));
    if (c.purchase)
        add(number(row.PRICE));
    if (c.retail)
        add(number(row.PRICE1));
    if (c.wholesale)
        add(number(row.CALC1));
    if (c.quantity)
        add(number(row.CALC));
    if (c.purchaseSum)
        add(number(row.SUMMA));
    if (c.retailSum)
        add(number(row.SUMMA1));
    // The wholesale sum is not a stored field. It is the exact Amount product of price and
    // quantity, e.g. 12.50 × 3 gives 37.50, written with two decimals.
    if (c.wholesaleSum)
        add(number(Amount::fromReal(row.CALC1).times(Amount::fromReal(row.CALC))));
    if (c.group)
        add(row.SKLAD.view());
    return line;
}

std::optional<std::filesystem::path> exportPath(store::DataStore& store, std::string_view fileName)
{
    if (!store.createDirectories(fileName))
        return std::nullopt;
    return store.paths().resolveOrMissing(fileName);
}

ExportResult exportStock(store::DataStore& store, const ExportColumns& columns, const std::filesystem::path& path)
{
    ExportResult r;
    r.path = path;
    auto& table = store.open<store::VINAP>();

    // A handle of its own: the stock list keeps its position and buffer on the table's handle.
    IsamFile rows(store::VINAP::layout());
    int rc = rows.open(store.hostPath(table).string(), ReadWriteShared, store.ownerPassword(table));
    // FileAlreadyOpen is accepted as an open handle. Any other failure stops before the text file
    // is created, so the old file stays.
    if (rc != NoError && rc != FileAlreadyOpen) {
        fail(store, r, std::string("VINAP: ") + errorText(rc) + " " + rows.lastError().fsText);
        return r;
    }
    rows.send("QUICKSCAN=on");

    platform::TextFileWriter out;
    if (out.create(r.path) != 0) {
        fail(store, r, out.errorText());
        return r;
    }
    out.writeLine(exportHeader(columns));
    // One snapshot: the file shows the stock as it was at one moment.
    rows.beginSnapshot();
    store::VINAP row{};
    // setBefore positions ahead of the first row in name order. The loop then reads until next
    // fails, and RecordNotAvailable is the normal end.
    rc = rows.setBefore(store::VINAP::layout().keyIndex("KEY_NAME"));
    while (rc == NoError && (rc = rows.next(&row)) == NoError) {
        // A line that cannot be written stops the loop with rc still NoError, so the result then
        // rests on commit.
        if (!out.writeLine(exportLine(row, columns)))
            break;
        ++r.rows;
    }
    rows.endSnapshot();
    if (rc != NoError && rc != RecordNotAvailable) {
        // A read error discards the partial file, leaving the old one whole.
        out.discard();
        fail(store, r, std::string("VINAP: ") + errorText(rc) + " " + rows.lastError().fsText);
        return r;
    }
    if (out.commit() != 0) {
        fail(store, r, out.errorText());
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace zolvar::goods

/*
 * Manages the template files that lie in the folder of the TEMPLST file, together with their
 * TEMPLST records and the settings file. Each change alters the files, or the settings file,
 * before the TEMPLST record found by type and number through key KEY_DOC. It then returns a
 * TemplateChange holding the number or a message for the user. The "kassa" type stands for three
 * file kinds, so copy, retitle and delete act on every existing file of those kinds. Files are
 * rewritten through a temporary file and a rename, and the list mark and the remembered choice
 * also live in the settings sections "TemplateLabels" and "SaveTemplate".
 */
#include "templates/template_files.h"

#include "platform/hostpath.h"
#include "platform/isam/isam_error.h"
#include "platform/profile.h"
#include "runtime/picture.h"
#include "store/data_store.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zolvar::templates {

namespace fs = std::filesystem;
using namespace platform::isam;

namespace {

std::string lower(std::string_view s)
{
    // Only A-Z are changed; every other byte is kept as it is, and no locale is involved.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int listKey()
{
    // The key index is looked up once and reused on every later call.
    static const int key = store::TEMPLST::layout().keyIndex("KEY_DOC");
    return key;
}

/** Makes the TEMPLST record of type/number current in `r`; false when there is none. */
bool findRecord(store::DataStore& store, std::string_view type, int number, store::TEMPLST& r)
{
    auto& f = store.open<store::TEMPLST>().file();
    f.clearRecord(&r);
    r.TYPE.assign(templateListType(type));
    r.NUMBER = static_cast<std::int16_t>(number);
    // On success `r` holds the whole record and it is current, which the callers' put() and
    // erase() rely on.
    return f.get(listKey(), &r) == NoError;
}

std::string driverError(IsamFile& f)
{
    const Error e = f.lastError();
    // Gives the text of the error code, followed by the file system's own message when there is
    // one.
    return std::string(errorText(e.code)) + (e.fsText.empty() ? "" : " " + e.fsText);
}

bool readFile(const fs::path& p, std::string& bytes)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only a bad stream counts as failure; reaching the end of the file is expected here.
    return !in.bad();
}

/** Write through a temporary file beside `p`, so the old file stays whole until the new one is. */
bool writeFileWhole(const fs::path& p, const std::string& bytes)
{
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    // The rename replaces an existing `p`; if it fails, the temporary file is removed and `p` is
    // left as it was.
    fs::rename(tmp, p, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

TemplateChange failed(std::string why)
{
    TemplateChange c;
    c.error = std::move(why);
    return c;
}

} // namespace

std::string templateListType(std::string_view kind)
{
    const std::string k = lower(kind);
    // Case is folded first, so "KASSAO" gives "kassa" and "Factou" gives "factou".
    return k.starts_with("kassa") ? "kassa" : k;
}

std::vector<std::string> templateFileKinds(std::string_view type)
{
    const std::string t = templateListType(type);
    if (t == "kassa")
        return {"kassai", "kassao", "kassal"};
    return {t};
}

std::string templateFileName(std::string_view kind, int number)
{
    char digits[8];
    // Numbers below 10 get a leading zero, so 7 gives "07"; the buffer also has room for longer
    // numbers.
    std::snprintf(digits, sizeof digits, "%02d", number);
    return std::string(kind) + digits + ".txt";
}

fs::path templateDirectory(store::DataStore& store)
{
    // Opening TEMPLST yields its host path, and the templates lie beside that file.
    return store.hostPath(store.open<store::TEMPLST>()).parent_path();
}

std::vector<fs::path> templateFiles(const fs::path& dir, std::string_view type, int number)
{
    std::vector<fs::path> out;
    // A number outside 0-99 would not give a two-digit name, so no files are looked for.
    if (number < 0 || number > 99)
        return out;
    for (const std::string& kind : templateFileKinds(type))
        if (auto p = platform::findNoCase(dir, templateFileName(kind, number)))
            out.push_back(*p);
    return out;
}

std::optional<int> nextFreeTemplateNumber(store::DataStore& store, std::string_view type, int number)
{
    const fs::path dir = templateDirectory(store);
    const int first = number < 50 ? 0 : 50;
    for (int i = 1; i < 50; ++i) {
        // Candidates go round inside the half and never test `number` itself: 7 tries 8 to 49 and
        // then 0 to 6, 49 tries 0 first, and 57 tries 58 first.
        const int candidate = first + (number - first + i) % 50;
        store::TEMPLST r;
        if (templateFiles(dir, type, candidate).empty() && !findRecord(store, type, candidate, r))
            return candidate;
    }
    return std::nullopt;
}

TemplateChange copyTemplate(store::DataStore& store, std::string_view type, int number)
{
    const fs::path dir = templateDirectory(store);
    const std::vector<fs::path> sources = templateFiles(dir, type, number);
    if (sources.empty())
        return failed("Нет файла " + (dir / templateFileName(templateFileKinds(type).front(), number)).string());
    const auto free = nextFreeTemplateNumber(store, type, number);
    if (!free)
        return failed("Нет свободного номера для копии шаблона");

    std::vector<fs::path> written;
    // Removes only the files this call wrote, so no file that existed before is deleted on
    // failure.
    const auto undo = [&] {
        std::error_code ec;
        for (const fs::path& p : written)
            fs::remove(p, ec);
    };
    for (const fs::path& source : sources) {
        // The copy keeps the kind's spelling of the original ("FACTOU01.TXT" gives "FACTOU02.TXT").
        const std::string name = source.filename().string();
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", *free);
        // The first six characters are the kind and characters 7-8 the number; the rest, ".txt" in
        // the original's own case, is kept.
        const fs::path target = dir / (name.substr(0, 6) + digits + name.substr(8));
        std::string bytes;
        if (!readFile(source, bytes)) {
            undo();
            return failed("Нет файла " + source.string());
        }
        std::error_code ec;
        // A file already at the target name is never overwritten; the copy stops and removes what
        // it wrote.
        if (fs::exists(target, ec) || !writeFileWhole(target, bytes)) {
            undo();
            return failed("Не удалось записать файл " + target.string());
        }
        written.push_back(target);
    }

    // When the original is listed, its record is reused, so title, font size and orientation carry
    // over; only the number and the label change.
    store::TEMPLST r;
    auto& f = store.open<store::TEMPLST>().file();
    if (!findRecord(store, type, number, r)) {
        // The original is not listed yet: list it as its header says on the next rebuild;
        // the copy starts with a blank title until then.
        f.clearRecord(&r);
        r.TYPE.assign(templateListType(type));
    }
    r.NUMBER = static_cast<std::int16_t>(*free);
    r.LABEL.assign("");
    // A failed add removes the files just written, so no unlisted copy is left behind.
    if (f.add(&r) != NoError) {
        const std::string why = driverError(f);
        undo();
        return failed("Ошибка создания списка документов.|" + why);
    }
    TemplateChange c;
    c.ok = true;
    c.number = *free;
    return c;
}

std::string retitledHeader(std::string_view header, std::string_view title)
{
    // A header whose characters 6-9 are "FONT" keeps its first 14 characters; a 2-character header
    // is padded with blanks to 5.
    const bool font = header.size() >= 9 && header.substr(5, 4) == "FONT";
    std::string line(header.substr(0, font ? 14 : 5));
    line.resize(font ? 14 : 5, ' ');
    std::string t(title.substr(0, 120));
    for (char& c : t)
        if (c == '\r' || c == '\n')
            c = ' ';
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return line + t;
}

TemplateChange retitleTemplate(store::DataStore& store, std::string_view type, int number, std::string_view title)
{
    const fs::path dir = templateDirectory(store);
    const std::vector<fs::path> files = templateFiles(dir, type, number);
    if (files.empty())
        return failed("Нет файла " + (dir / templateFileName(templateFileKinds(type).front(), number)).string());
    for (const fs::path& p : files) {
        std::string bytes;
        if (!readFile(p, bytes))
            return failed("Нет файла " + p.string());
        std::size_t end = bytes.find('\n');
        if (end == std::string::npos)
            end = bytes.size();
        std::size_t headerEnd = end;
        if (headerEnd > 0 && bytes[headerEnd - 1] == '\r')
            --headerEnd;
        const std::string header = bytes.substr(0, headerEnd);
        // The line end stays in `rest`, so "\r\n" or "\n" is written back as it was; a file
        // without a line end is all header.
        const std::string rest = bytes.substr(headerEnd);
        if (!writeFileWhole(p, retitledHeader(header, title) + rest))
            return failed("Не удалось записать файл " + p.string());
    }
    store::TEMPLST r;
    if (findRecord(store, type, number, r)) {
        auto& f = store.open<store::TEMPLST>().file();
        // Retitling an empty header gives five blanks followed by the cleaned title; dropping
        // those five leaves the title that NAME stores.
        r.NAME.assign(retitledHeader("", title).substr(5));
        if (f.put(&r) != NoError)
            return failed("Ошибка создания списка документов.|" + driverError(f));
    }
    TemplateChange c;
    c.ok = true;
    c.number = number;
    return c;
}

namespace {

std::string labelKey(std::string_view type, int number)
{
    // Type "kassao" with number 5 gives the key "kassa05".
    return templateListType(type) + runtime::formatPicture(number, "n02");
}

} // namespace

std::string templateLabel(store::DataStore& store, std::string_view type, int number)
{
    // Only a stored value of exactly "-" counts; a missing key or any other value gives blank.
    return store.profile().read("TemplateLabels", labelKey(type, number)) == "-" ? "-" : "";
}

TemplateChange setTemplateChosen(store::DataStore& store, std::string_view type, int number, bool chosen)
{
    // The settings file is written first because the list rebuild takes the label from there; for
    // a template that is not listed yet, only the settings file changes.
    if (!store.profile().write("TemplateLabels", labelKey(type, number), chosen ? "" : "-"))
        return failed("Не удалось записать файл " + store.profile().filePath().string());
    store::TEMPLST r;
    if (findRecord(store, type, number, r)) {
        auto& f = store.open<store::TEMPLST>().file();
        r.LABEL.assign(chosen ? "" : "-");
        if (f.put(&r) != NoError)
            return failed("Ошибка создания списка документов.|" + driverError(f));
    }
    TemplateChange c;
    c.ok = true;
    c.number = number;
    return c;
}

TemplateChange deleteTemplate(store::DataStore& store, std::string_view type, int number)
{
    const fs::path dir = templateDirectory(store);
    for (const fs::path& p : templateFiles(dir, type, number)) {
        std::error_code ec;
        if (!fs::remove(p, ec) || ec)
            return failed("Не удалось удалить файл " + p.string() + (ec ? ": " + ec.message() : ""));
    }
    store::TEMPLST r;
    if (findRecord(store, type, number, r)) {
        auto& f = store.open<store::TEMPLST>().file();
        // erase() removes the record that findRecord made current.
        if (f.erase() != NoError)
            return failed("Ошибка создания списка документов.|" + driverError(f));
    }
    TemplateChange c;
    c.ok = true;
    c.number = number;
    return c;
}

std::string_view rememberedTemplateKey(std::string_view kind)
{
    const std::string t = templateListType(kind);
    if (t == "factou")
        return "DecNumber";
    if (t == "factin")
        return "IncNumber";
    if (t == "kassa")
        return "KasNumber";
    return {};
}

TemplateChoice templateChoice(const store::TEMPLST& r)
{
    TemplateChoice c;
    c.number = r.NUMBER;
    // A FONTNUMBER of 0 stands for the default of 8 points.
    c.fontSize = r.FONTNUMBER == 0 ? 8 : r.FONTNUMBER;
    c.landscape = r.ALBUM == 1;
    c.listed = true;
    return c;
}

TemplateChoice rememberedTemplate(store::DataStore& store, std::string_view kind)
{
    TemplateChoice c;
    const std::string_view key = rememberedTemplateKey(kind);
    if (key.empty())
        return c;
    const long number = store.profile().readInt("SaveTemplate", key, 0);
    c.number = static_cast<int>(number);
    store::TEMPLST r;
    // A number that is out of range or not listed is kept in `number` with 8 points and portrait,
    // and `listed` stays false.
    if (number >= 0 && number <= 99 && findRecord(store, kind, static_cast<int>(number), r))
        return templateChoice(r);
    return c;
}

bool rememberTemplate(store::DataStore& store, std::string_view kind, int number)
{
    const std::string_view key = rememberedTemplateKey(kind);
    // A kind without a key writes nothing and returns false.
    return !key.empty() && store.profile().writeInt("SaveTemplate", key, number);
}

} // namespace zolvar::templates

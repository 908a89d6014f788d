/*
 * Brings the TEMPLST list in line with the template files in its directory. The .txt paths are
 * collected and sorted, and one transaction is opened. Each file named by a known kind plus two
 * digits has its first line parsed, and its record is updated or added under KEY_DOC. Any failure
 * rolls the transaction back, shows a message and returns -1. Otherwise the transaction commits
 * and the record count is returned.
 */
#include "templates/template_list.h"

#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "templates/template_files.h"
#include "templates/template_header.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace zolvar::templates {

using namespace platform::isam;
namespace fs = std::filesystem;

namespace {

// The six-character kinds that are accepted, compared with the first six characters of a file name
// after lower-casing.
constexpr std::string_view kKinds[] = {"kassao", "kassai", "kassal", "factou", "factoe", "factin", "storel"};

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A message box with only an OK button, shown through the store's message service.
void show(store::DataStore& store, std::string text, std::string caption)
{
    store::Message m;
    m.text = std::move(text);
    m.caption = std::move(caption);
    m.buttons = {store::Button::Ok};
    store.messages().show(m);
}

} // namespace

int RebuildTemplateList(store::DataStore& store, std::string_view mode)
{
    auto& list = store.open<store::TEMPLST>();
    IsamFile& f = list.file();
    const fs::path dir = store.hostPath(list).parent_path();

    // The files in name order, so that of "kassai01" and "kassao01" the later one decides the
    // shared record, the same on every machine.
    std::vector<fs::path> files;
    // With the error_code overload, a missing or unreadable directory leaves the iterator at its
    // end, so no files are listed. In mode "Create" the list is then emptied and the call returns
    // 0.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // The extension is matched without regard to case ("FACTOU01.TXT" counts). The length test
        // also passes over a file named only ".txt".
        if (name.size() > 4 && lower(name.substr(name.size() - 4)) == ".txt")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    Transaction txn{&f};
    // The rollback comes before the message, so the clearing and every put or add made so far are
    // undone.
    auto writeFailed = [&](const Error& e) {
        txn.rollback();
        show(store, "Ошибка создания списка документов.|" + std::string(errorText(e.code)) + " " + e.fsText,
             std::to_string(e.code));
        return -1;
    };
    if (txn.status() != NoError)
        return writeFailed(txn.lastError());
    // Any other mode keeps the existing records and only refreshes or adds them, so records of
    // files that are gone stay in the list.
    if (platform::equalsNoCaseAscii(mode, "Create") && f.clearFile() != NoError)
        return writeFailed(f.lastError());

    // The key index is looked up once per process.
    static const int key = store::TEMPLST::layout().keyIndex("KEY_DOC");
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // Six kind characters and two digits are needed: "storel7.txt" passes this length test but
        // fails the digit test below.
        if (name.size() < 8)
            continue;
        const std::string kind = lower(name.substr(0, 6));
        const std::string digits = name.substr(6, 2);
        if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds) ||
            !std::isdigit(static_cast<unsigned char>(digits[0])) || !std::isdigit(static_cast<unsigned char>(digits[1])))
            continue;
        // Two checked digits always convert, giving 0-99: "factou05" gives 5.
        const int number = std::stoi(digits);

        std::ifstream in(file, std::ios::binary);
        if (!in) {
            // When the failed open left errno at 0, a code of 2 is shown instead.
            const int code = errno ? errno : 2;
            txn.rollback();
            show(store, "Нет файла " + file.string(), "Ошибка " + runtime::formatPicture(code, "n3"));
            return -1;
        }
        std::string line;
        // Only the first line is read. A carriage return left by CRLF endings is removed before
        // parsing.
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const TemplateHeader header = parseTemplateHeader(line);

        store::TEMPLST r;
        // TYPE and NUMBER are filled in before the keyed get. When a record exists, the get loads
        // it, so fields not set below keep their stored values.
        f.clearRecord(&r);
        // The three kassa kinds share one record per number. In name order "kassai01", "kassal01",
        // "kassao01", the last one writes it.
        r.TYPE.assign(kind.starts_with("kassa") ? "kassa" : kind);
        r.NUMBER = static_cast<std::int16_t>(number);
        // RecordNotFound is the normal case for a new template and leads to add. Any other error
        // stops the rebuild.
        const int found = f.get(key, &r);
        if (found != NoError && found != RecordNotFound)
            return writeFailed(f.lastError());
        r.NAME.assign(header.title);
        // The parsed size is 0 or 6-14, so it fits the byte field.
        r.FONTNUMBER = static_cast<std::uint8_t>(header.fontSize);
        r.ALBUM = header.landscape ? 1 : 0;
        r.LABEL.assign(templateLabel(store, r.TYPE.view(), number));
        if ((found == NoError ? f.put(&r) : f.add(&r)) != NoError)
            return writeFailed(f.lastError());
    }
    // Counted before the commit. In a mode other than "Create" this also includes records kept
    // from before.
    const std::int64_t listed = f.records();
    if (txn.commit() != NoError)
        return writeFailed(txn.lastError());
    return static_cast<int>(listed);
}

} // namespace zolvar::templates

#include "platform/word_basic.h"

#include "platform/docx_document.h"
#include "platform/word_basic_command.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <set>

namespace zolvar::platform {

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& s) { return "«" + s + "»"; }

/**
 * The word processor of this host: keeps one document in memory and writes it as an Office
 * Open XML package at "FileSaveAs" and "FileSave".
 *
 * A document saved under a name stays unconfirmed until "FileSave", "FileClose", "AppClose"
 * or the next "FileNew": the preview names the file before it inserts the pages, so if a
 * later command fails (a page that cannot be read, a disk that fills up) or the export is
 * abandoned, the file is put back as it was before "FileSaveAs" — the user's old document
 * of that name, or no file at all — instead of an empty or partial document.
 */
class DocxWordBasic final : public WordBasic {
public:
    ~DocxWordBasic() override { rollback(); }

    std::string send(const std::string& text) override
    {
        try {
            return run(text);
        } catch (const std::exception& e) {
            // The document being built is dropped unsaved, whatever failed.
            rollback();
            m_document.reset();
            m_name.reset();
            throw WordBasicError(e.what());
        }
    }

private:
    struct Unconfirmed {
        fs::path target;
        std::optional<fs::path> backup; ///< a hard link to the file that was there before
        bool created = false;           ///< no file had the name before
    };

    std::string run(const std::string& text)
    {
        static const std::set<std::string> known = {
            "countwindows", "filenew",   "filepagesetup", "filesaveas",  "filesave",        "toggleportrait", "insertpicture",
            "insertbreak",  "fileclose", "appclose",      "appmaximize", "startofdocument", "appshow",        "appactivate"};
        if (!known.count(wordbasic::commandName(text)))
            throw WordBasicError("Текстовый процессор не знает команды " + quoted(text) + ".");
        const wordbasic::Command c = wordbasic::parse(text);
        const std::string& n = c.name;
        if (n == "countwindows")
            return m_document ? "1" : "0";
        if (n == "filenew") {
            confirm();
            m_document.emplace();
            m_name.reset();
        } else if (n == "filepagesetup") {
            pageSetup(c);
        } else if (n == "filesaveas") {
            saveAs(c);
        } else if (n == "filesave") {
            save(text);
        } else if (n == "toggleportrait") {
            document(text).togglePortrait();
        } else if (n == "insertpicture") {
            const std::string file = c.stringArg(0);
            if (file.empty())
                throw WordBasicError("Не указан файл рисунка в команде " + quoted(text) + ".");
            docx::Document& d = document(text);
            d.addPicture(docx::readPicture(hostPath(file)));
        } else if (n == "insertbreak") {
            // 0, or nothing, is a page break; column and section breaks have no use here.
            if (c.args.size() > 0 && !c.args[0].empty() && c.numberArg(0) != 0)
                throw WordBasicError("Текстовый процессор умеет вставлять только разрыв страницы: " + quoted(text) + ".");
            document(text).addPageBreak();
        } else if (n == "fileclose" || n == "appclose") {
            confirm();
            m_document.reset();
            m_name.reset();
        }
        // "AppMaximize", "StartOfDocument", "AppShow", "AppActivate": window commands; the
        // preview shows the saved file through the desktop itself.
        return {};
    }

    docx::Document& document(const std::string& text)
    {
        if (!m_document)
            throw WordBasicError("Нет открытого документа для команды " + quoted(text) + " (сначала FileNew).");
        return *m_document;
    }

    static fs::path hostPath(const std::string& name)
    {
        std::error_code ec;
        fs::path p = fs::absolute(fs::path(name), ec);
        if (ec)
            throw WordBasicError("Не удалось найти путь " + quoted(name) + ": " + ec.message() + ".");
        return p;
    }

    /** FilePageSetup .Tab, .PaperSize, .TopMargin, .BottomMargin, .LeftMargin, .RightMargin:
     *  the margins that are given change; the paper stays A4. */
    void pageSetup(const wordbasic::Command& c)
    {
        docx::PageSetup& page = document(c.text).page();
        int* margins[] = {&page.topTwips, &page.bottomTwips, &page.leftTwips, &page.rightTwips};
        for (size_t i = 0; i < 4; ++i) {
            if (c.args.size() > i + 2 && !c.args[i + 2].empty())
                *margins[i] = wordbasic::marginTwips(c.args[i + 2], c.text);
        }
    }

    void saveAs(const wordbasic::Command& c)
    {
        std::string name = c.stringArg(0);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (name.empty())
            throw WordBasicError("Не указано имя файла документа в команде " + quoted(c.text) + ".");
        docx::Document& d = document(c.text);
        const fs::path target = hostPath(name);
        if (m_unconfirmed && m_unconfirmed->target != target)
            confirm();
        if (!m_unconfirmed) {
            Unconfirmed u{target, std::nullopt, false};
            std::error_code ec;
            if (fs::is_regular_file(target, ec))
                u.backup = keepOldFile(target);
            else
                u.created = !fs::exists(fs::symlink_status(target, ec));
            m_unconfirmed = std::move(u);
        }
        m_name = target;
        docx::writeFileAtomically(target, d.package());
    }

    void save(const std::string& text)
    {
        docx::Document& d = document(text);
        if (!m_name)
            throw WordBasicError("Документ ещё не назван: сначала FileSaveAs с именем файла.");
        docx::writeFileAtomically(*m_name, d.package());
        confirm();
    }

    /** A second name for the file about to be replaced, beside it, so that it can be put back. */
    static fs::path keepOldFile(const fs::path& target)
    {
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path backup =
                target.parent_path() / ("." + target.filename().string() + ".old" + std::to_string(rd() % 1000000));
            if (::link(target.c_str(), backup.c_str()) == 0)
                return backup;
            if (errno == EEXIST)
                continue;
            // A file system without hard links: a copy does the same.
            const int linkError = errno;
            std::error_code ec;
            if (fs::copy_file(target, backup, ec))
                return backup;
            throw WordBasicError("Не удалось записать файл " + quoted(target.string()) + ": " +
                                 docx::systemReason(ec ? ec.value() : linkError) + ".");
        }
        throw WordBasicError("Не удалось записать файл " + quoted(target.string()) + ": нет свободного временного имени.");
    }

    void confirm()
    {
        if (m_unconfirmed && m_unconfirmed->backup)
            ::unlink(m_unconfirmed->backup->c_str());
        m_unconfirmed.reset();
    }

    void rollback() noexcept
    {
        if (!m_unconfirmed)
            return;
        const Unconfirmed& u = *m_unconfirmed;
        if (u.backup) {
            // rename() leaves both names when they are links to one file (nothing was
            // written over it yet); the unlink then drops the spare name.
            ::rename(u.backup->c_str(), u.target.c_str());
            ::unlink(u.backup->c_str());
        } else if (u.created) {
            ::unlink(u.target.c_str());
        }
        m_unconfirmed.reset();
    }

    std::optional<docx::Document> m_document;
    std::optional<fs::path> m_name;
    std::optional<Unconfirmed> m_unconfirmed;
};

} // namespace

std::unique_ptr<WordBasic> createWordBasic()
{
    return std::make_unique<DocxWordBasic>();
}

} // namespace zolvar::platform

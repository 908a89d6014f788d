/*
 * Runs the program's start. It takes the working year from today, offers to take over an older
 * installation, reads the settings, then loops over the start window's answers until one ends it.
 * Before asking anything, startWindow checks the data path, reads both passwords from the first
 * FIRMA record and tests that the settings file can be written. A data path, year or reindex
 * answer changes the store, and the window is shown again. After a login, run stores the data path
 * and file names and selects the template set; a StopProgram thrown anywhere ends the start with
 * ExitStopped.
 */
#include "app/startup.h"

#include "platform/isam/location.h"

#include "app/app_settings.h"
#include "app/product.h"
#include "platform/codepage.h"
#include "platform/drive.h"
#include "runtime/date.h"

#include <cstdio>
#include <system_error>

namespace zolvar::app {

namespace fs = std::filesystem;
namespace cp = platform::cp1251;
using store::Button;
using store::Message;

namespace {

std::string fourDigits(int year)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", year);
    return buf;
}

Message errorBox(std::string text)
{
    Message m;
    m.text = std::move(text);
    m.caption = "Ошибка";
    m.buttons = {Button::Ok};
    m.icon = store::Icon::Exclamation;
    return m;
}

// A STRING(16) entry: cut at 16, compared without trailing blanks.
std::string password16(std::string_view typed)
{
    // The entry is cut before clipping, so of a 20-character entry only the first 16 characters
    // count.
    return std::string(runtime::clip(typed.substr(0, 16)));
}

} // namespace

Startup::Startup(store::DataStore& store, WorkingContext& ctx, std::int32_t today)
    : m_store(store), m_ctx(ctx), m_today(today ? today : runtime::today())
{
}

bool Startup::olderInstallationFound() const
{
    const std::string year = fourDigits(m_ctx.year);
    const auto& paths = m_store.paths();
    std::error_code ec;
    const auto exists = [&](const std::string& name) {
        const auto p = paths.resolve(name);
        // A name that does not resolve, or a filesystem error, counts as not existing.
        return p && fs::exists(*p, ec);
    };
    // If this program already has data for the year, nothing is offered, whatever older files
    // exist; otherwise all three older files must be present.
    if (exists("DATA" + year + "\\nkassa.dat"))
        return false;
    // The root of the current drive: on this host the working directory stands for it.
    const std::string old = "\\Tavker\\data" + year;
    return exists(old + "\\vinap.dat") && exists(old + "\\decrase.dat") && exists(old + "\\incrase.dat");
}

std::string Startup::olderInstallationQuestion()
{
    return "|На диске обнаружены данные программы|\"" + kOlderProductName + "\", переносить эти данные в|программу " +
           kProductTitle + " ?";
}

bool Startup::checkDataPath()
{
    const std::string& path = m_store.dataPath();
    // Only a drive-letter path of the form "X:\" is checked; a path of any other form, an empty
    // one included, passes.
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\')
        return true;
    const char* reason = nullptr;
    switch (platform::driveType(m_store.paths(), path[0])) {
    case platform::DriveType::Unknown: reason = " - не определен"; break;
    case platform::DriveType::NoRootDir: reason = " - не существует"; break;
    case platform::DriveType::Removable: reason = " - сменный диск"; break;
    case platform::DriveType::CdRom: reason = " - CDROM диск"; break;
    case platform::DriveType::Fixed:
    case platform::DriveType::Remote:
    case platform::DriveType::RamDisk: return true;
    }
    m_store.messages().show(errorBox("|Ошибка диска|" + cp::toUtf8(path) + reason));
    // A rejected drive is cleared in the store and in the settings file, so the next start does
    // not meet it again.
    m_store.setDataPath("");
    m_store.profile().write("Path", "DATAPATH", "");
    return false;
}

bool Startup::settingsWritable()
{
    auto& profile = m_store.profile();
    profile.write("Other", "WRITETEST", "");
    const std::string first = profile.read("Other", "WRITETEST", "1");
    profile.write("Other", "WRITETEST", "1234567890");
    const std::string second = profile.read("Other", "WRITETEST", "1");
    // The first read must return the empty value just written rather than the default "1", and the
    // second must return the ten digits as written; a file that ignores writes fails the first
    // test.
    return first.empty() && second == "1234567890";
}

void Startup::chooseTemplateSet()
{
    m_store.setTemplateSet(m_ctx.otherTemplates ? "TEMPLAT1" : "TEMPLATE");
    const fs::path& dir = m_store.workDir();
    // The chosen environment file is copied over zolvar.env, whatever the letter case of either
    // name. When the source is missing, nothing is copied and no message is shown.
    const auto source = platform::findNoCase(dir, m_ctx.otherTemplates ? "zolvar1.env" : "zolvar0.env");
    if (!source)
        return;
    const fs::path target = platform::findNoCase(dir, "zolvar.env").value_or(dir / "zolvar.env");
    std::error_code ec;
    fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec);
    // A failed copy is reported but does not stop the start.
    if (ec)
        m_store.messages().show(errorBox("Не удалось скопировать " + source->filename().string() + " в " +
                                         target.filename().string() + ": " + ec.message()));
}

void Startup::acceptDataPath(std::string path)
{
    path = std::string(runtime::clip(path));
    // A connection URI is taken as typed: cut or given a "\\" it would name another database.
    // No folder check applies to it; the first open tells whether the server answers.
    if (platform::isam::isServerLocation(path)) {
        m_store.setDataPath(path);
        m_store.profile().write("Path", "DATAPATH", path);
        return;
    }
    // A 35-character path is cut to 30 characters, then gains "\" unless its 30th character
    // already is one; an empty path stays empty.
    if (path.size() > 30)
        path.resize(30);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    m_store.setDataPath(path);
    m_store.profile().write("Path", "DATAPATH", path);
    // Runs after the path is written, so a rejected drive path is cleared in both places.
    checkDataPath();
}

void Startup::applyYear(int year)
{
    // A year the dates cannot hold (0, 123) would name a data directory nobody meant.
    if (year < 1801 || year > 9999)
        year = runtime::yearOf(m_today);
    m_ctx.year = year;
    m_store.setYear(year);
}

int Startup::startWindow(StartPrompt& prompt)
{
    m_ctx.date = m_today;
    // Every start window begins on today's date and year; a year the user picks applies only
    // through an answer.
    applyYear(runtime::yearOf(m_today));
    m_store.loadSettings();
    checkDataPath();

    auto& firma = m_store.open<store::FIRMA>();
    firma.file().setBefore(0);
    if (firma.file().next(firma.buffer()) != platform::isam::NoError) {
        m_store.messages().show(errorBox("|Нет записи о фирме в файле FIRMA.|Без неё нельзя проверить пароль,|"
                                         "работа с программой невозможна."));
        return ExitNoLogin;
    }
    m_chiefPassword = firma.rec().PASSWORD.str();
    m_storekeeperPassword = firma.rec().PASSWORD0.str();

    if (!settingsWritable()) {
        m_store.messages().show(errorBox("|Нет доступа на запись к файлу настроек|" +
                                         m_store.profile().filePath().string() + "|Работа невозможна."));
        return ExitSettingsReadOnly;
    }

    StartView view;
    view.titleUtf8 = startWindowTitle();
    // With both passwords empty, the password entry is hidden.
    view.passwordVisible = !m_chiefPassword.empty() || !m_storekeeperPassword.empty();
    for (;;) {
        // Refreshed on every pass, because a data path or reindex answer can change the path and
        // the year.
        view.dataPath = m_store.dataPath();
        view.year = m_ctx.year;
        view.otherTemplates = m_ctx.otherTemplates;
        const StartAnswer a = prompt.next(view);
        // The template choice is taken from every answer, Exit included.
        m_ctx.otherTemplates = a.otherTemplates;
        switch (a.kind) {
        case StartAnswer::Kind::Exit:
            return ExitByUser;
        case StartAnswer::Kind::DataPathEntered:
            acceptDataPath(a.dataPath);
            break;
        case StartAnswer::Kind::Reindex:
            // The year is applied first, so the reindex runs on the chosen year's data.
            applyYear(a.year);
            if (m_store.reindexDatabase(true)) {
                // Nothing else on the screen tells the user the rebuild is over.
                Message done;
                done.text = "|Индексация базы данных завершена.";
                done.caption = "Индексация";
                done.buttons = {Button::Ok};
                done.icon = store::Icon::Info;
                m_store.messages().show(done);
            }
            break;
        case StartAnswer::Kind::Continue: {
            const std::string entered = password16(a.password);
            applyYear(a.year);
            // The chief password is tried first, so with both passwords empty an empty entry logs
            // in as chief.
            if (entered == m_chiefPassword) {
                m_ctx.access = AccessLevel::Chief;
            } else if (entered == m_storekeeperPassword && !m_chiefPassword.empty()) {
                m_ctx.access = AccessLevel::Storekeeper;
                // A storekeeper logs in only when a chief password exists, and then works in
                // today's year whatever year was entered.
                applyYear(runtime::yearOf(m_today));
            } else {
                // A wrong password ends the start; there is no second try.
                return ExitNoLogin;
            }
            return ExitNormal;
        }
        }
    }
}

int Startup::run(StartPrompt& prompt)
{
    try {
        m_ctx.year = runtime::yearOf(m_today);
        m_store.setYear(m_ctx.year);
        // Comes after setYear, because the check looks for this year's data files.
        if (olderInstallationFound()) {
            Message q;
            q.text = olderInstallationQuestion();
            q.caption = "Выбор";
            q.buttons = {Button::Yes, Button::No};
            q.defaultButton = Button::Yes;
            q.icon = store::Icon::Exclamation;
            // Either answer goes on the same way; Yes only adds an information message.
            if (m_store.messages().show(q) == Button::Yes) {
                Message info;
                info.text = "|Данные переносит отдельная программа-конвертер,|она не входит в эту установку.|"
                            "Работа продолжается без переноса.";
                info.caption = "Выбор";
                info.buttons = {Button::Ok};
                m_store.messages().show(info);
            }
        }
        // Read before the window, so it opens with the saved template choice.
        readContextSettings(m_store.profile(), m_ctx);

        const int code = startWindow(prompt);
        // The prompt is closed on every result, and also in the StopProgram handler.
        prompt.close();
        if (code != ExitNormal)
            return code;

        // The path in force is kept, so the file names below and the next start agree on it.
        m_store.profile().write("Path", "DATAPATH", m_store.dataPath());
        if (!m_store.writeFileNames())
            m_store.messages().show(errorBox("|Не удалось записать имена файлов данных|в файл настроек " +
                                             m_store.profile().filePath().string()));
        // Runs last, since it uses the template choice from the final answer.
        chooseTemplateSet();
        return ExitNormal;
    } catch (const store::StopProgram&) {
        prompt.close();
        return ExitStopped;
    }
}

} // namespace zolvar::app

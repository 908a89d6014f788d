/*
 * Turns the built-in UTF-8 template texts into the bytes each template set stores, and writes the
 * missing ones into a working directory. templateFileBytes picks the frame rendering by set and
 * then adds carriage returns; installDefaultTemplates uses it for each template not already
 * present.
 */
#include "templates/default_templates.h"

#include "platform/codepage.h"
#include "platform/hostpath.h"
#include "templates/field_filling.h"

#include <fstream>
#include <system_error>

namespace zolvar::templates {

namespace {

/** Box drawing as plain characters for printers without the report font. */
std::string plainFrames(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Only three-byte sequences beginning E2 94 are replaced, one character each; any other
        // byte, including other E2 sequences, is copied unchanged for the later Windows-1251
        // conversion.
        if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x94) {
            const auto low = static_cast<unsigned char>(utf8[i + 2]);
            out += low == 0x80 ? '-' : (low == 0x82 ? '|' : '+'); // ─ │ and the corners and joints
            i += 2;
            continue;
        }
        out += utf8[i];
    }
    return out;
}

std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 40);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

std::string templateFileBytes(const DefaultTemplate& t, const std::string& templateSet)
{
    const std::string_view text = t.utf8;
    // Any set other than TEMPLAT1 gets the report font's frame bytes; the conversion comes before
    // the line ends change, so each "\n" gains exactly one "\r".
    const std::string bytes =
        templateSet == "TEMPLAT1" ? platform::cp1251::fromUtf8(plainFrames(text)) : utf8ToReportFont(text);
    return withCrLf(bytes);
}

InstallResult installDefaultTemplates(const std::filesystem::path& workdir)
{
    InstallResult result;
    for (const std::string set : {"TEMPLATE", "TEMPLAT1"}) {
        // An existing folder is reused whatever its letter case; create_directories reports no
        // error when the folder already exists.
        std::filesystem::path dir = platform::findNoCase(workdir, set).value_or(workdir / set);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            result.error = "cannot create " + dir.string() + ": " + ec.message();
            return result;
        }
        for (const DefaultTemplate& t : defaultTemplates()) {
            // A file found under any letter case counts as kept and is never overwritten.
            if (platform::findNoCase(dir, t.fileName)) {
                ++result.kept;
                continue;
            }
            const std::filesystem::path file = dir / t.fileName;
            std::ofstream out(file, std::ios::binary);
            const std::string bytes = templateFileBytes(t, set);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            // Stops at the first failure; written and kept then count only the files handled
            // before it.
            if (!out) {
                result.error = "cannot write " + file.string();
                return result;
            }
            ++result.written;
        }
    }
    return result;
}

} // namespace zolvar::templates

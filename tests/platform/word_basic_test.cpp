/*
 * Tests the WordBasic command interpreter from the outside, by sending it command strings and then
 * opening the .docx package it writes as a zip. The helpers build page pictures, unpack the zip,
 * count markup and list directories. previewExport reproduces the sequence the report preview
 * sends, and most cases start from it. Other tests check picture sizing against the page margins,
 * what happens on relative names and in another current directory, failing and abandoned exports,
 * and, where soffice and pdfinfo are installed, that LibreOffice opens the result with one picture
 * per page.
 */
#include "platform/word_basic.h"

#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

using namespace zolvar;
using platform::createWordBasic;
using platform::WordBasicError;
using test::readFile;
using test::TempDir;
using test::writeFile;

namespace fs = std::filesystem;

namespace {

/** A picture file of w × h pixels at dpi dots per inch. */
void makePicture(const fs::path& file, int w, int h, double dpi = 96, const char* format = "PNG")
{
    // RGB32 has no alpha channel, so the saved PNG or BMP is a plain opaque image.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A black row across the middle keeps the picture from being a single flat colour.
    for (int x = 0; x < w; ++x)
        image.setPixel(x, h / 2, qRgb(0, 0, 0));
    // Resolution is stored as whole dots per metre, rounded to nearest: 96 dpi gives 3779.5 + 0.5,
    // so 3780, and 100 dpi gives 3937. This rounding is why the extent checks allow a small
    // tolerance.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

/** Every entry of a zip file with its bytes. */
std::map<std::string, std::string> unzip(const fs::path& file)
{
    // Keys are entry names, and std::map keeps them sorted, so callers can compare the name list
    // directly with a sorted expectation.
    std::map<std::string, std::string> entries;
    int err = 0;
    // If the file is missing or is not a zip, the test fails but goes on with an empty map, so the
    // later checks report what is absent.
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        ADD_FAILURE() << "not a zip: " << file;
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer is sized from the entry's uncompressed size before it is read, so the whole
        // entry fits in it.
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        entries[st.name] = bytes;
    }
    zip_close(z);
    return entries;
}

// Counts matches that may overlap, because each search restarts one character past the previous
// hit rather than past its end.
int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Replies are ignored. Any command that throws stops the loop and passes the exception to the
// test.
void sendAll(platform::WordBasic& wb, const std::vector<std::string>& commands)
{
    for (const std::string& c : commands)
        wb.send(c);
}

/** The names in a directory. */
std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so sorting makes the listing comparable with a
    // literal vector.
    std::sort(names.begin(), names.end());
    return names;
}

/** Runs the test's body in another current directory and comes back. */
class CurrentDir {
public:
    // The old directory is saved before the change, so the destructor restores it even if the test
    // fails by throwing.
    explicit CurrentDir(const fs::path& dir) : m_old(fs::current_path()) { fs::current_path(dir); }
    ~CurrentDir() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

/** The commands the report preview sends for pages saved without showing the document. */
std::vector<std::string> previewExport(const std::string& name, const std::vector<fs::path>& pages, bool landscape)
{
    // Zero margins in all four positions let a full-page picture take up the whole page. The name
    // is quoted verbatim, with no escaping.
    std::vector<std::string> c = {"FileNew", "FilePageSetup(,,0,0,0,0)", "FileSaveAs(\"" + name + "\")"};
    // Orientation is switched after FileSaveAs and before any picture, so pictures are fitted to
    // the landscape page.
    if (landscape)
        c.push_back("TogglePortrait");
    for (size_t i = 0; i < pages.size(); ++i) {
        // A break goes only between pictures: n pages give n − 1 page breaks, and zero pages give
        // a document with no picture and no break.
        if (i > 0)
            c.push_back("InsertBreak(0)");
        c.push_back("InsertPicture(\"" + pages[i].string() + "\",1)");
    }
    c.push_back("FileSave");
    c.push_back("AppClose");
    return c;
}

} // namespace

TEST(WordBasic, AnswersThatNoDocumentIsOpenAndAcceptsTheWindowCommands)
{
    TempDir dir;
    auto wb = createWordBasic();
    // Before FileNew no document is open, so the count is "0". Commands that return nothing answer
    // with an empty string.
    EXPECT_EQ(wb->send("CountWindows()"), "0");
    EXPECT_EQ(wb->send("FileNew"), "");
    EXPECT_EQ(wb->send("CountWindows()"), "1");
    // Window commands such as AppMaximize, AppShow and AppActivate must be accepted without error
    // even though nothing is shown. FileSave after FileSaveAs writes the file that is checked
    // next.
    sendAll(*wb, {"FileSaveAs(\"" + (dir / "a.docx").string() + "\")", "FileSave",
                  "AppMaximize(\"Microsoft Word\",1)", "StartOfDocument", "AppShow", "AppActivate(\"Microsoft Word\",1)"});
    EXPECT_TRUE(fs::exists(dir / "a.docx"));
    wb->send("FileClose");
    EXPECT_EQ(wb->send("CountWindows()"), "0");
}

TEST(WordBasic, CommandSequencesGiveThePackage)
{
    TempDir dir;
    std::vector<fs::path> pages;
    // Widths 41, 42 and 43 make each page file different, so the byte-for-byte check below can
    // tell the pictures apart.
    for (int i = 1; i <= 3; ++i) {
        pages.push_back(dir / ("page" + std::to_string(i) + ".png"));
        makePicture(pages.back(), 40 + i, 60);
    }
    const std::string out = (dir / "doc1.doc").string();
    const std::string saveAs = "FileSaveAs(\"" + out + "\")";

    struct Case {
        const char* what;
        std::vector<std::string> commands;
        int pictures;
        int breaks;
        const char* pageSize;
        const char* margins;
    };
    // A4 in twentieths of a point: 11906 × 16838 for portrait. Landscape swaps the two and adds
    // the orient attribute.
    const char* portrait = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>";
    const char* landscape = "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>";
    // The closing slash is left out, so only the four edge margins are matched, whatever other
    // attributes follow.
    const char* zero = "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\"";
    // The margins case shows the positional order that FilePageSetup is expected to follow: third
    // top, fourth bottom, fifth left, sixth right. A bare number is in points, so 36 gives 720
    // twips. "2 cm" gives 2/2.54 × 1440 ≈ 1134 and "10 mm" gives ≈ 567. The omitted left margin
    // keeps its default of 1800.
    const Case cases[] = {
        {"three pages", previewExport(out, pages, false), 3, 2, portrait, zero},
        {"landscape", previewExport(out, pages, true), 3, 2, landscape, zero},
        {"one page", previewExport(out, {pages[1]}, false), 1, 0, portrait, zero},
        {"no pages", previewExport(out, {}, false), 0, 0, portrait, zero},
        {"toggled back", {"FileNew", saveAs, "TogglePortrait", "TogglePortrait", "FileSave"}, 0, 0, portrait, nullptr},
        {"default margins", {"FileNew", saveAs, "FileSave"}, 0, 0, portrait,
         "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\""},
        {"margins with units, some left out", {"FileNew", "FilePageSetup(,,\"2 cm\",36,,\"10 mm\")", saveAs, "FileSave"}, 0, 0,
         portrait, "<w:pgMar w:top=\"1134\" w:right=\"567\" w:bottom=\"720\" w:left=\"1800\""},
        {"statement form and any letter case",
         {"filenew", "FILEPAGESETUP , , 0, 0, 0, 0", "FileSaveAs \"" + out + "\"", "insertpicture \"" + pages[0].string() + "\"",
          "InsertBreak", "InsertPicture(\"" + pages[2].string() + "\", 1)", "FileSave", "FileClose 2"},
         2, 1, portrait, zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must write the file again rather than find one left over from the previous
        // case.
        fs::remove(out);
        {
            // The interpreter is destroyed before unzipping, so the file is read only after its
            // owner has gone.
            auto wb = createWordBasic();
            sendAll(*wb, c.commands);
        }
        const auto entries = unzip(out);
        std::vector<std::string> expectedNames = {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                                  "word/document.xml"};
        // Media are expected to be numbered image1, image2 and so on, in insertion order, each as
        // .png.
        for (int i = 1; i <= c.pictures; ++i)
            expectedNames.push_back("word/media/image" + std::to_string(i) + ".png");
        std::vector<std::string> names;
        for (const auto& [name, bytes] : entries)
            names.push_back(name);
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(names, expectedNames);

        const std::string doc = entries.count("word/document.xml") ? entries.at("word/document.xml") : "";
        const std::string rels = entries.count("word/_rels/document.xml.rels") ? entries.at("word/_rels/document.xml.rels") : "";
        EXPECT_EQ(occurrences(doc, "<w:drawing>"), c.pictures);
        EXPECT_EQ(occurrences(doc, "<w:br w:type=\"page\"/>"), c.breaks);
        EXPECT_EQ(occurrences(rels, "relationships/image\""), c.pictures);
        // On failure the section properties are printed. If there is no <w:sectPr>, find returns
        // npos and substr throws, which makes the test fail.
        EXPECT_NE(doc.find(c.pageSize), std::string::npos) << doc.substr(doc.find("<w:sectPr>"));
        if (c.margins) {
            EXPECT_NE(doc.find(c.margins), std::string::npos) << doc.substr(doc.find("<w:sectPr>"));
        }
        // The content types entry must declare the main document part. A missing entry also fails,
        // because it compares as npos.
        EXPECT_NE(entries.count("[Content_Types].xml") ? entries.at("[Content_Types].xml").find("wordprocessingml.document.main+xml")
                                                       : std::string::npos,
                  std::string::npos);
    }

    // The pictures are the page files, byte for byte, in the order inserted.
    auto wb = createWordBasic();
    // Pages are inserted in reverse order so the check can show that media numbering follows
    // insertion order, not file names.
    sendAll(*wb, previewExport(out, {pages[2], pages[0]}, false));
    const auto entries = unzip(out);
    EXPECT_EQ(entries.at("word/media/image1.png"), readFile(pages[2]));
    EXPECT_EQ(entries.at("word/media/image2.png"), readFile(pages[0]));
    // The directory must hold only the inputs and the output, so no temporary file from writing
    // may remain.
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"doc1.doc", "page1.png", "page2.png", "page3.png"}));
}

TEST(WordBasic, PicturesFitBetweenTheMarginsKeepingTheirShape)
{
    TempDir dir;
    const fs::path out = dir / "p.docx";
    // A4 with the default margins, 1" at the top and bottom, 1.25" at the sides.
    const std::regex extent("<wp:extent cx=\"(\\d+)\" cy=\"(\\d+)\"/>");
    struct Case {
        const char* what;
        int w, h;
        double dpi;
        const char* format;
        bool landscape;
        // The expectations follow from A4 in EMU (twips × 635). Usable width is 7560310 − 2 ×
        // 1143000 = 5274310, and usable height is 10692130 − 2 × 914400 = 8863330. A 100 × 2000
        // picture at 100 dpi is 1" × 20", so it is scaled to the height: cy 8863330, cx 8863330/20
        // ≈ 443166.
        long long cx, cy; // expected, EMU (914400 per inch)
    };
    const Case cases[] = {
        {"small keeps its size", 96, 192, 96, "PNG", false, 914400, 1828800},
        {"too tall is shrunk", 100, 2000, 100, "PNG", false, 443166, 8863330},
        {"too wide is shrunk", 2000, 100, 100, "PNG", false, 5274310, 263715},
        {"landscape page is wider", 2000, 100, 100, "PNG", true, 8406130, 420306},
        {"BMP becomes PNG", 96, 96, 96, "BMP", false, 914400, 914400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same picture name and the same output, so no leftovers from an
        // earlier case matter.
        const fs::path pic = dir / (std::string("pic.") + (std::string(c.format) == "PNG" ? "png" : "bmp"));
        makePicture(pic, c.w, c.h, c.dpi, c.format);
        auto wb = createWordBasic();
        sendAll(*wb, {"FileNew", "FileSaveAs(\"" + out.string() + "\")"});
        if (c.landscape)
            wb->send("TogglePortrait");
        sendAll(*wb, {"InsertPicture(\"" + pic.string() + "\",1)", "FileSave"});
        const auto entries = unzip(out);
        std::smatch m;
        const std::string doc = entries.at("word/document.xml");
        ASSERT_TRUE(std::regex_search(doc, m, extent));
        // Within 0.05 %: the resolution is stored in whole dots per metre.
        EXPECT_NEAR(std::stoll(m[1]), c.cx, c.cx / 2000);
        EXPECT_NEAR(std::stoll(m[2]), c.cy, c.cy / 2000);
        // A BMP input must still be stored as PNG data, checked against the eight-byte PNG
        // signature.
        EXPECT_EQ(entries.at("word/media/image1.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
}

TEST(WordBasic, RelativeNamesAreInTheCurrentDirectoryAndAnOldFileIsReplaced)
{
    TempDir dir;
    // Cyrillic names and a space in the picture name check that non-ASCII and spaced paths reach
    // the file system unchanged.
    makePicture(dir / "страница 1.png", 10, 10);
    writeFile(dir / "отчёт.doc", "old document");
    ::chmod((dir / "отчёт.doc").c_str(), 0640);
    {
        CurrentDir here(dir.path());
        auto wb = createWordBasic();
        // Both names are relative and so resolve against the changed current directory. The
        // trailing spaces on the document name are expected to be trimmed, since the listing below
        // must show the plain name.
        sendAll(*wb, previewExport("отчёт.doc   ", {"страница 1.png"}, false));
    }
    EXPECT_EQ(unzip(dir / "отчёт.doc").count("word/media/image1.png"), 1u);
    struct stat st{};
    ASSERT_EQ(::stat((dir / "отчёт.doc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing of the writing is left beside the document.
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"отчёт.doc", "страница 1.png"}));
}

TEST(WordBasic, AFailedExportLeavesTheOldFileOrNoFile)
{
    TempDir dir;
    const fs::path page = dir / "page.png";
    makePicture(page, 10, 10);
    // notes.txt has text that is not an image, and afile is a plain file used where a directory is
    // needed in a path.
    writeFile(dir / "notes.txt", "not a picture");
    writeFile(dir / "afile", "");
    const std::string out = (dir / "doc1.doc").string();
    const std::string saveAs = "FileSaveAs(\"" + out + "\")";
    const std::string insert = "InsertPicture(\"" + page.string() + "\",1)";

    struct Case {
        const char* what;
        // Every command before the last must succeed, so each case isolates exactly one failure.
        std::vector<std::string> commands; // the last one fails
        const char* message;               // part of the user's message
    };
    const Case cases[] = {
        {"missing picture", {"FileNew", saveAs, insert, "InsertBreak(0)", "InsertPicture(\"" + (dir / "nope.png").string() + "\",1)"},
         "файл не найден"},
        {"not a picture", {"FileNew", saveAs, "InsertPicture(\"" + (dir / "notes.txt").string() + "\",1)"}, "не изображение"},
        {"a directory as picture", {"FileNew", saveAs, "InsertPicture(\"" + dir.str() + "\",1)"}, "это папка"},
        {"unknown command", {"FileNew", saveAs, insert, "FormatFont .Bold = 1"}, "Текстовый процессор не знает команды «FormatFont"},
        {"unknown function", {"FileNew", saveAs, "Selection$()"}, "не знает команды"},
        {"unclosed quote", {"FileNew", saveAs, "InsertPicture(\"x.png,1)"}, "нет закрывающей кавычки"},
        {"bad margin", {"FileNew", saveAs, "FilePageSetup(,,\"2 parsecs\",0,0,0)"}, "единица поля"},
        {"column break", {"FileNew", saveAs, "InsertBreak(1)"}, "только разрыв страницы"},
        {"no document", {"InsertPicture(\"" + page.string() + "\",1)"}, "Нет открытого документа"},
        {"save without a name", {"FileNew", insert, "FileSave"}, "Документ ещё не назван"},
        {"directory cannot be written", {"FileNew", "FileSaveAs(\"" + (dir / "afile" / "doc1.doc").string() + "\")"},
         "/afile/doc1.doc»: часть пути не является папкой."},
        {"no such directory", {"FileNew", "FileSaveAs(\"" + (dir / "nodir" / "doc1.doc").string() + "\")"},
         "/nodir/doc1.doc»: нет такой папки."},
        {"the name is a directory", {"FileNew", "FileSaveAs(\"" + dir.str() + "\")"}, "»: это папка, а не файл."},
        {"empty name", {"FileNew", "FileSaveAs(\"  \")"}, "Не указано имя файла"},
    };
    // Each case runs twice: once with no file at the output name, and once over an existing file,
    // whose contents must survive the error.
    for (const bool oldFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (oldFile ? ", over an old file" : ""));
            fs::remove(out);
            if (oldFile)
                writeFile(out, "the user's old document");
            auto wb = createWordBasic();
            // The condition i + 1 < size avoids unsigned underflow and sends all but the last
            // command.
            for (size_t i = 0; i + 1 < c.commands.size(); ++i)
                wb->send(c.commands[i]);
            try {
                wb->send(c.commands.back());
                ADD_FAILURE() << "no error from " << c.commands.back();
            } catch (const WordBasicError& e) {
                // Only a substring of the message is checked, so wording around the path or
                // command may vary.
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
            if (oldFile)
                EXPECT_EQ(readFile(out), "the user's old document");
            else
                EXPECT_FALSE(fs::exists(out));
            // The directory holds page.png, notes.txt and afile, plus doc1.doc when an old file
            // was written, so any extra name is a leftover temporary.
            EXPECT_EQ(listing(dir.path()).size(), oldFile ? 4u : 3u) << "a temporary file left behind";
            // The failed document is gone: saving it now is refused, not half done.
            EXPECT_THROW(wb->send("FileSave"), WordBasicError);
        }
    }
}

TEST(WordBasic, AnAbandonedExportPutsTheOldFileBackAndASavedOneStays)
{
    TempDir dir;
    const fs::path page = dir / "page.png";
    makePicture(page, 10, 10);
    const fs::path out = dir / "doc1.doc";
    const std::string saveAs = "FileSaveAs(\"" + out.string() + "\")";
    const std::string insert = "InsertPicture(\"" + page.string() + "\",1)";

    writeFile(out, "old");
    {
        auto wb = createWordBasic();
        // FileSaveAs comes after the insert here, so the package is written at that point, as the
        // next check shows.
        sendAll(*wb, {"FileNew", insert, saveAs});
        EXPECT_EQ(unzip(out).count("word/media/image1.png"), 1u) << "written at FileSaveAs";
        // A second insert makes the document differ from what was written. The interpreter is then
        // destroyed before FileSave.
        wb->send(insert);
        // released before FileSave
    }
    // Destroying the interpreter without a final FileSave must put the user's old file back in
    // place of the one written at FileSaveAs.
    EXPECT_EQ(readFile(out), "old");

    {
        auto wb = createWordBasic();
        sendAll(*wb, {"FileNew", saveAs, insert, "FileSave"});
        // An error after a completed FileSave must not undo the saved document.
        EXPECT_THROW(wb->send("NoSuchCommand"), WordBasicError);
    }
    EXPECT_EQ(unzip(out).count("word/media/image1.png"), 1u) << "a saved document stays after a later error";
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"doc1.doc", "page.png"}));
}

namespace {

/** Runs a shell command; its exit status. */
int shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    // A child killed by a signal, or a shell that did not start, gives −1 so that it is never
    // mistaken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const char* name) { return shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0; }

/** "Pages:" and "Page size:" of a PDF as pdfinfo prints them. */
std::pair<int, std::string> pdfPages(const fs::path& pdf, const fs::path& scratch)
{
    const fs::path info = scratch / "pdfinfo.txt";
    // When pdfinfo fails, the page count is −1 and the second value holds its output, which then
    // appears in the failure message.
    if (shell("pdfinfo " + test::shellQuoted(pdf.string()) + " > " + test::shellQuoted(info.string()) + " 2>&1") != 0)
        return {-1, readFile(info)};
    const std::string text = readFile(info);
    std::smatch m;
    int pages = -1;
    if (std::regex_search(text, m, std::regex("Pages:\\s+(\\d+)")))
        pages = std::stoi(m[1]);
    std::string size;
    if (std::regex_search(text, m, std::regex("Page size:\\s+([^\\n]+)")))
        size = m[1];
    return {pages, size};
}

} // namespace

// Slow (a word processor starts): the plain build runs it, the sanitizer build skips it.
TEST(WordBasicInLibreOffice, OpensTheDocumentNamedDocWithOnePagePerPicture)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "runs once, in the build without sanitizers";
#endif
    // The test is skipped, not failed, on machines without the external tools.
    if (!haveProgram("soffice") || !haveProgram("pdfinfo"))
        GTEST_SKIP() << "soffice or pdfinfo is not installed";
    TempDir dir;
    // Page images the size of a full A4 page at 100 dpi, as the report runtime draws them.
    std::vector<fs::path> pages;
    for (int i = 1; i <= 3; ++i) {
        pages.push_back(dir / ("page" + std::to_string(i) + ".png"));
        // 827 × 1169 pixels at 100 dpi is 8.27" × 11.69", A4, so with zero margins each picture
        // fills exactly one page.
        makePicture(pages.back(), 827, 1169, 100);
    }
    const fs::path wide = dir / "wide.png";
    makePicture(wide, 1169, 827, 100);

    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const fs::path work = dir / (landscape ? "landscape" : "portrait");
        // A private home directory gives soffice its own user profile, inside the work directory,
        // for each run.
        fs::create_directories(work / "home");
        const fs::path doc = work / "doc1.doc";
        auto wb = createWordBasic();
        // For landscape the same wide picture is inserted three times, giving three landscape
        // pages.
        sendAll(*wb, previewExport(doc.string(), landscape ? std::vector<fs::path>{wide, wide, wide} : pages, landscape));
        // The document keeps the .doc name, though its content is a docx package, and soffice is
        // run on it from its own directory.
        const std::string command = "cd " + test::shellQuoted(work.string()) + " && HOME=" + test::shellQuoted((work / "home").string()) +
                                    " soffice --headless --norestore --convert-to pdf --outdir " + test::shellQuoted(work.string()) +
                                    " doc1.doc > soffice.log 2>&1";
        ASSERT_EQ(shell(command), 0) << readFile(work / "soffice.log");
        ASSERT_TRUE(fs::exists(work / "doc1.pdf")) << readFile(work / "soffice.log");
        const auto [count, size] = pdfPages(work / "doc1.pdf", work);
        EXPECT_EQ(count, 3) << size;
        // One picture a page, drawn at its own 100 dpi: the whole page, not shrunk nor spilled.
        ASSERT_EQ(shell("pdfimages -list " + test::shellQuoted((work / "doc1.pdf").string()) + " | tail -n +3 | awk '{print $1, $13}' > " +
                        test::shellQuoted((work / "images.txt").string())),
                  0);
        EXPECT_EQ(readFile(work / "images.txt"), "1 100\n2 100\n3 100\n");
        // A4 in points is 595.3 × 841.89. Landscape must list the long side first, and portrait
        // must not.
        EXPECT_NE(size.find(landscape ? "841.89 x 595.3" : "595.3"), std::string::npos) << size;
        if (!landscape) {
            EXPECT_EQ(size.find("841.89 x"), std::string::npos) << size;
        }
    }
}

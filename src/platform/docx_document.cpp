/*
 * Builds a Word package (.docx) that holds pictures and page breaks, and writes it to disk.
 * readPicture loads an image file as PNG bytes together with its size in EMU. Document collects
 * pictures and breaks in order, and package() turns them into the XML parts and zips them in
 * memory with libzip, scaling each picture down to fit the printable area. writeFileAtomically
 * then puts those bytes on disk through a temporary neighbour file and a rename. Every failure
 * throws DocxError with a message meant for the user.
 */
#include "platform/docx_document.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

namespace zolvar::platform::docx {

namespace fs = std::filesystem;

namespace {

constexpr long long kEmuPerTwip = 635;        // 914400 EMU per inch / 1440 twips per inch
constexpr double kEmuPerMetre = 36'000'000.0;
constexpr int kDefaultDotsPerMetre = 3780;    // 96 dpi, when a file says nothing

// Wraps the path in guillemets for the messages shown to the user.
std::string quoted(const fs::path& p) { return "«" + p.string() + "»"; }

} // namespace

// The reasons a user meets, in the user's language; the system's text for the rest.
std::string systemReason(int err)
{
    // Known errno values get fixed Russian wording. Any other value falls back to the text of
    // std::generic_category.
    switch (err) {
    case ENOENT: return "нет такой папки";
    case ENOTDIR: return "часть пути не является папкой";
    case EISDIR: return "это папка, а не файл";
    case EACCES:
    case EPERM: return "нет прав на запись";
    case EROFS: return "диск только для чтения";
    case ENOSPC:
    case EDQUOT: return "нет места на диске";
    case ENAMETOOLONG: return "слишком длинное имя";
    default: return std::error_code(err, std::generic_category()).message();
    }
}

namespace {

// Escapes the characters that are special inside double-quoted attribute values. Newline and
// carriage return are below 0x20, so they also become spaces. Bytes of 0x80 and above pass through
// unchanged.
std::string xmlEscaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0; a file name may carry them.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                out += ' ';
            else
                out += c;
        }
    }
    return out;
}

std::string num(long long v) { return std::to_string(v); }

const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string contentTypes()
{
    return std::string(kXmlHeader) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "</Types>";
}

std::string packageRels()
{
    return std::string(kXmlHeader) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"word/document.xml\"/>"
           "</Relationships>";
}

// index links the pieces of one picture: it is used for docPr id, the image name and the
// relationship id rIdImageN that package() declares. cx and cy are written to both the extent and
// the transform so that the frame and the picture agree in size.
std::string inlinePicture(const Picture& p, int index, long long cx, long long cy)
{
    const std::string id = num(index);
    const std::string name = xmlEscaped(p.name);
    return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
           "<wp:extent cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\"/>"
           "<wp:docPr id=\"" + id + "\" name=\"Picture " + id + "\" descr=\"" + name + "\"/>"
           "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + id + "\" name=\"image" + id + ".png\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"rIdImage" + id + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Paragraphs without spacing, so that a picture as tall as the page does not push an empty
// line onto a page of its own.
const char* kParagraphStart =
    "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>";

/** libzip objects freed however the writing ends. */
struct ZipSourceDeleter {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceDeleter>;

[[noreturn]] void zipFailure(zip_error_t* e)
{
    // The message is copied before zip_error_fini, which releases the error's storage.
    const std::string reason = zip_error_strerror(e);
    zip_error_fini(e);
    throw DocxError("Не удалось собрать документ: " + reason);
}

} // namespace

Picture readPicture(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(file, ec))
        throw DocxError("Не удалось вставить рисунок " + quoted(file) + ": файл не найден.");
    if (fs::is_directory(file, ec))
        throw DocxError("Не удалось вставить рисунок " + quoted(file) + ": это папка, а не файл.");

    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        throw DocxError("Не удалось вставить рисунок " + quoted(file) + ": " + f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    f.close();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is read before read() is called, so the original bytes can be kept when the file
    // is already a PNG.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        throw DocxError("Не удалось вставить рисунок " + quoted(file) + ": это не изображение или файл повреждён (" +
                        reader.errorString().toStdString() + ").");

    Picture p;
    p.name = file.filename().string();
    // A PNG is stored byte for byte; any other readable format is re-encoded as PNG.
    if (format == "png") {
        p.png.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    } else {
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        if (!image.save(&out, "PNG"))
            throw DocxError("Не удалось вставить рисунок " + quoted(file) + ": его не удалось преобразовать в PNG.");
        p.png.assign(png.constData(), static_cast<size_t>(png.size()));
    }
    // A resolution of zero or below counts as 96 dpi. For example, 960 px at 3780 dots per metre
    // gives 960 × 36,000,000 / 3780 + 0.5 ≈ 9,142,857 EMU.
    const int dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : kDefaultDotsPerMetre;
    const int dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : kDefaultDotsPerMetre;
    p.widthEmu = static_cast<long long>(image.width() * kEmuPerMetre / dpmX + 0.5);
    p.heightEmu = static_cast<long long>(image.height() * kEmuPerMetre / dpmY + 0.5);
    return p;
}

void Document::togglePortrait()
{
    // Swapping the sides together with the flag keeps pgSz and w:orient consistent. A second call
    // restores the original setup.
    std::swap(m_page.widthTwips, m_page.heightTwips);
    m_page.landscape = !m_page.landscape;
}

void Document::addPicture(Picture picture)
{
    Item item;
    item.picture = std::move(picture);
    m_items.push_back(std::move(item));
}

void Document::addPageBreak()
{
    Item item;
    item.pageBreak = true;
    m_items.push_back(std::move(item));
}

int Document::pictureCount() const
{
    // Every item that is not a page break holds a picture, so the two counts add up to
    // m_items.size().
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return !i.pageBreak; }));
}

int Document::pageBreakCount() const
{
    return static_cast<int>(m_items.size()) - pictureCount();
}

std::string Document::package() const
{
    // The printable area in EMU, at least one twip on each side. For example, a width of 11906
    // twips with 1134-twip margins gives 9638 × 635 = 6,120,130 EMU.
    const long long areaW = std::max<long long>(1, m_page.widthTwips - m_page.leftTwips - m_page.rightTwips) * kEmuPerTwip;
    const long long areaH = std::max<long long>(1, m_page.heightTwips - m_page.topTwips - m_page.bottomTwips) * kEmuPerTwip;

    std::string body;
    std::string rels = std::string(kXmlHeader) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<const Picture*> media;
    // A page break begins the paragraph of what follows it, as Word writes a break before
    // content: the break then starts a page and leaves no empty paragraph behind.
    body += kParagraphStart;
    // Consecutive pictures go into the same paragraph one after another; only a page break closes
    // the paragraph and opens a new one.
    for (const Item& item : m_items) {
        if (item.pageBreak) {
            body += "</w:p>";
            body += kParagraphStart;
            body += "<w:r><w:br w:type=\"page\"/></w:r>";
            continue;
        }
        const Picture& p = item.picture;
        // Pictures are numbered from 1 and page breaks are skipped, so N matches rIdImageN and
        // word/media/imageN.png below. The pointers stay valid because this const method leaves
        // m_items unchanged.
        const int index = static_cast<int>(media.size()) + 1;
        media.push_back(&p);
        long long cx = std::max<long long>(1, p.widthEmu);
        long long cy = std::max<long long>(1, p.heightEmu);
        // The scale is capped at 1, so pictures are only ever shrunk. One factor is used for both
        // sides to keep the aspect ratio. For example, a picture twice the area's width and half
        // its height is halved in both directions.
        const double scale = std::min({1.0, static_cast<double>(areaW) / cx, static_cast<double>(areaH) / cy});
        cx = std::max<long long>(1, static_cast<long long>(cx * scale));
        cy = std::max<long long>(1, static_cast<long long>(cy * scale));
        body += inlinePicture(p, index, cx, cy);
        rels += "<Relationship Id=\"rIdImage" + num(index) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                "Target=\"media/image" + num(index) + ".png\"/>";
    }
    body += "</w:p>";
    rels += "</Relationships>";

    const PageSetup& pg = m_page;
    std::string document = std::string(kXmlHeader) +
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<w:body>" + body +
        "<w:sectPr><w:pgSz w:w=\"" + num(pg.widthTwips) + "\" w:h=\"" + num(pg.heightTwips) + "\"" +
        (pg.landscape ? " w:orient=\"landscape\"" : "") + "/>"
        "<w:pgMar w:top=\"" + num(pg.topTwips) + "\" w:right=\"" + num(pg.rightTwips) + "\" w:bottom=\"" +
        num(pg.bottomTwips) + "\" w:left=\"" + num(pg.leftTwips) + "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>"
        "</w:sectPr></w:body></w:document>";

    // The package is assembled in memory, so that writing the file is one step that can be
    // made atomic.
    zip_error_t error;
    zip_error_init(&error);
    // An empty growable memory source. ZIP_TRUNCATE below starts a fresh archive inside it.
    ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        zipFailure(&error);
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive)
        zipFailure(&error);
    zip_source_keep(buffer.get()); // the archive frees its reference at close; ours stays

    const std::string ct = contentTypes();
    const std::string pr = packageRels();
    // The entries point to local strings and to the pictures' png buffers. zip_source_buffer is
    // given 0 for freep, so it neither copies nor frees them, and they must stay alive until
    // zip_close.
    std::vector<std::pair<std::string, const std::string*>> entries = {
        {"[Content_Types].xml", &ct}, {"_rels/.rels", &pr}, {"word/document.xml", &document},
        {"word/_rels/document.xml.rels", &rels}};
    for (size_t i = 0; i < media.size(); ++i)
        entries.emplace_back("word/media/image" + std::to_string(i + 1) + ".png", &media[i]->png);

    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(archive, data->data(), data->size(), 0);
        const zip_int64_t idx = s ? zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        // When zip_file_add fails the source still belongs to the caller, so it is freed here
        // before the archive is discarded.
        if (idx < 0) {
            if (s)
                zip_source_free(s);
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            throw DocxError("Не удалось собрать документ: " + reason);
        }
        // PNG is compressed already: storing it saves time and nothing in size.
        if (name.ends_with(".png"))
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    }
    // The archive is written into the memory source only at zip_close. The reference kept above
    // keeps the buffer alive after close so it can be read back.
    if (zip_close(archive) < 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw DocxError("Не удалось собрать документ: " + reason);
    }

    std::string bytes;
    if (zip_source_open(buffer.get()) < 0)
        throw DocxError("Не удалось собрать документ: " + std::string(zip_error_strerror(zip_source_error(buffer.get()))));
    // The size is found by seeking to the end, then the source is rewound and read in a single
    // call. A short read throws.
    zip_source_seek(buffer.get(), 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer.get());
    zip_source_seek(buffer.get(), 0, SEEK_SET);
    bytes.resize(static_cast<size_t>(std::max<zip_int64_t>(0, size)));
    const zip_int64_t got = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    if (got != size)
        throw DocxError("Не удалось собрать документ: чтение архива из памяти.");
    return bytes;
}

void writeFileAtomically(const fs::path& file, const std::string& bytes)
{
    const auto fail = [&](int err) -> void {
        throw DocxError("Не удалось записать файл " + quoted(file) + ": " + systemReason(err) + ".");
    };
    // A path with no file name, such as one ending in a separator, is reported as a folder.
    if (file.filename().empty())
        fail(EISDIR);
    std::error_code ec;
    if (fs::is_directory(file, ec))
        fail(EISDIR);
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();

    struct stat old{};
    // The old file's mode is recorded so that the replacement keeps its permission bits.
    const bool existed = ::stat(file.c_str(), &old) == 0;

    // A hidden neighbour of the target: same file system, so the rename is atomic.
    std::random_device rd;
    std::string tmpName;
    int fd = -1;
    // Each try picks a random hidden name beside the target and opens it with O_EXCL. Only EEXIST
    // leads to another try; any other error, such as a missing folder or no permission, stops at
    // once. After 100 collisions the error is EEXIST.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmpName = (dir / ("." + file.filename().string() + ".tmp" + std::to_string(rd() % 1000000))).string();
        fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            fail(errno);
    }
    if (fd < 0)
        fail(EEXIST);

    // Closes and removes the temporary file before throwing, so a failed write leaves the target
    // untouched.
    const auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmpName.c_str());
        fail(err);
    };
    size_t done = 0;
    // Partial writes resume where they stopped, and a write interrupted by a signal is retried.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        done += static_cast<size_t>(n);
    }
    // Without this the new file would get 0666 minus the umask, not the old file's mode.
    if (existed)
        ::fchmod(fd, old.st_mode & 07777);
    // The data reaches the disk before the rename, so after a crash the name refers either to the
    // old contents or to the complete new ones.
    if (::fsync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        // errno is saved before unlink, which may overwrite it.
        const int err = errno;
        ::unlink(tmpName.c_str());
        fail(err);
    }
    // rename replaces the target in one step. If it fails, the temporary file is removed and the
    // old file stays as it was.
    if (::rename(tmpName.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        fail(err);
    }
}

} // namespace zolvar::platform::docx

#pragma once

// A word-processor document made of full-page pictures and page breaks, written as an Office
// Open XML package (.docx content): what the report preview saves its pages into. Only what
// the preview needs is modelled: one section with its page size, orientation and margins, and
// a flow of inline pictures separated by page breaks.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolvar::platform::docx {

/** A picture that cannot be read or a package that cannot be written; what() is the user's
 *  message (Russian). */
class DocxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** Lengths in the package are in twentieths of a point (1440 per inch). */
inline constexpr int kA4WidthTwips = 11906;
inline constexpr int kA4HeightTwips = 16838;

/** The page of the document's one section. */
struct PageSetup {
    int widthTwips = kA4WidthTwips;   ///< as laid out: already the long side in landscape
    int heightTwips = kA4HeightTwips;
    bool landscape = false;
    int topTwips = 1440;
    int bottomTwips = 1440;
    int leftTwips = 1800;
    int rightTwips = 1800;
};

/** A picture as stored in the package: PNG bytes and its natural size. */
struct Picture {
    std::string name;   ///< file name the picture came from (shown as its description)
    std::string png;    ///< PNG bytes
    long long widthEmu = 0;  ///< natural size from pixels and resolution, 914400 per inch
    long long heightEmu = 0;
};

/**
 * Reads a picture file (any format Qt reads; PNG is kept byte for byte, others are converted
 * to PNG). Throws DocxError naming the file when it does not exist or is not a picture.
 */
Picture readPicture(const std::filesystem::path& file);

/** The document: a page setup and the flow of pictures and page breaks. */
class Document {
public:
    PageSetup& page() { return m_page; }
    const PageSetup& page() const { return m_page; }

    /** Switches between portrait and landscape: width and height change places. */
    void togglePortrait();

    void addPicture(Picture picture);
    void addPageBreak();

    int pictureCount() const;
    int pageBreakCount() const;

    /**
     * The package bytes: [Content_Types].xml, _rels/.rels, word/document.xml,
     * word/_rels/document.xml.rels and word/media/imageN.png. Every picture is scaled down,
     * aspect ratio kept, to fit the space between the margins of the page as set up when the
     * package is made.
     */
    std::string package() const;

private:
    struct Item {
        bool pageBreak = false;
        Picture picture;
    };
    PageSetup m_page;
    std::vector<Item> m_items;
};

/**
 * Writes bytes to file so that the file is either its old self or entirely the new bytes: a
 * temporary file is written and flushed in the same directory and renamed over the target.
 * An existing file keeps its permissions. Throws DocxError "Не удалось записать файл «…»: …".
 */
void writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);

/** Why a file operation failed (an errno value), in words for the user. */
std::string systemReason(int err);

} // namespace zolvar::platform::docx

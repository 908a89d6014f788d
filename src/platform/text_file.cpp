/*
 * Reads and writes line-based text files without ever holding more than one line or one 64 KiB
 * chunk in memory. open() first scans the whole file once with Utf8Check to pick its encoding,
 * rewinds it, and then next() pulls chunks through fill(). Each line keeps only a capped prefix
 * while its full length is counted, and UTF-8 is converted to Windows-1251 and cut to 255
 * characters. create() opens a temporary file exclusively, and writeLine() appends lines with CR
 * LF and latches the first failure. commit() flushes, fsyncs, closes and renames the file over the
 * target, while discard() and the destructor remove an uncommitted temporary file.
 */
#include "platform/text_file.h"

#include "platform/codepage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvar::platform {

namespace {

// Size of each read, used both by the encoding scan and by the reader's buffer.
constexpr std::size_t kChunk = 64 * 1024;

/** UTF-8 checked a chunk at a time: the state carries a sequence cut by a chunk boundary. */
class Utf8Check {
public:
    /** False at the first byte that cannot be UTF-8. */
    bool feed(const unsigned char* p, std::size_t n)
    {
        // m_need counts the continuation bytes still owed by the current sequence, and m_lo..m_hi
        // is the range allowed for the next one; the state survives between calls.
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            if (m_need == 0) {
                if (c < 0x80)
                    continue;
                m_nonAscii = true;
                // C0 and C1 are refused because they could only start overlong two-byte forms.
                if (c >= 0xC2 && c <= 0xDF) {
                    m_need = 1;
                    m_lo = 0x80, m_hi = 0xBF;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    m_need = 2;
                    // For example, E0 9F BF would spell U+07FF in three bytes and is refused
                    // because the low bound becomes A0.
                    m_lo = c == 0xE0 ? 0xA0 : 0x80; // no overlong form
                    m_hi = c == 0xED ? 0x9F : 0xBF; // no surrogate
                } else if (c >= 0xF0 && c <= 0xF4) {
                    m_need = 3;
                    // After F0 the second byte must be at least 90, or the four-byte form would be
                    // overlong.
                    m_lo = c == 0xF0 ? 0x90 : 0x80;
                    m_hi = c == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
                } else {
                    return false;
                }
                continue;
            }
            if (c < m_lo || c > m_hi)
                return false;
            // Only the first continuation byte has the narrowed range; every later one may be
            // 80..BF.
            m_lo = 0x80, m_hi = 0xBF;
            --m_need;
        }
        return true;
    }
    bool complete() const { return m_need == 0; }
    bool nonAscii() const { return m_nonAscii; }

private:
    int m_need = 0;
    unsigned char m_lo = 0x80, m_hi = 0xBF;
    bool m_nonAscii = false;
};

std::string systemText(int e)
{
    return std::strerror(e);
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    Utf8Check check;
    // complete() catches a sequence cut at the end, for example a lone C3 that feed() accepts.
    return check.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) && check.complete();
}

TextEncoding detectEncoding(std::FILE* file)
{
    std::rewind(file);
    std::vector<unsigned char> buf(kChunk);
    std::size_t n = std::fread(buf.data(), 1, buf.size(), file);
    TextEncoding result = TextEncoding::Cp1251;
    if (n >= 3 && buf[0] == 0xEF && buf[1] == 0xBB && buf[2] == 0xBF) {
        result = TextEncoding::Utf8Bom;
    } else {
        Utf8Check check;
        bool valid = true;
        // The loop stops at the first chunk feed() rejects; when it ends at end of file instead,
        // valid keeps its last true value.
        while (n > 0 && (valid = check.feed(buf.data(), n)))
            n = std::fread(buf.data(), 1, buf.size(), file);
        // Pure ASCII stays Cp1251 because nonAscii() is false, and a read error also falls back to
        // Cp1251.
        if (valid && check.complete() && check.nonAscii() && !std::ferror(file))
            result = TextEncoding::Utf8;
    }
    // Clears the end-of-file flag set by the scan so the reader's later fread calls still return
    // data.
    std::clearerr(file);
    std::rewind(file);
    return result;
}

int textOpenError(int e)
{
    switch (e) {
    case ENOENT:
    case ENAMETOOLONG:
        return 2;
    case ENOTDIR:
        return 3;
    default:
        return 5;
    }
}

// ---- reading ---------------------------------------------------------------------------

TextFileReader::~TextFileReader()
{
    close();
}

int TextFileReader::open(const std::filesystem::path& path)
{
    close();
    m_errorText.clear();
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        const int e = errno;
        m_errorText = systemText(e);
        return textOpenError(e);
    }
    // The fopen call can succeed on a directory, so fstat is what detects one; if fstat fails, st
    // stays zeroed and the size reads as 0.
    struct stat st {};
    if (::fstat(::fileno(m_file), &st) == 0 && S_ISDIR(st.st_mode)) {
        close();
        m_errorText = systemText(EISDIR);
        return 5;
    }
    m_size = static_cast<std::int64_t>(st.st_size);
    m_encoding = detectEncoding(m_file);
    m_buffer.resize(kChunk);
    m_pos = m_end = 0;
    m_eof = false;
    m_lineNumber = 0;
    m_bytesRead = 0;
    m_cut = false;
    // The file was rewound, so the first chunk starts with the mark and skipping 3 bytes drops it;
    // if that fill fails, next() simply returns false.
    if (m_encoding == TextEncoding::Utf8Bom) {
        if (!fill())
            return 0;
        m_pos = 3;
    }
    return 0;
}

// Sets m_eof at the first empty read so later calls return false without reading again, and
// records the reason when the stream reports an error.
bool TextFileReader::fill()
{
    if (m_eof || !m_file)
        return false;
    m_pos = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_bytesRead += static_cast<std::int64_t>(m_end);
    if (m_end == 0) {
        m_eof = true;
        if (std::ferror(m_file))
            m_errorText = systemText(errno ? errno : EIO);
        return false;
    }
    return true;
}

bool TextFileReader::next(std::string& line)
{
    line.clear();
    m_cut = false;
    if (!m_file)
        return false;
    // A UTF-8 character takes up to four bytes: 4 × 255 bytes always hold the first 255.
    const std::size_t rawLimit = m_encoding == TextEncoding::Cp1251 ? kTextLineLimit : kTextLineLimit * 4;
    m_raw.clear();
    std::size_t total = 0;
    char last = 0;
    bool any = false;
    // Each pass takes the bytes up to an LF or to the end of the buffer. m_raw keeps at most
    // rawLimit bytes, while total counts every byte and last remembers the final one even from an
    // earlier chunk. For example, a 70 000-byte Cp1251 line spread over two chunks leaves 255
    // bytes in m_raw and a total of 70 000.
    for (;;) {
        if (m_pos == m_end && !fill())
            break;
        any = true;
        const char* start = m_buffer.data() + m_pos;
        const std::size_t avail = m_end - m_pos;
        const void* lf = std::memchr(start, '\n', avail);
        const std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
        if (m_raw.size() < rawLimit)
            m_raw.append(start, std::min(len, rawLimit - m_raw.size()));
        if (len > 0)
            last = start[len - 1];
        total += len;
        m_pos += len;
        if (lf) {
            ++m_pos; // the LF
            break;
        }
    }
    // After a final LF no bytes remain, so no empty extra line is returned; a last line without an
    // LF is still returned.
    if (!any)
        return false;
    // The CR is popped from m_raw only if it was kept there. For a 300-byte Cp1251 line plus CR,
    // total drops from 301 to 300 while m_raw holds 255 bytes and stays as it is.
    if (total > 0 && last == '\r') {
        --total;
        if (m_raw.size() > total)
            m_raw.pop_back();
    }
    ++m_lineNumber;
    if (m_encoding == TextEncoding::Cp1251) {
        line = m_raw;
        // One byte is one character here, so the byte count decides.
        m_cut = total > kTextLineLimit;
    } else {
        line = cp1251::fromUtf8(m_raw);
        // For example, 300 Cyrillic letters take 600 bytes, which fits in 1020, so the line
        // converts to 300 characters and is cut to 255.
        m_cut = total > rawLimit || line.size() > kTextLineLimit;
        if (line.size() > kTextLineLimit)
            line.resize(kTextLineLimit);
    }
    return true;
}

void TextFileReader::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

// ---- writing ---------------------------------------------------------------------------

TextFileWriter::~TextFileWriter()
{
    discard();
}

int TextFileWriter::create(const std::filesystem::path& path)
{
    discard();
    m_errorText.clear();
    m_failed = false;
    m_target = path;
    m_temp = path;
    // The process id keeps two processes writing the same target from sharing a temporary name,
    // and O_EXCL refuses a name that already exists.
    m_temp += ".tmp" + std::to_string(::getpid());
    std::error_code ec;
    // Removes any leftover first; otherwise O_EXCL would fail on it.
    std::filesystem::remove(m_temp, ec); // a leftover of an earlier run of this process id
    const int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        m_errorText = systemText(e);
        m_temp.clear();
        return textOpenError(e);
    }
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        const int e = errno;
        ::close(fd);
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
        m_errorText = systemText(e);
        return 5;
    }
    return 0;
}

bool TextFileWriter::writeLine(std::string_view line)
{
    if (!m_file || m_failed)
        return false;
    // Sets m_failed on the first short write, so every later writeLine and commit fails too.
    if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size() || std::fwrite("\r\n", 1, 2, m_file) != 2) {
        m_failed = true;
        m_errorText = systemText(errno ? errno : EIO);
    }
    return !m_failed;
}

int TextFileWriter::commit()
{
    if (!m_file) {
        if (m_errorText.empty())
            m_errorText = systemText(EBADF);
        return 5;
    }
    // The data is synced before the rename, so the target name only ever points at the old file or
    // the complete new one.
    bool ok = !m_failed && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    // errno is saved here because fclose can overwrite it.
    int e = ok ? 0 : errno;
    if (std::fclose(m_file) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // The stream is gone after this whatever the outcome; on failure the temporary file is removed
    // and the target is never touched.
    m_file = nullptr;
    if (ok && std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        if (m_errorText.empty())
            m_errorText = systemText(e ? e : EIO);
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
        return 90;
    }
    m_temp.clear();
    // The rename itself is durable only once the directory is.
    const int dir = ::open(m_target.parent_path().empty() ? "." : m_target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    // A failure to sync the directory is ignored, and the commit still reports 0.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// The target is never touched; only a temporary file not yet renamed is closed and removed.
void TextFileWriter::discard()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    if (!m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
}

} // namespace zolvar::platform

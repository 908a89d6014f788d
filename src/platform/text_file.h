#pragma once

// Plain text files read and written as records of one line of up to 255 characters: the goods
// import and the stock export file, the templates. Inside the program every line is
// Windows-1251; the files themselves come from anywhere, so a file saved as UTF-8 by a newer
// editor or spreadsheet (with or without its byte-order mark) is recognised and converted.
//
// Reading is forward only and never holds more than one line, however long the file or the
// line: a 50 MB file with no line break reads as one line cut at 255 characters.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::platform {

/** Longest line of a text file, in characters; the rest of a longer line is dropped. */
inline constexpr std::size_t kTextLineLimit = 255;

enum class TextEncoding {
    Cp1251,  ///< anything that is not UTF-8 below
    Utf8,    ///< valid UTF-8 with at least one non-ASCII character and no byte-order mark
    Utf8Bom, ///< starts with the UTF-8 byte-order mark EF BB BF
};

/**
 * The encoding of a file's bytes: the byte-order mark decides; without one, a file that is
 * valid UTF-8 throughout and has a non-ASCII character is UTF-8; everything else (plain ASCII,
 * Windows-1251, binary data) is read as Windows-1251. Reads the file once from the start;
 * stops at the first byte that cannot be UTF-8.
 */
TextEncoding detectEncoding(std::FILE* file);

/** True when the bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF). */
bool isValidUtf8(std::string_view bytes);

/** The driver code of a failed open from errno: 2 no such file, 3 no such directory, 5 access
 *  denied (and anything else). */
int textOpenError(int errnoValue);

/**
 * A text file read line by line (read-only; other programs may read and write it meanwhile).
 *
 * - A line ends at LF; a CR right before the LF is dropped. A CR anywhere else stays in the
 *   line, as every other byte does: NUL and other control bytes are passed through unchanged
 *   for the caller to judge (the goods import refuses such a line, a template prints it).
 * - A UTF-8 file becomes Windows-1251; characters the code page lacks and malformed bytes
 *   become "?". The byte-order mark is not part of the first line.
 * - A line longer than 255 characters is cut to 255 (counted after the conversion); the rest
 *   up to the line end is skipped, so the next line starts after that line end.
 */
class TextFileReader {
public:
    TextFileReader() = default;
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    /** 0, or the driver code of textOpenError() (a directory is 5). errorText() says why. */
    int open(const std::filesystem::path& path);
    /** The next line (Windows-1251); false at the end of the file or on a read error. */
    bool next(std::string& line);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    TextEncoding encoding() const { return m_encoding; }
    /** 1-based number of the line next() returned last. */
    std::int64_t lineNumber() const { return m_lineNumber; }
    /** The line next() returned last was longer than 255 characters and was cut. */
    bool lineWasCut() const { return m_cut; }
    /** Bytes read so far and the file's size at open (for progress). */
    std::int64_t bytesRead() const { return m_bytesRead; }
    std::int64_t size() const { return m_size; }
    /** The system's reason for a failed open or read (UTF-8), empty otherwise. */
    const std::string& errorText() const { return m_errorText; }

private:
    bool fill();

    std::FILE* m_file = nullptr;
    TextEncoding m_encoding = TextEncoding::Cp1251;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    std::string m_raw;
    std::int64_t m_lineNumber = 0;
    std::int64_t m_bytesRead = 0;
    std::int64_t m_size = 0;
    bool m_cut = false;
    std::string m_errorText;
};

/**
 * A text file written line by line that replaces the file of that name only when it is
 * complete: the lines go to a temporary file beside it ("NAME.tmp<PID>"), and commit() makes
 * it durable and renames it over the old one. Until then, and whenever something fails, the
 * old file stays whole; the temporary file is removed when the writer goes uncommitted.
 *
 * Lines are written as given (Windows-1251) and end with CR LF: the files are opened by
 * spreadsheet and text programs on Windows machines, where CR LF is the line end and the
 * comma-separated format's own rule.
 */
class TextFileWriter {
public:
    TextFileWriter() = default;
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    /** Start a new file at path (created 0666 less the umask; the directory must exist).
     *  0, or the driver code of textOpenError(); errorText() says why. */
    int create(const std::filesystem::path& path);
    /** Append one line and its CR LF. False once anything failed. */
    bool writeLine(std::string_view line);
    /** Flush, sync and rename over the target. 0, or 5 / 90 with errorText() set; on failure
     *  the target is as it was. */
    int commit();
    /** Give up: remove the temporary file, leave the target alone. */
    void discard();

    const std::string& errorText() const { return m_errorText; }

private:
    std::FILE* m_file = nullptr;
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    bool m_failed = false;
    std::string m_errorText;
};

} // namespace zolvar::platform

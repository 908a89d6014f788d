#pragma once

// The settings file (ZOLVAR.INI): a Windows INI file in Windows-1251 that the user may edit
// by hand and other workstations' copies of the program may rewrite at any time.
//
// Reading takes the file as it is on disk at that moment; writing changes one key line and
// keeps every other byte of the file (comments, blank lines, sections we do not know, odd
// lines, junk), and replaces the file atomically (temporary file, fsync, rename) so that a
// crash or a full disk never leaves a truncated settings file behind.
//
// Names of sections and keys compare without regard to letter case (Latin and Cyrillic).
// When a section or key appears more than once, the first occurrence in the file is the one
// read and the one written. A value enclosed in double or single quotes is read without them,
// which is how a value keeps leading or trailing blanks; write() adds the quotes when needed.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::platform {

class Profile {
public:
    /**
     * A settings file at a host path. An existing file is found whatever the letter case of
     * its name ("zolvar.INI" opens "ZOLVAR.INI"); a new file gets the name as given. Nothing
     * is read or created until the first call.
     */
    explicit Profile(std::filesystem::path path);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    /** The path as given. */
    const std::filesystem::path& path() const { return m_path; }
    /** The file that reads and writes go to now: the existing file matched without regard to
     *  letter case, else the path as given. */
    std::filesystem::path filePath() const;

    /**
     * The value of a key (Windows-1251), blanks around it removed. The default when the file,
     * the section or the key is missing or the file cannot be read.
     */
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;

    /**
     * The value as a whole number, read as Windows reads profile numbers: the default when the
     * key is missing or empty; otherwise an optional sign and the leading digits, so "12abc"
     * is 12 and "abc" is 0. Numbers beyond the range of long are clamped.
     */
    long readInt(std::string_view section, std::string_view key, long defaultValue) const;

    /** True when the section holds the key (even with an empty value). */
    bool contains(std::string_view section, std::string_view key) const;

    /**
     * Sets a key, creating the file and the section when missing; the key's line is replaced
     * in place and the rest of the file is kept byte for byte. Returns false and leaves the
     * file as it was when it cannot be written, and also for a name or value that would break
     * the file's structure (a line break anywhere, "=" or a leading "[" or ";" in a key, "]"
     * in a section name).
     * Inside a Batch the write is only recorded and reaches the file when the batch ends.
     */
    bool write(std::string_view section, std::string_view key, std::string_view value);
    bool writeInt(std::string_view section, std::string_view key, long value);

    /**
     * Groups writes into one file replacement: a login sets some 25 keys, and one fsync is
     * enough. Reads through the profile see the recorded writes at once. The file is written
     * by commit() or, failing that, when the outermost batch ends; nested batches join the
     * outer one. Other processes' changes made meanwhile are kept: the recorded writes are
     * applied to the file as it is at commit time.
     */
    class Batch {
    public:
        explicit Batch(Profile& profile);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        /** Writes the recorded changes now (outermost batch only; inner ones return true).
         *  False when the file could not be written; the changes are then dropped. */
        bool commit();

    private:
        Profile& m_profile;
        bool m_done = false;
    };

private:
    struct PendingWrite {
        std::string section;
        std::string key;
        std::string value;
    };
    class Document;

    std::unique_ptr<Document> load() const;
    bool store(const Document& doc) const;
    bool flushPending();

    std::filesystem::path m_path;
    int m_batchDepth = 0;
    std::vector<PendingWrite> m_pending;
};

} // namespace zolvar::platform

#include "platform/profile.h"

#include "platform/codepage.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zolvar::platform {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b)
{
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (cp1251::toUpper(a[i]) != cp1251::toUpper(b[i]))
            return false;
    return true;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// The section name of a "[name]" line; nullopt for any other line. Like Windows, a missing
// "]" still opens a section named by the rest of the line.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    return trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Key and value of a "key=value" line; nullopt for sections, comments and odd lines.
std::optional<KeyLine> keyOf(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == '[' || t.front() == ';')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    KeyLine kv{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
    if (kv.key.empty())
        return std::nullopt;
    if (kv.value.size() >= 2 && isQuote(kv.value.front()) && kv.value.back() == kv.value.front())
        kv.value = kv.value.substr(1, kv.value.size() - 2);
    return kv;
}

// A value as it goes into the file: quoted when a plain write would not read back the same.
std::string encodeValue(std::string_view value)
{
    const bool blanksAround = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool looksQuoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (blanksAround || looksQuoted)
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The directory entry whose name matches `name` without regard to letter case (Latin and
// Cyrillic), the exact spelling first; nullopt when there is none.
std::optional<fs::path> findFileNoCase(const fs::path& dir, const fs::path& name)
{
    std::error_code ec;
    const fs::path where = dir.empty() ? fs::path(".") : dir;
    if (fs::exists(fs::symlink_status(where / name, ec)))
        return dir / name;
    const std::string wanted = cp1251::fromUtf8(name.string());
    std::optional<fs::path> best;
    for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (sameName(cp1251::fromUtf8(candidate), wanted) && (!best || candidate < best->filename().string()))
            best = dir / candidate;
    }
    return best;
}

} // namespace

// The file as a list of lines, each with its own line ending, so that writing it back gives
// the same bytes except for the lines changed on purpose.
class Profile::Document {
public:
    struct Line {
        std::string text;
        std::string eol; // "\r\n", "\n" or "" (last line without a line break)
    };

    bool readable = true;
    std::vector<Line> lines;

    void parse(const std::string& bytes)
    {
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t nl = bytes.find('\n', start);
            if (nl == std::string::npos) {
                lines.push_back({bytes.substr(start), ""});
                break;
            }
            std::size_t end = nl;
            std::string eol = "\n";
            if (end > start && bytes[end - 1] == '\r') {
                --end;
                eol = "\r\n";
            }
            lines.push_back({bytes.substr(start, end - start), eol});
            start = nl + 1;
        }
    }

    std::string bytes() const
    {
        std::string out;
        for (const Line& l : lines)
            out += l.text + l.eol;
        return out;
    }

    // Index of the first line of the key in a section of that name, or -1.
    long find(std::string_view section, std::string_view key) const
    {
        bool inSection = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (const auto s = sectionOf(lines[i].text)) {
                inSection = sameName(*s, section);
            } else if (inSection) {
                const auto kv = keyOf(lines[i].text);
                if (kv && sameName(kv->key, key))
                    return static_cast<long>(i);
            }
        }
        return -1;
    }

    std::optional<std::string> value(std::string_view section, std::string_view key) const
    {
        const long i = find(section, key);
        if (i < 0)
            return std::nullopt;
        return std::string(keyOf(lines[static_cast<std::size_t>(i)].text)->value);
    }

    void set(std::string_view section, std::string_view key, std::string_view value)
    {
        const std::string encoded = encodeValue(value);
        if (const long i = find(section, key); i >= 0) {
            // Keep the key as it was spelled and indented; only the value changes.
            std::string& text = lines[static_cast<std::size_t>(i)].text;
            text = text.substr(0, text.find('=') + 1) + encoded;
            return;
        }
        const std::string keyLine = std::string(trim(key)) + "=" + encoded;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto s = sectionOf(lines[i].text);
            if (!s || !sameName(*s, section))
                continue;
            // After the last non-blank line of the section, so that the blank lines that
            // separate it from the next one stay where they are.
            std::size_t last = i;
            for (std::size_t j = i + 1; j < lines.size() && !sectionOf(lines[j].text); ++j)
                if (!trim(lines[j].text).empty())
                    last = j;
            insert(last + 1, keyLine);
            return;
        }
        if (!lines.empty() && !trim(lines.back().text).empty())
            insert(lines.size(), "");
        insert(lines.size(), "[" + std::string(trim(section)) + "]");
        insert(lines.size(), keyLine);
    }

private:
    // New lines take the file's own line ending; the first line that has one decides.
    std::string eol() const
    {
        for (const Line& l : lines)
            if (!l.eol.empty())
                return l.eol;
        return "\n";
    }

    void insert(std::size_t pos, std::string text)
    {
        const std::string e = eol();
        if (pos > 0 && lines[pos - 1].eol.empty())
            lines[pos - 1].eol = e;
        lines.insert(lines.begin() + static_cast<long>(pos), Line{std::move(text), e});
    }
};

Profile::Profile(fs::path path)
    : m_path(std::move(path))
{
}

Profile::~Profile() = default;

fs::path Profile::filePath() const
{
    if (const auto found = findFileNoCase(m_path.parent_path(), m_path.filename()))
        return *found;
    return m_path;
}

std::unique_ptr<Profile::Document> Profile::load() const
{
    auto doc = std::make_unique<Document>();
    const fs::path file = filePath();
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open() || fs::is_directory(file, ec)) {
            doc->readable = false;
            return doc;
        }
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            doc->readable = false;
            return doc;
        }
        doc->parse(bytes);
    }
    // A missing file is an empty one; the writes of an open batch apply to it all the same.
    for (const PendingWrite& w : m_pending)
        doc->set(w.section, w.key, w.value);
    return doc;
}


std::string Profile::read(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const auto doc = load();
    if (auto v = doc->value(section, key))
        return std::move(*v);
    return std::string(defaultValue);
}

bool Profile::contains(std::string_view section, std::string_view key) const
{
    return load()->find(section, key) >= 0;
}

long Profile::readInt(std::string_view section, std::string_view key, long defaultValue) const
{
    const std::string text = read(section, key, "");
    if (text.empty())
        return defaultValue;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        ++i;
    }
    unsigned long long v = 0;
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : LONG_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (v > (limit - digit) / 10) {
            v = limit;
            break;
        }
        v = v * 10 + digit;
    }
    if (negative)
        return v == limit ? LONG_MIN : -static_cast<long>(v);
    return static_cast<long>(v);
}

bool Profile::write(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view k = trim(key);
    const std::string_view s = trim(section);
    if (k.empty() || s.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)
        || k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';'
        || s.find(']') != std::string_view::npos)
        return false;
    if (m_batchDepth > 0) {
        m_pending.push_back({std::string(section), std::string(key), std::string(value)});
        return true;
    }
    const auto doc = load();
    if (!doc->readable)
        return false; // never replace a file we could not read with a shortened copy
    doc->set(section, key, value);
    return store(*doc);
}

bool Profile::writeInt(std::string_view section, std::string_view key, long value)
{
    return write(section, key, std::to_string(value));
}

bool Profile::flushPending()
{
    if (m_pending.empty())
        return true;
    const auto doc = load(); // applies the pending writes
    m_pending.clear();
    return doc->readable && store(*doc);
}

bool Profile::store(const Document& doc) const
{
    std::error_code ec;
    fs::path target = filePath();
    if (fs::is_symlink(target, ec)) {
        // Replace the file the link points to, not the link.
        target = fs::weakly_canonical(target, ec);
        if (ec)
            return false;
    }
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();

    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const fs::path tmp = dir / ("." + target.filename().string() + "." + std::to_string(getpid()) + "."
                                + std::to_string(counter++) + "." + std::to_string(rd() % 100000) + ".tmp");
    // 0666 less the umask, as any new file; an existing file's own mode is kept below.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const std::string bytes = doc.bytes();
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    struct stat old {};
    if (ok && ::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

Profile::Batch::Batch(Profile& profile)
    : m_profile(profile)
{
    ++m_profile.m_batchDepth;
}

Profile::Batch::~Batch()
{
    commit();
}

bool Profile::Batch::commit()
{
    if (m_done)
        return true;
    m_done = true;
    if (--m_profile.m_batchDepth > 0)
        return true;
    return m_profile.flushPending();
}

} // namespace zolvar::platform

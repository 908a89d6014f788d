#include "platform/isam/location.h"

namespace zolvar::platform::isam {

namespace {

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// An SQL identifier made from a folder or file name: lower-case Latin letters, digits and '_',
// starting with a letter; anything else is refused rather than quoted, so no name can carry
// SQL into a statement and two spellings never name one table.
std::optional<std::string> identifier(std::string_view name)
{
    if (name.empty() || name.size() > 60)
        return std::nullopt;
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return std::nullopt;
        out += c;
    }
    if (!(out[0] >= 'a' && out[0] <= 'z'))
        return std::nullopt;
    return out;
}

} // namespace

bool isServerLocation(std::string_view location)
{
    return startsWith(location, "postgresql://") || startsWith(location, "postgres://");
}

std::optional<ServerLocation> parseServerLocation(std::string_view location)
{
    if (!isServerLocation(location))
        return std::nullopt;
    const auto hash = location.rfind('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = location.substr(hash + 1);
    const auto slash = rest.find_first_of("/\\");
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view file = rest.substr(slash + 1);
    if (const auto dot = file.rfind('.'); dot != std::string_view::npos)
        file = file.substr(0, dot);
    const auto schema = identifier(rest.substr(0, slash));
    const auto table = identifier(file);
    if (!schema || !table)
        return std::nullopt;
    return ServerLocation{std::string(location.substr(0, hash)), *schema, *table};
}

std::string serverLocation(std::string_view uri, std::string_view folder, std::string_view file)
{
    std::string out(uri);
    out += '#';
    out += folder;
    out += '/';
    out += file;
    return out;
}

} // namespace zolvar::platform::isam

#pragma once

// Where a table file lives: a path of the host's file system (a SQLite file), or a table in a
// PostgreSQL database (server mode). The driver chooses its engine by this alone, so the layers
// above pass table locations around as strings, as they always have.

#include <optional>
#include <string>
#include <string_view>

namespace zolvar::platform::isam {

/** A table on a PostgreSQL server: written "URI#FOLDER/FILE", for example
 *  "postgresql:///shop?host=/run/postgresql#DATA2026/VINAP.DAT". The folder names the schema
 *  (one per working year), the file's base name the table, both lower-cased, so the names a
 *  working directory gives its files map one to one onto the server's. */
struct ServerLocation {
    std::string uri;    ///< the libpq connection URI, as written
    std::string schema; ///< "data2026"
    std::string table;  ///< "vinap"
};

/** True when `location` is a PostgreSQL connection URI ("postgresql://" or "postgres://"),
 *  with or without a table part. */
bool isServerLocation(std::string_view location);

/** The parts of a server table location; nullopt when it is not one, or when the folder or
 *  the file is missing or holds characters other than Latin letters, digits and '_' (they
 *  become SQL identifiers). */
std::optional<ServerLocation> parseServerLocation(std::string_view location);

/** "URI#FOLDER/FILE". */
std::string serverLocation(std::string_view uri, std::string_view folder, std::string_view file);

} // namespace zolvar::platform::isam

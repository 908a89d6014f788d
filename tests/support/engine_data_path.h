#pragma once

// A working directory's data path on either engine, for suites that run above the driver: the
// table files in the working directory itself, or a fresh server database (dropped with this
// object) named by its connection URI in ZOLVAR.INI, as a shop on a server has it.

#include "support/server_database.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zolvar::test {

class EngineDataPath {
public:
    explicit EngineDataPath(Engine engine);

    Engine engine() const { return m_engine; }
    /** False on the server engine when ZOLVAR_TEST_PG is unset or the server refused. */
    bool available() const { return m_engine == Engine::Sqlite || m_server->available(); }
    std::string skipReason() const { return m_server ? m_server->reason() : std::string(); }
    /** "" (table files in the working directory) or the server database's URI. */
    std::string dataPath() const { return m_server ? m_server->uri() : std::string(); }
    /** The server database (null on SQLite). */
    const ServerDatabase* server() const { return m_server.get(); }

    /** Put the data path into the working directory's ZOLVAR.INI ([Path] DATAPATH). */
    void writeTo(const std::filesystem::path& workDir) const;

private:
    Engine m_engine;
    std::unique_ptr<ServerDatabase> m_server;
};

} // namespace zolvar::test

/** Skip the test (with the reason) when its engine is a server that is not there. */
#define ZOLVAR_REQUIRE_DATA_PATH(data)                                                                        \
    do {                                                                                                       \
        if (!(data).available())                                                                               \
            GTEST_SKIP() << "no PostgreSQL server for the server engine: " << (data).skipReason();            \
    } while (0)

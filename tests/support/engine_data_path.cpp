/*
 * Picks the data path a test works on. Only the Server engine gets a fresh ServerDatabase, and
 * writeTo writes its data path into the working directory's INI.
 */
#include "support/engine_data_path.h"

#include "platform/profile.h"

namespace zolvar::test {

EngineDataPath::EngineDataPath(Engine engine) : m_engine(engine)
{
    // m_server stays empty for SQLite, and writeTo then leaves the INI untouched.
    if (engine == Engine::Server)
        m_server = std::make_unique<ServerDatabase>();
}

void EngineDataPath::writeTo(const std::filesystem::path& workDir) const
{
    if (m_engine == Engine::Sqlite)
        return;
    platform::Profile ini(workDir / "ZOLVAR.INI");
    ini.write("Path", "DATAPATH", dataPath());
}

} // namespace zolvar::test

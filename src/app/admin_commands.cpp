// init DIR: a working directory the program can log into: FIRMA with its one record, passwords
// empty, and what a fresh installation needs beside it (environment files, the news file, the
// template folders with the default templates, IMPORT and EXPORT). A settings file is not made:
// a missing one means defaults everywhere, and the first login writes what it needs.

#include "app/admin_commands.h"

#include "app/working_directory.h"
#include "store/admin/admin.h"

#include <ostream>
#include <system_error>

namespace zolvar::app {

using store::FIRMA;
using store::admin::AdminCommand;
using store::admin::AdminContext;
using store::admin::BadInput;
using store::admin::Done;

namespace {

int run(AdminContext& ctx)
{
    const std::filesystem::path dir = ctx.args[0];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        ctx.err << "zolvar-admin: cannot create " << dir.string() << ": " << ec.message() << "\n";
        return BadInput;
    }
    std::string error;
    if (!initWorkingDirectory(dir, &error)) {
        ctx.err << "zolvar-admin: " << error << "\n";
        return BadInput;
    }
    auto store = ctx.storeAt(dir);
    auto& firma = store->open<FIRMA>();
    const auto count = firma.file().records();
    if (count < 0) {
        ctx.err << "zolvar-admin: cannot count the records of FIRMA\n";
        return BadInput;
    }
    if (count > 0) {
        ctx.out << dir.string() << ": FIRMA already holds its record, left as it is\n";
        return Done;
    }
    firma.clearBuffer();
    if (firma.file().add(firma.buffer()) != platform::isam::NoError) {
        store->saveError(firma.file().lastError());
        store->message(14);
        return BadInput;
    }
    ctx.out << dir.string() << ": working directory ready (FIRMA with empty passwords)\n";
    return Done;
}

const AdminCommand initCommand = {"init", "init DIR",
                                  "create a working directory with FIRMA and its one record", 1, 1, run};

} // namespace

void registerAdminCommands(store::admin::AdminRegistry& registry)
{
    registry.add(initCommand);
}

} // namespace zolvar::app

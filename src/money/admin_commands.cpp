#include "money/admin_commands.h"

#include "money/debts.h"
#include "platform/codepage.h"
#include "store/admin/admin.h"
#include "store/data_store.h"

#include <ostream>

namespace zolvar::money {

using namespace store::admin;

namespace {

int runDebts(AdminContext& ctx)
{
    std::string name;
    if (!ctx.args.empty()) {
        if (ctx.args.size() != 2 || ctx.args[0] != "--client" || ctx.args[1].empty()) {
            ctx.err << "usage: zolvar-admin debts [--client NAME]\n";
            return Usage;
        }
        name = platform::cp1251::fromUtf8(ctx.args[1]);
    }
    store::DataStore& store = ctx.store();
    const int n = computeDebts(store, name);
    if (n < 0)
        return BadInput;
    if (!name.empty() && n == 0) {
        ctx.err << "zolvar-admin: no client " << ctx.args[1] << "\n";
        return BadInput;
    }
    // What the clients list shows: number, name, "Долг+/Кредит-", for every client that has a
    // balance.
    auto& clients = store.open<store::PRIVAT>();
    store::PRIVAT c;
    int rc = clients.file().setBefore(store::PRIVAT::layout().keyIndex(name.empty() ? "KEY_NAME_IDX" : "KEY_NAME"));
    while (rc == platform::isam::NoError && (rc = clients.file().next(&c)) == platform::isam::NoError) {
        if (!name.empty() && platform::cp1251::upper(c.NAME.view()) != platform::cp1251::upper(name))
            continue;
        const runtime::Amount balance = balanceOf(c);
        if (balance.isZero())
            continue;
        ctx.out << c.NAME_IDX << '\t' << platform::cp1251::toUtf8(c.NAME.view()) << '\t' << balance.toString(2) << "\n";
    }
    return Done;
}

const AdminCommand debtsCommand = {"debts", "debts [--client NAME]",
                                   "recompute the clients' debts and print number, name and balance of each client "
                                   "that has one",
                                   0, 2, runDebts};

} // namespace

void registerAdminCommands(AdminRegistry& registry)
{
    registry.add(debtsCommand);
}

} // namespace zolvar::money

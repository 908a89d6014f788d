#pragma once

// The application's command of zolvar-admin: "init DIR" makes a working directory the program
// can log into, with the same installer a first start uses.

namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::app {

/** Adds "init" to the tool's commands. */
void registerAdminCommands(store::admin::AdminRegistry& registry);

} // namespace zolvar::app

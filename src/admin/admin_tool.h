#pragma once

// The runner of zolvar-admin: it stands above every subsystem and gathers the commands each one
// registers, in the order of the help text.

#include <iosfwd>
#include <string>
#include <vector>

namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::admin {

/** Every command of the tool: the application's (init), the store's (layout, dump, load,
 *  reindex, check) and the templates' (words, print). */
void registerAllCommands(store::admin::AdminRegistry& registry);

/** The whole tool: argv without the program name; returns the exit code. */
int runAdminTool(const std::vector<std::string>& argv, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace zolvar::admin

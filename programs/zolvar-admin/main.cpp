// zolvar-admin: the administrator's command-line tool. The commands live with the subsystems
// that own them and the runner in src/admin; this is only the entry point.

#include "admin/admin_tool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return zolvar::admin::runAdminTool(args, std::cin, std::cout, std::cerr);
}

// zolvar-admin: the administrator's command-line tool. Everything it does lives in the core
// (src/store/admin); this is only the entry point.

#include "store/admin/admin.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return zolvar::store::admin::runAdmin(args, std::cin, std::cout, std::cerr);
}

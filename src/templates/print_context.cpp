#include "templates/print_context.h"

namespace zolvar::templates {

std::filesystem::path defaultProfilePath(const std::filesystem::path& workDir)
{
    // Its own file rather than a section of ZOLVAR.INI: the settings file is rewritten key
    // by key by every workstation, while these values are the template author's texts.
    return workDir / "TEMPLATE.INI";
}

} // namespace zolvar::templates

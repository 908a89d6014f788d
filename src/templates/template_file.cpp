#include "templates/template_file.h"

#include "platform/hostpath.h"

#include <system_error>

namespace zolvar::templates {

TemplateFile::~TemplateFile()
{
    close();
}

int templateOpenError(int e)
{
    return platform::textOpenError(e);
}

int TemplateFile::open(const std::filesystem::path& dir, const std::string& name)
{
    close();
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
        return 2;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return 3;
    // Template names are typed in any letter case and the files come from systems that ignore
    // it: the file whose name matches without regard to case is the one.
    const std::filesystem::path path =
        platform::findNoCase(dir, name).value_or(dir / platform::hostName(name));
    if (std::filesystem::is_directory(path, ec))
        return 5;
    return m_reader.open(path);
}

bool TemplateFile::next(std::string& line)
{
    return m_reader.next(line);
}

void TemplateFile::close()
{
    m_reader.close();
}

} // namespace zolvar::templates

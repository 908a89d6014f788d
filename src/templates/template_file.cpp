#include "templates/template_file.h"

#include "platform/hostpath.h"

#include <cerrno>
#include <system_error>

namespace zolvar::templates {

TemplateFile::~TemplateFile()
{
    close();
}

int templateOpenError(int e)
{
    switch (e) {
    case ENOENT:
    case ENAMETOOLONG:
        return 2;
    case ENOTDIR:
        return 3;
    default:
        return 5;
    }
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
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return templateOpenError(errno);
    return 0;
}

bool TemplateFile::next(std::string& line)
{
    line.clear();
    if (!m_file)
        return false;
    int c = std::fgetc(m_file);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        if (line.size() < kMaxTemplateLine + 1)
            line += static_cast<char>(c);
        c = std::fgetc(m_file);
    }
    if (!line.empty() && line.back() == '\r' && line.size() <= kMaxTemplateLine + 1)
        line.pop_back();
    if (line.size() > kMaxTemplateLine)
        line.resize(kMaxTemplateLine);
    return true;
}

void TemplateFile::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

} // namespace zolvar::templates

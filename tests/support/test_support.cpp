/*
 * Temporary directories made with mkdtemp and removed with all their contents when the object
 * goes, plus whole-file byte read and write helpers.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zolvar::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zolvar-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the path that was made.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace zolvar::test

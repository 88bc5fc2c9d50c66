/*
 * Creates a unique folder under /tmp whose path ends in '/' and removes it with its contents on
 * destruction, ignoring errors; also reads a file whole and sets TZ to UTC with tzset.
 */
#include "support/LogDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavo::test {

CTempDir::CTempDir()
{
    char tmpl[] = "/tmp/tavo-test.XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    m_path = std::string(made) + "/";
}

CTempDir::~CTempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void UseUtc()
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

} // namespace tavo::test

#pragma once
#include <ctime>
#include <string>

namespace tavo::test {

// A fresh folder for files a test writes (serial logs, profiles); removed at the end.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    // Path ending with '/'.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string ReadWholeFile(const std::string& path);

// 2013-05-15 00:00:00 UTC; tests of dated files pin TZ to UTC first.
inline constexpr std::time_t kFixedLogTime = 1368576000;
void UseUtc();

} // namespace tavo::test

#include "cli/CliArgs.h"

#include <cerrno>
#include <cstdlib>

namespace tavo::cli {

std::optional<long long> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* start = text.c_str() + (hex ? 2 : 0);
    if (*start == '\0' || *start == ' ' || *start == '+' || (hex && *start == '-'))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(start, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return v;
}

} // namespace tavo::cli

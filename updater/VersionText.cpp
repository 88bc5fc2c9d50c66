/*
 * Reads version texts into four numbers, compares two versions by a weighted sum, and prints the
 * dotted form. ParseVersionText splits the text at separator characters, keeps at most four parts
 * and leaves missing ones at zero, reading each part with ReadDecimal.
 */
#include "updater/VersionText.h"

#include <cstdint>
#include <vector>

namespace tavo {

namespace {

// A decimal reading that stops at the first non-digit and saturates instead
// of wrapping, so a hostile number cannot turn into a small one.
std::uint32_t ReadDecimal(const std::string& part)
{
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t' || part[i] == '\r' || part[i] == '\n'))
        ++i;
    // Leading blanks and one '+' are skipped; "7b" reads as 7 and "abc" as 0.
    if (i < part.size() && part[i] == '+')
        ++i;
    std::uint64_t value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(part[i] - '0');
        // For example "4294967296" exceeds the limit at its last digit and gives 4294967295.
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<UpdateVersion> ParseVersionText(const std::string& text, const std::string& separators)
{
    std::string seps = separators.substr(0, kMaxVersionSeparators);
    if (seps.empty())
        seps = kDefaultVersionSeparators;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Parts after the fourth are dropped, so "1.2.3.4.5" reads as 1.2.3.4.
    while (parts.size() < 4) {
        pos = text.find_first_not_of(seps, pos);
        if (pos == std::string::npos)
            break;
        std::size_t end = text.find_first_of(seps, pos);
        parts.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
    if (parts.empty())
        return std::nullopt;
    UpdateVersion v{0, 0, 0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i)
        v[i] = ReadDecimal(parts[i]);
    return v;
}

int CompareVersions(const UpdateVersion& offered, const UpdateVersion& current)
{
    static constexpr int kWeights[4] = {1000, 100, 10, 1};
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
        if (offered[i] > current[i])
            sum += kWeights[i];
        else if (offered[i] < current[i])
            sum -= kWeights[i];
    }
    return sum;
}

std::string FormatVersion(const UpdateVersion& v)
{
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

} // namespace tavo

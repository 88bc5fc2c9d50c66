/*
 * Names the 32 axis status bits of a drive kind as scope columns and finds bits from user text.
 * Names are compared folded, in lower case with spaces, tabs, underscores and hyphens removed,
 * both to detect shared names and to match text.
 */
#include "models/ScopeFlagNames.h"

#include <cctype>

namespace tavo {

namespace {

constexpr unsigned kFlagCount = 32;

std::string Folded(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '_' && c != '-' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts only one or two digits below 32, so "07" gives 7, while "32" or "abc" fall through to
// name matching.
std::optional<unsigned> BitNumber(std::string_view text)
{
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    unsigned bit = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        bit = bit * 10 + static_cast<unsigned>(c - '0');
    }
    return bit < kFlagCount ? std::optional<unsigned>(bit) : std::nullopt;
}

} // namespace

std::vector<XScopeFlagColumn> ScopeFlagColumns(DriveKind kind)
{
    std::vector<XScopeFlagColumn> columns;
    for (unsigned bit = 0; bit < kFlagCount; ++bit) {
        const char* name = GetAxisStatusName(kind, bit);
        if (!name || !*name) {
            columns.push_back({bit, "bit" + std::to_string(bit)});
            continue;
        }
        unsigned sharing = 0;
        for (unsigned other = 0; other < kFlagCount; ++other) {
            const char* o = GetAxisStatusName(kind, other);
            // The bit itself is counted, so a count above 1 means another bit folds to the same
            // name.
            if (o && Folded(o) == Folded(name))
                ++sharing;
        }
        columns.push_back({bit, sharing > 1 ? std::string(name) + " bit" + std::to_string(bit) : std::string(name)});
    }
    return columns;
}

std::vector<unsigned> MatchScopeFlags(DriveKind kind, std::string_view text)
{
    // A bit number wins over any name.
    if (auto bit = BitNumber(text))
        return {*bit};
    const std::string wanted = Folded(text);
    std::vector<unsigned> found;
    if (wanted.empty())
        return found;
    for (const XScopeFlagColumn& column : ScopeFlagColumns(kind)) {
        const char* name = GetAxisStatusName(kind, column.bit);
        // Matching the raw name too lets "Reserved" find every bit that shares it, while "Reserved
        // bit5" finds only bit 5.
        if (Folded(column.name) == wanted || (name && Folded(name) == wanted))
            found.push_back(column.bit);
    }
    return found;
}

std::optional<unsigned> FindScopeFlag(DriveKind kind, std::string_view text)
{
    const std::vector<unsigned> found = MatchScopeFlags(kind, text);
    return found.size() == 1 ? std::optional<unsigned>(found.front()) : std::nullopt;
}

} // namespace tavo

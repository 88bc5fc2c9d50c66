/*
 * Splits a '|'-separated definition line into pieces, trims the name and unit and cuts them to
 * their character limits, and reads minimum, maximum and default from the later pieces.
 */
#include "models/ParamItemInfo.h"

#include "platform/Profile.h"

#include <cctype>
#include <vector>

namespace tavo {

namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
    return s;
}

std::string TrimLeft(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::vector<std::string> NonEmptyPieces(const std::string& line)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The <= lets the piece after the last bar be taken; empty pieces are dropped, so "a||b|"
    // gives {"a", "b"}.
    while (start <= line.size()) {
        std::size_t bar = line.find('|', start);
        if (bar == std::string::npos)
            bar = line.size();
        if (bar > start)
            pieces.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    return pieces;
}

} // namespace

// Only lead bytes are counted, and the cut falls at the first lead byte past maxChars, so "aéb"
// with maxChars 2 keeps "aé" with both bytes of é.
std::string CutToChars(const std::string& text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (chars == maxChars)
            return text.substr(0, i);
        ++chars;
    }
    return text;
}

int CParamItemInfo::Parse(const std::string& line)
{
    const std::vector<std::string> f = NonEmptyPieces(line);
    auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string(); };

    // The name keeps its leading blanks; only the unit is trimmed on both sides.
    m_name = CutToChars(TrimRight(field(0)), NameChars);
    m_unit = CutToChars(TrimLeft(TrimRight(field(1))), UnitChars);
    m_min = ParseLeadingInt(field(2));
    m_max = ParseLeadingInt(field(3));
    m_default = ParseLeadingInt(field(4));
    return 1;
}

} // namespace tavo

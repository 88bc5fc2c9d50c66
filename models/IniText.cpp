/*
 * Parses drive-file text into sections and key=value entries that keep their line numbers, and
 * looks them up ignoring case. Parse fills three stores together: section names with their header
 * lines, entries in file order, and an index from a lower-cased section]key string to an entry's
 * position. Find uses that index, while HasSection, SectionLine and EntriesOf scan linearly.
 * ParseWholeNumber gives the strict number reading that file checks build on.
 */
#include "models/IniText.h"

#include <algorithm>
#include <cctype>

namespace tavo {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Prepares a line for quoting in a message: at most 40 characters, unprintable ones as '?', and
// "..." when text was cut.
std::string Shown(std::string_view s)
{
    constexpr std::size_t kShown = 40;
    std::string out(s.substr(0, kShown));
    for (char& c : out)
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = '?';
    return s.size() > kShown ? out + "..." : out;
}

std::string IndexKey(std::string_view section, std::string_view key)
{
    std::string k;
    k.reserve(section.size() + key.size() + 1);
    for (char c : section)
        k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A section name never holds ']' because Parse ends it at the first one, so the joined key
    // cannot collide between different section/key pairs.
    k += ']';
    for (char c : key)
        k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Twelve digits at most keeps the value below 10^12, so the loop below cannot overflow int64;
    // "+" or "-" alone leave nothing and fail.
    if (text.empty() || text.size() > 12)
        return std::nullopt; // no digits, or far beyond any field
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::optional<XFileProblem> CIniText::Parse(std::string_view text)
{
    // Clearing first lets one object parse several texts without entries carrying over between
    // them.
    m_sections.clear();
    m_entries.clear();
    m_index.clear();
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string current;
    unsigned lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Blank and comment lines are still counted, so numbers match the file as an editor shows
        // it.
        ++lineNo;
        const std::size_t end = text.find('\n', start);
        const bool hasEnd = end != std::string_view::npos;
        const std::string_view raw = text.substr(start, hasEnd ? end - start : std::string_view::npos);
        start = hasEnd ? end + 1 : text.size();
        const std::string_view line = Trim(raw);
        // Trim also drops a trailing '\r', so CRLF files read like LF ones. Skipping here first
        // means a final blank or comment line without a line end is accepted.
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (!hasEnd)
            return XFileProblem{lineNo, "the file ends inside this line (\"" + Shown(line) + "\"): it was cut short"};
        if (line.find('\0') != std::string_view::npos)
            return XFileProblem{lineNo, "the line holds a zero byte"};
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                return XFileProblem{lineNo, "a section name without ']' (\"" + Shown(line) + "\")"};
            // Anything after ']' is ignored. A repeated header reuses the same section and keeps
            // its first line, so its keys merge and a key repeated across both blocks still fails.
            current = std::string(Trim(line.substr(1, close - 1)));
            if (!HasSection(current))
                m_sections.push_back({current, lineNo});
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty())
            return XFileProblem{lineNo, "not a key=value line (\"" + Shown(line) + "\")"};
        // Keys before the first header get an empty section name.
        Entry entry{current, std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))), lineNo};
        if (const Entry* before = Find(entry.section, entry.key))
            return XFileProblem{lineNo, "key " + entry.key + " of [" + current + "] is given twice (first on line " +
                                            std::to_string(before->line) + ")"};
        // The index stores a position rather than a pointer, so growing m_entries does not
        // invalidate it.
        m_index.emplace(IndexKey(entry.section, entry.key), m_entries.size());
        m_entries.push_back(std::move(entry));
    }
    return std::nullopt;
}

bool CIniText::HasSection(std::string_view section) const
{
    return std::any_of(m_sections.begin(), m_sections.end(),
                       [&](const Section& s) { return EqualNoCase(s.name, section); });
}

unsigned CIniText::SectionLine(std::string_view section) const
{
    for (const Section& s : m_sections)
        if (EqualNoCase(s.name, section))
            return s.line;
    return 0;
}

const CIniText::Entry* CIniText::Find(std::string_view section, std::string_view key) const
{
    const auto it = m_index.find(IndexKey(section, key));
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

std::vector<const CIniText::Entry*> CIniText::Entries() const
{
    std::vector<const Entry*> out;
    for (const Entry& e : m_entries)
        out.push_back(&e);
    return out;
}

std::vector<const CIniText::Entry*> CIniText::EntriesOf(std::string_view section) const
{
    std::vector<const Entry*> out;
    for (const Entry& e : m_entries)
        if (EqualNoCase(e.section, section))
            out.push_back(&e);
    return out;
}

} // namespace tavo

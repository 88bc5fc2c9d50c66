#pragma once
#include "models/FileProblem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavo {

// A drive file read the way the profile reader reads it, but keeping the line
// of every key, so that a check can name where a file is damaged. Names match
// ignoring case.
class CIniText {
public:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
        unsigned line = 0;
    };

    // Fails on a line that is neither a comment, a section nor key=value, on
    // a key given twice in one section, and on a last line without its line
    // end (a file cut short).
    std::optional<XFileProblem> Parse(std::string_view text);

    bool HasSection(std::string_view section) const;
    const Entry* Find(std::string_view section, std::string_view key) const;
    // Every entry in file order.
    std::vector<const Entry*> Entries() const;
    // The entries of one section in file order.
    std::vector<const Entry*> EntriesOf(std::string_view section) const;
    unsigned SectionLine(std::string_view section) const;

private:
    struct Section {
        std::string name;
        unsigned line = 0;
    };
    std::vector<Section> m_sections;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index; // lower-case "section]key" -> entry
};

bool EqualNoCase(std::string_view a, std::string_view b);

// A whole decimal number with an optional sign and nothing else.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);

} // namespace tavo

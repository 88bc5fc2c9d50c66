/*
 * Wraps a SimpleIni document behind CProfile: Load reads the whole file under a size bound and
 * parses it, the getters and setters work on the parsed sections in memory, and Save formats
 * everything back to text and replaces the file in one step. The path remembered by Load is Save's
 * default, and LastError holds the reason for the latest Load or Save failure. Each free helper
 * builds a throwaway CProfile, so every call rereads the file and every write rewrites all of it.
 */
#include "platform/Profile.h"
#include "platform/AtomicFile.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <cctype>
#include <climits>

namespace tavo {

struct CProfile::Impl {
    CSimpleIniA ini{false, false, false}; // case-insensitive names, single keys
};

CProfile::CProfile() : m_impl(std::make_unique<Impl>())
{
    m_impl->ini.SetSpaces(false); // "key=value", as the files have always been written
}
CProfile::~CProfile() = default;

bool CProfile::Load(const std::string& path)
{
    m_path = path;
    // Reset drops what an earlier Load parsed, so a failed load leaves an empty profile rather
    // than the old contents.
    m_impl->ini.Reset();
    m_impl->ini.SetSpaces(false); // "key=value", as the files have always been written
    m_lastError.clear();
    // Bounded before it is read: a pipe, a device or a huge file is no profile.
    std::string text;
    if (!ReadWholeFile(path, kMaxProfileBytes, text, &m_lastError))
        return false;
    return m_impl->ini.LoadData(text.data(), text.size()) >= 0;
}

bool CProfile::Save(const std::string& path)
{
    if (!path.empty())
        m_path = path;
    m_lastError.clear();
    if (m_path.empty()) {
        m_lastError = "no file name";
        return false;
    }
    std::string text;
    // The text is formatted in memory first, without a byte-order mark, so a formatting failure
    // touches nothing on disk.
    if (m_impl->ini.Save(text, false) < 0) {
        m_lastError = "cannot format " + m_path;
        return false;
    }
    return WriteFileAtomically(m_path, text, &m_lastError);
}

bool CProfile::HasSection(const std::string& section) const
{
    return m_impl->ini.GetSection(section.c_str()) != nullptr;
}

bool CProfile::HasKey(const std::string& section, const std::string& key) const
{
    return m_impl->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

int ParseLeadingInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Accumulation is capped at INT_MAX + 1, so long digit runs cannot overflow, and that cap
        // survives negation as INT_MIN: "-99999999999" gives -2147483648, while "99999999999" is
        // then cut to 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

int CProfile::GetInt(const std::string& section, const std::string& key, int defaultValue) const
{
    const char* v = m_impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? ParseLeadingInt(v) : defaultValue;
}

std::string CProfile::GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue, std::size_t maxChars) const
{
    const char* v = m_impl->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    std::string s = v ? std::string(v) : defaultValue;
    // Quotes are stripped only from a value read from the file, never from defaultValue, and only
    // when both ends carry the same quote: 'abc' gives abc, while 'abc" is kept as it is.
    if (v && s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    // With maxChars 3, "abcd" becomes "ab"; maxChars 0 leaves no room even for a terminator, so
    // nothing is returned.
    if (maxChars == 0)
        return {};
    if (s.size() > maxChars - 1)
        s.resize(maxChars - 1);
    return s;
}

std::vector<std::string> CProfile::Keys(const std::string& section) const
{
    CSimpleIniA::TNamesDepend keys;
    m_impl->ini.GetAllKeys(section.c_str(), keys);
    // GetAllKeys gives no useful order; sorting by load order returns the keys as they stand in
    // the file.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& k : keys)
        out.emplace_back(k.pItem);
    return out;
}

std::vector<std::string> CProfile::Sections() const
{
    CSimpleIniA::TNamesDepend sections;
    m_impl->ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& s : sections)
        out.emplace_back(s.pItem);
    return out;
}

void CProfile::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    m_impl->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

void CProfile::SetInt(const std::string& section, const std::string& key, int value)
{
    SetString(section, key, std::to_string(value));
}

void CProfile::DeleteSection(const std::string& section)
{
    m_impl->ini.Delete(section.c_str(), nullptr);
}

int ReadProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue)
{
    CProfile p;
    // A failed load is ignored: a missing or unreadable file reads as empty, so the default comes
    // back.
    p.Load(file);
    return p.GetInt(section, key, defaultValue);
}

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t maxChars)
{
    CProfile p;
    p.Load(file);
    return p.GetString(section, key, defaultValue, maxChars);
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value)
{
    CProfile p;
    // Loading first keeps every other section and key; when the file is missing, the profile
    // starts empty and Save creates a file holding only this key.
    p.Load(file);
    p.SetString(section, key, value);
    return p.Save(file);
}

} // namespace tavo

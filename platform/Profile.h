#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tavo {

// An initialisation ("profile") file with the semantics the suite relies on:
// section and key names match ignoring case; a write replaces the key in place
// and keeps every other section and key; integer reads are signed.
// No profile or drive file comes near this; anything larger is not one.
inline constexpr std::size_t kMaxProfileBytes = 4u << 20;

class CProfile {
public:
    CProfile();
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // Loads the file; a missing file, one that is not a regular file or one
    // larger than kMaxProfileBytes is an empty profile (returns false, with
    // LastError saying why).
    bool Load(const std::string& path);
    // Writes the whole profile to the path given to Load (or the one given
    // here) as one step: on failure the old file stays and LastError says why.
    bool Save(const std::string& path = {});
    const std::string& LastError() const { return m_lastError; }

    bool HasSection(const std::string& section) const;
    bool HasKey(const std::string& section, const std::string& key) const;
    // Leading decimal integer of the value, sign allowed; 0 when the value does
    // not start with a number; defaultValue when the key is missing.
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    // The value without surrounding quotes, cut to maxChars - 1 characters as a
    // fixed buffer of maxChars would hold; defaultValue when the key is missing.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue, std::size_t maxChars = 4096) const;
    std::vector<std::string> Keys(const std::string& section) const;
    // Section names in file order.
    std::vector<std::string> Sections() const;

    void SetString(const std::string& section, const std::string& key, const std::string& value);
    void SetInt(const std::string& section, const std::string& key, int value);
    void DeleteSection(const std::string& section);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
    std::string m_lastError;
};

// One-shot helpers in the manner of the profile API: each reads or writes the
// file on its own.
int ReadProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue);
std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t maxChars = 4096);
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

// Leading signed decimal integer of a text ("-12abc" -> -12, "x" -> 0).
int ParseLeadingInt(const std::string& text);

} // namespace tavo

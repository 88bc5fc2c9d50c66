#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

// One drive parameter as the default-parameter file defines it.
class CParamItemInfo {
public:
    static constexpr std::size_t NameChars = 27;
    static constexpr std::size_t UnitChars = 11;

    CParamItemInfo() = default;
    virtual ~CParamItemInfo() = default;

    // Reads a definition line "name|unit|minimum|maximum|default". Empty pieces
    // between separators are skipped, so a missing field shifts the ones after
    // it. Always returns 1.
    virtual int Parse(const std::string& line);
    virtual bool IsInRange(std::int32_t value) const { return m_min <= value && value <= m_max; }

    std::uint32_t GetParamNo() const { return m_paramNo; }
    void SetParamNo(std::uint32_t paramNo) { m_paramNo = paramNo; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetUnit() const { return m_unit; }
    std::int32_t GetMin() const { return m_min; }
    std::int32_t GetMax() const { return m_max; }
    std::int32_t GetDefault() const { return m_default; }

private:
    std::uint32_t m_paramNo = 0;
    std::string m_name;
    std::string m_unit;
    std::int32_t m_min = 0;
    std::int32_t m_max = 0;
    std::int32_t m_default = 0;
};

// Cuts UTF-8 text to at most maxChars characters without splitting a character.
std::string CutToChars(const std::string& text, std::size_t maxChars);

} // namespace tavo

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavo::sim {

// A drive's parameters in RAM and ROM with the ranges it accepts. Both start
// from the model's shipped defaults.
class CSimParams {
public:
    struct Definition {
        std::int32_t min;
        std::int32_t max;
        std::int32_t def;
    };

    // Reads the model's default-parameter file from the program folder. When the
    // file cannot be read, the drive has `fallbackCount` parameters that take any
    // value, all 0.
    void LoadDefaults(const std::string& paramFile, const std::string& typeKey,
                      std::uint8_t fallbackCount = 64);
    void SetDefinitions(std::vector<Definition> defs, bool checked);

    std::uint8_t Count() const { return static_cast<std::uint8_t>(m_ram.size()); }
    bool Has(std::uint32_t n) const { return n < m_ram.size(); }
    bool InRange(std::uint32_t n, std::int32_t v) const;
    // Value in RAM; 0 for a number the drive does not have.
    std::int32_t Get(std::uint32_t n) const { return Has(n) ? m_ram[n] : 0; }
    std::int32_t GetRom(std::uint32_t n) const { return Has(n) ? m_rom[n] : 0; }
    std::int32_t Default(std::uint32_t n) const { return Has(n) ? m_defs[n].def : 0; }
    // False (nothing changed) when out of range.
    bool Set(std::uint32_t n, std::int32_t v);
    void SaveToRom() { m_rom = m_ram; }
    void LoadFromRom() { m_ram = m_rom; }

private:
    std::vector<Definition> m_defs;
    std::vector<std::int32_t> m_ram;
    std::vector<std::int32_t> m_rom;
    bool m_checked = false;
};

} // namespace tavo::sim

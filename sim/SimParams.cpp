#include "sim/SimParams.h"

#include "platform/Profile.h"
#include "platform/SuiteFolders.h"

#include <limits>

namespace tavo::sim {

namespace {
// A definition line reads "name|unit|minimum|maximum|default"; empty pieces do
// not count, as a drive's own tables were written.
CSimParams::Definition ParseDefinition(const std::string& line)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t bar = line.find('|', start);
        if (bar == std::string::npos)
            bar = line.size();
        if (bar > start)
            pieces.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    auto number = [&pieces](std::size_t i) { return i < pieces.size() ? ParseLeadingInt(pieces[i]) : 0; };
    return {number(2), number(3), number(4)};
}
} // namespace

void CSimParams::LoadDefaults(const std::string& paramFile, const std::string& typeKey,
                              std::uint8_t fallbackCount)
{
    // The drive reads the program's shipped files itself, so that it does not
    // depend on the program's own reader of them.
    CProfile profile;
    profile.Load(DataFolder() + paramFile);
    const auto count = static_cast<std::uint8_t>(profile.GetInt(typeKey, "ParamCount", 0) & 0xFF);
    std::vector<Definition> defs;
    if (count > 0) {
        for (std::uint32_t n = 0; n < count; ++n)
            defs.push_back(ParseDefinition(profile.GetString(typeKey, std::to_string(n), {}, 256)));
        SetDefinitions(std::move(defs), true);
        return;
    }
    defs.assign(fallbackCount,
                {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0});
    SetDefinitions(std::move(defs), false);
}

void CSimParams::SetDefinitions(std::vector<Definition> defs, bool checked)
{
    m_defs = std::move(defs);
    m_checked = checked;
    m_ram.clear();
    for (const auto& d : m_defs)
        m_ram.push_back(d.def);
    m_rom = m_ram;
}

bool CSimParams::InRange(std::uint32_t n, std::int32_t v) const
{
    if (!Has(n))
        return false;
    return !m_checked || (m_defs[n].min <= v && v <= m_defs[n].max);
}

bool CSimParams::Set(std::uint32_t n, std::int32_t v)
{
    if (!InRange(n, v))
        return false;
    m_ram[n] = v;
    return true;
}

} // namespace tavo::sim

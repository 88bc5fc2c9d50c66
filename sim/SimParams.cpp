#include "sim/SimParams.h"

#include "models/DefaultParam.h"

#include <limits>

namespace tavo::sim {

void CSimParams::LoadDefaults(const std::string& paramFile, const std::string& typeKey,
                              std::uint8_t fallbackCount)
{
    CDefaultParam table;
    std::vector<Definition> defs;
    if (table.Load(paramFile, typeKey)) {
        for (std::uint32_t n = 0; n < table.GetCount(); ++n) {
            const CParamItemInfo* item = table.GetItem(n);
            if (item)
                defs.push_back({item->GetMin(), item->GetMax(), item->GetDefault()});
            else
                defs.push_back({0, 0, 0});
        }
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

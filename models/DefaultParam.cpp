/*
 * Reads a model's parameter definitions from a profile file into a vector indexed by parameter
 * number, and answers lookups and range checks against it. CheckValue enforces a range only after
 * Load has succeeded.
 */
#include "models/DefaultParam.h"

#include "platform/Profile.h"
#include "platform/SuiteFolders.h"

namespace tavo {

// Every call starts from an empty, unloaded table, so a failed reload leaves no stale definitions
// behind.
bool CDefaultParam::Load(const std::string& fileName, const std::string& section)
{
    m_loaded = false;
    m_items.clear();
    m_count = 0;

    CProfile profile;
    profile.Load(DataFolder() + fileName);

    // The count is one byte wide: a larger number keeps its low 8 bits.
    const auto count = static_cast<std::uint8_t>(profile.GetInt(section, "ParamCount", 0) & 0xFF);
    if (count == 0)
        return false;

    m_items.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        m_items[i].SetParamNo(i);
        m_items[i].Parse(profile.GetString(section, std::to_string(i), {}, 256));
    }
    m_count = count;
    m_loaded = true;
    return true;
}

// Item i normally carries number i, so the direct index is tried first; the scan is a fallback for
// when an item's own number differs from its position.
const CParamItemInfo* CDefaultParam::GetItem(std::uint32_t paramNo) const
{
    if (paramNo >= m_count)
        return nullptr;
    if (m_items[paramNo].GetParamNo() == paramNo)
        return &m_items[paramNo];
    for (const CParamItemInfo& item : m_items) {
        if (item.GetParamNo() == paramNo)
            return &item;
    }
    return nullptr;
}

bool CDefaultParam::CheckValue(std::uint32_t paramNo, std::int32_t value) const
{
    if (!m_loaded)
        return true;
    const CParamItemInfo* item = GetItem(paramNo);
    return item != nullptr && item->IsInRange(value);
}

} // namespace tavo

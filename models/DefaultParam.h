#pragma once
#include "models/ParamItemInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

// One model's table of parameter definitions, read from its default-parameter
// file in the program folder. A table that is not loaded defines no
// parameters and lets every value pass the range check.
class CDefaultParam {
public:
    CDefaultParam() = default;
    virtual ~CDefaultParam() = default;
    CDefaultParam(const CDefaultParam&) = delete;
    CDefaultParam& operator=(const CDefaultParam&) = delete;
    CDefaultParam(CDefaultParam&&) = default;
    CDefaultParam& operator=(CDefaultParam&&) = default;

    // fileName is relative to the program folder; section is the model's type key.
    virtual bool Load(const std::string& fileName, const std::string& section);

    const CParamItemInfo* GetItem(std::uint32_t paramNo) const;
    bool CheckValue(std::uint32_t paramNo, std::int32_t value) const;

    bool IsLoaded() const { return m_loaded; }
    std::uint8_t GetCount() const { return m_count; }
    // The definitions in file order.
    const std::vector<CParamItemInfo>& GetItems() const { return m_items; }

private:
    bool m_loaded = false;
    std::vector<CParamItemInfo> m_items;
    std::uint8_t m_count = 0;
};

} // namespace tavo

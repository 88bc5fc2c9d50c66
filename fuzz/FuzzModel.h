#pragma once
// What the file harnesses check against: a model of the catalogue, its
// shipped parameter definitions and I/O sizes, chosen by the input's first byte.
#include "models/DefaultParam.h"
#include "models/IOInfo.h"
#include "models/ModelCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace tavo::fuzz {

struct XFuzzModel {
    const XModelInfo* info = nullptr;
    CDefaultParam params;
    std::unique_ptr<CIOInfo> io;
};

inline XFuzzModel& ModelFor(std::uint8_t selector)
{
    static std::map<std::uint8_t, XFuzzModel> models;
    const auto catalogue = GetModelCatalogue();
    const XModelInfo& info = catalogue[selector % catalogue.size()];
    XFuzzModel& m = models[info.code];
    if (!m.info) {
        m.info = &info;
        m.params.Load(info.paramFile, info.typeKey);
        m.io = std::make_unique<CIOInfo>(info.inputPins, kInputLogicCount, kFixedInputPinCount, info.outputPins,
                                         kOutputLogicCount, kFixedOutputPinCount, GetInputNames(info.code),
                                         GetOutputNames(info.code));
    }
    return m;
}

// The first byte picks the model, the rest is the file.
inline std::string_view FileText(const std::uint8_t* data, std::size_t size)
{
    return size < 1 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
}

} // namespace tavo::fuzz

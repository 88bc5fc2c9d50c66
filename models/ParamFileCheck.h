#pragma once
#include "models/DefaultParam.h"
#include "models/FileProblem.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavo {

// One value of a parameter file and the line it came from.
struct XParamFileValue {
    std::int32_t value = 0;
    unsigned line = 0;
};

// Checks a whole parameter file before anything is sent. "ParamCnt" (the
// model's count when missing) says how many parameters the file holds, from
// 0 up; a file of a firmware with fewer parameters is fine. Every one of them
// must be present once, be a whole number and lie in its parameter's range.
// On success `values` holds them in parameter order.
std::optional<XFileProblem> CheckParameterFile(std::string_view text, const CDefaultParam& definitions,
                                               unsigned modelCount, std::vector<XParamFileValue>& values);

} // namespace tavo

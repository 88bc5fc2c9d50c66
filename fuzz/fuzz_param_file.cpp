// A parameter file (.fpt) checked whole, as before a load: never a crash, and
// whatever passes is within the model's count and every parameter's range.
#include "FuzzModel.h"
#include "models/ParamFileCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    tavo::fuzz::XFuzzModel& model = tavo::fuzz::ModelFor(data[0]);
    std::vector<tavo::XParamFileValue> values;
    const auto problem =
        tavo::CheckParameterFile(tavo::fuzz::FileText(data, size), model.params, model.params.GetCount(), values);
    if (!problem) {
        if (values.empty() || values.size() > model.params.GetCount())
            std::abort();
        for (std::size_t p = 0; p < values.size(); ++p)
            if (!model.params.CheckValue(static_cast<std::uint32_t>(p), values[p].value) || values[p].line == 0)
                std::abort();
    }
    return 0;
}

#pragma once
#include <cstdint>

namespace tavo {

// What a value edit needs of the window it sits in: the drive's range check
// and write, and whether the window is only showing values just now.
class CParameterTarget {
public:
    virtual ~CParameterTarget() = default;
    // False while no drive is shown: the edit then does nothing.
    virtual bool HasParameterTarget() const = 0;
    virtual bool IsParameterValueValid(std::uint32_t parameter, std::int32_t value) const = 0;
    virtual void SetParameter(std::uint32_t parameter, std::int32_t value) = 0;
    // Set while the window writes the drive's values into its controls.
    virtual bool IsUpdating() const = 0;
};

} // namespace tavo

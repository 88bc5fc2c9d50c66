#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavo {

// What a drive of each model is: the windows treat Relaxis as SERVO.
enum class DriveKind { Servo, Step, Relaxis };

inline constexpr std::uint8_t kInputLogicCount = 32;
inline constexpr std::uint8_t kOutputLogicCount = 24;
inline constexpr std::uint8_t kFixedInputPinCount = 3;
inline constexpr std::uint8_t kFixedOutputPinCount = 1;

// Everything that differs by drive model.
struct XModelInfo {
    std::uint8_t code;
    const char* className;
    const char* displayName;
    DriveKind kind;
    const char* typeKey;
    const char* paramFile;
    std::uint8_t inputPins;
    std::uint8_t outputPins;
    std::uint16_t items;
    // Output logics the user may switch by hand; first 0 for none.
    std::uint8_t firstUserOutput;
    std::uint8_t lastUserOutput;
};

// The ten models in the order of the master's parameter definition tables.
std::span<const XModelInfo> GetModelCatalogue();
// nullptr for a code that is not in the catalogue.
const XModelInfo* FindModelInfo(std::uint8_t code);
// The entry a drive of that code is built as: unknown codes are the code-1 model.
const XModelInfo& ModelInfoForCode(std::uint8_t code);

// The model's 32 input and 24 output logic names (index = logic - 1).
std::span<const char* const> GetInputNames(std::uint8_t code);
std::span<const char* const> GetOutputNames(std::uint8_t code);

// Name of an axis status bit (0 to 31) for the kind; nullptr beyond bit 31.
const char* GetAxisStatusName(DriveKind kind, unsigned bit);

// Text of an enumerated parameter value; nullptr when the parameter has no
// texts for that model or the value is beyond its list. The SERVO resolution
// choice 0 (the drive's base resolution) is the drive object's to answer.
const char* FindParameterValueText(std::uint8_t code, std::uint32_t param, std::int32_t value);

} // namespace tavo

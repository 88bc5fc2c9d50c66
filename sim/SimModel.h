#pragma once
#include <cstdint>
#include <vector>

namespace tavo::sim {

// The simulator keeps its own table of the ten models, written from the
// protocol apart from the program's catalogue, so that a test between the two
// catches a slip on either side.
enum class DriveKind { Servo, Step, Relaxis };

// What a simulated drive of one model reports about itself and how much of
// everything it has.
struct SimModel {
    std::uint8_t code;
    const char* name;
    DriveKind kind;
    const char* typeKey;
    const char* paramFile;
    std::uint8_t inputPins;
    std::uint8_t outputPins;
    std::uint16_t items;
    const char* infoText;   // ends in the firmware version, "(V6.3.2)"
    std::uint8_t motorNo;
    const char* motorText;
    std::uint16_t baseResolution;
    const char* stepVersion; // STEP kind only
};

inline constexpr std::uint8_t kInputLogics = 32;
inline constexpr std::uint8_t kOutputLogics = 24;
inline constexpr std::uint8_t kFixedInputPins = 3;
inline constexpr std::uint8_t kFixedOutputPins = 1;

// nullptr for a code that is not one of the ten models.
const SimModel* FindSimModel(std::uint8_t code);
const std::vector<SimModel>& AllSimModels();

// SERVO and Relaxis drives have a servo to switch on; STEP drives do not.
inline bool HasServo(DriveKind k)
{
    return k != DriveKind::Step;
}

} // namespace tavo::sim

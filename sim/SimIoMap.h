#pragma once
#include "sim/SimModel.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavo::sim {

// Which logic each pin carries and at which level, in RAM and ROM. Pins are
// addressed as on the wire: inputs first, then outputs. The first input pins
// carry logics 1 to 3 and the first output pin logic 1 for good; only their
// level can change.
class CSimIoMap {
public:
    struct Pin {
        std::uint32_t mask = 0; // one bit: logic n is bit n - 1; 0 unwired
        std::uint8_t level = 0; // 0 low active, 1 high active
    };

    void Init(const SimModel& model);

    std::uint8_t InputPins() const { return m_inputs; }
    std::uint8_t OutputPins() const { return m_outputs; }
    std::size_t PinCount() const { return m_ram.size(); }

    // False when the index, mask or fixed-pin rule is broken.
    bool Set(std::uint32_t index, std::uint32_t mask, std::uint8_t level);
    std::optional<Pin> Get(std::uint32_t index) const;
    void SaveToRom() { m_rom = m_ram; }
    void LoadFromRom() { m_ram = m_rom; }

    // Wire index of the pin carrying that logic, if any.
    std::optional<std::uint32_t> IndexOfInputLogic(std::uint8_t logic) const;
    std::optional<std::uint32_t> IndexOfOutputLogic(std::uint8_t logic) const;
    // Sets the level of the pin carrying the logic; false when it is unwired.
    bool SetInputLogicLevel(std::uint8_t logic, std::uint8_t level);
    bool SetOutputLogicLevel(std::uint8_t logic, std::uint8_t level);

    // Logic of a wire index: 0 when unwired.
    std::uint8_t LogicOf(std::uint32_t index) const;

private:
    std::optional<std::uint32_t> IndexOfLogic(std::uint32_t first, std::uint32_t end, std::uint8_t logic) const;

    std::uint8_t m_inputs = 0;
    std::uint8_t m_outputs = 0;
    std::vector<Pin> m_ram;
    std::vector<Pin> m_rom;
};

inline constexpr std::uint32_t LogicMask(std::uint8_t logic)
{
    return logic == 0 ? 0u : 1u << (logic - 1);
}

} // namespace tavo::sim

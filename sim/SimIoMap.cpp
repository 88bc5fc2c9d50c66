/*
 * Keeps a drive's pin-to-logic wiring as a RAM array plus a ROM copy, inputs first and then
 * outputs, each pin holding a one-bit logic mask and an active level. Init lays out the factory
 * wiring for the model and copies it to ROM. Set checks a change against the index, the single-bit
 * mask, the logic range and the fixed-pin rule. The lookups map logics to wire indices and back.
 */
#include "sim/SimIoMap.h"

#include <bit>

namespace tavo::sim {

namespace {
// Factory wiring of the assignable pins, in pin order; logics that no model
// calls "Reserved".
constexpr std::uint8_t kDefaultInputs[] = {14, 17, 13, 5, 6, 7, 8, 9, 10};
constexpr std::uint8_t kDefaultServoOutputs[] = {2, 3, 4, 9, 7, 13, 14, 15, 5};
constexpr std::uint8_t kDefaultStepOutputs[] = {3, 4, 9, 7, 13, 14, 15, 5, 6};
} // namespace

void CSimIoMap::Init(const SimModel& model)
{
    m_inputs = model.inputPins;
    m_outputs = model.outputPins;
    m_ram.assign(m_inputs + m_outputs, Pin{});
    for (std::uint8_t p = 0; p < m_inputs; ++p) {
        std::uint8_t logic = 0;
        // Fixed input pin p carries logic p + 1. Later pins take kDefaultInputs in order, and pins
        // past its end stay unwired with mask 0.
        if (p < kFixedInputPins)
            logic = static_cast<std::uint8_t>(p + 1);
        else if (p - kFixedInputPins < static_cast<int>(std::size(kDefaultInputs)))
            logic = kDefaultInputs[p - kFixedInputPins];
        m_ram[p].mask = LogicMask(logic);
    }
    // A model with a servo takes the servo table; every other kind takes the step table.
    const std::uint8_t* outs = HasServo(model.kind) ? kDefaultServoOutputs : kDefaultStepOutputs;
    for (std::uint8_t q = 0; q < m_outputs; ++q) {
        std::uint8_t logic = 0;
        if (q < kFixedOutputPins)
            logic = 1;
        else if (q - kFixedOutputPins < static_cast<int>(std::size(kDefaultServoOutputs)))
            logic = outs[q - kFixedOutputPins];
        m_ram[m_inputs + q].mask = LogicMask(logic);
    }
    // ROM starts equal to RAM, so LoadFromRom right after Init restores the factory wiring.
    m_rom = m_ram;
}

bool CSimIoMap::Set(std::uint32_t index, std::uint32_t mask, std::uint8_t level)
{
    // A pin carries at most one logic, so a mask with two or more bits is refused; mask 0 unwires
    // the pin.
    if (index >= m_ram.size() || std::popcount(mask) > 1)
        return false;
    bool output = index >= m_inputs;
    std::uint32_t pin = output ? index - m_inputs : index;
    std::uint8_t logics = output ? kOutputLogics : kInputLogics;
    // countr_zero gives the logic minus one. For example, mask 0x10 is logic 5, and it is refused
    // when that side has five or fewer logics.
    if (mask != 0 && std::countr_zero(mask) >= logics)
        return false;
    bool fixed = pin < (output ? kFixedOutputPins : kFixedInputPins);
    // A fixed pin accepts only the mask it already has, so a write there can change its level
    // alone.
    if (fixed && mask != m_ram[index].mask)
        return false;
    m_ram[index] = {mask, static_cast<std::uint8_t>(level ? 1 : 0)};
    return true;
}

std::optional<CSimIoMap::Pin> CSimIoMap::Get(std::uint32_t index) const
{
    if (index >= m_ram.size())
        return std::nullopt;
    return m_ram[index];
}

std::uint8_t CSimIoMap::LogicOf(std::uint32_t index) const
{
    if (index >= m_ram.size() || m_ram[index].mask == 0)
        return 0;
    // This is the inverse of LogicMask: mask 0x04 has two trailing zeros, giving logic 3.
    return static_cast<std::uint8_t>(std::countr_zero(m_ram[index].mask) + 1);
}

std::optional<std::uint32_t> CSimIoMap::IndexOfLogic(std::uint32_t first, std::uint32_t end,
                                                     std::uint8_t logic) const
{
    if (logic == 0)
        return std::nullopt;
    // The first pin in [first, end) whose mask is exactly that logic's wins. Both callers pass
    // bounds that lie within m_ram.
    for (std::uint32_t i = first; i < end; ++i)
        if (m_ram[i].mask == LogicMask(logic))
            return i;
    return std::nullopt;
}

std::optional<std::uint32_t> CSimIoMap::IndexOfInputLogic(std::uint8_t logic) const
{
    return IndexOfLogic(0, m_inputs, logic);
}

std::optional<std::uint32_t> CSimIoMap::IndexOfOutputLogic(std::uint8_t logic) const
{
    return IndexOfLogic(m_inputs, m_ram.size(), logic);
}

bool CSimIoMap::SetInputLogicLevel(std::uint8_t logic, std::uint8_t level)
{
    auto i = IndexOfInputLogic(logic);
    if (!i)
        return false;
    m_ram[*i].level = level ? 1 : 0;
    return true;
}

bool CSimIoMap::SetOutputLogicLevel(std::uint8_t logic, std::uint8_t level)
{
    auto i = IndexOfOutputLogic(logic);
    if (!i)
        return false;
    m_ram[*i].level = level ? 1 : 0;
    return true;
}

} // namespace tavo::sim

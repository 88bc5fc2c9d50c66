/*
 * Keeps the program's copy of a drive's I/O assignment map as two sides that behave alike. Each
 * side has one byte per pin naming its logic, and one entry per logic, with entry 0 standing for
 * "none". SetPin records what the drive reports, AssignPin rewires a pin during editing, and
 * lookups go from pin to logic to entry.
 */
#include "models/IOInfo.h"

#include <bit>

namespace tavo {

CIOInfo::CIOInfo() : CIOInfo(0, 0, 0, 0, 0, 0, {}, {}) {}

CIOInfo::CIOInfo(std::uint8_t inputPins, std::uint8_t inputLogics, std::uint8_t fixedInputPins,
                 std::uint8_t outputPins, std::uint8_t outputLogics, std::uint8_t fixedOutputPins,
                 NameTable inputNames, NameTable outputNames)
{
    m_in.Init(inputPins, inputLogics, fixedInputPins, inputNames);
    m_out.Init(outputPins, outputLogics, fixedOutputPins, outputNames);
}

CIOInfo::~CIOInfo() = default;

void CIOInfo::Side::Init(std::uint8_t pinCount, std::uint8_t logicCount, std::uint8_t fixedCount,
                         NameTable nameTable)
{
    pins = pinCount;
    logics = logicCount;
    fixedPins = fixedCount;
    names = nameTable;
    pinLogics = std::make_unique<std::uint8_t[]>(pins); // zeroed: every pin unwired
    // Entry n carries logic number n, so entries can be indexed directly by logic.
    entries = std::make_unique<IOLogicEntry[]>(logics + 1u);
    for (unsigned n = 0; n <= logics; ++n)
        entries[n].logicNo = n;
}

const char* CIOInfo::Side::Name(unsigned index) const
{
    if (index >= logics || index >= names.size())
        return nullptr;
    return names[index];
}

IOLogicEntry* CIOInfo::Side::RecordOfPin(unsigned pin) const
{
    // An unwired pin yields entry 0, not nullptr; nullptr comes only for a pin beyond the count or
    // a stored logic beyond the logic count.
    if (pin >= pins || pinLogics[pin] > logics)
        return nullptr;
    return &entries[pinLogics[pin]];
}

IOLogicEntry* CIOInfo::Side::LogicRecord(unsigned logic) const
{
    return logic <= logics ? &entries[logic] : nullptr;
}

std::uint8_t CIOInfo::Side::PinLogic(unsigned pin) const
{
    return pin < pins ? pinLogics[pin] : 0;
}

bool CIOInfo::Side::SetPin(unsigned pin, unsigned logic, std::uint32_t level)
{
    if (pin >= pins || logic > logics)
        return false;
    // When the drive reports another logic on the pin, the one it used to carry
    // is no longer wired there; left marked, it would block its own reassignment.
    IOLogicEntry& previous = entries[pinLogics[pin]];
    // The old entry is unmarked only while it still points at this pin; if that logic has since
    // been recorded on another pin, that wiring stays.
    if (pinLogics[pin] != logic && previous.wired && previous.pin == pin)
        previous.wired = false;

    pinLogics[pin] = static_cast<std::uint8_t>(logic);
    if (logic != 0) {
        entries[logic].wired = true;
        entries[logic].pin = pin;
        entries[logic].level = level;
    } else {
        entries[0].wired = false;
    }
    return true;
}

bool CIOInfo::Side::AssignPin(unsigned pin, unsigned logic)
{
    if (pin >= pins || logic > logics)
        return false;
    // Unlike SetPin, this unmarks the entry the pin held without checking its pin, and it keeps
    // the new logic's level.
    entries[pinLogics[pin]].wired = false;
    pinLogics[pin] = static_cast<std::uint8_t>(logic);
    if (logic != 0) {
        entries[logic].wired = true;
        entries[logic].pin = pin;
    }
    return true;
}

bool CIOInfo::Side::SetLevel(unsigned pin, std::uint32_t level)
{
    IOLogicEntry* entry = RecordOfPin(pin);
    // An unwired pin resolves to entry 0, which SetPin and AssignPin never mark wired, so its
    // level cannot be set.
    if (entry == nullptr || !entry->wired)
        return false;
    entry->level = level;
    return true;
}

void CIOInfo::Side::ClearAssignable()
{
    // With 2 fixed pins, pins 2 and up are unwired and entries 3 and up are reset, while entries 1
    // and 2 are kept.
    for (unsigned pin = fixedPins; pin < pins; ++pin)
        pinLogics[pin] = 0;
    for (unsigned logic = fixedPins + 1u; logic <= logics; ++logic)
        entries[logic] = IOLogicEntry{logic, false, 0, 0, false};
}

std::uint32_t CIOInfo::MaskOfLogic(unsigned logic)
{
    // For example, logic 3 gives 1 << 2 = 4.
    return logic >= 1 && logic <= 32 ? std::uint32_t{1} << (logic - 1) : 0;
}

std::uint8_t CIOInfo::LogicOfMask(std::uint32_t mask, unsigned logics)
{
    if (mask == 0)
        return 0;
    // Mask 0b1100 has two trailing zeros, so it gives logic 3; with only 2 logics it gives 0.
    const unsigned logic = static_cast<unsigned>(std::countr_zero(mask)) + 1;
    return logic <= logics ? static_cast<std::uint8_t>(logic) : 0;
}

void CIOInfo::Clear()
{
    if ((m_in.pins == 0 && m_out.pins == 0) || (m_in.logics == 0 && m_out.logics == 0))
        return;
    m_in.ClearAssignable();
    m_out.ClearAssignable();
}

} // namespace tavo

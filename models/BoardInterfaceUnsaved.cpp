// Marks of what the drive holds only in RAM. Writers set them after the drive
// took a value; a store to ROM or a load from ROM clears them.
#include "models/BoardInterface.h"

namespace tavo {

// A parameter number beyond the cache reads as saved.
bool CBoardInterface::IsParameterUnsaved(std::uint32_t param) const
{
    return param < m_paramCacheSize && m_paramUnsaved[param].load();
}

// exchange returns the previous mark. The count and the generation change only when the mark
// actually flips, so marking the same parameter twice counts it once. Out-of-range numbers are
// ignored.
void CBoardInterface::MarkParameterUnsaved(std::uint32_t param, bool unsaved)
{
    if (param >= m_paramCacheSize)
        return;
    if (m_paramUnsaved[param].exchange(unsaved) == unsaved)
        return;
    if (unsaved)
        ++m_unsavedParams;
    else
        --m_unsavedParams;
    ++m_unsavedGeneration;
}

bool CBoardInterface::RestoreParameter(std::uint32_t param, std::int32_t value, bool savedInRom)
{
    if (!SetParameter(param, value))
        return false;
    if (savedInRom)
        MarkParameterUnsaved(param, false);
    return true;
}

// The ROM epoch advances once per call, before every parameter mark is cleared.
void CBoardInterface::ClearUnsavedParameters()
{
    ++m_romEpoch;
    for (std::uint32_t p = 0; p < m_paramCacheSize; ++p)
        MarkParameterUnsaved(p, false);
}

// Clearing also drops the remembered pin settings, under the lock, before the flag changes.
void CBoardInterface::MarkIOMapUnsaved(bool unsaved)
{
    if (!unsaved) {
        std::lock_guard lock(m_writtenLock);
        m_ioPinsWritten.clear();
    }
    if (m_ioMapUnsaved.exchange(unsaved) != unsaved)
        ++m_unsavedGeneration;
}

void CBoardInterface::MarkPosTableUnsaved(bool unsaved)
{
    if (!unsaved) {
        std::lock_guard lock(m_writtenLock);
        m_itemsWritten.clear();
    }
    if (m_tableUnsaved.exchange(unsaved) != unsaved)
        ++m_unsavedGeneration;
}

void CBoardInterface::RememberIOPin(const XIOPinSetting& setting)
{
    {
        std::lock_guard lock(m_writtenLock);
        m_ioPinsWritten[setting.pinIndex] = setting;
    }
    MarkIOMapUnsaved(true);
}

// Pin indices put all inputs first, then the outputs. With 8 inputs, pinIndex 10 is output pin 2.
// A pin with no record is marked unsaved but its setting is not remembered.
void CBoardInterface::RememberIOPinFromCache(std::uint32_t pinIndex)
{
    const unsigned inputs = m_ioInfo.GetInputPinCount();
    const bool output = pinIndex >= inputs;
    const unsigned pin = output ? pinIndex - inputs : pinIndex;
    const IOLogicEntry* record = output ? m_ioInfo.GetOutputRecordOfPin(pin) : m_ioInfo.GetInputRecordOfPin(pin);
    const std::uint8_t logic = output ? m_ioInfo.GetOutputPinLogic(pin) : m_ioInfo.GetInputPinLogic(pin);
    if (record == nullptr) {
        MarkIOMapUnsaved(true);
        return;
    }
    RememberIOPin({pinIndex, CIOInfo::MaskOfLogic(logic), record->level});
}

std::vector<CBoardInterface::XIOPinSetting> CBoardInterface::GetUnsavedIOPins() const
{
    std::lock_guard lock(m_writtenLock);
    std::vector<XIOPinSetting> pins;
    for (const auto& [index, setting] : m_ioPinsWritten)
        pins.push_back(setting);
    return pins;
}

std::vector<std::pair<std::uint32_t, PosTableItem>> CBoardInterface::GetUnsavedPosItems() const
{
    std::lock_guard lock(m_writtenLock);
    // Copies the pairs in the map's key order while the lock is held.
    return {m_itemsWritten.begin(), m_itemsWritten.end()};
}

void CBoardInterface::CarryUnsavedIOPin(const XIOPinSetting& setting)
{
    RememberIOPin(setting);
}

void CBoardInterface::CarryUnsavedPosItem(std::uint32_t item, const PosTableItem& record)
{
    {
        std::lock_guard lock(m_writtenLock);
        m_itemsWritten[item] = record;
    }
    MarkPosTableUnsaved(true);
}

// Only a successful read marks the parameter unsaved.
void CBoardInterface::ReadLinkedParameter(std::uint32_t param)
{
    if (ReadParameter(param))
        MarkParameterUnsaved(param, true);
}

} // namespace tavo

// The I/O assignment map and the parameters that are levels of I/O signals.
#include "models/BoardInterface.h"

#include "protocol/DriveNumbers.h"

namespace tavo {

// Reads one pin's assignment by flat index, with inputs first and outputs after them. The read
// goes through RunQuiet and leaves m_ioInfo untouched.
bool CBoardInterface::ReadIOAssignMapInto(std::uint32_t pinIndex, std::uint32_t& mask, std::uint8_t& level)
{
    return RunQuiet("DRV_GetIOAssignMap", [&] {
        return m_comm.DRV_GetIOAssignMap(m_slave, static_cast<std::uint8_t>(pinIndex), mask, level);
    });
}

// Reads every pin of one side into m_ioInfo. Output pins follow the inputs in the flat index: with
// 8 inputs, output pin 2 is index 10. On a give-up or a failed read it clears m_ioMapLoaded and
// returns false, and pins already stored stay in the cache.
bool CBoardInterface::LoadIOAssignSide(bool outputs)
{
    const unsigned inputs = m_ioInfo.GetInputPinCount();
    const unsigned pins = outputs ? m_ioInfo.GetOutputPinCount() : inputs;
    const unsigned logics = outputs ? m_ioInfo.GetOutputLogicCount() : m_ioInfo.GetInputLogicCount();
    for (unsigned pin = 0; pin < pins; ++pin) {
        const unsigned index = outputs ? inputs + pin : pin;
        std::uint32_t mask = 0;
        std::uint8_t level = 0;
        std::uint8_t lastCode = 0;
        // Checked before each pin, so a request to give up takes effect between two reads.
        if (IsLoadGivenUp()) {
            m_ioMapLoaded = false;
            return false;
        }
        const bool ok = RunQuiet("DRV_GetIOAssignMap", [&] {
            lastCode = m_comm.DRV_GetIOAssignMap(m_slave, static_cast<std::uint8_t>(index), mask, level);
            return lastCode;
        });
        // Every pin is logged, whether the read worked or not. lastCode holds the last code
        // returned inside RunQuiet.
        Log("DRV_GetIOAssignMap(%d, %d, %d, [0x%08X], [%d]); Return : 0x%02X", PortForLog(), m_slave,
            static_cast<int>(index), mask, level, lastCode);
        if (!ok) {
            m_ioMapLoaded = false;
            return false;
        }
        // Turns the drive's mask into a logic number, bounded by this side's logic count.
        const std::uint8_t logic = CIOInfo::LogicOfMask(mask, logics);
        if (outputs)
            m_ioInfo.SetOutputPin(pin, logic, level);
        else
            m_ioInfo.SetInputPin(pin, logic, level);
        // m_pinsRead counts pins across both sides. LoadIOAssignMap resets it to 0 before a load.
        ++m_pinsRead;
    }
    return true;
}

// Loads the map once; later calls return true at once until m_ioMapLoaded is cleared. If the
// inputs fail, the outputs are not read, because the || stops at the first side that returns
// false.
bool CBoardInterface::LoadIOAssignMap(LevelParams levels)
{
    if (m_ioMapLoaded)
        return true;
    m_ioInfo.Clear();
    m_pinsRead = 0;
    if (!LoadIOAssignSide(false) || !LoadIOAssignSide(true))
        return false;
    m_ioMapLoaded = true;
    // JustRead returns here and skips the level parameter reads below.
    if (levels == LevelParams::JustRead)
        return true;
    // The limit and origin levels are parameters as well.
    auto wired = [&](unsigned logic) {
        const IOLogicEntry* e = m_ioInfo.GetInputLogicRecord(logic);
        return e && e->wired;
    };
    // Either limit being wired is enough, because both limits share the one level parameter.
    if (wired(inlogic::LimitPlus) || wired(inlogic::LimitMinus))
        ReadParameter(param::LimitInputLevel);
    if (wired(inlogic::Origin))
        ReadParameter(param::OriginInputLevel);
    return true;
}

// Re-reads one pin by flat index and updates its cached logic and level. It returns false for an
// index past the last output or when the read fails.
bool CBoardInterface::ReadIOAssignMap(std::uint32_t pinIndex)
{
    const unsigned inputs = m_ioInfo.GetInputPinCount();
    const unsigned total = inputs + m_ioInfo.GetOutputPinCount();
    if (pinIndex >= total)
        return false;
    std::uint32_t mask = 0;
    std::uint8_t level = 0;
    if (!ReadIOAssignMapInto(pinIndex, mask, level))
        return false;
    if (pinIndex < inputs)
        return m_ioInfo.SetInputPin(pinIndex, CIOInfo::LogicOfMask(mask, m_ioInfo.GetInputLogicCount()), level);
    return m_ioInfo.SetOutputPin(pinIndex - inputs, CIOInfo::LogicOfMask(mask, m_ioInfo.GetOutputLogicCount()),
                                 level);
}

// Sends one pin assignment. If the answer is lost, it reads the pin back: JudgeLostWrite yields 0
// when the drive holds the same mask and level, and the lost code otherwise. Only a successful
// send is passed to RememberIOPin.
bool CBoardInterface::SetIOAssignMapLogged(std::uint32_t pinIndex, std::uint32_t mask, std::uint32_t level)
{
    const bool ok = RunCommand(
        "DRV_SetIOAssignMap",
        [&] {
            const auto pin = static_cast<std::uint8_t>(pinIndex);
            const std::uint8_t code = m_comm.DRV_SetIOAssignMap(m_slave, pin, mask, static_cast<int>(level));
            // Ordinary answers, whether success or error, are returned as they are. Only the three
            // lost-answer codes lead to the read-back.
            if (!IsAnswerLost(code))
                return code;
            // The original lost code is logged here, before the read-back decides the result.
            Log("DRV_SetIOAssignMap(%d, %d, %d, 0x%08X, %d); Return : 0x%02X", PortForLog(), m_slave,
                static_cast<int>(pinIndex), mask, static_cast<int>(level), code);
            return JudgeLostWrite(code, [&](bool& holds) {
                std::uint32_t heldMask = 0;
                std::uint8_t heldLevel = 0;
                const std::uint8_t read = m_comm.DRV_GetIOAssignMap(m_slave, pin, heldMask, heldLevel);
                Log("DRV_GetIOAssignMap(%d, %d, %d, [0x%08X], [%d]); Return : 0x%02X", PortForLog(), m_slave,
                    static_cast<int>(pinIndex), heldMask, static_cast<int>(heldLevel), read);
                // The wire carries a level as 0 or 1.
                holds = heldMask == mask && (heldLevel != 0) == (level != 0);
                return read;
            });
        },
        [&](std::uint8_t code) {
            Log("DRV_SetIOAssignMap(%d, %d, %d, 0x%08X, %d); Return : 0x%02X", PortForLog(), m_slave,
                static_cast<int>(pinIndex), mask, static_cast<int>(level), code);
        });
    if (ok)
        RememberIOPin({pinIndex, mask, level});
    return ok;
}

// Reads a pin from the drive without touching m_ioInfo. It returns nullopt for an index past the
// last output or when the read fails. The sum is taken in uint32_t.
std::optional<CBoardInterface::XIOPinSetting> CBoardInterface::ReadIOPinFromDrive(std::uint32_t pinIndex)
{
    if (pinIndex >= std::uint32_t(m_ioInfo.GetInputPinCount()) + m_ioInfo.GetOutputPinCount())
        return std::nullopt;
    std::uint32_t mask = 0;
    std::uint8_t level = 0;
    if (!ReadIOAssignMapInto(pinIndex, mask, level))
        return std::nullopt;
    return XIOPinSetting{pinIndex, mask, level};
}

// Writes a complete setting by flat index. Only after the drive accepts it does the setting go
// into m_ioInfo and kNotifyIOMapChanged get posted.
bool CBoardInterface::WriteIOPin(const XIOPinSetting& setting)
{
    const unsigned inputs = m_ioInfo.GetInputPinCount();
    if (setting.pinIndex >= inputs + m_ioInfo.GetOutputPinCount())
        return false;
    if (!SetIOAssignMapLogged(setting.pinIndex, setting.mask, setting.level))
        return false;
    if (setting.pinIndex < inputs)
        m_ioInfo.SetInputPin(setting.pinIndex, CIOInfo::LogicOfMask(setting.mask, m_ioInfo.GetInputLogicCount()),
                             setting.level);
    else
        m_ioInfo.SetOutputPin(setting.pinIndex - inputs,
                              CIOInfo::LogicOfMask(setting.mask, m_ioInfo.GetOutputLogicCount()), setting.level);
    Post(kNotifyIOMapChanged, setting.pinIndex);
    return true;
}

// Common path of the four Assign* methods. Logic 0 clears the pin by sending mask 0 with the given
// level, or 0 if none is given. Any other logic is sent as its mask, with the given level or else
// the logic's stored level. The cache changes only after the drive accepts. notify posts
// kNotifyIOMapChanged with the flat index whether or not the send succeeded.
bool CBoardInterface::AssignLogic(bool output, std::uint32_t pin, std::uint32_t logic,
                                  std::optional<std::uint32_t> level, bool notify)
{
    const unsigned inputs = m_ioInfo.GetInputPinCount();
    const unsigned pins = output ? m_ioInfo.GetOutputPinCount() : inputs;
    if (pin >= pins)
        return false;
    // An output pin without a record is refused. Input pins have no such check here.
    if (output && m_ioInfo.GetOutputRecordOfPin(pin) == nullptr)
        return false;
    // Outputs follow all inputs: with 8 inputs, output pin 0 is index 8.
    const std::uint32_t index = output ? inputs + pin : pin;
    bool ok = false;
    if (logic == 0) {
        ok = SetIOAssignMapLogged(index, 0, level.value_or(0));
        if (ok)
            output ? m_ioInfo.AssignOutputPin(pin, 0) : m_ioInfo.AssignInputPin(pin, 0);
    } else {
        IOLogicEntry* entry = output ? m_ioInfo.GetOutputLogicRecord(logic) : m_ioInfo.GetInputLogicRecord(logic);
        if (entry == nullptr)
            return false;
        // A logic drives one pin only.
        if (entry->wired && entry->pin != pin)
            return false;
        // For example, with no level given and a stored entry level of 1, the value 1 is both sent
        // and stored.
        const std::uint32_t sentLevel = level.value_or(entry->level);
        ok = SetIOAssignMapLogged(index, CIOInfo::MaskOfLogic(logic), sentLevel);
        if (ok) {
            if (output) {
                m_ioInfo.AssignOutputPin(pin, logic);
                m_ioInfo.SetOutputLevel(pin, sentLevel);
            } else {
                m_ioInfo.AssignInputPin(pin, logic);
                m_ioInfo.SetInputLevel(pin, sentLevel);
            }
        }
    }
    if (notify)
        Post(kNotifyIOMapChanged, index);
    return ok;
}

// The user-facing wrappers keep the logic's stored level and post a notification.
bool CBoardInterface::AssignInputLogic(std::uint32_t pin, std::uint32_t logic)
{
    return AssignLogic(false, pin, logic, std::nullopt, true);
}

bool CBoardInterface::AssignOutputLogic(std::uint32_t pin, std::uint32_t logic)
{
    return AssignLogic(true, pin, logic, std::nullopt, true);
}

// These variants, used by the file load, pass an explicit level and post no notification.
bool CBoardInterface::AssignInputLogicLevel(std::uint32_t pin, std::uint32_t logic, std::uint32_t level)
{
    return AssignLogic(false, pin, logic, level, false);
}

bool CBoardInterface::AssignOutputLogicLevel(std::uint32_t pin, std::uint32_t logic, std::uint32_t level)
{
    return AssignLogic(true, pin, logic, level, false);
}

// Used after a level parameter changes. It re-reads the pin that the input logic is wired to,
// remembers that pin, flags levelChanged and posts kNotifyIOLogicChanged. For inputs, entry->pin
// is already the flat index. An unknown or unwired logic does nothing.
void CBoardInterface::RefreshInputLogic(std::uint32_t logic)
{
    IOLogicEntry* entry = m_ioInfo.GetInputLogicRecord(logic);
    if (entry == nullptr || !entry->wired)
        return;
    const std::uint32_t index = entry->pin;
    // The result is ignored. If the read fails, the cache keeps its old value, but the entry is
    // still flagged and the notification still posted.
    ReadIOAssignMap(index);
    // The drive moved the pin's level along with the parameter.
    RememberIOPinFromCache(index);
    entry->levelChanged = true;
    Post(kNotifyIOLogicChanged, index);
}

void CBoardInterface::RefreshOutputLogic(std::uint32_t logic)
{
    IOLogicEntry* entry = m_ioInfo.GetOutputLogicRecord(logic);
    if (entry == nullptr || !entry->wired)
        return;
    // Output pins are offset by the input count to reach the flat index.
    const std::uint32_t index = m_ioInfo.GetInputPinCount() + entry->pin;
    ReadIOAssignMap(index);
    // The drive moved the pin's level along with the parameter.
    RememberIOPinFromCache(index);
    entry->levelChanged = true;
    Post(kNotifyIOLogicChanged, index);
}

// Changes only the level of an input pin by resending the mask of its current logic. After a
// successful send, the parameters tied to that logic are re-read so the cache follows the drive.
// For a limit pin, the other limit's pin is refreshed as well. The servo-on parameter is re-read
// only when links allows it.
bool CBoardInterface::SetInputPinLevelLinked(std::uint32_t pin, std::uint32_t level, const XLevelLinks& links)
{
    if (pin >= m_ioInfo.GetInputPinCount())
        return false;
    const IOLogicEntry* record = m_ioInfo.GetInputRecordOfPin(pin);
    if (record == nullptr)
        return false;
    const std::uint32_t logic = record->logicNo;
    // A fixed pin whose logic was never read would be sent mask 0: that
    // unwires a limit or origin sensor instead of changing its level.
    if (pin < m_ioInfo.GetFixedInputPinCount() && logic == 0)
        return false;
    const bool ok = SetIOAssignMapLogged(pin, CIOInfo::MaskOfLogic(logic), level);
    if (ok)
        m_ioInfo.SetInputLevel(pin, level);
    // Posted before the ok check, so views also refresh after a failed send.
    Post(kNotifyIOLogicChanged, pin);
    if (!ok)
        return false;
    if (logic == inlogic::LimitPlus || logic == inlogic::LimitMinus) {
        // The drive keeps one level for both limits.
        RefreshInputLogic(logic == inlogic::LimitPlus ? inlogic::LimitMinus : inlogic::LimitPlus);
        ReadLinkedParameter(param::LimitInputLevel);
    } else if (logic == inlogic::Origin) {
        ReadLinkedParameter(param::OriginInputLevel);
    } else if (logic == inlogic::AlarmReset) {
        ReadLinkedParameter(param::AlarmResetInputLevel);
    } else if (logic == inlogic::ServoOn && links.servoOnInput) {
        ReadLinkedParameter(param::ServoOnInputLevel);
    }
    return true;
}

// Output counterpart of SetInputPinLevelLinked. The pin is offset by the input count to form the
// flat index, and the alarm and run-stop level parameters are re-read afterwards.
bool CBoardInterface::SetOutputPinLevelLinked(std::uint32_t pin, std::uint32_t level, const XLevelLinks& links)
{
    if (pin >= m_ioInfo.GetOutputPinCount())
        return false;
    const IOLogicEntry* record = m_ioInfo.GetOutputRecordOfPin(pin);
    if (record == nullptr)
        return false;
    const std::uint32_t logic = record->logicNo;
    // As for inputs, a fixed output pin whose logic is 0 is refused.
    if (pin < m_ioInfo.GetFixedOutputPinCount() && logic == 0)
        return false;
    const std::uint32_t index = m_ioInfo.GetInputPinCount() + pin;
    const bool ok = SetIOAssignMapLogged(index, CIOInfo::MaskOfLogic(logic), level);
    if (ok)
        m_ioInfo.SetOutputLevel(pin, level);
    Post(kNotifyIOLogicChanged, index);
    if (!ok)
        return false;
    if (logic == outlogic::Alarm)
        ReadLinkedParameter(param::AlarmOutputLevel);
    else if (logic == outlogic::RunStop && links.runStopOutput)
        ReadLinkedParameter(param::RunStopOutputLevel);
    return true;
}

// Writes a parameter and, only when a value was actually sent, refreshes the pins whose level that
// parameter governs. It returns false for an index beyond the parameter count or a failed write.
bool CBoardInterface::SetParameterLinked(std::uint32_t param, std::int32_t value, const XLevelLinks& links)
{
    if (param >= GetParameterCount())
        return false;
    bool sent = false;
    if (!WriteParameter(param, value, sent))
        return false;
    // An unchanged value changed no level on the drive.
    if (!sent)
        return true;
    switch (param) {
    case param::AlarmOutputLevel:
        if (links.alarmOutput)
            RefreshOutputLogic(outlogic::Alarm);
        break;
    // The flags in links choose which of the two pins sharing this number are refreshed. With
    // neither flag set, nothing is refreshed.
    case param::ServoOnInputLevel: // also RunStopOutputLevel
        if (links.servoOnInput)
            RefreshInputLogic(inlogic::ServoOn);
        if (links.runStopOutput)
            RefreshOutputLogic(outlogic::RunStop);
        break;
    case param::AlarmResetInputLevel:
        RefreshInputLogic(inlogic::AlarmReset);
        break;
    // One parameter holds the level of both limit inputs, so both pins are refreshed.
    case param::LimitInputLevel:
        RefreshInputLogic(inlogic::LimitPlus);
        RefreshInputLogic(inlogic::LimitMinus);
        break;
    case param::OriginInputLevel:
        RefreshInputLogic(inlogic::Origin);
        break;
    default:
        break;
    }
    return true;
}

} // namespace tavo

// The parameter cache: reads update it, writes of the user send first and
// update it on success.
#include "models/BoardInterface.h"
#include "models/ProgInterface.h"

namespace tavo {

// An index beyond the cache gives 0, the same value as an entry that was never read.
std::int32_t CBoardInterface::GetParameter(std::uint32_t param) const
{
    return param < m_paramCacheSize ? m_paramCache[param].value : 0;
}

// Returns nullptr outside the cache.
const ParamCacheEntry* CBoardInterface::GetParamCacheEntry(std::uint32_t param) const
{
    return param < m_paramCacheSize ? &m_paramCache[param] : nullptr;
}

// Fills the cache once, bounded by both the parameter count and the cache size. A give-up or
// failed read leaves m_paramLoaded false, with the earlier entries already filled. The next call
// then starts again from 0.
bool CBoardInterface::LoadAllParameters()
{
    if (m_paramLoaded)
        return true;
    m_paramsRead = 0;
    const std::uint32_t count = GetParameterCount();
    for (std::uint32_t p = 0; p < count && p < m_paramCacheSize; ++p) {
        std::int32_t value = 0;
        const bool ok = !IsLoadGivenUp() && RunQuiet("DRV_GetParameter", [&] {
            return m_comm.DRV_GetParameter(m_slave, static_cast<std::uint8_t>(p), value);
        });
        if (!ok) {
            m_paramLoaded = false;
            return false;
        }
        m_paramCache[p] = ParamCacheEntry{p, value, value, 0, 1};
        ++m_paramsRead;
    }
    m_paramLoaded = true;
    return true;
}

// Re-reads one parameter. The notification is posted even when the read fails, and in that case
// the cache entry is left unchanged.
bool CBoardInterface::ReadParameter(std::uint32_t param)
{
    if (param >= GetParameterCount() || param >= m_paramCacheSize)
        return false;
    std::int32_t value = 0;
    const bool ok = RunQuiet("DRV_GetParameter", [&] {
        return m_comm.DRV_GetParameter(m_slave, static_cast<std::uint8_t>(param), value);
    });
    if (ok)
        m_paramCache[param] = ParamCacheEntry{param, value, value, 0, 1};
    Post(kNotifyParameterChanged, param);
    return ok;
}

// For callers that do not need to know whether anything was sent.
bool CBoardInterface::SetParameter(std::uint32_t param, std::int32_t value)
{
    bool sent = false;
    return WriteParameter(param, value, sent);
}

// Write-through to the cache. A known equal value skips the drive, leaving sent false and
// returning true. Otherwise the value is sent, and a lost answer is judged by reading the
// parameter back. Only success updates the entry, marks it unsaved and posts a notification. A
// failure leaves the entry as it was.
bool CBoardInterface::WriteParameter(std::uint32_t param, std::int32_t value, bool& sent)
{
    sent = false;
    if (param >= m_paramCacheSize)
        return false;
    ParamCacheEntry& entry = m_paramCache[param];
    // Only a value known to be on the drive makes the write unnecessary; an
    // entry never read or written holds 0 whatever the drive has.
    if (entry.known && entry.value == value)
        return true;
    sent = true;
    const bool ok = RunCommand(
        "DRV_SetParameter",
        [&] {
            const std::uint8_t code = m_comm.DRV_SetParameter(m_slave, static_cast<std::uint8_t>(param), value);
            if (!IsAnswerLost(code))
                return code;
            Log("DRV_SetParameter(%d, %d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, static_cast<int>(param),
                value, code);
            return ReadBackParameter(param, value, code);
        },
        [&](std::uint8_t code) {
            Log("DRV_SetParameter(%d, %d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, static_cast<int>(param),
                value, code);
        });
    if (!ok)
        return false;
    entry.paramNo = param;
    entry.value = value;
    entry.changed = 1;
    entry.known = 1;
    MarkParameterUnsaved(param, true);
    Post(kNotifyParameterChanged, param);
    return true;
}

// These three codes mean the exchange gave no usable answer, so the write may or may not have
// taken effect.
bool CBoardInterface::IsAnswerLost(std::uint8_t code)
{
    return code == DMC_TIMEOUT_ERROR || code == DMC_CRCFAILED_ERROR || code == DMC_RECVPACKET_ERROR;
}

// Judges a write whose answer was lost. For example, writing 500 and reading back 500 gives 0,
// while reading back 400 gives lostCode.
std::uint8_t CBoardInterface::ReadBackParameter(std::uint32_t param, std::int32_t value, std::uint8_t lostCode)
{
    return JudgeLostWrite(lostCode, [&](bool& holds) {
        std::int32_t held = 0;
        const std::uint8_t code = m_comm.DRV_GetParameter(m_slave, static_cast<std::uint8_t>(param), held);
        Log("DRV_GetParameter(%d, %d, %d, &[%d]); Return : 0x%02X", PortForLog(), m_slave, static_cast<int>(param),
            held, code);
        holds = held == value;
        return code;
    });
}

// Tries up to kReadBackAttempts read-backs. The first read that returns 0 decides the result: 0 if
// the value holds, lostCode if not. DMC_DISCONNECTED ends the attempts and is returned as it is.
// Any other failed read is tried again, and if every attempt fails, lostCode is returned.
std::uint8_t CBoardInterface::JudgeLostWrite(std::uint8_t lostCode,
                                             const std::function<std::uint8_t(bool& holds)>& readBack)
{
    for (int attempt = 0; attempt < kReadBackAttempts; ++attempt) {
        bool holds = false;
        const std::uint8_t code = readBack(holds);
        if (code == 0)
            return holds ? 0 : lostCode;
        if (code == DMC_DISCONNECTED)
            return code;
    }
    return lostCode;
}

// Copies ROM into RAM one parameter at a time, in order. It stops at the first failed read or
// write, and parameters already copied stay changed on the drive.
bool CBoardInterface::LoadParametersFromROM(CProgInterface* progress)
{
    const int count = GetParameterCount();
    if (progress) {
        progress->SetBarRange(0, count);
        progress->SetBarStep(1);
        progress->SetBarPosition(0);
    }
    for (int p = 0; p < count; ++p) {
        std::int32_t value = 0;
        if (!GetROMParameter(static_cast<std::uint32_t>(p), value))
            return false;
        if (!SetParameter(static_cast<std::uint32_t>(p), value))
            return false;
        // RAM now holds what ROM holds.
        MarkParameterUnsaved(static_cast<std::uint32_t>(p), false);
        if (progress)
            progress->Advance();
    }
    return true;
}

} // namespace tavo

// Command wrappers that send one command and keep at most a flag or two.
#include "models/BoardInterface.h"

namespace tavo {

bool CBoardInterface::SaveAllParameters()
{
    const bool ok = RunCommand(
        "DRV_SaveAllParameters", [&] { return m_comm.DRV_SaveAllParameters(m_slave); },
        [&](std::uint8_t code) { Log("DRV_SaveAllParameters(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
    // The drive stores its I/O map together with the parameters.
    if (ok) {
        // The unsaved-parameter and I/O-map markers are reset only after the drive reports
        // success, so a failed save leaves both marked as unsaved.
        ClearUnsavedParameters();
        MarkIOMapUnsaved(false);
    }
    return ok;
}

bool CBoardInterface::GetROMParameter(std::uint32_t param, std::int32_t& value)
{
    // Indices at or past the parameter count are rejected before any command reaches the drive,
    // and the caller's value is left untouched.
    if (param >= GetParameterCount())
        return false;
    // The drive writes into this local rather than the caller's variable, so value keeps its
    // previous contents whenever the command fails.
    std::int32_t received = 0;
    const bool ok = RunCommand(
        "DRV_GetROMParameter",
        [&] { return m_comm.DRV_GetROMParameter(m_slave, static_cast<std::uint8_t>(param), received); },
        [&](std::uint8_t code) {
            // The lambda captures received by reference, so the log shows whatever the drive
            // wrote, or 0 if it wrote nothing.
            Log("DRV_GetROMParameter(%d, %d, %d, &[%d]); Return : 0x%02X", PortForLog(), m_slave,
                static_cast<int>(param), received, code);
        });
    if (ok)
        value = received;
    return ok;
}

bool CBoardInterface::SetIOInput(std::uint32_t onMask, std::uint32_t offMask)
{
    const bool ok = RunCommand(
        "DRV_SetIOInput", [&] { return m_comm.DRV_SetIOInput(m_slave, onMask, offMask); },
        [&](std::uint8_t code) {
            Log("DRV_SetIOInput(%d, %d, 0x%08X, 0x%08X); Return : 0x%02X", PortForLog(), m_slave, onMask, offMask,
                code);
        });
    // Any bit of kStopInputMask set in onMask also halts the local sequence, but only after the
    // drive has accepted the input change. A mask that combines the stop bit with other inputs
    // still triggers the stop.
    if (ok && (onMask & kStopInputMask))
        StopSequence();
    return ok;
}

bool CBoardInterface::GetIOInput(std::uint32_t& input)
{
    std::uint32_t word = 0;
    const bool ok = RunCommand(
        "DRV_GetIOInput", [&] { return m_comm.DRV_GetIOInput(m_slave, word); },
        [&](std::uint8_t code) {
            Log("DRV_GetIOInput(%d, %d, &[0x%08X]); Return : 0x%02X", PortForLog(), m_slave, word, code);
        });
    if (!ok)
        return false;
    // The word is handed back before the stop check, so the caller gets the inputs even when
    // reading them also stops the sequence.
    input = word;
    // A stop bit seen while polling the inputs has the same effect as one set through SetIOInput.
    if (word & kStopInputMask)
        StopSequence();
    return true;
}

bool CBoardInterface::SetIOOutput(std::uint32_t onMask, std::uint32_t offMask)
{
    // Unlike SetIOInput, writing outputs changes no local flags; the result is just RunCommand's.
    return RunCommand(
        "DRV_SetIOOutput", [&] { return m_comm.DRV_SetIOOutput(m_slave, onMask, offMask); },
        [&](std::uint8_t code) {
            Log("DRV_SetIOOutput(%d, %d, 0x%08X, 0x%08X); Return : 0x%02X", PortForLog(), m_slave, onMask, offMask,
                code);
        });
}

bool CBoardInterface::GetIOOutput(std::uint32_t& output)
{
    std::uint32_t word = 0;
    const bool ok = RunCommand(
        "DRV_GetIOOutput", [&] { return m_comm.DRV_GetIOOutput(m_slave, word); },
        [&](std::uint8_t code) {
            Log("DRV_GetIOOutput(%d, %d, &[0x%08X]); Return : 0x%02X", PortForLog(), m_slave, word, code);
        });
    if (ok)
        output = word;
    return ok;
}

bool CBoardInterface::IOAssignMapReadROM()
{
    const bool ok = RunCommand(
        "DRV_IOAssignMapReadROM", [&] { return m_comm.DRV_IOAssignMapReadROM(m_slave); },
        [&](std::uint8_t code) { Log("DRV_IOAssignMapReadROM(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
    if (ok) {
        // The drive's I/O map has just been replaced from ROM, so the loaded flag is dropped and
        // the map is no longer marked as having unsaved changes.
        m_ioMapLoaded = false;
        MarkIOMapUnsaved(false);
    }
    return ok;
}

bool CBoardInterface::SetCommandPos(std::int32_t position)
{
    // The position wrappers here change no local state and pass RunCommand's result straight
    // through.
    return RunCommand(
        "DRV_SetCommandPos", [&] { return m_comm.DRV_SetCommandPos(m_slave, position); },
        [&](std::uint8_t code) {
            Log("DRV_SetCommandPos(%d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, position, code);
        });
}

bool CBoardInterface::SetActualPos(std::int32_t position)
{
    return RunCommand(
        "DRV_SetActualPos", [&] { return m_comm.DRV_SetActualPos(m_slave, position); },
        [&](std::uint8_t code) {
            Log("DRV_SetActualPos(%d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, position, code);
        });
}

bool CBoardInterface::ClearPosition()
{
    return RunCommand(
        "DRV_ClearPosition", [&] { return m_comm.DRV_ClearPosition(m_slave); },
        [&](std::uint8_t code) { Log("DRV_ClearPosition(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
}

bool CBoardInterface::MoveStop(bool wait)
{
    // The local sequence is stopped before the command is sent, so it halts even if the drive
    // rejects or fails the stop.
    StopSequence();
    return RunCommand(
        "DRV_MoveStop", [&] { return m_comm.DRV_MoveStop(m_slave, wait); },
        [&](std::uint8_t code) { Log("DRV_MoveStop(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
}

bool CBoardInterface::EmergencyStop(bool wait)
{
    // As in MoveStop, StopSequence runs whatever the drive later returns.
    StopSequence();
    return RunCommand(
        "DRV_EmergencyStop", [&] { return m_comm.DRV_EmergencyStop(m_slave, wait); },
        [&](std::uint8_t code) { Log("DRV_EmergencyStop(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
}

bool CBoardInterface::MoveSingleAxisAbsPos(std::int32_t position, std::uint32_t speed, bool wait)
{
    // Every move start clears m_stopRequest before sending, even if the command then fails, so a
    // stop request left from earlier is not still set once a new move is issued.
    m_stopRequest = false;
    return RunCommand(
        "DRV_MoveSingleAxisAbsPos", [&] { return m_comm.DRV_MoveSingleAxisAbsPos(m_slave, position, speed, wait); },
        [&](std::uint8_t code) {
            Log("DRV_MoveSingleAxisAbsPos(%d, %d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, position,
                static_cast<int>(speed), code);
        });
}

bool CBoardInterface::MoveSingleAxisIncPos(std::int32_t distance, std::uint32_t speed, bool wait)
{
    m_stopRequest = false;
    return RunCommand(
        "DRV_MoveSingleAxisIncPos", [&] { return m_comm.DRV_MoveSingleAxisIncPos(m_slave, distance, speed, wait); },
        [&](std::uint8_t code) {
            Log("DRV_MoveSingleAxisIncPos(%d, %d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, distance,
                static_cast<int>(speed), code);
        });
}

bool CBoardInterface::MoveVelocity(std::uint32_t speed, int direction)
{
    // A stop request is cleared here too, even though this path does not go through RunCommand.
    m_stopRequest = false;
    // Sent once: a jog is held on a button, a retry box would outlive the press.
    const std::uint8_t code = m_comm.DRV_MoveVelocity(m_slave, speed, direction);
    Log("DRV_MoveVelocity(%d, %d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, static_cast<int>(speed),
        direction, code);
    // The drive's return code is checked directly: 0 is success, and any other value returns false
    // without setting m_velocityMoveActive.
    if (code != 0)
        return false;
    m_velocityMoveActive = true;
    return true;
}

bool CBoardInterface::MoveToLimit(std::uint32_t speed, int direction, bool wait)
{
    m_stopRequest = false;
    const bool ok = RunCommand(
        "DRV_MoveToLimit", [&] { return m_comm.DRV_MoveToLimit(m_slave, speed, direction, wait); },
        [&](std::uint8_t code) {
            Log("DRV_MoveToLimit(%d, %d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, static_cast<int>(speed),
                direction, code);
        });
    // m_orgSearchActive is set only when the drive accepts the limit move; a failed call leaves
    // the flag as it was.
    if (ok)
        m_orgSearchActive = true;
    return ok;
}

bool CBoardInterface::MoveOriginSingleAxis(bool wait)
{
    m_stopRequest = false;
    const bool ok = RunCommand(
        "DRV_MoveOriginSingleAxis", [&] { return m_comm.DRV_MoveOriginSingleAxis(m_slave, wait); },
        [&](std::uint8_t code) {
            Log("DRV_MoveOriginSingleAxis(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code);
        });
    // The origin move sets the same flag as MoveToLimit, so both paths are tracked alike.
    if (ok)
        m_orgSearchActive = true;
    return ok;
}

bool CBoardInterface::PosTableWriteROM()
{
    const bool ok = RunCommand(
        "DRV_PosTableWriteROM", [&] { return m_comm.DRV_PosTableWriteROM(m_slave); },
        [&](std::uint8_t code) { Log("DRV_PosTableWriteROM(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
    // Only a successful ROM write clears the position table's unsaved marker.
    if (ok)
        MarkPosTableUnsaved(false);
    return ok;
}

bool CBoardInterface::PosTableReadROM()
{
    const bool ok = RunCommand(
        "DRV_PosTableReadROM", [&] { return m_comm.DRV_PosTableReadROM(m_slave); },
        [&](std::uint8_t code) { Log("DRV_PosTableReadROM(%d, %d); Return : 0x%02X", PortForLog(), m_slave, code); });
    if (ok) {
        // After the table is reloaded from ROM, the loaded flag is dropped and the table is no
        // longer marked as having unsaved changes, mirroring IOAssignMapReadROM.
        m_tableLoaded = false;
        MarkPosTableUnsaved(false);
    }
    return ok;
}

bool CBoardInterface::PosTableRunItem(std::uint32_t item)
{
    // The item is checked with IsItemInRange before it is narrowed to 16 bits for the drive call.
    if (!IsItemInRange(item))
        return false;
    m_stopRequest = false;
    // A full run clears any pending single-step marker before sending, so it is cleared even if
    // the run command then fails.
    m_singleStepPending = false;
    return RunCommand(
        "DRV_PosTableRunItem", [&] { return m_comm.DRV_PosTableRunItem(m_slave, static_cast<std::uint16_t>(item)); },
        [&](std::uint8_t code) {
            Log("DRV_PosTableRunItem(%d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, static_cast<int>(item),
                code);
        });
}

bool CBoardInterface::PosTableRunOneItem(int next, std::uint32_t item)
{
    if (!IsItemInRange(item))
        return false;
    m_stopRequest = false;
    const bool ok = RunCommand(
        "DRV_PosTableRunOneItem",
        [&] { return m_comm.DRV_PosTableRunOneItem(m_slave, next, static_cast<std::uint16_t>(item)); },
        [&](std::uint8_t code) {
            Log("DRV_PosTableRunOneItem(%d, %d, %d, %d); Return : 0x%02X", PortForLog(), m_slave, next,
                static_cast<int>(item), code);
        });
    // m_singleStepPending is set only on success. A failed single-step leaves whatever value the
    // flag already had, because it is not cleared first.
    if (ok)
        m_singleStepPending = true;
    return ok;
}

} // namespace tavo

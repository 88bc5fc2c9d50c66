// The status update the port's status worker runs about ten times a second.
#include "models/BoardInterface.h"

namespace tavo {

namespace {
constexpr std::uint32_t kMotionBits = (1u << 27) | (1u << 29) | (1u << 30) | (1u << 31);
constexpr std::uint32_t kKeepAliveTimeoutMs = 100;
constexpr std::uint16_t kQuietUpdates = 5;
} // namespace

std::uint8_t CBoardInterface::UpdateStatus()
{
    // Loads that windows asked for; their results show in the indications.
    if (m_loadParamRequest) {
        LoadAllParameters();
        m_loadParamRequest = false;
    }
    if (m_loadIOMapRequest) {
        LoadIOAssignMap();
        m_loadIOMapRequest = false;
    }
    if (m_loadTableRequest) {
        LoadPosTable();
        m_loadTableRequest = false;
    }
    if (IsLoadGivenUp())
        return 0;

    const bool watched =
        m_ioWindowAttached || m_motionWindowAttached || m_posTableWindowAttached || m_repeatWindows > 0;
    const bool loadPending = m_loadParamRequest || m_loadIOMapRequest || m_loadTableRequest;
    if (!watched || loadPending) {
        if (++m_keepAliveCount > kQuietUpdates) {
            m_keepAliveCount = 0;
            return m_comm.DoCmdCheckAlive(m_slave, kKeepAliveTimeoutMs);
        }
        return 0;
    }

    CCommInterface::XFullStatus status;
    std::uint8_t code = m_comm.DoCmdGetFullStatus(m_slave, status);
    if (code != 0)
        return code;
    m_inputWord = status.inputStatus;
    m_outputWord = status.outputStatus;
    m_axisStatus = status.axisStatus;
    m_commandPos = status.commandPos;
    m_actualPos = status.actualPos;
    m_posError = status.posError;
    m_actualVel = status.actualVel;
    m_currentItem = status.runningItem;

    m_motionInProgress = (status.axisStatus & kMotionBits) != 0;
    m_orgSearchActive = (status.axisStatus & kAxisOrgReturning) != 0;

    if ((status.axisStatus & kAxisPTStopped) == 0) {
        m_tableRunning = true;
    } else if (m_tableRunning) {
        m_tableRunning = false;
        if (m_singleStepPending) {
            std::uint8_t state = 0;
            code = m_comm.DoCmdPosTableStepState(m_slave, state);
            if (code != 0)
                return code;
            if (state != 0)
                m_singleStepPending = false;
        }
    }
    m_keepAliveCount = 0;
    return code;
}

} // namespace tavo

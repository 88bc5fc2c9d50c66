/*
 * Shared behaviour of every drive object. The constructor sizes the parameter cache, the unsaved
 * marks and the position table from the parameter definitions and the model. `ResetState` drops
 * every indication, request and window attachment. Command errors go to the user only while the
 * line and drive are still there. Log text and notifications reach the main window only when a
 * link exists, and the worker thread never logs.
 */
#include "models/BoardInterface.h"

#include <cstdarg>
#include <cstdio>

namespace tavo {

// `m_ioInfo` gets its pin counts from the model and its logic names by the model code. The
// references kept here (`comm`, `params`, `model`) are not copied, so they must outlive the
// object.
CBoardInterface::CBoardInterface(std::uint8_t slave, CCommInterface& comm, const XBoardInfo* info,
                                 const CDefaultParam& params, const XModelInfo& model)
    : m_comm(comm),
      m_slave(slave),
      m_model(model),
      m_params(params),
      m_ioInfo(model.inputPins, kInputLogicCount, kFixedInputPinCount, model.outputPins, kOutputLogicCount,
               kFixedOutputPinCount, GetInputNames(model.code), GetOutputNames(model.code)),
      m_itemCount(model.items)
{
    if (info) {
        m_firmwareVersion = {info->fwMajor, info->fwMinor};
        m_infoText = info->text;
    }
    m_paramCacheSize = params.GetCount();
    // With no parameters defined, `m_paramCache` stays null. The unsaved marks below are still
    // allocated, as a zero-length array.
    if (m_paramCacheSize > 0)
        m_paramCache = std::make_unique<ParamCacheEntry[]>(m_paramCacheSize);
    m_paramUnsaved = std::make_unique<std::atomic<bool>[]>(m_paramCacheSize);
    m_posTable = std::make_unique<PosTableItem[]>(m_itemCount);
}

CBoardInterface::~CBoardInterface() = default;

const char* CBoardInterface::GetInfoText() const
{
    return m_infoText ? m_infoText->c_str() : nullptr;
}

// Only indications, requests, counters, window attachments and unsaved marks are cleared. Cached
// parameter values, position table contents, status values and the repeat settings keep what they
// held.
void CBoardInterface::ResetState()
{
    m_keepAliveCount = 0;
    m_loadParamRequest = false;
    m_paramLoaded = false;
    m_paramsRead = 0;
    m_loadIOMapRequest = false;
    m_ioMapLoaded = false;
    m_pinsRead = 0;
    m_orgSearchActive = false;
    m_velocityMoveActive = false;
    m_stopRequest = false;
    m_multiPosActive = false;
    m_motionInProgress = false;
    m_tableRunning = false;
    m_singleStepPending = false;
    m_loadTableRequest = false;
    m_tableLoaded = false;
    m_itemsRead = 0;
    m_singleStepMode = false;
    m_ioWindowAttached = false;
    m_motionWindowAttached = false;
    m_repeatWindows = 0;
    m_posTableWindowAttached = false;
    // The marks are cleared through the marking calls rather than by direct stores, which keeps
    // the unsaved count and generation in step.
    ClearUnsavedParameters();
    MarkIOMapUnsaved(false);
    MarkPosTableUnsaved(false);
}

CommandErrorAnswer CBoardInterface::ReportCommandError(const std::string& command, std::uint8_t code) const
{
    // A drive already lost, or a closed line, has nothing to retry: the log
    // line says what failed, and no box waits for an answer nobody needs.
    if (!m_comm.IsOpen() || m_comm.IsSlaveGone(m_slave))
        return CommandErrorAnswer::GiveUp;
    // Port number in the low bits, slave from bit 16 up. For example, port 3 and slave 5 give
    // 0x00050003.
    const std::uint32_t portSlave = m_comm.GetPortNo() | (static_cast<std::uint32_t>(m_slave) << 16);
    return tavo::ReportCommandError(command, code, IsOnWorkerThread(), portSlave);
}

void CBoardInterface::Log(const char* format, ...) const
{
    // The worker must never wait for the main window.
    if (IsOnWorkerThread())
        return;
    CMainWindowLink* link = GetMainWindowLink();
    if (!link)
        return;
    // `vsnprintf` cuts longer text to `kLogTextSize` - 1 characters.
    char text[kLogTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    link->SendText(text);
}

void CBoardInterface::Post(std::uint32_t code, std::uintptr_t second) const
{
    if (CMainWindowLink* link = GetMainWindowLink())
        link->PostNotification(code, m_slave, second);
}

bool CBoardInterface::IsParameterValueValid(std::uint32_t param, std::int32_t value) const
{
    return m_params.CheckValue(param, value);
}

bool CBoardInterface::IsUserOutput(std::uint32_t outputLogic) const
{
    // A `firstUserOutput` of 0 means the model has no user outputs. Otherwise the range is
    // inclusive: first 20 and last 23 accept logics 20 through 23.
    return m_model.firstUserOutput != 0 && outputLogic >= m_model.firstUserOutput &&
           outputLogic <= m_model.lastUserOutput;
}

std::uint32_t CBoardInterface::GetFixedInputDefaultLevel(std::uint32_t inputLogic) const
{
    std::uint32_t levelParam = 0;
    // Both limit inputs share one level parameter. Any other logic has default level 0.
    if (inputLogic == inlogic::LimitPlus || inputLogic == inlogic::LimitMinus)
        levelParam = param::LimitInputLevel;
    else if (inputLogic == inlogic::Origin)
        levelParam = param::OriginInputLevel;
    else
        return 0;
    const CParamItemInfo* item = m_params.GetItem(levelParam);
    // Only the low byte of the default counts, so 0x101 gives 1. A parameter that is not defined
    // also gives 0.
    return item ? static_cast<std::uint32_t>(item->GetDefault()) & 0xFFu : 0;
}

} // namespace tavo

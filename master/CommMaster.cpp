/*
 * Owns the open ports in a fixed table of atomic slots, along with the definition tables that
 * drives are built from. A connect opens a port, copies the log and alarm-watch settings into it,
 * and probes each slave in range through ScanSlave. Only after that is the port put into the first
 * free slot. Disconnect takes a port out of the table before closing and deleting it. Scan
 * rejections are gathered as text for GetScanMessage and a refused open is kept for
 * GetOpenRefusal; both are reset at each connect.
 */
#include "master/CommMaster.h"

#include "master/CommPort.h"
#include "models/ModelCatalogue.h"

#include <algorithm>
#include <cstdio>

namespace tavo {

namespace {
constexpr std::uint32_t kCheckAliveTimeoutMs = 50;
}

CCommMaster& CCommMaster::GetInstance()
{
    static CCommMaster master;
    return master;
}

CCommMaster::CCommMaster() = default;

CCommMaster::~CCommMaster()
{
    std::lock_guard lock(m_masterLock);
    for (auto& slot : m_ports)
        delete slot.exchange(nullptr);
    m_portCount = 0;
}

bool CCommMaster::LoadDefinitionTables()
{
    auto catalogue = GetModelCatalogue();
    bool all = true;
    for (std::size_t i = 0; i < catalogue.size() && i < kModelCount; ++i)
        all = m_definitions[i].Load(catalogue[i].paramFile, catalogue[i].typeKey) && all;
    return all;
}

CDefaultParam* CCommMaster::GetDefinitions(std::uint8_t modelNo)
{
    auto catalogue = GetModelCatalogue();
    for (std::size_t i = 0; i < catalogue.size() && i < kModelCount; ++i)
        if (catalogue[i].code == modelNo)
            return &m_definitions[i];
    return nullptr;
}

std::string CCommMaster::GetScanMessage() const
{
    std::lock_guard lock(m_scanMessageLock);
    return m_scanMessage;
}

void CCommMaster::AddScanMessage(const std::string& message)
{
    std::lock_guard lock(m_scanMessageLock);
    // Messages are joined by "\n\r", with nothing before the first one.
    if (!m_scanMessage.empty())
        m_scanMessage += "\n\r";
    m_scanMessage += message;
}

CCommPort* CCommMaster::FindPort(std::uint8_t portNo) const
{
    if (m_portCount == 0)
        return nullptr;
    // Every slot is searched, not just the first m_portCount, because Disconnect leaves empty
    // slots behind.
    for (const auto& slot : m_ports)
        if (CCommPort* port = slot.load(); port && port->GetPortNo() == portNo)
            return port;
    return nullptr;
}

bool CCommMaster::IsPortOpen(std::uint8_t portNo) const
{
    return FindPort(portNo) != nullptr;
}

CCommPort* CCommMaster::GetPortAt(std::size_t position) const
{
    return position < m_portCount ? m_ports[position].load() : nullptr;
}

void CCommMaster::ScanSlave(CCommPort& port, std::uint8_t slave)
{
    char line[128];
    // A slave that gives no answer within 50 ms is skipped silently. Only drives that answer but
    // are refused get a message.
    if (port.DoCmdCheckAlive(slave, kCheckAliveTimeoutMs) != 0)
        return;
    if (!port.CheckFirmwareType(slave, kSupportedFirmwareType)) {
        std::snprintf(line, sizeof line, "SlaveNo : %2d\tNot supported firmware type", slave);
        AddScanMessage(line);
        return;
    }
    XBoardInfo info;
    if (!port.GetBoardInfo(slave, info))
        return;
    // Only major versions 4 to 7 pass. A drive reporting V3.1.0 is listed as not supported and is
    // not added.
    if (info.fwMajor < kMinFirmwareMajor || info.fwMajor > kMaxFirmwareMajor) {
        std::snprintf(line, sizeof line, "SlaveNo : %2d\tNot supported firmware version [V%d.%d.%d]", slave,
                      info.fwMajor, info.fwMinor, info.fwBuild);
        AddScanMessage(line);
        return;
    }
    CDefaultParam* definitions = GetDefinitions(info.modelNo);
    if (!definitions) {
        std::snprintf(line, sizeof line, "SlaveNo : %2d\tNot supported drive model [%d]", slave, info.modelNo);
        AddScanMessage(line);
        return;
    }
    port.AddDrive(slave, info, *definitions);
}

bool CCommMaster::ScanAgain(CCommPort& port, std::uint8_t slave)
{
    // A drive already known is not asked again.
    if (!port.GetDrive(slave))
        ScanSlave(port, slave);
    return port.GetDrive(slave) != nullptr;
}

int CCommMaster::Connect(std::uint8_t portNo, std::uint32_t baudrate,
                         const std::function<void(std::uint8_t slave)>& beforeSlave, const std::atomic<bool>* cancelled)
{
    return ConnectScanning(portNo, baudrate, 0, CCommPort::kMaxDrives - 1, beforeSlave, cancelled);
}

int CCommMaster::ConnectSlave(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t slave)
{
    return ConnectScanning(portNo, baudrate, slave, slave);
}

int CCommMaster::ConnectScanning(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t firstSlave,
                                 std::uint8_t lastSlave, const std::function<void(std::uint8_t slave)>& beforeSlave,
                                 const std::atomic<bool>* cancelled)
{
    {
        std::lock_guard lock(m_scanMessageLock);
        m_scanMessage.clear();
        m_openRefusal = {};
    }
    // An open port is not scanned again; the caller gets ConnectOk with the message already
    // cleared.
    if (IsPortOpen(portNo))
        return ConnectOk;
    // Held in a unique_ptr, so every early return below destroys the port and closes it.
    auto port = std::make_unique<CCommPort>();
    if (!port->Open(portNo, baudrate, 8, 0, 0)) {
        std::lock_guard lock(m_scanMessageLock);
        m_openRefusal = port->LastOpenRefusal();
        return ConnectPortFailed;
    }
    port->SetLogEnable(m_logEnable);
    port->SetLogFolder(m_logFolder);
    port->SetAlarmWatch(m_alarmWatch.load());
    if (port->IsNetworkLine())
        port->MeasureRoundTrip(firstSlave, lastSlave, kCheckAliveTimeoutMs);
    // The counter is wider than the 8-bit slave number, so it can step past lastSlave without
    // wrapping.
    for (unsigned slave = firstSlave; slave <= lastSlave && slave < CCommPort::kMaxDrives; ++slave) {
        if (cancelled && cancelled->load())
            return ConnectCancelled; // the port closes as it goes
        if (beforeSlave)
            beforeSlave(static_cast<std::uint8_t>(slave));
        ScanSlave(*port, static_cast<std::uint8_t>(slave));
    }
    if (port->GetDriveCount() == 0)
        return ConnectNoDrive; // the port closes as it goes
    std::lock_guard lock(m_masterLock);
    for (auto& slot : m_ports) {
        if (!slot.load()) {
            // The count is raised only after the slot holds the port, under the same lock that
            // Disconnect takes.
            slot = port.release();
            ++m_portCount;
            return ConnectOk;
        }
    }
    // When all kMaxPorts slots are taken, the scanned port is destroyed and a port failure is
    // reported.
    return ConnectPortFailed;
}

void CCommMaster::SetAlarmWatch(CAlarmWatch* watch)
{
    std::lock_guard lock(m_masterLock);
    m_alarmWatch = watch;
    // Open ports get the new watch at once; ports opened later copy it in ConnectScanning.
    for (auto& slot : m_ports)
        if (CCommPort* port = slot.load())
            port->SetAlarmWatch(watch);
}

PortRefusal CCommMaster::GetOpenRefusal() const
{
    std::lock_guard lock(m_scanMessageLock);
    return m_openRefusal;
}

void CCommMaster::Disconnect(std::uint8_t portNo)
{
    std::lock_guard lock(m_masterLock);
    for (auto& slot : m_ports) {
        CCommPort* port = slot.load();
        if (!port || port->GetPortNo() != portNo)
            continue;
        // Taken out of the table first: windows that look their port up while
        // it is being destroyed find none.
        slot = nullptr;
        if (m_portCount > 0)
            --m_portCount;
        port->ClosePort();
        delete port;
        return;
    }
}

} // namespace tavo

/*
 * Holds one port of the communication master for a script. Open connects, scans and checks that
 * the expected slaves answered. Close and the destructor disconnect, and Rescan disconnects and
 * connects again. m_use is taken alone for connecting and disconnecting and shared for everything
 * else, so the Locked helpers and RequirePort expect the caller to hold it already. m_port is the
 * master's port object: it is set only after a successful connect, cleared on disconnect, and a
 * null value means the line is closed.
 */
#include "python/src/Line.h"

#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/NetLine.h"
#include "platform/SerialLine.h"

#include <mutex>

namespace tavo::python {

CLine::CLine(std::uint8_t portNo, std::uint32_t baud) : m_portNo(portNo), m_baud(baud)
{}

CLine::~CLine()
{
    Close();
}

std::string CLine::Name() const
{
    return LineNameOf(m_portNo);
}

bool CLine::IsOpen() const
{
    std::shared_lock lock(m_use);
    return m_port != nullptr && m_port->IsOpen();
}

void CLine::Open(const std::vector<std::uint8_t>& expected)
{
    // A missing expected slave is asked at most twice before it counts as absent.
    constexpr int kAskAgain = 2;
    std::unique_lock lock(m_use);
    // Drives that must be there get a second scan when the first heard none.
    ConnectLocked(expected.empty() ? 1 : 2);
    std::string missing;
    // For example, expected {1, 3} where slave 3 stays silent after both asks gives "slave 3 of
    // <name> did not answer the scan, nor when asked again".
    for (std::uint8_t slave : expected) {
        for (int i = 0; i < kAskAgain && !m_port->GetDrive(slave); ++i)
            CCommMaster::GetInstance().ScanAgain(*m_port, slave);
        if (!m_port->GetDrive(slave))
            missing += (missing.empty() ? "" : ",") + std::to_string(slave);
    }
    if (!missing.empty()) {
        // The line is disconnected before throwing, so a failed Open leaves it closed and the port
        // free for another connect.
        DisconnectLocked();
        throw XNoDrive("slave " + missing + " of " + Name() + " did not answer the scan, nor when asked again");
    }
}

void CLine::Close()
{
    std::unique_lock lock(m_use);
    DisconnectLocked();
}

void CLine::Rescan()
{
    std::unique_lock lock(m_use);
    // Rescan does not open a closed line; the caller has to use Open for that.
    if (!m_port)
        throw XBadArgument("the line " + Name() + " is closed");
    DisconnectLocked();
    // A line that had drives and hears none is scanned once more.
    ConnectLocked(2);
}

void CLine::ConnectLocked(int scans)
{
    CCommMaster& master = CCommMaster::GetInstance();
    // This also refuses a port that another CLine, or anything else using the master, already
    // holds, and it does so before m_port is set. The destructor's Close then leaves that port
    // alone.
    if (master.IsPortOpen(m_portNo))
        throw XBadArgument(Name() + " is connected already");
    int result = master.Connect(m_portNo, m_baud);
    // With scans = 2, only a ConnectNoDrive result is tried once more; a port that failed to open
    // is not retried.
    for (int scan = 1; scan < scans && result == CCommMaster::ConnectNoDrive; ++scan)
        result = master.Connect(m_portNo, m_baud);
    // The scan message of the last attempt is used only in the NoDrive text.
    const std::string scan = master.GetScanMessage();
    if (result == CCommMaster::ConnectPortFailed) {
        std::string text = "no communication converter on " + Name();
        if (const std::string why = RefusalText(master.GetOpenRefusal()); !why.empty())
            text += ": " + why;
        throw XNoConverter(text);
    }
    if (result == CCommMaster::ConnectNoDrive)
        throw XNoDrive("no drive answered on " + Name() + (scan.empty() ? "" : " (" + scan + ")"));
    m_port = master.FindPort(m_portNo);
    // The script sends one command at a time: a status worker would only
    // compete for the line and could take a drive away between two calls.
    m_port->StopWorker();
}

void CLine::DisconnectLocked()
{
    if (!m_port)
        return;
    // m_port is cleared first, so the line counts as closed no matter what the master's Disconnect
    // does.
    m_port = nullptr;
    CCommMaster::GetInstance().Disconnect(m_portNo);
}

std::vector<std::uint8_t> CLine::Slaves()
{
    std::shared_lock lock(m_use);
    CCommPort& port = RequirePort();
    std::vector<std::uint8_t> slaves;
    // Checks each slave number from 0 to kMaxDrives - 1 and returns the ones with a drive, in
    // ascending order.
    for (std::uint8_t s = 0; s < CCommPort::kMaxDrives; ++s)
        if (port.GetDrive(s))
            slaves.push_back(s);
    return slaves;
}

// The caller holds m_use, shared or alone; otherwise a concurrent Close could clear m_port while
// it is still being used.
CCommPort& CLine::RequirePort()
{
    if (!m_port)
        throw XBadArgument("the line " + Name() + " is closed");
    return *m_port;
}

// The drive object belongs to the port and is valid only while m_use is held, so callers must not
// keep the reference after the lock ends.
CBoardInterface& CLine::RequireDrive(CCommPort& port, std::uint8_t slave)
{
    CBoardInterface* drive = port.GetDrive(slave);
    if (!drive)
        throw XNoDrive("no drive on slave " + std::to_string(slave) + " of " + Name());
    return *drive;
}

} // namespace tavo::python

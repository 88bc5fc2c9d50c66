/*
 * Holds one command-line connection to a drive line through the CCommMaster singleton. Connect
 * opens and scans the port and stops its status worker; ConnectDrive then picks the drive; the
 * destructor disconnects if a port was found. Failed drive commands land in the CCliLink member.
 * LoadFailed, Failed and FailedWithCode turn that stored text and code into one stderr line, with
 * a cause from Reason, and exit code 5. TryReconnectDrive and AwaitLineBack reopen a lost line and
 * accept only the same slave with the same model code.
 */
#include "cli/CliSession.h"

#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/DriveFileRead.h"
#include "models/IniText.h"
#include "platform/NetLine.h"
#include "protocol/ReturnCodes.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace tavo::cli {

CCliSession::CCliSession(const GlobalOptions& options) : m_options(options), m_link(options.verbose) {}

CCliSession::~CCliSession()
{
    // m_port is set only after a successful Connect, so a failed or never-made connection is not
    // disconnected here.
    if (m_port)
        CCommMaster::GetInstance().Disconnect(static_cast<std::uint8_t>(*m_options.port));
}

int CCliSession::Connect(bool wholeLine)
{
    if (!m_options.port)
        return UsageError("this command needs the port: -p COM-NUMBER or -p tcp://HOST:PORT");
    CCommMaster& master = CCommMaster::GetInstance();
    // A missing default-parameter file only draws a warning; the connection still goes ahead.
    if (!master.LoadDefinitionTables())
        std::fprintf(stderr, "tavoctl: warning: a default-parameter file is missing beside the program\n");
    const auto portNo = static_cast<std::uint8_t>(*m_options.port);
    // A named drive is asked alone: the rest of the line need not be scanned.
    int result = m_options.slave && !wholeLine
                     ? master.ConnectSlave(portNo, m_options.baud, static_cast<std::uint8_t>(*m_options.slave))
                     : master.Connect(portNo, m_options.baud);
    // The scan's own report, if there is one, goes to stderr whatever the result.
    std::string scanMessage = master.GetScanMessage();
    if (!scanMessage.empty())
        std::fprintf(stderr, "%s\n", scanMessage.c_str());
    if (result == CCommMaster::ConnectPortFailed) {
        std::fprintf(stderr, "Connection failed. Communication Converter was NOT found.\n");
        if (const std::string why = RefusalText(master.GetOpenRefusal()); !why.empty())
            std::fprintf(stderr, "%s\n", why.c_str());
        return kExitNoConverter;
    }
    if (result == CCommMaster::ConnectNoDrive) {
        std::fprintf(stderr, "No drive of Tavo-MOTION Vima-Q product was found.\n");
        return kExitNoDrive;
    }
    m_port = master.FindPort(portNo);
    // One command at a time from this thread: the status worker would only
    // compete for the line and could remove a drive under our feet.
    m_port->StopWorker();
    return kExitOk;
}

int CCliSession::ConnectDrive(bool wholeLine)
{
    if (int rc = Connect(wholeLine); rc != kExitOk)
        return rc;
    m_drive = m_options.slave ? m_port->GetDrive(static_cast<std::uint8_t>(*m_options.slave))
                              : m_port->GetDrive(m_port->FirstSlave());
    // A null drive covers both a -s naming an absent slave and a line with no drive at all.
    if (!m_drive) {
        if (m_options.slave)
            std::fprintf(stderr, "tavoctl: no drive on slave %u\n", *m_options.slave);
        else
            std::fprintf(stderr, "tavoctl: no drive on the line\n");
        return kExitNoDrive;
    }
    return kExitOk;
}

bool CCliSession::TryReconnectDrive()
{
    CCommMaster& master = CCommMaster::GetInstance();
    // Dereferences -p, so it is callable only after a Connect that had a port.
    const auto portNo = static_cast<std::uint8_t>(*m_options.port);
    // Only the first call after a loss still holds the drive and saves its slave and model; later
    // calls find m_drive null and keep the saved values.
    if (m_drive) {
        m_driveSlave = m_drive->GetSlaveNo();
        m_driveModel = m_drive->GetModelCode();
    }
    m_drive = nullptr;
    // The old port is let go before the new connect on the same port number.
    if (m_port) {
        m_port = nullptr;
        master.Disconnect(portNo);
    }
    // Only the saved slave is asked, not the whole line.
    if (master.ConnectSlave(portNo, m_options.baud, m_driveSlave) != CCommMaster::ConnectOk)
        return false;
    m_port = master.FindPort(portNo);
    m_port->StopWorker();
    // Only the same drive: another model there would be reported as this one.
    CBoardInterface* drive = m_port->GetDrive(m_driveSlave);
    m_drive = drive && drive->GetModelCode() == m_driveModel ? drive : nullptr;
    return m_drive != nullptr;
}

CCliSession::LineBack CCliSession::AwaitLineBack(long long limitSeconds, const std::atomic<bool>* interrupted,
                                                 double* gapSeconds)
{
    using Clock = std::chrono::steady_clock;
    std::fprintf(stderr, "tavoctl: line lost\n");
    const auto lost = Clock::now();
    // Interruption and the limit are checked only after a failed attempt, so even a limit of 0
    // makes one attempt; between attempts it sleeps one second.
    while (!TryReconnectDrive()) {
        if (interrupted && *interrupted)
            return LineBack::Interrupted;
        if (Clock::now() - lost >= std::chrono::seconds(limitSeconds)) {
            std::fprintf(stderr, "tavoctl: the line did not come back within %lld s\n", limitSeconds);
            return LineBack::TooLate;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // The gap includes the time spent inside the attempts; the message rounds it to whole seconds,
    // so 2.6 s prints as 3.
    const std::chrono::duration<double> gap = Clock::now() - lost;
    if (gapSeconds)
        *gapSeconds = gap.count();
    std::fprintf(stderr, "tavoctl: line back after %lld s\n", static_cast<long long>(gap.count() + 0.5));
    return LineBack::Back;
}

int CCliSession::LoadFailed(const std::string& what, const std::string& path, const std::string& problem)
{
    const std::uint8_t code = m_link.LastFailureCode();
    const auto failure = m_link.TakeLastFailure();
    // A recorded error box wins; without one, a closed port names the lost line; otherwise no
    // cause is added.
    const std::string cause = failure                       ? ": " + Reason(code) + ": " + *failure
                              : m_port && !m_port->IsOpen() ? ": " + Reason(DMC_DISCONNECTED)
                                                            : std::string();
    // An empty problem from the loader is reported as "not loaded".
    std::fprintf(stderr, "tavoctl: %s: %s: %s%s\n", what.c_str(), path.c_str(),
                 problem.empty() ? "not loaded" : problem.c_str(), cause.c_str());
    return kExitCommandFailed;
}

int CCliSession::CheckLoadFile(const std::string& what, const std::string& path, const char* kind)
{
    XDriveFileText file;
    if (auto problem = ReadDriveFileText(path, file)) {
        std::fprintf(stderr, "tavoctl: %s: %s: %s\n", what.c_str(), path.c_str(), problem->Describe().c_str());
        return kExitCommandFailed;
    }
    const char* model = m_drive->GetModelName();
    // Model names are compared ignoring case; a file naming no model gets its own wording in the
    // message.
    if (!EqualNoCase(file.model, model)) {
        std::fprintf(stderr, "tavoctl: %s: %s is not %s of a %s drive (%s)\n", what.c_str(), path.c_str(), kind, model,
                     file.model.empty() ? "it names no drive model" : ("it is for a " + file.model + " drive").c_str());
        return kExitCommandFailed;
    }
    return kExitOk;
}

void CCliSession::WarnAboutFile(const std::string& what)
{
    const std::string& warning = m_drive->GetFileWarning();
    if (!warning.empty())
        std::fprintf(stderr, "tavoctl: %s: warning: %s\n", what.c_str(), warning.c_str());
}

std::string CCliSession::Reason(std::uint8_t code) const
{
    const unsigned com = m_options.port ? *m_options.port : 0;
    // A closed port is reported as a lost line whatever the code says.
    if (code == DMC_DISCONNECTED || (m_port && !m_port->IsOpen()))
        return "the line to " + LineNameOf(com) + " was lost (the converter was unplugged or the port stopped working)";
    // DMP_PACKETERROR is taken out of the refusal range so it falls through to the damaged-request
    // case below.
    if (code >= DMP_FRAMETYPEERROR && code <= DMP_SERVOONFAIL3 && code != DMP_PACKETERROR)
        return "the drive refused the command";
    if (code == DMC_TIMEOUT_ERROR)
        return "the drive did not answer in time";
    if (code == DMC_CRCFAILED_ERROR || code == DMC_RECVPACKET_ERROR)
        return "the drive's answers arrived damaged";
    if (code == DMP_PACKETERROR || code == DMP_PACKETCRCERROR)
        return "the drive received the request damaged";
    return "the command failed";
}

int CCliSession::Failed(const std::string& what)
{
    const std::uint8_t code = m_link.LastFailureCode();
    // With no stored failure text, a closed port is reported as a lost line, and anything else as
    // a bare "failed".
    if (auto failure = m_link.TakeLastFailure())
        std::fprintf(stderr, "tavoctl: %s: %s: %s\n", what.c_str(), Reason(code).c_str(), failure->c_str());
    else if (m_port && !m_port->IsOpen())
        std::fprintf(stderr, "tavoctl: %s: %s\n", what.c_str(), Reason(DMC_DISCONNECTED).c_str());
    else
        std::fprintf(stderr, "tavoctl: %s failed\n", what.c_str());
    return kExitCommandFailed;
}

int CCliSession::FailedWithCode(const std::string& what, const std::string& command, std::uint8_t code)
{
    // A null or empty name prints as "code" and keeps the hex value, e.g. "returned code [0x2A]".
    const char* name = GetReturnCodeName(code);
    std::fprintf(stderr, "tavoctl: %s: %s: %s returned %s [0x%02X]\n", what.c_str(), Reason(code).c_str(),
                 command.c_str(), name && *name ? name : "code", code);
    return kExitCommandFailed;
}

} // namespace tavo::cli

#pragma once
#include "cli/CliArgs.h"
#include "cli/CliLink.h"

#include <atomic>
#include <string>

namespace tavo {
class CBoardInterface;
class CCommPort;
} // namespace tavo

namespace tavo::cli {

// One run of tavoctl on the line: connect and scan, choose the drive, report
// failures, disconnect at the end.
class CCliSession {
public:
    explicit CCliSession(const GlobalOptions& options);
    ~CCliSession();
    CCliSession(const CCliSession&) = delete;
    CCliSession& operator=(const CCliSession&) = delete;

    // Connects on -p; returns kExitOk or the exit code after a message. With
    // `wholeLine` every slave is scanned even when -s names one.
    int Connect(bool wholeLine = false);
    // Connects and chooses the drive of -s (else the first one).
    int ConnectDrive(bool wholeLine = false);

    // After the line was lost: lets the port go and opens it again, quietly,
    // taking the drive at the same slave; false while it is not back.
    bool TryReconnectDrive();
    // The one wait of watch and record for a lost line: says "line lost" on
    // stderr, tries again every second until the same drive is back, then
    // says after how long. `gapSeconds` gets the time without the line.
    enum class LineBack { Back, TooLate, Interrupted };
    LineBack AwaitLineBack(long long limitSeconds, const std::atomic<bool>* interrupted = nullptr,
                           double* gapSeconds = nullptr);

    CCommPort& Port() { return *m_port; }
    CBoardInterface& Drive() { return *m_drive; }
    const GlobalOptions& Options() const { return m_options; }

    // A drive command failed: one line on stderr naming the command, its
    // return code and text (or `what` when no command was sent); exit code 5.
    // A file load that failed: where the file is damaged, or which value the
    // drive refused and why.
    int LoadFailed(const std::string& what, const std::string& path, const std::string& problem);
    int Failed(const std::string& what);
    // Before a file load: kExitOk when the file can be read, is sound and
    // names this drive's model; else the exit code after a message naming the
    // cause (missing, a folder, not a regular file, UTF-16, cut, damaged, of
    // another model). `kind` names the file ("a parameter file").
    int CheckLoadFile(const std::string& what, const std::string& path, const char* kind);
    // After a load that succeeded: the warning of a file that could not be
    // checked whole, on stderr.
    void WarnAboutFile(const std::string& what);
    // The same for a code that no error box reported.
    int FailedWithCode(const std::string& what, const std::string& command, std::uint8_t code);

private:
    // Why a command failed, in words: a lost line, the drive's refusal, or a
    // line that carried no sound answer.
    std::string Reason(std::uint8_t code) const;

    GlobalOptions m_options;
    CCliLink m_link;
    CCommPort* m_port = nullptr;
    CBoardInterface* m_drive = nullptr;
    // The drive to find again after a lost line.
    std::uint8_t m_driveSlave = 0;
    std::uint8_t m_driveModel = 0;
};

} // namespace tavo::cli

#pragma once
#include "protocol/MainWindowLink.h"

#include <optional>
#include <string>

namespace tavo::cli {

// The main window of a command line: log lines go to stderr when asked for,
// notifications are of no interest, and a failed command is never retried —
// it is remembered so that the program can say what failed.
class CCliLink : public CMainWindowLink {
public:
    explicit CCliLink(bool verbose);
    ~CCliLink() override;

    void SendText(const std::string& text) override;
    void SendNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    void PostNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) override;

    // The last failed drive command in one line, e.g. "The command is failed.
    // Command : DRV_MoveStop Return code : DMC_TIMEOUT_ERROR [0x06] Response delay occurs."
    std::optional<std::string> TakeLastFailure();
    // The return code of that failure.
    std::uint8_t LastFailureCode() const { return m_lastCode; }

private:
    bool m_verbose;
    std::optional<std::string> m_lastFailure;
    std::uint8_t m_lastCode = 0;
};

} // namespace tavo::cli

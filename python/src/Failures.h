#pragma once
#include "protocol/MainWindowLink.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavo {
class CCommPort;
} // namespace tavo

namespace tavo::python {

// What the module throws; the module's translator turns each into the
// package's exception of that name.
struct XCommandFailure {
    std::string command;
    std::uint8_t code = 0;
    std::string codeName;
    std::string text;
};
struct XLineLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct XNoConverter : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct XNoDrive : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct XFileFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct XWaitTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct XBadArgument : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The main window of a script: a failed command is never sent again; it is
// kept for the thread that sent it, so that the exception names it.
class CScriptLink : public CMainWindowLink {
public:
    void SendText(const std::string&) override {}
    void SendNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    void PostNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) override;
};

// Forgets the failure this thread saw last; before each call into the core.
void ForgetFailure();
// The failure of this thread's last command, if one failed since ForgetFailure.
std::optional<XCommandFailure> LastFailure();

// Throws what a failed call of `what` amounts to: a lost line, the drive's
// refusal with its code, or a plain failure when the core said nothing more.
[[noreturn]] void ThrowFailure(const CCommPort& port, const std::string& what);
// The same for a code that no error box reported (a status read).
[[noreturn]] void ThrowCode(const CCommPort& port, const std::string& command, std::uint8_t code);

} // namespace tavo::python

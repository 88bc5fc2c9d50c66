/*
 * Keeps, for each thread, the last command failure that the core reported through its error box,
 * and turns it into the exceptions the Python module throws. CScriptLink::AskCommandError records
 * the failure and answers GiveUp, so the core never sends the request again. ForgetFailure clears
 * the record before a call, and ThrowFailure takes it once that call has returned false. A closed
 * port, or the disconnected code, is reported as a lost line before any other failure.
 */
#include "python/src/Failures.h"

#include "master/CommPort.h"
#include "platform/NetLine.h"
#include "protocol/ReturnCodes.h"

namespace tavo::python {

namespace {

thread_local std::optional<XCommandFailure> t_failure;

XCommandFailure FailureOf(const std::string& command, std::uint8_t code)
{
    const char* name = GetReturnCodeName(code);
    const char* text = GetReturnCodeText(code);
    // A code with no name, or no text, falls back to "code" and "the command failed".
    return {command, code, name && *name ? name : "code", text && *text ? text : "the command failed"};
}

std::string LostText(const CCommPort& port, const std::string& what)
{
    return what + ": the line to " + LineNameOf(port.GetPortNo()) +
           " was lost (the converter was unplugged or the port stopped working)";
}

} // namespace

CommandErrorAnswer CScriptLink::AskCommandError(const XCommandErrorBox& box)
{
    t_failure = FailureOf(box.command, box.code);
    return CommandErrorAnswer::GiveUp;
}

void ForgetFailure()
{
    t_failure.reset();
}

std::optional<XCommandFailure> LastFailure()
{
    return t_failure;
}

void ThrowFailure(const CCommPort& port, const std::string& what)
{
    // Moving out of an optional leaves it engaged with an empty value, so the reset is still
    // needed; without it, the next ThrowFailure on this thread would report this failure again.
    std::optional<XCommandFailure> failure = std::move(t_failure);
    t_failure.reset();
    if (!port.IsOpen() || (failure && failure->code == DMC_DISCONNECTED))
        throw XLineLost(LostText(port, what));
    if (failure)
        throw *failure;
    throw XCommandFailure{what, 0, "", "the command failed"};
}

void ThrowCode(const CCommPort& port, const std::string& command, std::uint8_t code)
{
    t_failure.reset();
    if (!port.IsOpen() || code == DMC_DISCONNECTED)
        throw XLineLost(LostText(port, command));
    throw FailureOf(command, code);
}

} // namespace tavo::python

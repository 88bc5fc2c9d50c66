#pragma once
#include "link/Rs232CB.h" // the transport's own codes (DMC_*, DMP_PACKETERROR, DMP_PACKETCRCERROR)

#include <cstdint>
#include <string>

namespace tavo {

// Codes of the master and the drive; 0 is success and has no name.
enum : std::uint8_t {
    DMM_NOT_OPEN = 0x01,
    DMM_INVALID_PORT_NUM = 0x02,
    DMM_INVALID_SLAVE_NUM = 0x03,
    DMM_POSTABLE_ERROR = 0x09,
    DMP_FRAMETYPEERROR = 0x80,
    DMP_DATAERROR = 0x81,
    DMP_RUNFAIL = 0x85,
    DMP_RESETFAIL = 0x86,
    DMP_SERVOONFAIL1 = 0x87,
    DMP_SERVOONFAIL2 = 0x88,
    DMP_SERVOONFAIL3 = 0x89,
};

// Name of a code ("" when it has none) and its explanation (nullptr when it
// has none).
const char* GetReturnCodeName(std::uint8_t code);
const char* GetReturnCodeText(std::uint8_t code);

// The message box that reports a failed command. It always carries the
// exclamation icon; Retry/Cancel only where sending again can help and can do
// no harm: a request that changes the drive's state may have been carried out
// when only its answer was lost.
enum class ErrorBoxButtons { Ok, RetryCancel };

// Which of the box texts applies: the command failed on the way, the drive
// rejected it, or a code without a name came back.
enum class ErrorBoxKind { Failed, Rejected, Other };

struct XCommandErrorBox {
    std::string caption;
    std::string text;
    ErrorBoxButtons buttons = ErrorBoxButtons::Ok;
    // What the texts are made of, for a window that shows them in the user's language.
    ErrorBoxKind kind = ErrorBoxKind::Other;
    std::string command;
    std::uint8_t code = 0; // the return code the box reports
    // The answer was lost to a request sent only once: the drive may have acted.
    bool mayHaveActed = false;
    // The port/slave pair of the drive it concerns (port in the low 16 bits),
    // 0 when none: the window closes the box when that drive is lost.
    std::uint32_t portSlave = 0;
};

XCommandErrorBox MakeCommandErrorBox(const std::string& command, std::uint8_t code);

// Whether the request behind a command name (as the error box names it) may be
// sent again; a name it does not know is not.
bool IsRepeatableCommand(const std::string& command);

} // namespace tavo

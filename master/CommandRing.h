#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tavo {

// One command the suite sent to a drive, with its result.
struct XSentCommand {
    std::int64_t timeMs = 0; // since the epoch, UTC; of the last of a run
    std::uint8_t frameType = 0;
    std::string command;     // "DRV_SetParameter(5, 1000)"; of the last of a run
    std::uint8_t result = 0; // the exchange's return code
    std::uint32_t count = 1; // reads of one kind with one result, back to back
};

// "DRV_SetParameter(5, 1000)" for a request on the wire.
std::string SentCommandText(std::uint8_t frameType, const std::uint8_t* request, std::uint32_t length);
// "ok", or the return code's name and number.
std::string SentResultText(std::uint8_t result);
// "DRV_SetParameter(5, 1000) -> ok", with " x12" for a run.
std::string SentCommandLine(const XSentCommand& c);

// The last commands sent to each drive of a port, for the fault journal. Any
// thread that exchanges records (calls are serialised); the status reads and
// keep-alives are the watch's own and are left out, so that they cannot push
// the user's commands out. Reads of one kind back to back with the same result
// are one entry with a count, so that a parameter load takes one place, not
// all ten; a command that changes the drive's state is always an entry of its own.
class CCommandRing {
public:
    static constexpr std::size_t kDepth = 10;
    static constexpr unsigned kSlaves = 16;

    void Record(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request, std::uint32_t length,
                std::uint8_t result);
    // Oldest first, at most kDepth.
    std::vector<XSentCommand> Last(std::uint8_t slave) const;
    void Forget(std::uint8_t slave);

    // Frame types the ring leaves out.
    static bool IsStatusRead(std::uint8_t frameType);

private:
    mutable std::mutex m_lock;
    std::deque<XSentCommand> m_commands[kSlaves];
};

} // namespace tavo

// The transport's receive path over a line whose clock costs nothing: the
// first bytes choose the exchange, the rest arrive on the line one by one,
// a millisecond apart; when they run out, the line stays silent.
#include "link/Rs232CB.h"
#include "platform/LineIo.h"

#include <cstddef>
#include <cstdint>

namespace {

class CScriptLine : public tavo::CLineIo {
public:
    CScriptLine(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Write(const std::uint8_t*, std::size_t, tavo::LineError*) override { return true; }
    ReadStatus ReadByte(std::uint8_t& out, int timeoutMs, tavo::LineError*) override
    {
        if (m_pos < m_size) {
            out = m_data[m_pos++];
            m_now += 1;
            return ReadStatus::Byte;
        }
        m_now += static_cast<std::uint32_t>(timeoutMs > 0 ? timeoutMs : 1);
        return ReadStatus::Timeout;
    }
    // Every byte of the script arrives after the request went out.
    void DiscardInput() override {}
    std::uint32_t NowMs() override { return m_now; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::uint32_t m_now = 0x7FFFFFF0; // near a wrap of the tick
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const std::uint8_t slave = data[0] & 0x1F;
    const std::uint8_t frameType = data[1];
    const std::uint32_t responseLength = data[2]; // 0: no data wanted
    const std::uint32_t timeoutMs = 1 + data[3] % 100;
    const bool quiet = data[4] & 1;
    const std::uint8_t request[2] = {data[4], data[0]};

    CScriptLine line(data + 5, size - 5);
    tavo::CRs232CB port;
    port.AttachLine(line, 1, (data[4] & 2) ? 9600 : 115200);
    std::uint8_t response[256];
    port.DoSendCommand(slave, frameType, request, data[4] % 3, responseLength ? response : nullptr,
                       responseLength, timeoutMs, quiet);
    return 0;
}

#pragma once
#include "link/Crc16.h"
#include "link/Frame.h"
#include "protocol/CommInterface.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavo::test {

using Bytes = std::vector<std::uint8_t>;

// A response frame as a drive sends it; unlike the request builder it takes
// data of any length, so oversized answers can be sent too.
inline Bytes Response(std::uint8_t slave, std::uint8_t type, std::uint8_t status, const Bytes& data = {})
{
    Bytes body = {slave, type, status};
    body.insert(body.end(), data.begin(), data.end());
    const std::uint16_t crc = Crc16Modbus(body.data(), body.size());
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    return StuffFrame(body);
}

// A catalogue connected through a real pseudo-terminal to a scripted drive,
// logging into a folder of its own. A fresh one per case keeps late answers
// of one case away from the next.
struct CDriveOnPty {
    explicit CDriveOnPty(unsigned com) : line(com), peer(line)
    {
        UseUtc();
        opened = comm.Open(static_cast<std::uint8_t>(com), 115200, 8, 0, 0);
        comm.SetLogFolder(logDir.Path());
        comm.SerialLog().SetClock([] { return kFixedLogTime; });
    }

    // Every request is answered by `responder` (an empty answer is silence).
    void AnswerWith(std::function<Bytes(const Bytes& request)> responder)
    {
        peer.SetFallback([responder](const Bytes& request) { return PeerReply(responder(request)); });
    }

    // Every request is answered with `status` and `data`, echoing its slave and frame type.
    void AnswerAll(std::uint8_t status, Bytes data)
    {
        AnswerWith([status, data](const Bytes& request) { return Response(request[0], request[1], status, data); });
    }

    std::string Log() { return ReadWholeFile(comm.SerialLog().FilePathFor(kFixedLogTime)); }

    CTempDir logDir;
    CPtyLine line;
    CScriptedPeer peer;
    CCommInterface comm;
    bool opened = false;
};

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drive.opened); }

    CDriveOnPty drive{9};
    CCommInterface& comm = drive.comm;
    CScriptedPeer& peer = drive.peer;
};

// The request body without its two CRC bytes.
inline Bytes RequestWithoutCrc(const Bytes& body)
{
    if (body.size() < 4)
        return body;
    return Bytes(body.begin(), body.end() - 2);
}

} // namespace tavo::test

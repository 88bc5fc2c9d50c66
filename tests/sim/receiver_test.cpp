/*
 * Checks CSimReceiver. It takes bytes one at a time and yields a frame body whenever a complete
 * frame ends. It also counts the wire bytes of the last frame and the bodies dropped for being too
 * long. Each case uses a fresh receiver, so no state carries over between cases.
 */
#include "link/Frame.h"
#include "sim/SimReceiver.h"

#include <gtest/gtest.h>

namespace tavo::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects every body Feed returns while the stream goes in byte by byte.
std::vector<Bytes> FeedAll(CSimReceiver& r, const Bytes& stream)
{
    std::vector<Bytes> bodies;
    for (auto b : stream)
        if (auto body = r.Feed(b))
            bodies.push_back(*body);
    return bodies;
}

TEST(SimReceiver, TakesFramesApartByTheFrameRules)
{
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<Bytes> bodies;
    };
    // The cases show that a doubled escape byte gives one byte in the body, bytes before a header
    // are skipped, a new header throws away a partial body, and an escape followed by another byte
    // does not end the frame.
    const std::vector<Case> cases = {
        {"plain", {0xAA, 0xCC, 0x01, 0x40, 0x01, 0xD0, 0xAA, 0xEE}, {{0x01, 0x40, 0x01, 0xD0}}},
        {"stuffed data and CRC",
         {0xAA, 0xCC, 0x04, 0x26, 0x82, 0xAA, 0xAA, 0xAA, 0xEE},
         {{0x04, 0x26, 0x82, 0xAA}}},
        {"noise before the header", {0x12, 0xAA, 0x34, 0xAA, 0xCC, 0x05, 0xAA, 0xEE}, {{0x05}}},
        {"header inside a body restarts", {0xAA, 0xCC, 0x01, 0x02, 0xAA, 0xCC, 0x03, 0xAA, 0xEE}, {{0x03}}},
        {"escape with another byte waits for its pair", {0xAA, 0xCC, 0x01, 0xAA, 0x17, 0xEE}, {{0x01}}},
        {"tail without header is nothing", {0x01, 0x02, 0xAA, 0xEE}, {}},
        {"two frames back to back",
         {0xAA, 0xCC, 0x01, 0xAA, 0xEE, 0xAA, 0xCC, 0x02, 0xAA, 0xEE},
         {{0x01}, {0x02}}},
    };
    for (const auto& c : cases) {
        CSimReceiver r;
        EXPECT_EQ(FeedAll(r, c.stream), c.bodies) << c.what;
    }
}

TEST(SimReceiver, CountsWireBytesOfTheLastFrame)
{
    CSimReceiver r;
    std::uint8_t data[] = {0x03, 0xAA, 0x00, 0x00, 0x00};
    // The data holds a byte the frame must stuff, so the count has to include the stuffed byte to
    // equal the built frame's size.
    auto frame = BuildRequestFrame(2, 0x12, data, sizeof data);
    ASSERT_EQ(FeedAll(r, frame).size(), 1u);
    EXPECT_EQ(r.LastFrameWireBytes(), frame.size());
}

TEST(SimReceiver, DropsAnOverlongBodyAndRecovers)
{
    CSimReceiver r;
    Bytes stream = {0xAA, 0xCC};
    // A 300-byte body is dropped and counted as one overflow, and the frame after it is still
    // read.
    stream.insert(stream.end(), 300, 0x11);
    stream.insert(stream.end(), {0xAA, 0xEE, 0xAA, 0xCC, 0x07, 0xAA, 0xEE});
    auto bodies = FeedAll(r, stream);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], Bytes{0x07});
    EXPECT_EQ(r.Overflows(), 1u);
}

} // namespace
} // namespace tavo::sim

// Closing a top-level window by its title on a real X server (Xvfb).
#include "updater/TestXServer.h"
#include "updater/WindowCloser.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace tavo {
namespace {

class WindowCloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xvfb.Ok()) << "Xvfb did not start";
        // The closer calls below take no display, so they reach Xvfb through DISPLAY; TearDown
        // removes it.
        setenv("DISPLAY", m_xvfb.Display().c_str(), 1);
    }
    void TearDown() override { unsetenv("DISPLAY"); }

    // The close request is taken by the window's own thread; wait for it.
    static bool WaitGone(const std::string& title)
    {
        // Polls with yield for up to 10 s; false means the window outlived the deadline.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (CWindowCloser::WindowExists(title)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    test::CXvfb m_xvfb;
};

TEST_F(WindowCloseTest, FindsAndClosesOnlyTheWindowWithThatExactTitle)
{
    test::CTestXWindow target(m_xvfb.Display(), "TavoMOTION - [COM3]");
    test::CTestXWindow other(m_xvfb.Display(), "TavoMOTION - [COM3] (2)");
    // A non-ASCII title must be found and closed like any other.
    test::CTestXWindow korean(m_xvfb.Display(), "타보모션");
    ASSERT_TRUE(target.Ok() && other.Ok() && korean.Ok());

    EXPECT_TRUE(CWindowCloser::WindowExists("TavoMOTION - [COM3]"));
    EXPECT_TRUE(CWindowCloser::WindowExists("타보모션"));
    EXPECT_FALSE(CWindowCloser::WindowExists("TavoMOTION"));
    EXPECT_FALSE(CWindowCloser::WindowExists("tavomotion - [com3]"));

    EXPECT_TRUE(CWindowCloser::RequestClose("TavoMOTION - [COM3]"));
    ASSERT_TRUE(WaitGone("TavoMOTION - [COM3]"));
    EXPECT_TRUE(target.Closed());
    // The window whose title only extends the target's must not receive the request.
    EXPECT_FALSE(other.Closed());
    EXPECT_TRUE(CWindowCloser::WindowExists("TavoMOTION - [COM3] (2)"));

    // False when no window has the title.
    EXPECT_FALSE(CWindowCloser::RequestClose("No such window"));
    EXPECT_TRUE(CWindowCloser::RequestClose("타보모션"));
    ASSERT_TRUE(WaitGone("타보모션"));
    EXPECT_FALSE(other.Closed());
}

TEST(WindowCloseNoDisplay, WithoutADisplayThereIsNoWindow)
{
    const char* old = std::getenv("DISPLAY");
    // Copies the value because setenv may invalidate getenv's pointer, then restores or unsets
    // DISPLAY at the end.
    std::string saved = old ? old : "";
    // No X server is expected to answer here, and both calls must then return false.
    setenv("DISPLAY", ":4095", 1);
    EXPECT_FALSE(CWindowCloser::WindowExists("TavoMOTION"));
    EXPECT_FALSE(CWindowCloser::RequestClose("TavoMOTION"));
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace
} // namespace tavo

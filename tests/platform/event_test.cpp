/*
 * Checks CEvent, whose first argument selects manual reset and whose second sets the initial
 * state: a manual event stays set across waits, while an auto-reset one releases a single wait.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <thread>

using tavo::CEvent;

TEST(Event, ManualResetStaysSetAutoResetReleasesOnce)
{
    CEvent manual(true, false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(1));

    CEvent autoReset(false, true);
    EXPECT_TRUE(autoReset.Wait(0));
    EXPECT_FALSE(autoReset.Wait(0));
}

TEST(Event, WakesAWaiterOnAnotherThread)
{
    CEvent e(false, false);
    std::thread t([&] { e.Set(); });
    EXPECT_TRUE(e.Wait(10000));
    t.join();
}

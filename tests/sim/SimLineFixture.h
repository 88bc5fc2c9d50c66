#pragma once
#include "protocol/CommInterface.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace tavo::sim::test {

// A fresh COM number per line of this process, so that a late answer of one
// case never reaches the next.
inline unsigned NextCom()
{
    static std::atomic<unsigned> next{60};
    return next++;
}

struct DriveAt {
    std::uint8_t slave;
    std::uint8_t model;
    SimDriveOptions options = {};
};

// A simulated line with drives, started on a pseudo-terminal registered in
// this process's private ports folder, and the master's catalogue open on it.
struct CSimOnLine {
    explicit CSimOnLine(const std::vector<DriveAt>& drives, SimLineConfig config = ManualClock())
        : line(WithCom(config))
    {
        tavo::test::UsePrivatePortsDir();
        for (const auto& d : drives)
            EXPECT_NE(line.AddDrive(d.slave, d.model, d.options), nullptr);
        std::string error;
        started = line.Start(&error);
        EXPECT_TRUE(started) << error;
        opened = comm.Open(static_cast<std::uint8_t>(line.Com()), 115200, 8, 0, 0);
        tavo::test::UseUtc();
        comm.SetLogFolder(logDir.Path());
        comm.SerialLog().SetClock([] { return tavo::test::kFixedLogTime; });
        EXPECT_TRUE(opened);
    }
    ~CSimOnLine()
    {
        comm.ClosePort();
        line.Stop();
    }

    static SimLineConfig ManualClock()
    {
        SimLineConfig c;
        c.manualClock = true;
        return c;
    }
    static SimLineConfig WithCom(SimLineConfig c)
    {
        c.com = NextCom();
        return c;
    }

    void AdvanceMs(double ms) { line.Clock().AdvanceMs(ms); }

    template <class Fn>
    void Drive(std::uint8_t slave, Fn&& fn)
    {
        ASSERT_TRUE(line.WithDrive(slave, fn)) << "no drive at slave " << int(slave);
    }

    std::string Log() { return tavo::test::ReadWholeFile(comm.SerialLog().FilePathFor(tavo::test::kFixedLogTime)); }

    tavo::test::CTempDir logDir;
    CSimLine line;
    CCommInterface comm;
    bool started = false;
    bool opened = false;
};

} // namespace tavo::sim::test

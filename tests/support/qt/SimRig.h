#pragma once
// The set-up every drive-window test shares: simulated drives on a line
// registered as COM<com>, the master connected to it, and the main frame when
// a test wants one. Torn down in the reverse order, so that no window outlives
// its drive and no drive outlives its line.
#include "app/shell/MainFrame.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace tavo::test {

class CSimRig {
public:
    struct XDrive {
        std::uint8_t slave;
        std::uint8_t model;
        bool servoOn = false;
    };

    explicit CSimRig(unsigned com) : m_com(com) {}
    ~CSimRig() { Stop(); }

    std::unique_ptr<sim::CSimLine> line;
    std::unique_ptr<CMainFrame> frame;
    CCommMaster& master = CCommMaster::GetInstance();

    unsigned Com() const { return m_com; }
    CCommPort* Port() const { return master.FindPort(m_com); }
    CBoardInterface* Drive(std::uint8_t slave) const
    {
        CCommPort* port = Port();
        return port ? port->GetDrive(slave) : nullptr;
    }

    // For initTestCase: the test's own ports folder and the drive tables.
    bool Prepare() const
    {
        UsePrivatePortsDir();
        return master.LoadDefinitionTables();
    }

    // The line with its drives, not yet answering; `config.com` is the rig's.
    bool AddDrives(const std::vector<XDrive>& drives, sim::SimLineConfig config = {})
    {
        config.com = m_com;
        line = std::make_unique<sim::CSimLine>(config);
        for (const XDrive& d : drives) {
            sim::SimDriveOptions options;
            options.servoOnAtStart = d.servoOn;
            if (!line->AddDrive(d.slave, d.model, options))
                return false;
        }
        return true;
    }
    // Starts the line and connects the master to it.
    bool Connect() { return line && line->Start() && master.Connect(m_com, 115200) == CCommMaster::ConnectOk; }
    bool Start(const std::vector<XDrive>& drives, sim::SimLineConfig config = {})
    {
        return AddDrives(drives, config) && Connect();
    }
    // The main frame, shown, without its start-up connect dialog.
    CMainFrame& OpenFrame()
    {
        frame = std::make_unique<CMainFrame>();
        frame->StopStartupTimer();
        frame->show();
        return *frame;
    }
    void Stop()
    {
        frame.reset();
        master.Disconnect(m_com);
        line.reset();
    }

    // The simulated drive, brought up to the line's present.
    template <class Fn>
    bool WithDrive(std::uint8_t slave, Fn&& fn)
    {
        return line && line->WithDrive(slave, std::forward<Fn>(fn));
    }
    sim::CSimDrive::FullStatus SimStatus(std::uint8_t slave)
    {
        sim::CSimDrive::FullStatus s;
        WithDrive(slave, [&](sim::CSimDrive& d) { s = d.Status(); });
        return s;
    }

private:
    unsigned m_com;
};

} // namespace tavo::test

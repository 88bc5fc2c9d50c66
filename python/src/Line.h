#pragma once
#include "python/src/Failures.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

namespace tavo {
class CBoardInterface;
class CCommPort;
} // namespace tavo

namespace tavo::python {

// One connected line. Exchanges hold the use lock shared (the transport
// orders them on the wire); closing holds it alone, so that no call is left
// holding a drive object that the disconnect destroys.
class CLine {
public:
    CLine(std::uint8_t portNo, std::uint32_t baud);
    ~CLine();
    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;

    // Connects and scans the whole line; throws NoConverter or NoDrive. A
    // slave of `expected` that the scan missed (an answer lost or late) is
    // asked again; NoDrive when it still does not answer.
    void Open(const std::vector<std::uint8_t>& expected = {});
    void Close();
    // Scans the line afresh (a drive added or taken away).
    void Rescan();
    bool IsOpen() const;
    std::uint8_t PortNo() const { return m_portNo; }
    std::uint32_t Baud() const { return m_baud; }
    std::string Name() const;
    std::vector<std::uint8_t> Slaves();

    // Runs `fn(port)` with the use lock held and the line open.
    template <class Fn>
    auto WithPort(Fn&& fn)
    {
        std::shared_lock lock(m_use);
        ForgetFailure();
        return fn(RequirePort());
    }
    // Runs `fn(drive, port)` on the drive at `slave`; NoDrive when none.
    template <class Fn>
    auto WithDrive(std::uint8_t slave, Fn&& fn)
    {
        std::shared_lock lock(m_use);
        CCommPort& port = RequirePort();
        ForgetFailure();
        return fn(RequireDrive(port, slave), port);
    }

private:
    CCommPort& RequirePort();
    CBoardInterface& RequireDrive(CCommPort& port, std::uint8_t slave);
    void ConnectLocked(int scans = 1);
    void DisconnectLocked();

    std::uint8_t m_portNo;
    std::uint32_t m_baud;
    mutable std::shared_mutex m_use;
    CCommPort* m_port = nullptr;
};

} // namespace tavo::python

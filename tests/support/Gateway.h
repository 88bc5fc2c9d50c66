#pragma once
#include "support/LogDir.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tavo::test {

// The path of a program of the machine (also in /usr/sbin); empty when missing.
std::string FindTool(const std::string& name);
// Gateways are part of the test set-up (scripts/install-deps brings them):
// without ser2net or socat the test program ends as skipped (exit 77).
void ExitUnlessGatewaysInstalled();
// A TCP port on 127.0.0.1 that nothing holds right now.
std::uint16_t FreeTcpPort();
// True once something listens on 127.0.0.1:port (read from the kernel's
// table, so that no test connection reaches the gateway).
bool IsListening(std::uint16_t port);

// An Ethernet serial gateway program of the machine in front of a serial
// device, started on a free port of 127.0.0.1 and stopped by its destructor.
class CGateway {
public:
    enum class Kind { Ser2netRaw, Ser2netRfc2217, SocatRaw };

    CGateway(Kind kind, const std::string& device, const CTempDir& dir);
    ~CGateway();
    CGateway(const CGateway&) = delete;
    CGateway& operator=(const CGateway&) = delete;

    bool Running() const { return m_pid > 0; }
    std::uint16_t Port() const { return m_port; }
    // tcp://127.0.0.1:PORT or rfc2217://127.0.0.1:PORT
    std::string LineName() const;
    // Gone at once, in the middle of whatever it carries.
    void Kill() { Stop(SIGKILL); }
    // Started again on the same port (stopped first if it runs); true once it
    // listens.
    bool Restart();

private:
    bool Spawn();
    bool Exited();
    void Stop(int signal = SIGTERM);

    Kind m_kind;
    std::string m_device;
    std::string m_dir;
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

// "ser2net raw TCP", "ser2net RFC 2217", "socat raw TCP".
const char* GatewayKindName(CGateway::Kind kind);

} // namespace tavo::test

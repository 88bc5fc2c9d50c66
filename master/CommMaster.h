#pragma once
#include "models/DefaultParam.h"
#include "platform/SerialLine.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavo {

class CAlarmWatch;
class CCommPort;

// The one object through which the program reaches the line: the open ports,
// connect-and-scan, disconnect, and the ten parameter definition tables.
class CCommMaster {
public:
    enum ConnectResult { ConnectOk = 0, ConnectPortFailed = 1, ConnectNoDrive = 2, ConnectCancelled = 3 };
    static constexpr std::size_t kModelCount = 10;
    static constexpr std::size_t kMaxPorts = 256;
    static constexpr std::int32_t kMinFirmwareMajor = 4;
    static constexpr std::int32_t kMaxFirmwareMajor = 7;
    static constexpr std::uint8_t kSupportedFirmwareType = 0;

    static CCommMaster& GetInstance();

    CCommMaster();
    virtual ~CCommMaster();
    CCommMaster(const CCommMaster&) = delete;
    CCommMaster& operator=(const CCommMaster&) = delete;

    // `beforeSlave`, when given, is called before each slave number is probed.
    // Once `cancelled` (when given) is set, the scan stops before the next
    // slave and the line is closed again (ConnectCancelled).
    int Connect(std::uint8_t portNo, std::uint32_t baudrate,
                const std::function<void(std::uint8_t slave)>& beforeSlave = {},
                const std::atomic<bool>* cancelled = nullptr);
    // The same, asking only `slave` instead of scanning the whole line.
    int ConnectSlave(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t slave);
    // Asks a slave of an open port once more (a drive whose answers to the
    // scan were lost); true when a drive is known there afterwards. Only
    // while the port's status worker is stopped.
    bool ScanAgain(CCommPort& port, std::uint8_t slave);
    void Disconnect(std::uint8_t portNo);
    CCommPort* FindPort(std::uint8_t portNo) const;
    bool IsPortOpen(std::uint8_t portNo) const;
    CCommPort* GetPortAt(std::size_t position) const;
    std::string GetScanMessage() const;
    // Why the last connect's port could not be opened although it exists.
    PortRefusal GetOpenRefusal() const;

    // Loads the ten default-parameter files of the program folder into the
    // definition tables, in the order of the model catalogue; false when one
    // of them could not be loaded (its table stays empty).
    bool LoadDefinitionTables();
    // Definition table of a model number; nullptr for a model outside the catalogue.
    CDefaultParam* GetDefinitions(std::uint8_t modelNo);

    // The alarm watch of every open port and of those opened later (null:
    // none). The watch must outlive the workers that use it: stop them
    // before it goes.
    void SetAlarmWatch(CAlarmWatch* watch);
    CAlarmWatch* GetAlarmWatch() const { return m_alarmWatch.load(); }

private:
    void AddScanMessage(const std::string& message);
    void ScanSlave(CCommPort& port, std::uint8_t slave);
    int ConnectScanning(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t firstSlave, std::uint8_t lastSlave,
                        const std::function<void(std::uint8_t slave)>& beforeSlave = {},
                        const std::atomic<bool>* cancelled = nullptr);

    mutable std::mutex m_masterLock;
    std::array<std::atomic<CCommPort*>, kMaxPorts> m_ports{};
    std::atomic<unsigned> m_portCount{0};
    std::atomic<CAlarmWatch*> m_alarmWatch{nullptr};
    mutable std::mutex m_scanMessageLock;
    std::string m_scanMessage;
    PortRefusal m_openRefusal;
    std::array<CDefaultParam, kModelCount> m_definitions;
    bool m_logEnable = true;
    std::string m_logFolder;
};

} // namespace tavo

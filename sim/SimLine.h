#pragma once
#include "sim/SimClock.h"
#include "sim/SimDrive.h"
#include "sim/SimFaults.h"
#include "sim/SimReceiver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavo::sim {

struct SimLineConfig {
    unsigned com = 0;            // registered as COM<com>; 0: not registered
    std::uint32_t baud = 115200;
    bool lineTime = false;       // answer no sooner than the wire would allow
    double turnaroundMs = 1.0;   // the drive's pause between request and answer (with lineTime)
    bool manualClock = false;    // the drives' time moves only by Clock().Advance
    unsigned hangUpAfter = 0;    // pull the plug after this many answers; 0: never
};

struct SimLineCounts {
    unsigned requests = 0;   // complete frames received
    unsigned crcErrors = 0;  // of them, failing the CRC
    unsigned answers = 0;    // answer frames written
    unsigned unaddressed = 0; // frames for a slave with no drive
    std::uint64_t requestBytes = 0; // on the wire, header to tail
    std::uint64_t answerBytes = 0;  // written, faults included
    // Where the time of the answered exchanges went, in microseconds (with
    // lineTime): the line idle from an answer written until the next
    // request's header came in (the master's share: the answer's way to it,
    // its own work, the request's way here), and the simulator's own lateness
    // past the moment the wire would have let it answer.
    std::uint64_t idleUs = 0;
    std::uint64_t lateUs = 0;
};

// One request as the line heard it, CRC intact.
struct SimRequest {
    std::uint8_t slave = 0;
    std::uint8_t type = 0;
};

// A simulated RS-485 line on a pseudo-terminal: the master opens the slave
// side (COM<n>), the drives listen on the master side. One thread receives
// requests, lets the addressed drive answer and writes the answer, with the
// configured faults and wire time.
class CSimLine {
public:
    explicit CSimLine(SimLineConfig config);
    ~CSimLine();
    CSimLine(const CSimLine&) = delete;
    CSimLine& operator=(const CSimLine&) = delete;

    // nullptr when the slave is taken, above 15, or the model unknown.
    CSimDrive* AddDrive(std::uint8_t slave, std::uint8_t modelCode, SimDriveOptions options = {});
    // The drive taken off the line (another may be added at its slave).
    bool RemoveDrive(std::uint8_t slave);

    bool Start(std::string* error = nullptr);
    void Stop();
    // Pulls the plug: the pseudo-terminal and its COM number go away and the
    // master's next read or write fails. The line stays dead until stopped
    // or plugged in again.
    void HangUp();
    // Plugged in again after a pull: a new pseudo-terminal, registered as
    // COM<com> (0: under the same number as before); the drives keep their
    // memory, as the converter went and they did not.
    bool Replug(unsigned com = 0, std::string* error = nullptr);

    unsigned Com() const { return m_config.com; }
    const std::string& DevicePath() const { return m_devicePath; }
    CSimClock& Clock() { return m_clock; }
    // Time one exchange takes on the wire: bytes x 10 bits / baud.
    double ByteTimeUs() const;

    void SetFaults(const SimFaultConfig& faults);
    SimFaultCounts FaultCounts() const;
    SimLineCounts Counts() const;
    // Every sound request so far, in the order received.
    std::vector<SimRequest> RequestLog() const;
    // Called on the line's thread after each request it took (answered,
    // dropped or unaddressed), again once its answer is written, and once the
    // plug is pulled, so that a test waits for the line's activity instead of
    // asking again and again. Keep it short; it may read the counts.
    void SetRequestObserver(std::function<void()> observer);
    // Until `done` holds, at most `limit`, looking again each time the line
    // takes a request or writes an answer.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Until `done` holds for the drive at `slave` (brought up to the present,
    // the line held), at most `limit`, looking again after each request and
    // when the drive's motion or table reaches its next planned change. False
    // when there is no drive there.
    bool WaitForDrive(std::uint8_t slave, const std::function<bool(CSimDrive&)>& done, std::chrono::milliseconds limit);

    // Runs fn on the drive at `slave`, brought up to the present, with the line
    // held; false when there is no drive there.
    template <class Fn>
    bool WithDrive(std::uint8_t slave, Fn&& fn)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_drives.find(slave);
        if (it == m_drives.end())
            return false;
        it->second->Update();
        fn(*it->second);
        return true;
    }

private:
    void Run();
    void HandleBody(const std::vector<std::uint8_t>& body, std::int64_t frameStartUs, std::size_t wireBytes);
    void SleepUntilUs(std::int64_t deadlineUs);
    void WriteAll(const std::vector<std::uint8_t>& bytes);
    void CloseLine();
    std::int64_t RealNowUs() const;
    std::int64_t m_lastAnswerUs = 0; // receiving thread only
    void NotifyRequest();
    std::mutex m_observerMutex;
    std::function<void()> m_requestObserver; // under m_observerMutex
    std::mutex m_activityMutex;
    std::condition_variable m_activityCv;
    std::uint64_t m_activity = 0; // under m_activityMutex
    bool WaitForActivity(std::uint64_t seen, std::chrono::steady_clock::time_point until);
    std::uint64_t Activity();

    SimLineConfig m_config;
    CSimClock m_clock;
    std::string m_devicePath;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hangUpRequested{false};
    bool m_hungUp = false;
    std::condition_variable m_hungUpCv;

    mutable std::mutex m_mutex; // drives, faults, counts
    std::map<std::uint8_t, std::unique_ptr<CSimDrive>> m_drives;
    CSimFaults m_faults;
    SimLineCounts m_counts;
    std::vector<SimRequest> m_requestLog;
    CSimReceiver m_receiver;
};

} // namespace tavo::sim

#pragma once
#include "updater/AppUpdateInfo.h"
#include "updater/DLCallback.h"
#include "updater/Downloader.h"
#include "updater/UpdateState.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavo {

class CDownloadNotifyTarget;

// Runs one update on a worker thread, driven by the shared update state.
class CUpdateManager {
public:
    CUpdateManager();
    ~CUpdateManager();
    CUpdateManager(const CUpdateManager&) = delete;
    CUpdateManager& operator=(const CUpdateManager&) = delete;

    // Filled by the window before the worker starts; the worker works on a copy.
    CAppUpdateInfo& Info() { return m_info; }
    CDLCallback& Callback() { return m_callback; }
    int State() const { return m_state.load(); }

    // Public key (base64) installers must be signed with; the built-in one
    // unless replaced.
    void SetPublicKey(std::string publicKeyBase64) { m_publicKey = std::move(publicKeyBase64); }
    // How long a download may go without a byte (tests shorten it).
    void SetStallSeconds(long seconds);
    // A download's deadline: `baseSeconds` plus its size at `minBytesPerSecond`.
    void SetDeadline(long baseSeconds, std::uint64_t minBytesPerSecond);

    // Why the run failed (What::None while nothing failed), and the version
    // the manifest offers once it was read. Safe from any thread.
    struct XFailure {
        enum class What {
            None,
            ManifestAddress,
            ManifestDownload,
            ManifestNotXml,
            NoEntry,
            NoInstallerUrl,
            InstallerAddress,
            NoPublisherKey,
            Unsigned,
            NotNewer,
            NoSize,
            InstallerDownload,
            SignatureRejected,
            NotExecutable,
            NotStarted,
        };
        What what = What::None;
        XDownloadFailure download;
    };
    XFailure FailureReason() const;
    std::optional<UpdateVersion> OfferedVersion() const;

    static constexpr std::uint64_t kMaxManifestBytes = 1u << 20;
    static constexpr std::uint64_t kMaxInstallerBytes = 512ull << 20;

    // State 1: the window asks for a start.
    void RequestStart();
    // From state 1: joins an earlier worker, sets the notification target,
    // state 2, and starts the worker.
    bool StartWorker(CDownloadNotifyTarget* target);
    // "Update": 5 -> 6; false in any other state.
    bool AcceptUpdate();
    // State 15, abort the download, wait for the worker, state 0.
    void Stop();

private:
    void WorkerMain(CAppUpdateInfo info);
    bool PhaseOne(CAppUpdateInfo& info);
    bool PhaseTwo(CAppUpdateInfo& info);
    void PhaseThree(CAppUpdateInfo& info);
    int DownloadManifest(const CAppUpdateInfo& info);
    int ReadManifest(CAppUpdateInfo& info);
    int DownloadInstaller(CAppUpdateInfo& info);
    int InstallAndWait(CAppUpdateInfo& info);

    // Worker moves: only from the state it worked on, so a stop is never
    // overwritten by a step that was already under way.
    bool Move(int from, int to);
    void Set(int to);
    void Notify();
    int Failed(int state, XFailure::What what, XDownloadFailure download = {});
    // Sleeps while the state is `seen`, at most `limit`.
    void WaitWhile(int seen, std::chrono::milliseconds limit);

    std::atomic<int> m_state{kStateIdle};
    std::mutex m_waitMutex;
    std::condition_variable m_waitCv;
    std::thread m_worker;
    CDownloadNotifyTarget* m_target = nullptr;
    CDLCallback m_callback;
    CAppUpdateInfo m_info;
    std::string m_publicKey;
    std::string m_manifestPath;
    XDownloadLimits m_manifestLimits;
    XDownloadLimits m_installerLimits;
    mutable std::mutex m_reportMutex;
    XFailure m_failure;
    std::optional<UpdateVersion> m_offeredVersion;
};

} // namespace tavo

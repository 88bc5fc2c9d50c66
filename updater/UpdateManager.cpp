/*
 * Runs one update check and install as a state machine shared by the window's thread and one
 * worker thread. m_state is an atomic int. The window requests a start, StartWorker launches
 * WorkerMain with a copy of the info, and the worker's three phases advance the state with
 * compare-and-swap, so a Stop set meanwhile makes the worker's pending move fail. Phase one
 * fetches and reads the manifest and then waits for the user to accept. Phase two downloads and
 * verifies the installer, and phase three closes the program's window and runs the installer.
 * Failure details and the offered version sit under m_reportMutex for the window to read.
 */
#include "updater/UpdateManager.h"

#include "updater/AppDescriptor.h"
#include "updater/Downloader.h"
#include "updater/InstallerProcess.h"
#include "updater/InstallerSignature.h"
#include "updater/UrlPaths.h"
#include "updater/VersionText.h"
#include "updater/WindowCloser.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

namespace {

// How often the worker rechecks whether the program's window is gone.
constexpr std::chrono::milliseconds kWindowPollPeriod{100};
// Longest sleep between rechecks while the worker waits for the user; any state change wakes it
// sooner.
constexpr std::chrono::milliseconds kIdleWait{1000};

} // namespace

CUpdateManager::CUpdateManager() : m_publicKey(BuiltInPublicKey())
{
    // Byte caps per download; the installer's cap is narrowed later to the exact size the manifest
    // gives.
    m_manifestLimits.maxBytes = kMaxManifestBytes;
    m_installerLimits.maxBytes = kMaxInstallerBytes;
}

void CUpdateManager::SetStallSeconds(long seconds)
{
    m_manifestLimits.stallSeconds = seconds;
    m_installerLimits.stallSeconds = seconds;
}

void CUpdateManager::SetDeadline(long baseSeconds, std::uint64_t minBytesPerSecond)
{
    for (XDownloadLimits* limits : {&m_manifestLimits, &m_installerLimits}) {
        limits->deadlineBaseSeconds = baseSeconds;
        limits->minBytesPerSecond = minBytesPerSecond;
    }
}

CUpdateManager::XFailure CUpdateManager::FailureReason() const
{
    std::lock_guard lock(m_reportMutex);
    return m_failure;
}

std::optional<UpdateVersion> CUpdateManager::OfferedVersion() const
{
    std::lock_guard lock(m_reportMutex);
    return m_offeredVersion;
}

// Records the reason and returns the given state, so callers can return Failed(...) as their next
// state.
int CUpdateManager::Failed(int state, XFailure::What what, XDownloadFailure download)
{
    std::lock_guard lock(m_reportMutex);
    m_failure = {what, std::move(download)};
    return state;
}

CUpdateManager::~CUpdateManager()
{
    Stop();
}

void CUpdateManager::Notify()
{
    std::lock_guard lock(m_waitMutex);
    // Notifying under the wait mutex means a change made between a waiter's predicate check and
    // its sleep still wakes it.
    m_waitCv.notify_all();
}

bool CUpdateManager::Move(int from, int to)
{
    // Moves only if the state still equals from. Otherwise nothing changes, so a step that lost to
    // a Stop or another move is dropped.
    bool moved = m_state.compare_exchange_strong(from, to);
    if (moved)
        Notify();
    return moved;
}

void CUpdateManager::Set(int to)
{
    // Unconditional, unlike Move.
    m_state.exchange(to);
    Notify();
}

void CUpdateManager::WaitWhile(int seen, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_waitMutex);
    // Returns as soon as the state differs from seen, or when the limit passes.
    m_waitCv.wait_for(lock, limit, [&] { return m_state.load() != seen; });
}

void CUpdateManager::RequestStart()
{
    Set(kStateStartRequested);
}

bool CUpdateManager::StartWorker(CDownloadNotifyTarget* target)
{
    if (m_state.load() != kStateStartRequested)
        return false;
    // A previous worker is joined before m_worker is reused, because assigning to a joinable
    // std::thread terminates the program.
    if (m_worker.joinable())
        m_worker.join();
    m_target = target;
    if (!Move(kStateStartRequested, kStateWorkerStarted))
        return false;
    // The worker gets its own copy of m_info, so later edits through Info() do not reach a running
    // check.
    m_worker = std::thread(&CUpdateManager::WorkerMain, this, m_info);
    return true;
}

bool CUpdateManager::AcceptUpdate()
{
    return Move(kStateNewerFound, kStateAccepted);
}

void CUpdateManager::Stop()
{
    // Stop is set before the abort and the join so that the worker's loops and the downloads' stop
    // test see it. Idle afterwards lets a new start be requested.
    Set(kStateStop);
    m_callback.RequestAbort();
    if (m_worker.joinable())
        m_worker.join();
    Set(kStateIdle);
}

void CUpdateManager::WorkerMain(CAppUpdateInfo info)
{
    // Each phase returns false when the state has left that phase's path, which ends the worker
    // without running the later phases.
    if (!PhaseOne(info))
        return;
    if (!PhaseTwo(info))
        return;
    PhaseThree(info);
}

bool CUpdateManager::PhaseOne(CAppUpdateInfo& info)
{
    for (;;) {
        int s = m_state.load();
        // Any state from kStateAccepted on ends the loop; only kStateAccepted itself goes on to
        // phase two.
        if (s >= kStateAccepted)
            break;
        switch (s) {
        case kStateWorkerStarted:
            Move(s, kStateGetManifest);
            break;
        case kStateGetManifest:
            Move(s, DownloadManifest(info));
            break;
        case kStateReadManifest:
            Move(s, ReadManifest(info));
            break;
        case kStateIdle:
        case kStateStartRequested:
        // NewerFound waits here until AcceptUpdate moves the state; Idle and StartRequested are
        // waited out the same way.
        case kStateNewerFound:
            WaitWhile(s, kIdleWait);
            break;
        default:
            Move(s, kStateUnexpected);
            break;
        }
    }
    return m_state.load() == kStateAccepted;
}

bool CUpdateManager::PhaseTwo(CAppUpdateInfo& info)
{
    for (;;) {
        int s = m_state.load();
        if (s >= kStatePrepareInstall)
            break;
        switch (s) {
        case kStateAccepted:
        case kStateInstallerDownloaded:
            // Steps to the next state number by value, from Accepted into the download and from
            // InstallerDownloaded toward preparing the install.
            Move(s, s + 1);
            break;
        case kStateGetInstaller:
            Move(s, DownloadInstaller(info));
            break;
        default:
            Move(s, kStateUnexpected);
            break;
        }
    }
    return m_state.load() < 16;
}

void CUpdateManager::PhaseThree(CAppUpdateInfo& info)
{
    for (;;) {
        int s = m_state.load();
        if (s >= kStateComplete)
            break;
        switch (s) {
        case kStatePrepareInstall:
            Move(s, kStateCloseMainWindow);
            break;
        case kStateCloseMainWindow:
            // An empty title skips closing; otherwise a close request goes out only while a window
            // with that title exists.
            if (!info.m_mainWindowTitle.empty() && CWindowCloser::WindowExists(info.m_mainWindowTitle))
                CWindowCloser::RequestClose(info.m_mainWindowTitle);
            Move(s, kStateWaitMainWindow);
            break;
        case kStateWaitMainWindow:
            // Polls until the window is gone, with no time limit; any state change, such as a
            // Stop, ends a wait early.
            if (info.m_mainWindowTitle.empty() || !CWindowCloser::WindowExists(info.m_mainWindowTitle))
                Move(s, kStateRunInstaller);
            else
                WaitWhile(s, kWindowPollPeriod);
            break;
        case kStateRunInstaller:
            Move(s, InstallAndWait(info));
            break;
        default:
            Move(s, kStateUnexpected);
            break;
        }
    }
}

int CUpdateManager::DownloadManifest(const CAppUpdateInfo& info)
{
    // A URL for which LocalPathForUrl gives no local path fails before any network access.
    auto path = LocalPathForUrl(info.m_manifestUrl);
    if (!path)
        return Failed(kStateNoManifest, XFailure::What::ManifestAddress);
    // Kept for ReadManifest, the next step, which reads the file and deletes it.
    m_manifestPath = *path;
    // The manifest download has no status callback, but a stop must not wait
    // for a server that never answers.
    XDownloadFailure failure;
    bool ok = DownloadUrlToFile(info.m_manifestUrl, *path, nullptr, [this] { return m_state.load() == kStateStop; },
                                m_manifestLimits, &failure);
    return ok ? kStateReadManifest : Failed(kStateNoManifest, XFailure::What::ManifestDownload, failure);
}

int CUpdateManager::ReadManifest(CAppUpdateInfo& info)
{
    CAppDescriptor descriptor(info.m_manifestUrl);
    // The manifest file is deleted whether or not it loaded.
    bool loaded = !m_manifestPath.empty() && descriptor.LoadFile(m_manifestPath);
    if (!m_manifestPath.empty())
        unlink(m_manifestPath.c_str());
    if (!loaded)
        return Failed(kStateNoManifest, XFailure::What::ManifestNotXml);
    if (!descriptor.SelectEntry(info.m_guid))
        return Failed(kStateNoEntry, XFailure::What::NoEntry);
    info.m_appTitle = descriptor.Title();
    auto version = descriptor.Version();
    info.m_offeredVersion = version;
    info.m_installerSize = descriptor.InstallerSize();
    {
        std::lock_guard lock(m_reportMutex);
        m_offeredVersion = version;
    }
    // The result is Newer only when the manifest's version compares greater than the installed
    // one; an absent, equal or older version means Latest.
    int result = (version && CompareVersions(*version, info.m_currentVersion) > 0) ? kStateNewerFound
                                                                                    : kStateLatest;
    auto url = descriptor.InstallerUrl();
    // A missing installer URL fails the run even when the version is newer.
    if (!url)
        return Failed(kStateNoEntry, XFailure::What::NoInstallerUrl);
    info.m_installerUrl = *url;
    info.m_installerSignature = descriptor.InstallerSignature();
    return result;
}

int CUpdateManager::DownloadInstaller(CAppUpdateInfo& info)
{
    auto path = LocalPathForUrl(info.m_installerUrl);
    auto name = LocalFileNameFromUrl(info.m_installerUrl);
    if (!path || !name)
        return Failed(kStateNoInstaller, XFailure::What::InstallerAddress);
    // Binds the progress callback to the target given to StartWorker before any download.
    m_callback.Reset(m_target);
    // Nothing that would not be run is fetched.
    if (m_publicKey.empty())
        return Failed(kStateNoInstaller, XFailure::What::NoPublisherKey);
    if (!IsWellFormedSignature(info.m_installerSignature))
        return Failed(kStateNoInstaller, XFailure::What::Unsigned);
    if (!info.m_offeredVersion || CompareVersions(*info.m_offeredVersion, info.m_currentVersion) <= 0)
        return Failed(kStateNoInstaller, XFailure::What::NotNewer);
    // The manifest's size must be present, non-zero and at most kMaxInstallerBytes; it then
    // becomes the exact byte cap for the download.
    if (!info.m_installerSize || *info.m_installerSize == 0 || *info.m_installerSize > kMaxInstallerBytes)
        return Failed(kStateNoInstaller, XFailure::What::NoSize);
    XDownloadLimits limits = m_installerLimits;
    limits.maxBytes = *info.m_installerSize;
    XDownloadFailure failure;
    if (!DownloadUrlToFile(info.m_installerUrl, *path, &m_callback, [this] { return m_state.load() == kStateStop; },
                           limits, &failure))
        return Failed(kStateNoInstaller, XFailure::What::InstallerDownload, failure);
    // The statement covers the file name taken from the URL, the offered version as text and the
    // declared size. An installer signed for another name or version therefore fails, and the
    // downloaded file is removed.
    if (!VerifyInstaller(*path, *name, FormatVersion(*info.m_offeredVersion), *info.m_installerSize,
                         info.m_installerSignature, m_publicKey)) {
        unlink(path->c_str());
        return Failed(kStateNoInstaller, XFailure::What::SignatureRejected);
    }
    // Owner-only read, write and execute; RunAndWait needs the execute bit to spawn the file.
    if (chmod(path->c_str(), 0700) != 0) {
        unlink(path->c_str());
        return Failed(kStateNoInstaller, XFailure::What::NotExecutable);
    }
    info.m_installerPath = *path;
    return kStateInstallerDownloaded;
}

int CUpdateManager::InstallAndWait(CAppUpdateInfo& info)
{
    auto exitCode = RunAndWait(info.m_installerPath);
    // The installer file is deleted whether it ran or failed to start.
    unlink(info.m_installerPath.c_str());
    if (!exitCode)
        return Failed(kStateNotStarted, XFailure::What::NotStarted);
    // Any non-zero exit code ends in kStateStop rather than a failure state, so no failure reason
    // is recorded.
    return *exitCode == 0 ? kStateComplete : kStateStop;
}

} // namespace tavo

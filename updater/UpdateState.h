/*
 * Numbers the steps of one update run, kept as one int that the worker thread and the window both
 * read and move; the window's calls set 1, 2, 6, 15 and then 0.
 */
#pragma once

namespace tavo {

// The shared update state of the worker and the window.
enum UpdateState : int {
    kStateIdle = 0,
    kStateStartRequested = 1,
    kStateWorkerStarted = 2,
    kStateGetManifest = 3,
    kStateReadManifest = 4,
    kStateNewerFound = 5,
    kStateAccepted = 6,
    kStateGetInstaller = 7,
    kStateInstallerDownloaded = 8,
    kStatePrepareInstall = 9,
    kStateCloseMainWindow = 10,
    kStateWaitMainWindow = 11,
    kStateRunInstaller = 12,
    kStateComplete = 13,
    kStateLatest = 14,
    // Set by Stop before it aborts the download; worker moves succeed only from the state they
    // worked on, so they cannot overwrite this value.
    kStateStop = 15,
    kStateNoManifest = 17,
    kStateNoEntry = 18,
    kStateNoInstaller = 19,
    kStateNotStarted = 20,
    kStateUnexpected = 21,
};

} // namespace tavo

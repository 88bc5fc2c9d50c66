#pragma once
#include <string>

namespace tavo {

// An advisory lock on a file that one running program holds for its
// lifetime, so that a second start can tell it is not alone. The lock goes
// with the process, however it ends.
class CInstanceLock {
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    enum class Result { Acquired, HeldElsewhere, Unavailable };
    // Unavailable: the lock file cannot be opened (not ours, a link, ...);
    // callers then go on without the guard rather than refuse to run.
    Result TryLock(const std::string& path);
    void Unlock();

    // True when another process holds the lock at `path` now.
    static bool IsHeldElsewhere(const std::string& path);

private:
    int m_fd = -1;
};

// The updater's lock file in a temporary folder (ending with '/').
std::string UpdaterLockPath(const std::string& tempFolder);

} // namespace tavo

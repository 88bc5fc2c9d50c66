/*
 * Takes an exclusive, non-blocking flock on a lock file to tell whether another process already
 * holds it. TryLock opens the file, refusing links and files owned by another user, and keeps the
 * descriptor on success. Closing that descriptor in Unlock or in the destructor drops the lock.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

namespace {

int OpenLockFile(const std::string& path)
{
    // O_NOFOLLOW refuses a symbolic link at the name, and 0600 keeps a newly created file private
    // to its owner.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    // In a shared folder, only a plain file of our own counts.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CInstanceLock::~CInstanceLock()
{
    Unlock();
}

CInstanceLock::Result CInstanceLock::TryLock(const std::string& path)
{
    // A lock already held by this object is released before the new attempt.
    Unlock();
    const int fd = OpenLockFile(path);
    if (fd < 0)
        return Result::Unavailable;
    // LOCK_NB makes a lock that is held elsewhere fail at once with EWOULDBLOCK, which is told
    // apart from other failures.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}

void CInstanceLock::Unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
        m_fd = -1;
    }
}

bool CInstanceLock::IsHeldElsewhere(const std::string& path)
{
    // The probe releases any lock it got when it leaves scope, so asking never keeps the lock.
    CInstanceLock probe;
    return probe.TryLock(path) == Result::HeldElsewhere;
}

std::string UpdaterLockPath(const std::string& tempFolder)
{
    return tempFolder + "Novaro-" + std::to_string(::geteuid()) + ".lock";
}

} // namespace tavo

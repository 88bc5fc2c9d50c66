/*
 * Writes a file through a temporary file in the same folder and a rename, and reads a whole file
 * under a size limit while refusing anything that is not a regular file. WriteFileAtomically first
 * follows symbolic links with ResolvedTarget, so that the rename replaces the real file and keeps
 * the link. It then creates a uniquely named temporary file, writes it fully with WriteAll,
 * flushes it, renames it and flushes the folder. Each failure goes through Fail, which fills the
 * optional error text and leaves errno set to the cause.
 */
#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

namespace {

// errno is set after the message is built, so the caller sees err whatever the formatting touched;
// the result is false so that callers can return it directly.
bool Fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    errno = err;
    return false;
}

// Writes through a symbolic link to the file it names, as a plain open would,
// also when that file does not exist yet (a dangling link): the link stays.
std::string ResolvedTarget(const std::string& path)
{
    std::string current = path;
    // At most 40 hops are followed, which bounds a loop of links.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), link, sizeof link - 1);
        // A link that cannot be read ends the walk at the link itself.
        if (n <= 0)
            return current;
        const std::string to(link, static_cast<std::size_t>(n));
        const std::size_t slash = current.rfind('/');
        // A relative target is taken against the link's own folder, so dir/a pointing to b becomes
        // dir/b; an absolute target, or a link named without a slash, is used as it stands.
        current = to.front() == '/' || slash == std::string::npos ? to : current.substr(0, slash + 1) + to;
    }
    return current; // a loop of links: the rename below fails on it or replaces it
}

bool WriteAll(int fd, std::string_view content)
{
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that moves no bytes would loop forever, so it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error)
{
    if (path.empty())
        return Fail(error, "no file name", ENOENT);
    const std::string target = ResolvedTarget(path);
    const std::size_t slash = target.rfind('/');
    // folder keeps its trailing slash, so the temporary name can be built by appending to it.
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Only a missing name or a regular file is replaced; a folder, device or pipe at the name is
    // refused before anything is created.
    if (exists && !S_ISREG(old.st_mode))
        return Fail(error, "cannot replace " + path + " (not a regular file)", EINVAL);

    // O_EXCL with a fresh name: the umask applies as for any new file.
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    // Up to 100 names built from the process id and a per-process counter are tried; only a name
    // clash (EEXIST) moves on to the next name, and any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (slash == std::string::npos ? std::string() : folder) + "." + name + ".tmp" +
               std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Fail(error, "cannot create a file in " + folder, errno);
    }
    if (fd < 0)
        return Fail(error, "cannot create a file in " + folder, EEXIST);

    // After the temporary file exists, every failure closes it and removes it, so the old file and
    // the folder stay as they were.
    auto abandon = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, what, err);
    };
    if (exists)
        (void)::fchmod(fd, old.st_mode & 07777); // keep the old file's permissions
    if (!WriteAll(fd, content))
        return abandon("cannot write " + path, errno);
    if (::fsync(fd) != 0)
        return abandon("cannot write " + path, errno);
    // close can report a write error that was deferred, so it is checked too; abandon is not used
    // here because fd is already closed.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot write " + path, err);
    }
    // rename replaces the target in one step, so a reader sees either the whole old content or the
    // whole new content.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot replace " + path, err);
    }
    // The new name is durable only once the folder is.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or flushed does not fail the call, because the rename has
    // already happened.
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& content, std::string* error)
{
    // content is cleared first, and again on each refusal, so every failure leaves it empty.
    content.clear();
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // A missing file gets its own message without the system text, and errno keeps ENOENT from
        // open.
        if (err == ENOENT && error) {
            *error = path + " does not exist";
            return false;
        }
        return Fail(error, "cannot open " + path, err);
    }
    auto refuse = [&](const std::string& what, int err) {
        ::close(fd);
        content.clear();
        if (error)
            *error = what;
        errno = err;
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse("cannot read " + path + ": " + std::strerror(errno), errno);
    if (S_ISDIR(st.st_mode))
        return refuse(path + " is a folder, not a file", EISDIR);
    if (!S_ISREG(st.st_mode))
        return refuse(path + " is not a regular file (a pipe, device or socket)", EINVAL);
    // The size is checked before reading, so a file that is too large is refused without reading
    // any of it.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return refuse(path + " is larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking reads are restored now that the file is known to be regular; a failure to do so is
    // ignored.
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The file may grow while it is read: never take more than the limit.
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refuse("cannot read " + path + ": " + std::strerror(errno), errno);
        }
        if (n == 0)
            break;
        // The limit is checked again for each chunk because the size from fstat may be stale: with
        // a limit of 10000 and a file that has grown, the second 8192-byte chunk is refused.
        if (content.size() + static_cast<std::size_t>(n) > maxBytes)
            return refuse(path + " is larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace tavo

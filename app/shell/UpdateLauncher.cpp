/*
 * Copies the updater from the program folder into the temporary folder and starts that copy
 * detached, with four arguments in a fixed order. Launch checks the updater's instance lock first.
 * It then copies through a temporary file, and starts the destination only if it is a regular file
 * owned by the effective user that neither group nor others can write.
 */
#include "app/shell/UpdateLauncher.h"

#include "platform/InstanceLock.h"
#include "platform/ProgramFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TAVO_UPDATE_MANIFEST_URL
#error "TAVO_UPDATE_MANIFEST_URL is a build setting"
#endif
#ifndef TAVO_APPLICATION_GUID
#error "TAVO_APPLICATION_GUID is a build setting"
#endif

namespace tavo {

namespace {
const QString kUpdaterName = QStringLiteral("Novaro");

QString WithSlash(QString folder)
{
    // An empty folder stays empty, so the paths become the bare updater name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
// Copies into a new file beside the destination and renames it over the old
// copy, so that a failed copy leaves the old one in place. 0 or an errno.
int CopyReplacing(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return ENOENT;
    const QByteArray temporary = QFile::encodeName(destination + QStringLiteral(".part"));
    // O_NOFOLLOW refuses a symlink at the temporary name and O_TRUNC drops any leftover content;
    // the 0700 mode only applies to a newly created file.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return errno;
    int error = 0;
    char buffer[65536];
    // Partial writes resume where they stopped and EINTR retries the write, while a read error
    // becomes EIO. The inner break leaves only the write loop, so the outer loop checks error
    // again.
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            error = EIO;
            break;
        }
        if (n == 0)
            break;
        qint64 written = 0;
        while (written < n) {
            const ssize_t w = ::write(fd, buffer + written, static_cast<std::size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            written += w;
        }
        if (error)
            break;
    }
    // fchmod also sets 0700 on a .part file that already existed with another mode; the first
    // errno is kept over any later one.
    if (::fchmod(fd, 0700) != 0 && !error)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    // The rename happens only after a clean copy and close, so the destination is either the old
    // copy or the complete new one; any failure unlinks the .part file.
    if (!error && ::rename(temporary.constData(), QFile::encodeName(destination).constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

bool IsOwnPrivateFile(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // lstat does not follow links, so a symlink fails S_ISREG; the owner must be the effective
    // user, and neither group nor others may write the file.
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

CUpdateLauncher::CUpdateLauncher()
    : CUpdateLauncher(QString::fromStdString(ProgramFolder()), QString::fromStdString(TempFolder()))
{
}

CUpdateLauncher::CUpdateLauncher(QString programFolder, QString tempFolder)
    : m_programFolder(WithSlash(std::move(programFolder))), m_tempFolder(WithSlash(std::move(tempFolder)))
{
}

QString CUpdateLauncher::ManifestAddress()
{
    return QStringLiteral(TAVO_UPDATE_MANIFEST_URL);
}

QString CUpdateLauncher::ApplicationGuid()
{
    return QStringLiteral(TAVO_APPLICATION_GUID);
}

QStringList CUpdateLauncher::Arguments(const QString& executablePath, const QString& windowTitle)
{
    return {ManifestAddress(), ApplicationGuid(), executablePath, windowTitle};
}

QString CUpdateLauncher::SourcePath() const
{
    return m_programFolder + kUpdaterName;
}

QString CUpdateLauncher::DestinationPath() const
{
    return m_tempFolder + kUpdaterName;
}

bool CUpdateLauncher::IsUpdaterRunning() const
{
    return CInstanceLock::IsHeldElsewhere(UpdaterLockPath(m_tempFolder.toStdString()));
}

bool CUpdateLauncher::Launch(const QString& executablePath, const QString& windowTitle)
{
    // One updater at a time: its window is already there for the user.
    if (IsUpdaterRunning())
        return true;
    const QString source = SourcePath();
    const QString destination = DestinationPath();
    const int error = CopyReplacing(source, destination);
    // A failed copy is only logged; an older copy, if one is there, may still pass the check below
    // and start.
    if (error != 0)
        qDebug().noquote() << QStringLiteral("%1 result %2").arg(destination).arg(error);
    // The temporary folder may be shared: never start a file another user
    // could have put or changed there.
    if (!IsOwnPrivateFile(destination))
        return false;
    // An argument vector, no shell: no title or path can change the command.
    return QProcess::startDetached(destination, Arguments(executablePath, windowTitle), QString());
}

} // namespace tavo

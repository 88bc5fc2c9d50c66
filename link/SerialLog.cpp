/*
 * Writes the daily serial log. Each WriteLogText or WriteLog line is stamped with the clock's
 * local time and appended to that day's file, and Dump appends hex listings into the file already
 * open. Public methods take m_lock, and the private ones expect it to be held. A change of local
 * year or day opens a new file and clears the cap flag. WriteCapped does every write and checks
 * the file's size on disk against the cap first.
 */
#include "link/SerialLog.h"

#include "platform/ProgramFolder.h"
#include "platform/SuiteFolders.h"

#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace tavo {

namespace {
constexpr std::size_t kMaxFolderChars = 519;
constexpr char kCapLine[] = "Serial log stopped: this day's file reached its size limit of %zu bytes.\r\n";
constexpr std::size_t kCapLineRoom = 128; // a stamp and kCapLine with its number
}

void CSerialLog::SetSizeCap(std::size_t bytes)
{
    std::lock_guard lock(m_lock);
    m_sizeCap = bytes;
}

void CSerialLog::WriteCapped(const std::string& text, const std::tm& local)
{
    if (!m_file || m_capReached)
        return;
    // The size comes from the file itself, so lines appended through other ports' handles count
    // toward the same cap. A failed fstat counts as an empty file.
    struct stat st{};
    const std::size_t size =
        ::fstat(::fileno(m_file), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    // Room for the closing line is kept back. With the 8388608-byte default cap and a file of
    // 8388500 bytes, a 50-byte line needs 8388678 and is refused.
    if (size + text.size() + kCapLineRoom <= m_sizeCap) {
        std::fwrite(text.data(), 1, text.size(), m_file);
        std::fflush(m_file);
        return;
    }
    m_capReached = true;
    char stamp[24];
    std::strftime(stamp, sizeof stamp, "[%H:%M:%S]", &local);
    char line[kCapLineRoom];
    const int n = std::snprintf(line, sizeof line, "%s", stamp);
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), kCapLine, m_sizeCap);
    const std::size_t length = std::strlen(line);
    // The closing line is written only if it still fits; either way m_capReached stays set until
    // the next file opens.
    if (size + length <= m_sizeCap) {
        std::fwrite(line, 1, length, m_file);
        std::fflush(m_file);
    }
}

CSerialLog::CSerialLog() : m_clock([] { return std::time(nullptr); }) {}

CSerialLog::~CSerialLog()
{
    CloseLogFile();
}

void CSerialLog::SetEnable(bool on)
{
    std::lock_guard lock(m_lock);
    m_enabled = on;
}

bool CSerialLog::IsEnabled() const
{
    std::lock_guard lock(m_lock);
    return m_enabled;
}

void CSerialLog::SetFolder(const std::string& folder)
{
    std::lock_guard lock(m_lock);
    m_folder = folder.substr(0, kMaxFolderChars);
}

void CSerialLog::SetClock(Clock clock)
{
    std::lock_guard lock(m_lock);
    m_clock = std::move(clock);
}

std::string CSerialLog::FolderLocked() const
{
    // Needs m_lock held. The file name is appended directly to the returned folder, so a set
    // folder counts only up to its last directory part.
    return m_folder.empty() ? LogFolder() : DirectoryPart(m_folder);
}

std::string CSerialLog::FilePathFor(std::time_t when) const
{
    std::tm local{};
    localtime_r(&when, &local);
    char name[261];
    std::strftime(name, sizeof name, "Serial_Logfile_%y_%m_%d.txt", &local);
    std::lock_guard lock(m_lock);
    return FolderLocked() + name;
}

void CSerialLog::OpenLogFile(const std::tm& local)
{
    if (m_file) {
        std::fflush(m_file);
        std::fclose(m_file);
        m_file = nullptr;
    }
    // Stored before trying, so a failed open is retried at the next line.
    m_fileYear = local.tm_year;
    m_fileDay = local.tm_yday;
    m_capReached = false;
    char name[261];
    std::strftime(name, sizeof name, "Serial_Logfile_%y_%m_%d.txt", &local);
    const std::string folder = FolderLocked();
    // The user's state folder of an installed suite may not exist yet.
    if (m_folder.empty())
        MakeFolders(folder);
    std::string path = folder + name;
    // O_APPEND sends every write to the current end, so several handles on the same file do not
    // overwrite each other's lines.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    m_file = ::fdopen(fd, "ab");
    // If wrapping fails, the descriptor is closed here and m_file stays null.
    if (!m_file)
        ::close(fd);
}

void CSerialLog::CloseLogFile()
{
    std::lock_guard lock(m_lock);
    if (m_file) {
        std::fflush(m_file);
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CSerialLog::WriteLogText(const std::string& text)
{
    std::lock_guard lock(m_lock);
    if (!m_enabled)
        return;
    std::time_t now = m_clock();
    std::tm local{};
    localtime_r(&now, &local);
    // Comparing both year and day of year rolls the log over at local midnight, including at a
    // year's end.
    if (!m_file || local.tm_year != m_fileYear || local.tm_yday != m_fileDay)
        OpenLogFile(local);
    if (!m_file)
        return;
    char stamp[24];
    std::strftime(stamp, sizeof stamp, "[%H:%M:%S]", &local);
    WriteCapped(stamp + text, local);
}

void CSerialLog::WriteLog(const char* format, ...)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_enabled)
            return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf pass only measures and consumes its va_list, so it runs on a copy and
    // args stays usable for the real pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // A format error or zero length leaves text empty, which still writes a bare stamp.
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        text.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    WriteLogText(text);
}

void CSerialLog::Dump(const char* title, const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(m_lock);
    // Dump neither opens nor rolls over the file; it writes into whatever file the last stamped
    // line opened.
    if (!m_enabled || !m_file || count == 0)
        return;
    std::string text = title;
    char item[16];
    for (std::size_t i = 0; i < count; ++i) {
        // Every tenth byte starts a new tab-indented line. For 12 bytes, the title is followed by
        // a line of ten values, a line of two, then a final \r\n.
        std::snprintf(item, sizeof item, (i % 10 == 0) ? "\r\n\t0x%02X " : "0x%02X ", bytes[i]);
        text += item;
    }
    text += "\r\n";
    std::time_t now = m_clock();
    std::tm local{};
    localtime_r(&now, &local);
    WriteCapped(text, local);
}

} // namespace tavo

#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

namespace tavo {

// The daily serial log "Serial_Logfile_%y_%m_%d.txt": time-stamped failure
// lines and hex dumps of frames. One object per port; several ports append to
// the same day's file through their own handles.
class CSerialLog {
public:
    using Clock = std::function<std::time_t()>;

    CSerialLog();
    ~CSerialLog();
    CSerialLog(const CSerialLog&) = delete;
    CSerialLog& operator=(const CSerialLog&) = delete;

    void SetEnable(bool on);
    bool IsEnabled() const;
    // Only the directory part counts: a folder must end with '/'; empty means
    // the suite's log folder (the program's folder in a build tree).
    void SetFolder(const std::string& folder);

    // "[%H:%M:%S]" then the message (which carries its own "\r\n").
    void WriteLogText(const std::string& text);
    void WriteLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "<title>" then the bytes, ten per line; nothing when count is 0. Only into
    // a file that a time-stamped line already opened.
    void Dump(const char* title, const std::uint8_t* bytes, std::size_t count);

    void CloseLogFile();
    // A day's file grows to at most this many bytes; the last line then says
    // that logging stopped. Shared by every port writing into that file.
    static constexpr std::size_t kDefaultSizeCap = 8u << 20;
    void SetSizeCap(std::size_t bytes);
    // Tests move the date.
    void SetClock(Clock clock);
    // Path of the file the next line goes to, for the current clock.
    std::string FilePathFor(std::time_t when) const;

private:
    void OpenLogFile(const std::tm& local);
    // Writes `text` when the day's file has room for it and for the closing
    // line; otherwise writes the closing line once (if it fits) and nothing more.
    void WriteCapped(const std::string& text, const std::tm& local);
    std::string FolderLocked() const;

    mutable std::mutex m_lock;
    bool m_enabled = false;
    std::string m_folder;
    std::FILE* m_file = nullptr;
    int m_fileYear = -1;
    int m_fileDay = -1;
    Clock m_clock;
    std::size_t m_sizeCap = kDefaultSizeCap;
    bool m_capReached = false;
};

} // namespace tavo

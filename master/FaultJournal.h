#pragma once
#include "master/CommandRing.h"
#include "models/ModelCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tavo {

// One alarm of one drive rising or clearing, with the status read that saw it.
struct XJournalEntry {
    std::int64_t id = 0;
    std::int64_t timeMs = 0; // since the epoch, UTC
    unsigned port = 0;
    unsigned slave = 0;
    std::string model;
    bool raised = true; // false: the alarm cleared
    std::uint32_t axisStatus = 0;
    std::string flags; // names of the alarm flags set, ", "-separated
    std::int32_t commandPos = 0;
    std::int32_t actualPos = 0;
    std::int32_t velocity = 0;
    std::int32_t posError = 0;
    // The last commands the suite sent to the drive before, oldest first.
    std::vector<XSentCommand> commands;
};

struct XJournalFilter {
    std::optional<unsigned> slave;
    std::optional<std::int64_t> sinceMs;
    std::optional<std::int64_t> untilMs;
};

// The fault journal of every program that watches a line: an SQLite database
// kept across sessions. Each entry is one transaction, so a crash or a full
// disk loses at most the entry being written; past the limit the oldest
// entries go. Any thread may call; calls are serialised.
class CFaultJournal {
public:
    static constexpr std::int64_t kDefaultLimit = 10000;
    static constexpr const char* kFileName = "fault-journal.sqlite";

    CFaultJournal() = default;
    ~CFaultJournal();
    CFaultJournal(const CFaultJournal&) = delete;
    CFaultJournal& operator=(const CFaultJournal&) = delete;

    // The journal of this suite: in the state folder ($TAVO_FAULT_JOURNAL when set).
    static std::string DefaultPath();

    // Opens (creating when missing) the database; false with LastError().
    bool Open(const std::string& path);
    bool IsOpen() const;
    void Close();

    // Stores the entry (its id is set); false with LastError() when it was not stored.
    bool Add(XJournalEntry& entry);
    // Newest first.
    std::vector<XJournalEntry> Read(const XJournalFilter& filter = {}) const;
    // The id of the newest entry, 0 for none: moves whenever any program adds one.
    std::int64_t LatestId() const;
    // Entries kept at most; the user's setting, kept in the database.
    bool SetLimit(std::int64_t entries);
    std::int64_t Limit() const;

    std::string LastError() const;

private:
    bool Exec(const char* sql);
    std::string ErrorText() const;

    mutable std::mutex m_lock;
    sqlite3* m_db = nullptr;
    std::int64_t m_limit = kDefaultLimit;
    mutable std::string m_error;
};

// The alarm flags of an axis status word: "Error All" and the error bits.
inline constexpr std::uint32_t kAlarmFlagMask = 0x0000FF81u;

// "Error All, Err Over load" for the alarm flags set in `status`.
std::string AlarmFlagNames(DriveKind kind, std::uint32_t status);

// Time as "2026-12-17T01:02:03.456Z"; and back, also from a date alone or
// without the fraction or zone (taken as UTC). nullopt for other text.
std::string FormatJournalTime(std::int64_t ms);
std::optional<std::int64_t> ParseJournalTime(const std::string& text);

// "2026-12-17T01:02:03.456Z DRV_ServoEnable(1) -> ok" per command, joined.
std::string JournalCommandsText(const std::vector<XSentCommand>& commands, const std::string& separator);

// The entries as CSV (time, port, slave, model, event, status, flags,
// positions, the last commands in one field).
std::string FormatJournalCsv(const std::vector<XJournalEntry>& entries);

} // namespace tavo

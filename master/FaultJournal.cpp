/*
 * Keeps fault events in an SQLite file: one row per raised or cleared event with the drive's
 * status, plus the commands sent before it in a child table keyed by entry id and sequence. Open
 * creates the schema and loads the saved entry limit. Add writes an entry and its commands in one
 * transaction and trims the oldest entries to that limit. Read returns entries newest first with
 * their commands. One mutex guards the handle, the limit and the last error text, and free
 * functions render times, alarm flag names and a CSV export.
 */
#include "master/FaultJournal.h"

#include "models/CsvField.h"
#include "platform/SuiteFolders.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tavo {

namespace {

// The settings table holds the entry limit under the key 'limit'. Every statement uses IF NOT
// EXISTS, so running the schema against an existing file changes nothing.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS entries ("
                                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " time_ms INTEGER NOT NULL, port INTEGER NOT NULL, slave INTEGER NOT NULL,"
                                " model TEXT NOT NULL, raised INTEGER NOT NULL, axis_status INTEGER NOT NULL,"
                                " flags TEXT NOT NULL, command_pos INTEGER NOT NULL, actual_pos INTEGER NOT NULL,"
                                " velocity INTEGER NOT NULL, pos_error INTEGER NOT NULL);"
                                "CREATE INDEX IF NOT EXISTS entries_time ON entries(time_ms);"
                                "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                                "CREATE TABLE IF NOT EXISTS entry_commands ("
                                " entry_id INTEGER NOT NULL, seq INTEGER NOT NULL, time_ms INTEGER NOT NULL,"
                                " command TEXT NOT NULL, result INTEGER NOT NULL, count INTEGER NOT NULL,"
                                " PRIMARY KEY (entry_id, seq));";

// Finalizes a statement on every way out.
struct XStatement {
    sqlite3_stmt* s = nullptr;
    // sqlite3_finalize accepts a null statement, so a prepare that failed before setting s is
    // harmless.
    ~XStatement() { sqlite3_finalize(s); }
};

} // namespace

CFaultJournal::~CFaultJournal()
{
    Close();
}

std::string CFaultJournal::DefaultPath()
{
    // A non-empty TAVO_FAULT_JOURNAL variable overrides the file in the state folder; an empty one
    // is ignored.
    const char* chosen = std::getenv("TAVO_FAULT_JOURNAL");
    return chosen && *chosen ? std::string(chosen) : StateFolder() + kFileName;
}

bool CFaultJournal::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_db != nullptr;
}

std::string CFaultJournal::ErrorText() const
{
    // This reads the handle without taking the lock; every caller here already holds m_lock.
    return m_db ? sqlite3_errmsg(m_db) : "the journal is not open";
}

std::string CFaultJournal::LastError() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

bool CFaultJournal::Exec(const char* sql)
{
    char* message = nullptr;
    // Callers hold m_lock. SQLite's own message is preferred over the connection's error text, and
    // sqlite3_free of a null pointer does nothing.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_error = message ? message : ErrorText();
    sqlite3_free(message);
    return false;
}

bool CFaultJournal::Open(const std::string& path)
{
    // Close takes m_lock itself, so it must run before the lock is taken here. Reopening drops any
    // previous handle.
    Close();
    std::lock_guard lock(m_lock);
    const std::size_t slash = path.rfind('/');
    // Creates the parent folders, trailing slash included. A bare file name, or a file directly
    // under the root, skips this step.
    if (slash != std::string::npos && slash > 0)
        MakeFolders(path.substr(0, slash + 1));
    // FULLMUTEX makes the connection serialise its own use across threads.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        m_error = path + ": " + ErrorText();
        // SQLite may return a handle even when the open fails, so it is closed before being
        // cleared.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000); // another program writing: a bounded wait
    // The rollback journal with full syncs: a commit is on disk before Add
    // returns, and a transaction cut short is rolled back at the next open.
    if (!Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;") || !Exec(kSchema)) {
        // Exec has left SQLite's message in m_error; the path is put in front of it.
        m_error = path + ": " + m_error;
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    XStatement st;
    // A missing limit row leaves m_limit at its current value, and the open still succeeds.
    if (sqlite3_prepare_v2(m_db, "SELECT value FROM settings WHERE key='limit'", -1, &st.s, nullptr) == SQLITE_OK &&
        sqlite3_step(st.s) == SQLITE_ROW)
        m_limit = sqlite3_column_int64(st.s, 0);
    return true;
}

void CFaultJournal::Close()
{
    std::lock_guard lock(m_lock);
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

bool CFaultJournal::Add(XJournalEntry& e)
{
    std::lock_guard lock(m_lock);
    if (!m_db) {
        m_error = ErrorText();
        return false;
    }
    // IMMEDIATE takes the write lock up front. A busy file therefore fails here, after the busy
    // timeout, instead of partway through the inserts.
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    // Every failure after BEGIN rolls the whole entry back, so an entry is never stored without
    // its commands.
    const auto fail = [&] {
        m_error = ErrorText();
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    {
        XStatement st;
        if (sqlite3_prepare_v2(m_db,
                               "INSERT INTO entries (time_ms, port, slave, model, raised, axis_status, flags,"
                               " command_pos, actual_pos, velocity, pos_error) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                               -1, &st.s, nullptr) != SQLITE_OK)
            return fail();
        sqlite3_bind_int64(st.s, 1, e.timeMs);
        sqlite3_bind_int(st.s, 2, static_cast<int>(e.port));
        sqlite3_bind_int(st.s, 3, static_cast<int>(e.slave));
        sqlite3_bind_text(st.s, 4, e.model.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st.s, 5, e.raised ? 1 : 0);
        sqlite3_bind_int64(st.s, 6, e.axisStatus);
        sqlite3_bind_text(st.s, 7, e.flags.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st.s, 8, e.commandPos);
        sqlite3_bind_int(st.s, 9, e.actualPos);
        sqlite3_bind_int(st.s, 10, e.velocity);
        sqlite3_bind_int(st.s, 11, e.posError);
        if (sqlite3_step(st.s) != SQLITE_DONE)
            return fail();
    }
    // The new row's id links the entry's commands and sets the trimming bound.
    const std::int64_t id = sqlite3_last_insert_rowid(m_db);
    {
        XStatement st;
        if (sqlite3_prepare_v2(m_db,
                               "INSERT INTO entry_commands (entry_id, seq, time_ms, command, result, count)"
                               " VALUES (?,?,?,?,?,?)",
                               -1, &st.s, nullptr) != SQLITE_OK)
            return fail();
        // One statement is reset and rebound for each command; seq keeps their order for Read.
        for (std::size_t seq = 0; seq < e.commands.size(); ++seq) {
            const XSentCommand& c = e.commands[seq];
            sqlite3_reset(st.s);
            sqlite3_bind_int64(st.s, 1, id);
            sqlite3_bind_int64(st.s, 2, static_cast<std::int64_t>(seq));
            sqlite3_bind_int64(st.s, 3, c.timeMs);
            sqlite3_bind_text(st.s, 4, c.command.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st.s, 5, c.result);
            sqlite3_bind_int64(st.s, 6, c.count);
            if (sqlite3_step(st.s) != SQLITE_DONE)
                return fail();
        }
    }
    // Keeps only the last m_limit ids. With a limit of 100 and a new id of 250, ids up to 150 are
    // deleted and 151..250 stay. Commands are deleted with the same bound, so none outlive their
    // entry.
    for (const char* sql : {"DELETE FROM entries WHERE id <= ?", "DELETE FROM entry_commands WHERE entry_id <= ?"}) {
        XStatement st;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st.s, nullptr) != SQLITE_OK)
            return fail();
        sqlite3_bind_int64(st.s, 1, id - m_limit);
        if (sqlite3_step(st.s) != SQLITE_DONE)
            return fail();
    }
    // A failed commit is rolled back like any other failure.
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    // e.id is set only after the commit has succeeded.
    e.id = id;
    return true;
}

std::vector<XJournalEntry> CFaultJournal::Read(const XJournalFilter& filter) const
{
    std::lock_guard lock(m_lock);
    std::vector<XJournalEntry> entries;
    if (!m_db)
        return entries;
    XStatement st;
    // An unbound parameter is NULL, so each filter left empty makes its test true and drops out of
    // the query.
    if (sqlite3_prepare_v2(m_db,
                           "SELECT id, time_ms, port, slave, model, raised, axis_status, flags, command_pos,"
                           " actual_pos, velocity, pos_error FROM entries"
                           " WHERE (?1 IS NULL OR slave = ?1) AND (?2 IS NULL OR time_ms >= ?2)"
                           " AND (?3 IS NULL OR time_ms <= ?3) ORDER BY id DESC",
                           -1, &st.s, nullptr) != SQLITE_OK) {
        m_error = ErrorText();
        return entries;
    }
    if (filter.slave)
        sqlite3_bind_int(st.s, 1, static_cast<int>(*filter.slave));
    if (filter.sinceMs)
        sqlite3_bind_int64(st.s, 2, *filter.sinceMs);
    if (filter.untilMs)
        sqlite3_bind_int64(st.s, 3, *filter.untilMs);
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        XJournalEntry e;
        e.id = sqlite3_column_int64(st.s, 0);
        e.timeMs = sqlite3_column_int64(st.s, 1);
        e.port = static_cast<unsigned>(sqlite3_column_int(st.s, 2));
        e.slave = static_cast<unsigned>(sqlite3_column_int(st.s, 3));
        e.model = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 4));
        e.raised = sqlite3_column_int(st.s, 5) != 0;
        e.axisStatus = static_cast<std::uint32_t>(sqlite3_column_int64(st.s, 6));
        e.flags = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 7));
        e.commandPos = sqlite3_column_int(st.s, 8);
        e.actualPos = sqlite3_column_int(st.s, 9);
        e.velocity = sqlite3_column_int(st.s, 10);
        e.posError = sqlite3_column_int(st.s, 11);
        entries.push_back(std::move(e));
    }
    XStatement commands;
    // When there are no entries, or the commands query cannot be prepared, the entries are
    // returned without their commands.
    if (entries.empty() ||
        sqlite3_prepare_v2(m_db,
                           "SELECT time_ms, command, result, count FROM entry_commands WHERE entry_id = ?"
                           " ORDER BY seq",
                           -1, &commands.s, nullptr) != SQLITE_OK)
        return entries;
    for (XJournalEntry& e : entries) {
        // One statement serves every entry: it is reset, the id is rebound, and the entry's
        // commands are stepped through in seq order.
        sqlite3_reset(commands.s);
        sqlite3_bind_int64(commands.s, 1, e.id);
        while (sqlite3_step(commands.s) == SQLITE_ROW) {
            XSentCommand c;
            c.timeMs = sqlite3_column_int64(commands.s, 0);
            c.command = reinterpret_cast<const char*>(sqlite3_column_text(commands.s, 1));
            c.result = static_cast<std::uint8_t>(sqlite3_column_int(commands.s, 2));
            c.count = static_cast<std::uint32_t>(sqlite3_column_int64(commands.s, 3));
            e.commands.push_back(std::move(c));
        }
    }
    return entries;
}

std::int64_t CFaultJournal::LatestId() const
{
    std::lock_guard lock(m_lock);
    XStatement st;
    // max(id) of an empty table is NULL, which reads as 0; a closed journal also returns 0.
    if (!m_db || sqlite3_prepare_v2(m_db, "SELECT max(id) FROM entries", -1, &st.s, nullptr) != SQLITE_OK ||
        sqlite3_step(st.s) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(st.s, 0);
}

bool CFaultJournal::SetLimit(std::int64_t entries)
{
    std::lock_guard lock(m_lock);
    // A limit of zero or below is refused.
    if (!m_db || entries < 1) {
        m_error = m_db ? "the limit must be at least 1" : ErrorText();
        return false;
    }
    XStatement st;
    if (sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO settings (key, value) VALUES ('limit', ?)", -1, &st.s,
                           nullptr) != SQLITE_OK) {
        m_error = ErrorText();
        return false;
    }
    sqlite3_bind_int64(st.s, 1, entries);
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        m_error = ErrorText();
        return false;
    }
    // The limit is stored before m_limit changes, and it trims nothing now; the next Add deletes
    // down to it.
    m_limit = entries;
    return true;
}

std::int64_t CFaultJournal::Limit() const
{
    std::lock_guard lock(m_lock);
    return m_limit;
}

std::string AlarmFlagNames(DriveKind kind, std::uint32_t status)
{
    std::string names;
    // Only bits in kAlarmFlagMask are named, lowest bit first. A bit with no name shows as "bit
    // N", so masked bits 3 and 7, with no name for 7, give "<name of bit 3>, bit 7".
    for (unsigned bit = 0; bit < 32; ++bit)
        if ((kAlarmFlagMask & status & (1u << bit)) != 0) {
            const char* name = GetAxisStatusName(kind, bit);
            names += (names.empty() ? "" : ", ") + std::string(name ? name : "bit " + std::to_string(bit));
        }
    return names;
}

std::string FormatJournalTime(std::int64_t ms)
{
    // For example, 1234 ms gives second 1 after the epoch and the suffix ".234Z". strftime writes
    // the date and time, and snprintf appends the milliseconds after them.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
    return text;
}

std::optional<std::int64_t> ParseJournalTime(const std::string& text)
{
    std::tm utc{};
    int ms = 0;
    int used = 0;
    // Accepts YYYY-MM-DD, then optionally T or a space with HH:MM, an optional :SS and an optional
    // .mmm, then an optional Z. %n records how many characters each scan used.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &used) != 3)
        return std::nullopt;
    std::string rest = text.substr(static_cast<std::size_t>(used));
    if (!rest.empty() && (rest[0] == 'T' || rest[0] == ' ')) {
        int consumed = 0;
        if (std::sscanf(rest.c_str() + 1, "%2d:%2d%n", &utc.tm_hour, &utc.tm_min, &consumed) != 2)
            return std::nullopt;
        rest = rest.substr(1 + static_cast<std::size_t>(consumed));
        if (!rest.empty() && rest[0] == ':') {
            if (std::sscanf(rest.c_str() + 1, "%2d%n", &utc.tm_sec, &consumed) != 1)
                return std::nullopt;
            rest = rest.substr(1 + static_cast<std::size_t>(consumed));
            if (!rest.empty() && rest[0] == '.') {
                // Milliseconds must be exactly three digits, so ".5" is rejected rather than read
                // as 500.
                if (std::sscanf(rest.c_str() + 1, "%3d%n", &ms, &consumed) != 1 || consumed != 3)
                    return std::nullopt;
                rest = rest.substr(1 + static_cast<std::size_t>(consumed));
            }
        }
    }
    if (rest == "Z")
        rest.clear();
    // Any leftover text fails, and seconds up to 60 are allowed. Days are only checked against
    // 1..31; timegm normalises anything beyond a month's end.
    if (!rest.empty() || utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 ||
        utc.tm_min > 59 || utc.tm_sec > 60)
        return std::nullopt;
    // tm counts years from 1900 and months from 0, while the text holds them as written.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm reads the fields as UTC, matching FormatJournalTime.
    return static_cast<std::int64_t>(::timegm(&utc)) * 1000 + ms;
}

std::string JournalCommandsText(const std::vector<XSentCommand>& commands, const std::string& separator)
{
    std::string text;
    // Each command becomes "time command -> result", joined by the separator.
    for (const XSentCommand& c : commands)
        text += (text.empty() ? "" : separator) + FormatJournalTime(c.timeMs) + " " + SentCommandLine(c);
    return text;
}

std::string FormatJournalCsv(const std::vector<XJournalEntry>& entries)
{
    // Lines end in CRLF. Text fields go through CsvField, and the commands are joined with "; "
    // into one field.
    std::string csv =
        "Time,Port,Slave,Model,Event,Status,Flags,Command Pos,Actual Pos,Velocity,Pos Error,Last Commands\r\n";
    for (const XJournalEntry& e : entries) {
        char status[16];
        // The status is written as 8 hex digits, such as 0x00000400.
        std::snprintf(status, sizeof status, "0x%08X", e.axisStatus);
        csv += FormatJournalTime(e.timeMs) + "," + std::to_string(e.port) + "," + std::to_string(e.slave) + "," +
               CsvField(e.model) + "," + (e.raised ? "raised" : "cleared") + "," + status + "," + CsvField(e.flags) +
               "," + std::to_string(e.commandPos) + "," + std::to_string(e.actualPos) + "," +
               std::to_string(e.velocity) + "," + std::to_string(e.posError) + "," +
               CsvField(JournalCommandsText(e.commands, "; ")) + "\r\n";
    }
    return csv;
}

} // namespace tavo

// journal: the fault journal, newest first.
#include "cli/CliArgs.h"
#include "cli/CliJson.h"
#include "cli/DriveCommands.h"
#include "master/FaultJournal.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tavo::cli {

namespace {

// One journal entry as a JSON object: each time both formatted and in milliseconds, the flags
// split into names, the four position values, and the sent commands with their result code and its
// text.
void WriteEntry(CJsonWriter& json, const XJournalEntry& e)
{
    json.BeginObject()
        .Field("time", FormatJournalTime(e.timeMs))
        .Field("time_ms", e.timeMs)
        .Field("port", e.port)
        .Field("slave", e.slave)
        .Field("model", e.model)
        .Field("event", e.raised ? "raised" : "cleared")
        .Field("axis", e.axisStatus);
    // Stored as one text; a script wants the names.
    json.Key("flags").BeginArray();
    // Splits on ", ": "Alarm, Limit" finds the separator at 5 and gives "Alarm", resumes at 7,
    // finds none and takes "Limit" to the end. An empty text gives an empty array.
    for (std::size_t start = 0; start < e.flags.size();) {
        const std::size_t end = std::min(e.flags.find(", ", start), e.flags.size());
        json.Value(std::string_view(e.flags).substr(start, end - start));
        start = end + 2;
    }
    json.EndArray()
        .Field("command_pos", e.commandPos)
        .Field("actual_pos", e.actualPos)
        .Field("velocity", e.velocity)
        .Field("pos_error", e.posError);
    // The commands the suite sent the drive before, oldest first.
    json.Key("commands").BeginArray();
    for (const XSentCommand& c : e.commands)
        json.BeginObject()
            .Field("time", FormatJournalTime(c.timeMs))
            .Field("time_ms", c.timeMs)
            .Field("command", c.command)
            .Field("result", c.result)
            .Field("result_text", SentResultText(c.result))
            .Field("count", c.count)
            .EndObject();
    json.EndArray().EndObject();
}

} // namespace

// Reads option pairs, opens the journal at its default path, reads the filtered entries and prints
// them as text lines or one JSON line, optionally also writing them as CSV.
int RunJournal(const Args& args, bool json)
{
    const char* usage = "usage: journal [--slave S] [--since TIME] [--until TIME] [--csv PATH] [--limit N]\n"
                        "  TIME: 2026-12-17, 2026-12-17T08:30 or 2026-12-17T08:30:00.000Z (UTC)";
    XJournalFilter filter;
    std::string csvPath;
    std::optional<long long> limit;
    // Options come as name-value pairs; a name without a value, an unknown name or a repeated one
    // is a usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            return UsageError(usage);
        const std::string& name = args[i];
        const std::string& value = args[++i];
        if (name == "--slave" && !filter.slave) {
            // Slaves are accepted here only from 0 to 15.
            const auto slave = ParseNumberIn(value, 0, 15);
            if (!slave)
                return UsageError(usage);
            filter.slave = static_cast<unsigned>(*slave);
        } else if ((name == "--since" && !filter.sinceMs) || (name == "--until" && !filter.untilMs)) {
            const auto ms = ParseJournalTime(value);
            if (!ms)
                return UsageError("journal: '" + value + "' is no time (2026-12-17T08:30:00Z)");
            (name == "--since" ? filter.sinceMs : filter.untilMs) = *ms;
        } else if (name == "--csv" && csvPath.empty()) {
            csvPath = value;
        } else if (name == "--limit" && !limit) {
            // The limit is 1 to 100000000 and is handed to the journal before reading; if the
            // journal refuses it, its error is printed.
            limit = ParseNumberIn(value, 1, 100000000);
            if (!limit)
                return UsageError(usage);
        } else {
            return UsageError(usage);
        }
    }
    CFaultJournal journal;
    if (!journal.Open(CFaultJournal::DefaultPath())) {
        std::fprintf(stderr, "tavoctl: journal: %s\n", journal.LastError().c_str());
        return kExitCommandFailed;
    }
    if (limit && !journal.SetLimit(*limit)) {
        std::fprintf(stderr, "tavoctl: journal: %s\n", journal.LastError().c_str());
        return kExitCommandFailed;
    }
    const std::vector<XJournalEntry> entries = journal.Read(filter);
    CJsonWriter out;
    // The writer is built in text mode too but printed only with --json.
    out.BeginObject().Key("entries").BeginArray();
    for (const XJournalEntry& e : entries) {
        if (json) {
            WriteEntry(out, e);
            continue;
        }
        std::printf("%s\tCOM%u\t%u\t%s\t%s\t0x%08X\t%s\t%d\t%d\t%d\t%d\n", FormatJournalTime(e.timeMs).c_str(), e.port,
                    e.slave, e.model.c_str(), e.raised ? "raised" : "cleared", e.axisStatus, e.flags.c_str(),
                    e.commandPos, e.actualPos, e.velocity, e.posError);
        // The commands the suite sent the drive before, oldest first, indented under their entry.
        for (const XSentCommand& c : e.commands)
            std::printf("\t%s %s\n", FormatJournalTime(c.timeMs).c_str(), SentCommandLine(c).c_str());
    }
    // The CSV is written after the text lines but before the JSON. If it fails, any text is
    // already out, no JSON is printed and the exit code is 5.
    if (!csvPath.empty()) {
        std::string error;
        if (!WriteFileAtomically(csvPath, FormatJournalCsv(entries), &error)) {
            std::fprintf(stderr, "tavoctl: journal: %s\n", error.c_str());
            return kExitCommandFailed;
        }
    }
    if (json)
        PrintJsonLine(out.EndArray().EndObject());
    return kExitOk;
}

} // namespace tavo::cli

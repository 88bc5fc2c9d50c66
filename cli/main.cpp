/*
 * Entry point of tavoctl: parses the global options, answers help and version without opening a
 * line, then dispatches on the first remaining word. ports, frame and journal run without a
 * session; every other command gets a CCliSession built from the options and connects through it
 * itself. An unknown word is a usage error that points to --help.
 */
#include "cli/CliArgs.h"
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "cli/LinkCommands.h"
#include "platform/ProgramFolder.h"
#include "platform/VersionRecord.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Printed to stdout on request and to stderr when no command is given; nothing checks it against
// the dispatch in main, so a new command needs its line added here by hand.
constexpr const char* kUsage =
    "usage: tavoctl [-p PORT] [-b BAUD] [-s SLAVE] [-v] [--json] COMMAND [ARGS...] [--wait]\n"
    "  -p PORT   COM number of the line, or tcp://HOST:PORT, rfc2217://HOST:PORT (a network gateway)\n"
    "  -b BAUD   baud rate (115200)\n"
    "  -s SLAVE  drive (default: the first)   -v       log every drive command on stderr\n"
    "commands:\n"
    "  ports                                  list the COM ports\n"
    "  frame SLAVE TYPE [BYTE...]             print the request frame the link would send\n"
    "  scan                                   connect and list the drives\n"
    "  status | watch [SECONDS] [--reconnect [SECONDS]]\n"
    "                                         full status (every 100 ms); watch journals each alarm;\n"
    "                                         across a lost line with --reconnect (30 s by default)\n"
    "  param get [P...] | set P V | save-rom | load-rom | defaults | save-file PATH | load-file PATH\n"
    "  io map | assign in|out PIN LOGIC | level in|out PIN 0|1 | read-rom | save-file PATH |\n"
    "     load-file PATH | set in|out MASK-ON MASK-OFF\n"
    "  param diff FILE|--slave S|--defaults [--csv PATH]   values that differ (P, this, other, default, name)\n"
    "  backup DIR [--drives LIST] | restore DIR [--rom]   every drive's parameters, I/O map, position table\n"
    "  line check DIR [--rom] [--csv PATH]   the line against a backup: one line per difference\n"
    "     (slave, what, on the drive, in the backup, name); exit 1 when any; --rom: ROM values too\n"
    "  journal [--slave S] [--since TIME] [--until TIME] [--csv PATH] [--limit N]\n"
    "     the fault journal, newest first (alarms seen by watch and TavoMOTION); --limit: entries kept\n"
    "  pt list | save-file PATH | load-file PATH | read-rom | write-rom | run ITEM | clear ITEM|all\n"
    "  move abs POS SPEED | move inc DIST SPEED | move limit +|- SPEED | jog +|- SPEED SECONDS\n"
    "  origin | stop | estop | servo on|off | alarm-reset | clear-pos\n"
    "  record --seconds S [--trigger FLAG:rise|fall [--timeout T]] [--reconnect [SECONDS]] --csv FILE\n"
    "     S seconds of the drive's full status as the scope's CSV; with --trigger from 10 % of S\n"
    "     before the flag's edge, waiting for it at most T seconds (60); journals each alarm;\n"
    "     across a lost line with --reconnect (30 s by default), the gap left empty and named\n"
    "  --wait    wait for the end of the motion\n"
    "  --json    data as one JSON document on stdout (one per line for watch) instead of text; messages\n"
    "            stay text on stderr, exit codes stay; the keys: tavoctl-json.md in /usr/share/doc/tavo-motion\n"
    "  -h, --help  this text                  --version  the product version\n"
    "exit codes: 0 done, 1 differences (line check), 2 usage, 3 no converter, 4 no drive, 5 command failed (also a write the drive did not keep)\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace tavo::cli;
    // argv[0], the program path, is left out.
    std::vector<std::string> args(argv + 1, argv + argc);
    GlobalOptions options;
    std::string error;
    // After this call args[0] is taken as the command word, so the global options must be gone
    // from args by then.
    if (!ParseGlobalOptions(args, options, error))
        return UsageError(error);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (options.version) {
        // The version is read from the version record at the program's own path, in either output
        // form.
        const std::string version = tavo::FormatVersion(tavo::ReadVersionRecord(tavo::ProgramPath()));
        if (options.json)
            PrintJsonLine(
                CJsonWriter().BeginObject().Field("program", "tavoctl").Field("version", version).EndObject());
        else
            std::printf("tavoctl %s\n", version.c_str());
        return kExitOk;
    }
    // No command at all is a usage error, with the help text on stderr.
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string command = args[0];
    const Args rest(args.begin() + 1, args.end());
    // Help is also accepted as the command word, after the global options.
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    // These three need no drive line, so they run before any session exists.
    if (command == "ports")
        return RunPorts(rest, options.json);
    if (command == "frame")
        return RunFrame(rest, options.json);
    if (command == "journal")
        return RunJournal(rest, options.json);

    // One session serves the one command run; the commands below open the line through it.
    CCliSession session(options);
    if (command == "scan")
        return RunScan(session, rest);
    if (command == "status")
        return RunStatus(session, rest);
    if (command == "watch")
        return RunWatch(session, rest);
    if (command == "param")
        return RunParam(session, rest);
    if (command == "io")
        return RunIo(session, rest);
    if (command == "pt")
        return RunPosTable(session, rest);
    if (command == "backup")
        return RunBackup(session, rest);
    if (command == "restore")
        return RunRestore(session, rest);
    if (command == "line")
        return RunLine(session, rest);
    if (command == "record")
        return RunRecord(session, rest);
    // Motion commands are recognised by a predicate, checked after every named command.
    if (IsMotionCommand(command))
        return RunMotion(session, command, rest);
    return UsageError("unknown command '" + command + "' (tavoctl --help lists them)");
}

/*
 * Runs the io sub-commands on one drive's I/O assignment map. It checks the arguments before the
 * line is opened, then connects through the session. It can read the map, change one pin's logic
 * or active level, send on/off masks, reload the map from ROM, or save the map to or load it from
 * a drive file. Text output is one tab-separated line per pin; with --json it is one object with
 * the slave and the input and output arrays. Drive failures end through the session with exit code
 * 5.
 */
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"
#include "platform/Profile.h"

#include <cstdio>

namespace tavo::cli {

namespace {

constexpr const char* kIoUsage = "usage: io map | assign in|out PIN LOGIC | level in|out PIN 0|1 | read-rom | "
                                 "save-file PATH | load-file PATH | set in|out MASK-ON MASK-OFF";

// Text: one line per pin; JSON: the pins of one side as an array under `json`.
void PrintSide(const CIOInfo& io, bool outputs, CJsonWriter* json)
{
    const unsigned pins = outputs ? io.GetOutputPinCount() : io.GetInputPinCount();
    if (json)
        json->Key(outputs ? "outputs" : "inputs").BeginArray();
    for (unsigned pin = 0; pin < pins; ++pin) {
        const IOLogicEntry* e = outputs ? io.GetOutputRecordOfPin(pin) : io.GetInputRecordOfPin(pin);
        // Logic 0 means nothing is assigned: there is no name, printed as "-" in text and null in
        // JSON. Names are indexed from logic 1, so logic 3 takes name 2.
        const unsigned logic = e ? e->logicNo : 0;
        const char* name = logic ? (outputs ? io.GetOutputName(logic - 1) : io.GetInputName(logic - 1)) : nullptr;
        const unsigned level = e ? e->level : 0;
        if (json)
            json->BeginObject()
                .Field("pin", pin)
                .Field("logic", logic)
                .Field("name", name)
                .Field("level", level)
                .EndObject();
        else
            std::printf("%s\t%u\t%u\t%s\t%u\n", outputs ? "out" : "in", pin, logic, name ? name : "-", level);
    }
    if (json)
        json->EndArray();
}

std::optional<bool> Side(const std::string& text)
{
    if (text == "in")
        return false;
    if (text == "out")
        return true;
    return std::nullopt;
}

std::optional<std::uint32_t> Unsigned(const std::string& text)
{
    auto v = ParseNumber(text);
    // Only 0 to 0xFFFFFFFF fits the 32-bit result; a negative or larger number is refused, not
    // wrapped.
    if (!v || *v < 0 || *v > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

} // namespace

int RunIo(CCliSession& session, const Args& args)
{
    if (args.empty())
        return UsageError(kIoUsage);
    const std::string& sub = args[0];
    const Args rest(args.begin() + 1, args.end());
    std::optional<bool> outputs;
    std::optional<std::uint32_t> a, b;
    // All arguments are checked before ConnectDrive, so a usage error never opens the line.
    if (sub == "assign" || sub == "level" || sub == "set") {
        // The assignments run left to right and stop at the first failure; for set, a is the on
        // mask and b the off mask.
        if (rest.size() != 3 || !(outputs = Side(rest[0])) || !(a = Unsigned(rest[1])) || !(b = Unsigned(rest[2])))
            return UsageError(kIoUsage);
        if (sub == "level" && *b > 1)
            return UsageError("io level: the level is 0 (low active) or 1 (high active)");
    } else if (!(((sub == "map" || sub == "read-rom") && rest.empty()) ||
                 ((sub == "save-file" || sub == "load-file") && rest.size() == 1))) {
        return UsageError(kIoUsage);
    }
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    CBoardInterface& drive = session.Drive();
    if (sub == "map") {
        if (!drive.LoadIOAssignMap())
            return session.Failed("io map");
        // In text mode inputs are printed before outputs, each line led by its side.
        if (!session.Options().json) {
            PrintSide(drive.GetIOInfo(), false, nullptr);
            PrintSide(drive.GetIOInfo(), true, nullptr);
            return kExitOk;
        }
        CJsonWriter json;
        json.BeginObject().Field("slave", drive.GetSlaveNo());
        PrintSide(drive.GetIOInfo(), false, &json);
        PrintSide(drive.GetIOInfo(), true, &json);
        PrintJsonLine(json.EndObject());
        return kExitOk;
    }
    if (sub == "assign" || sub == "level") {
        // The map is loaded first to learn this side's pin count, so an out-of-range pin is
        // refused before anything is sent; pin 5 on a side of 4 pins reports pins 0 to 3.
        if (!drive.LoadIOAssignMap())
            return session.Failed("io " + sub);
        const unsigned pins = *outputs ? drive.GetIOInfo().GetOutputPinCount() : drive.GetIOInfo().GetInputPinCount();
        if (*a >= pins)
            return UsageError("io " + sub + ": this drive has pins 0 to " + std::to_string(pins - 1) + " on that side");
        bool ok = sub == "assign" ? (*outputs ? drive.AssignOutputLogic(*a, *b) : drive.AssignInputLogic(*a, *b))
                                  : (*outputs ? drive.SetOutputPinLevel(*a, *b) : drive.SetInputPinLevel(*a, *b));
        return ok ? kExitOk : session.Failed("io " + sub);
    }
    if (sub == "set") {
        // set sends the masks without reading the map, so no pin count is checked.
        bool ok = *outputs ? drive.SetIOOutput(*a, *b) : drive.SetIOInput(*a, *b);
        return ok ? kExitOk : session.Failed("io set");
    }
    if (sub == "read-rom")
        return drive.IOAssignMapReadROM() ? kExitOk : session.Failed("io read-rom");
    const std::string& path = rest[0];
    if (sub == "save-file") {
        // The map is read from the drive first so the file holds its current assignment;
        // WriteIOMapTo fills the profile that SaveDriveFile hands it.
        if (!drive.LoadIOAssignMap())
            return session.Failed("io save-file");
        std::string error;
        if (!SaveDriveFile(path, drive.GetModelName(), [&](CProfile& p) { drive.WriteIOMapTo(p); }, &error)) {
            std::fprintf(stderr, "tavoctl: io save-file: %s\n", error.c_str());
            return kExitCommandFailed;
        }
        return kExitOk;
    }
    // The file is checked for readability and for this drive's model before the map is read and
    // replaced. A refused load reports the file problem the drive recorded; a successful one may
    // still print a warning.
    if (int rc = session.CheckLoadFile("io load-file", path, "an I/O map file"); rc != kExitOk)
        return rc;
    if (!drive.LoadIOAssignMap())
        return session.Failed("io load-file");
    if (!drive.LoadIOMapFromFile(path, nullptr))
        return session.LoadFailed("io load-file", path, drive.GetFileProblem());
    session.WarnAboutFile("io load-file");
    return kExitOk;
}

} // namespace tavo::cli

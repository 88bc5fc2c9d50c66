/*
 * Parameter subcommands: read, write, ROM save and load, defaults, and file save and load; "diff"
 * is handed to RunParamDiff. RunParam checks syntax and number ranges before the line is opened.
 * The helpers then check numbers again against this drive's parameter count. Results print as text
 * lines or as one JSON document.
 */
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"
#include "models/ParamCompare.h"
#include "platform/Profile.h"

#include <cstdint>
#include <cstdio>

namespace tavo::cli {

namespace {

constexpr const char* kParamUsage =
    "usage: param get [P...] | set P V | save-rom | load-rom | defaults | save-file PATH | load-file PATH";

std::optional<std::uint32_t> ParamNumber(CBoardInterface& drive, const std::string& text)
{
    // The number must be within kMaxParameterNumber and also below this drive's count. With a
    // count of 100, "100" is refused.
    auto v = ParseNumberIn(text, 0, kMaxParameterNumber);
    if (!v || *v >= drive.GetParameterCount())
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// Text: one line per parameter as it is read. JSON: one document once every
// value is read, so that a read that fails leaves no part of one.
int Get(CCliSession& s, const Args& params)
{
    CBoardInterface& drive = s.Drive();
    std::vector<std::uint32_t> numbers;
    // With no numbers given, every parameter is loaded in one step and then only printed. Listed
    // numbers are read one at a time in the loop below.
    if (params.empty()) {
        if (!drive.LoadAllParameters())
            return s.Failed("param get");
        for (std::uint32_t p = 0; p < drive.GetParameterCount(); ++p)
            numbers.push_back(p);
    }
    for (const auto& text : params) {
        auto p = ParamNumber(drive, text);
        if (!p)
            return UsageError("param get: no parameter '" + text + "' on this drive (0 to " +
                              std::to_string(drive.GetParameterCount() - 1) + ")");
        numbers.push_back(*p);
    }
    const bool json = s.Options().json;
    CJsonWriter out;
    out.BeginObject().Field("slave", drive.GetSlaveNo()).Key("params").BeginArray();
    for (std::uint32_t p : numbers) {
        // A read happens only for an explicit list, since the empty-list case already loaded
        // everything.
        if (!params.empty() && !drive.ReadParameter(p))
            return s.Failed("param get " + std::to_string(p));
        if (!json) {
            // Text lines go out as each read succeeds, so a later failure leaves the earlier lines
            // printed.
            std::printf("%u\t%d\n", p, drive.GetParameter(p));
            continue;
        }
        const CParamItemInfo* info = drive.GetParamItemInfo(p);
        out.BeginObject().Field("param", p).Field("value", drive.GetParameter(p)).Key("name");
        if (info)
            out.Value(info->GetName());
        else
            out.Null();
        out.EndObject();
    }
    if (json)
        PrintJsonLine(out.EndArray().EndObject());
    return kExitOk;
}

int Set(CCliSession& s, const Args& args)
{
    CBoardInterface& drive = s.Drive();
    auto p = ParamNumber(drive, args[0]);
    auto v = ParseNumber(args[1]);
    if (!p || !v || *v < INT32_MIN || *v > INT32_MAX)
        return UsageError("usage: param set P V (P a parameter of this drive, V a 32-bit number)");
    const auto value = static_cast<std::int32_t>(*v);
    // The value is checked against the parameter's range before anything is sent. Without item
    // info, the message shows the range as 0 to 0.
    if (!drive.IsParameterValueValid(*p, value)) {
        const CParamItemInfo* info = drive.GetParamItemInfo(*p);
        std::fprintf(stderr, "tavoctl: param set: %d is out of the range of parameter %u (%d to %d)\n", value, *p,
                     info ? info->GetMin() : 0, info ? info->GetMax() : 0);
        return kExitCommandFailed;
    }
    // The parameter is read first. If that read fails, SetParameter is not called.
    if (!drive.ReadParameter(*p) || !drive.SetParameter(*p, value))
        return s.Failed("param set");
    return kExitOk;
}

int Defaults(CCliSession& s)
{
    return WriteDefaultParameters(s.Drive()) ? kExitOk : s.Failed("param defaults");
}

int SaveFile(CCliSession& s, const std::string& path)
{
    CBoardInterface& drive = s.Drive();
    // All parameters are loaded first. The callback then writes those values into the profile that
    // SaveDriveFile builds.
    if (!drive.LoadAllParameters())
        return s.Failed("param save-file");
    std::string error;
    if (!SaveDriveFile(path, drive.GetModelName(), [&](CProfile& p) { drive.WriteParametersTo(p); }, &error)) {
        std::fprintf(stderr, "tavoctl: param save-file: %s\n", error.c_str());
        return kExitCommandFailed;
    }
    return kExitOk;
}

int LoadFile(CCliSession& s, const std::string& path)
{
    CBoardInterface& drive = s.Drive();
    // A nonzero code from CheckLoadFile ends the command before the drive is touched.
    if (int rc = s.CheckLoadFile("param load-file", path, "a parameter file"); rc != kExitOk)
        return rc;
    if (!drive.LoadParametersFromFile(path, nullptr))
        return s.LoadFailed("param load-file", path, drive.GetFileProblem());
    // File warnings are given only after a load that succeeded.
    s.WarnAboutFile("param load-file");
    return kExitOk;
}

} // namespace

int RunParam(CCliSession& session, const Args& args)
{
    if (args.empty())
        return UsageError(kParamUsage);
    const std::string& sub = args[0];
    const Args rest(args.begin() + 1, args.end());
    if (sub == "diff")
        return RunParamDiff(session, rest);
    // "get" takes any count of numbers; every other subcommand needs its exact argument count.
    const bool known = sub == "get" || (sub == "set" && rest.size() == 2) ||
                       ((sub == "save-rom" || sub == "load-rom" || sub == "defaults") && rest.empty()) ||
                       ((sub == "save-file" || sub == "load-file") && rest.size() == 1);
    if (!known)
        return UsageError(kParamUsage);
    // What can be judged without the drive is judged before the line is opened.
    if (sub == "get")
        for (const auto& text : rest)
            if (!ParseNumberIn(text, 0, kMaxParameterNumber))
                return UsageError("param get: '" + text + "' is no parameter number (0 to 255)");
    // Both numbers are range-checked here without the drive. ParamNumber later narrows P to this
    // drive's count.
    if (sub == "set" && (!ParseNumberIn(rest[0], 0, kMaxParameterNumber) ||
                         !ParseNumberIn(rest[1], INT32_MIN, INT32_MAX)))
        return UsageError("usage: param set P V (P a parameter of this drive, V a 32-bit number)");
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    CBoardInterface& drive = session.Drive();
    if (sub == "get")
        return Get(session, rest);
    if (sub == "set")
        return Set(session, rest);
    if (sub == "save-rom")
        return drive.SaveAllParameters() ? kExitOk : session.Failed("param save-rom");
    if (sub == "load-rom")
        return drive.LoadParametersFromROM(nullptr) ? kExitOk : session.Failed("param load-rom");
    if (sub == "defaults")
        return Defaults(session);
    if (sub == "save-file")
        return SaveFile(session, rest[0]);
    // load-file is the only subcommand left here.
    return LoadFile(session, rest[0]);
}

} // namespace tavo::cli

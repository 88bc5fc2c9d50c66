/*
 * Position-table subcommands: list, file save and load, ROM read and write, run one item, and
 * clear one item or all. RunPosTable checks syntax and item numbers against the largest item of
 * any model before connecting, and afterwards against this drive's table count. List, clear-all
 * and save-file load the whole table from the drive first.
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

constexpr const char* kPtUsage =
    "usage: pt list | save-file PATH | load-file PATH | read-rom | write-rom | run ITEM | clear ITEM|all";

// One JSON object per item, its keys the snake-case names of the PosTableItem fields.
void WriteItem(CJsonWriter& json, std::uint32_t i, const PosTableItem& r)
{
    json.BeginObject()
        .Field("item", i)
        .Field("command", r.command)
        .Field("position", r.position)
        .Field("low_speed", r.lowSpeed)
        .Field("high_speed", r.highSpeed)
        .Field("accel_time", r.accelTime)
        .Field("decel_time", r.decelTime)
        .Field("wait_time", r.waitTime)
        .Field("continuous", r.continuous)
        .Field("jump_target", r.jumpTarget)
        .Field("jpt0", r.jpt0)
        .Field("jpt1", r.jpt1)
        .Field("jpt2", r.jpt2)
        .Field("loop_count", r.loopCount)
        .Field("loop_jump_target", r.loopJumpTarget)
        .Field("pt_set", r.ptSet)
        .Field("loop_clear_item", r.loopClearItem)
        .Field("check_inpos", r.checkInpos)
        .Field("trigger_pos", r.triggerPos)
        .Field("trigger_time", r.triggerTime)
        .Field("push_ratio", r.pushRatio)
        .Field("push_speed", r.pushSpeed)
        .Field("push_position", r.pushPosition)
        .Field("push_mode", r.pushMode)
        .EndObject();
}

int List(CCliSession& s)
{
    CBoardInterface& drive = s.Drive();
    if (!drive.LoadPosTable())
        return s.Failed("pt list");
    const bool json = s.Options().json;
    CJsonWriter out;
    out.BeginObject().Field("slave", drive.GetSlaveNo()).Field("count", drive.GetPosTableCount());
    out.Key("items").BeginArray();
    // Null and empty items are skipped. "count" still gives the full table size, so "items" may be
    // shorter than it.
    for (std::uint32_t i = 0; i < drive.GetPosTableCount(); ++i)
        if (const PosTableItem* item = drive.GetPosTableItem(i); item && !item->IsEmpty()) {
            if (json)
                WriteItem(out, i, *item);
            else
                std::printf("%u\t%s\n", i, FormatPosTableLine(*item).c_str());
        }
    if (json)
        PrintJsonLine(out.EndArray().EndObject());
    return kExitOk;
}

int Clear(CCliSession& s, const std::string& which)
{
    CBoardInterface& drive = s.Drive();
    // An item is cleared by writing the erased item over it.
    const PosTableItem erased = PosTableItem::Erased();
    if (which == "all") {
        if (!drive.LoadPosTable())
            return s.Failed("pt clear");
        // Only non-empty items are rewritten. The loop stops at the first failed write, and the
        // items before it stay cleared.
        for (std::uint32_t i = 0; i < drive.GetPosTableCount(); ++i)
            if (const PosTableItem* item = drive.GetPosTableItem(i); item && !item->IsEmpty())
                if (!drive.PosTableWriteItem(i, erased, false))
                    return s.Failed("pt clear " + std::to_string(i));
        return kExitOk;
    }
    auto item = ParseNumberIn(which, 0, kMaxItemOfAnyModel);
    // The number is checked against this drive's count. With 64 items, "64" is refused with "items
    // 0 to 63".
    if (!item || *item >= drive.GetPosTableCount())
        return UsageError("pt clear: this drive has items 0 to " + std::to_string(drive.GetPosTableCount() - 1));
    return drive.PosTableWriteItem(static_cast<std::uint32_t>(*item), erased, false) ? kExitOk
                                                                                     : s.Failed("pt clear");
}

} // namespace

int RunPosTable(CCliSession& session, const Args& args)
{
    if (args.empty())
        return UsageError(kPtUsage);
    const std::string& sub = args[0];
    const Args rest(args.begin() + 1, args.end());
    const bool known = ((sub == "list" || sub == "read-rom" || sub == "write-rom") && rest.empty()) ||
                       ((sub == "save-file" || sub == "load-file" || sub == "run" || sub == "clear") &&
                        rest.size() == 1);
    if (!known)
        return UsageError(kPtUsage);
    // Before connecting, an item can be checked only against kMaxItemOfAnyModel.
    if (sub == "run" && !ParseNumberIn(rest[0], 0, kMaxItemOfAnyModel))
        return UsageError("pt run: ITEM is an item number (0 to " + std::to_string(kMaxItemOfAnyModel) + ")");
    if (sub == "clear" && rest[0] != "all" && !ParseNumberIn(rest[0], 0, kMaxItemOfAnyModel))
        return UsageError("pt clear: ITEM is an item number (0 to " + std::to_string(kMaxItemOfAnyModel) +
                          ") or all");
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    CBoardInterface& drive = session.Drive();
    if (sub == "list")
        return List(session);
    if (sub == "read-rom")
        return drive.PosTableReadROM() ? kExitOk : session.Failed("pt read-rom");
    if (sub == "write-rom")
        return drive.PosTableWriteROM() ? kExitOk : session.Failed("pt write-rom");
    if (sub == "clear")
        return Clear(session, rest[0]);
    if (sub == "run") {
        // The dereference is sound because the check before connecting already parsed this text.
        const auto item = static_cast<std::uint32_t>(*ParseNumberIn(rest[0], 0, kMaxItemOfAnyModel));
        if (item >= drive.GetPosTableCount())
            return UsageError("pt run: this drive has items 0 to " + std::to_string(drive.GetPosTableCount() - 1));
        return drive.PosTableRunItem(item) ? kExitOk : session.Failed("pt run");
    }
    // Only save-file and load-file are left, and both take the one argument as a path.
    const std::string& path = rest[0];
    if (sub == "save-file") {
        if (!drive.LoadPosTable())
            return session.Failed("pt save-file");
        std::string error;
        if (!SaveDriveFile(path, drive.GetModelName(), [&](CProfile& p) { drive.WritePosTableTo(p); }, &error)) {
            std::fprintf(stderr, "tavoctl: pt save-file: %s\n", error.c_str());
            return kExitCommandFailed;
        }
        return kExitOk;
    }
    if (int rc = session.CheckLoadFile("pt load-file", path, "a position table file"); rc != kExitOk)
        return rc;
    if (!drive.LoadPosTableFromFile(path, nullptr))
        return session.LoadFailed("pt load-file", path, drive.GetFileProblem());
    session.WarnAboutFile("pt load-file");
    return kExitOk;
}

} // namespace tavo::cli

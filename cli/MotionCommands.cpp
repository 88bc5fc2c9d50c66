/*
 * Motion subcommands for the one connected drive. RunMotion checks the arguments with ArgsFit
 * before connecting, so the helpers dereference the parsed optionals without checking again. Each
 * command then becomes one board-interface call. The --wait option is passed to the calls that
 * take it. Servo-only and step-only actions are picked by casting the drive to CBoardServoKind or
 * CBoardStepKind.
 */
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "models/BoardInterface.h"
#include "models/BoardServoKind.h"
#include "models/BoardStepKind.h"

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <set>
#include <thread>

namespace tavo::cli {

namespace {

constexpr const char* kMotionUsage =
    "usage: move abs POS SPEED | move inc DIST SPEED | move limit +|- SPEED | jog +|- SPEED SECONDS | origin | "
    "stop | estop | servo on|off | alarm-reset | clear-pos   [--wait]";

// Any number from INT32_MIN to INT32_MAX is accepted, so positions and distances may be negative.
std::optional<std::int32_t> Signed32(const std::string& text)
{
    auto v = ParseNumber(text);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// Zero and negative speeds are refused; the upper bound is UINT32_MAX.
std::optional<std::uint32_t> Speed(const std::string& text)
{
    auto v = ParseNumber(text);
    if (!v || *v <= 0 || *v > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// "+" gives 1 and "-" gives 0; anything else is refused.
std::optional<int> Direction(const std::string& text)
{
    if (text == "+")
        return 1;
    if (text == "-")
        return 0;
    return std::nullopt;
}

// Relies on ArgsFit: exactly three arguments, with direction, speed and target already known to
// parse.
int Move(CCliSession& s, const Args& args, bool wait)
{
    CBoardInterface& drive = s.Drive();
    if (args[0] == "limit") {
        auto dir = Direction(args[1]);
        auto speed = Speed(args[2]);
        return drive.MoveToLimit(*speed, *dir, wait) ? kExitOk : s.Failed("move limit");
    }
    auto target = Signed32(args[1]);
    auto speed = Speed(args[2]);
    bool ok = args[0] == "abs" ? drive.MoveSingleAxisAbsPos(*target, *speed, wait)
                               : drive.MoveSingleAxisIncPos(*target, *speed, wait);
    return ok ? kExitOk : s.Failed("move " + args[0]);
}

int Servo(CCliSession& s, bool on)
{
    // Only a servo drive can switch its servo; any other kind gets an error naming its model.
    auto* servo = dynamic_cast<CBoardServoKind*>(&s.Drive());
    if (!servo) {
        std::fprintf(stderr, "tavoctl: servo: a %s has no servo to switch\n", s.Drive().GetModelName());
        return kExitCommandFailed;
    }
    return servo->ServoEnable(on) ? kExitOk : s.Failed("servo");
}

int AlarmReset(CCliSession& s)
{
    // A servo drive uses its own reset. A step drive needs StepAlarmReset(true) and then
    // StepAlarmReset(false), and both must succeed; the second is skipped if the first fails. Any
    // other kind fails.
    if (auto* servo = dynamic_cast<CBoardServoKind*>(&s.Drive()))
        return servo->ServoAlarmReset() ? kExitOk : s.Failed("alarm-reset");
    auto* step = dynamic_cast<CBoardStepKind*>(&s.Drive());
    if (step && step->StepAlarmReset(true) && step->StepAlarmReset(false))
        return kExitOk;
    return s.Failed("alarm-reset");
}

bool ArgsFit(const std::string& command, const Args& a)
{
    if (command == "move") {
        if (a.size() != 3)
            return false;
        if (a[0] == "limit")
            return Direction(a[1]) && Speed(a[2]);
        return (a[0] == "abs" || a[0] == "inc") && Signed32(a[1]) && Speed(a[2]);
    }
    if (command == "jog") {
        // The seconds are parsed only when there are three arguments, so a[2] is never read out of
        // range. They must lie from 0 to 3600.
        auto seconds = a.size() == 3 ? ParseNumber(a[2]) : std::nullopt;
        return a.size() == 3 && Direction(a[0]) && Speed(a[1]) && seconds && *seconds >= 0 && *seconds <= 3600;
    }
    if (command == "servo")
        return a.size() == 1 && (a[0] == "on" || a[0] == "off");
    // Every other command must have no arguments.
    return a.empty();
}

} // namespace

bool IsMotionCommand(const std::string& command)
{
    static const std::set<std::string> kCommands = {"move", "jog",   "origin",      "stop",
                                                    "estop", "servo", "alarm-reset", "clear-pos"};
    return kCommands.count(command) != 0;
}

int RunMotion(CCliSession& session, const std::string& command, const Args& args)
{
    if (!ArgsFit(command, args))
        return UsageError(kMotionUsage);
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    CBoardInterface& drive = session.Drive();
    const bool wait = session.Options().wait;
    if (command == "move")
        return Move(session, args, wait);
    if (command == "jog") {
        if (!drive.MoveVelocity(*Speed(args[1]), *Direction(args[0])))
            return session.Failed("jog");
        // The jog runs while the command sleeps for the given whole seconds. Zero stops it right
        // after it starts.
        std::this_thread::sleep_for(std::chrono::seconds(*ParseNumber(args[2])));
        return drive.MoveStop(wait) ? kExitOk : session.Failed("jog (stop)");
    }
    if (command == "origin")
        return drive.MoveOriginSingleAxis(wait) ? kExitOk : session.Failed("origin");
    if (command == "stop")
        return drive.MoveStop(wait) ? kExitOk : session.Failed("stop");
    if (command == "estop")
        return drive.EmergencyStop(wait) ? kExitOk : session.Failed("estop");
    if (command == "servo")
        return Servo(session, args[0] == "on");
    if (command == "alarm-reset")
        return AlarmReset(session);
    // clear-pos is the one command of the set left at this point.
    return drive.ClearPosition() ? kExitOk : session.Failed("clear-pos");
}

} // namespace tavo::cli

// The native part of the `tavo` package: lines, drives and the simulator over
// the suite's core. The package wraps these in its documented classes.
#include "python/src/Failures.h"
#include "python/src/Line.h"
#include "python/src/Simulator.h"

#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/LineBackup.h"
#include "master/LineCheck.h"
#include "master/ScopeRecording.h"
#include "models/BoardInterface.h"
#include "models/BoardServoKind.h"
#include "models/BoardStepKind.h"
#include "models/ModelFileHeader.h"
#include "models/ParamCompare.h"
#include "models/ScopeCsv.h"
#include "models/ScopeFlagNames.h"
#include "platform/NetLine.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialLine.h"
#include "platform/SuiteFolders.h"
#include "protocol/DriveNumbers.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <limits>
#include <thread>

namespace py = pybind11;

namespace tavo::python {

namespace {

// The only main-window link, installed at module import by SetMainWindowLink. Every failed command
// of the core ends up in its AskCommandError, which stores the failure for the calling thread and
// never asks for a retry.
CScriptLink g_link;

using Release = py::gil_scoped_release;

// Checks for Ctrl-C between the steps of a long wait; with the GIL held.
void CheckSignals()
{
    // A nonzero result means Python has already set an error, usually KeyboardInterrupt;
    // error_already_set lets pybind11 raise that error to the script.
    if (PyErr_CheckSignals() != 0)
        throw py::error_already_set();
}

// Accepts an int from 1 to 255, or a string. A string of at most three digits is a COM number ("7"
// gives 7, while "300" is rejected by the range check). A string containing "://" is a network
// line, and any other string is looked up as a line name.
std::uint8_t PortNumberOf(const py::object& port)
{
    if (py::isinstance<py::int_>(port)) {
        const long long n = port.cast<long long>();
        if (n < 1 || n > 255)
            throw XBadArgument("a COM number is 1 to 255, not " + std::to_string(n));
        return static_cast<std::uint8_t>(n);
    }
    if (!py::isinstance<py::str>(port))
        throw XBadArgument("port is a COM number or a line name such as 'COM3' or 'tcp://host:port'");
    const std::string text = port.cast<std::string>();
    std::optional<unsigned> n;
    if (!text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos)
        n = static_cast<unsigned>(std::stoul(text));
    else
        n = text.find("://") != std::string::npos ? NetworkPortNumber(text) : PortNumberOfLine(text);
    if (!n || *n < 1 || *n > 255)
        throw XBadArgument("'" + text +
                           "' names no line: give a COM number, 'COM3', 'tcp://host:port' or "
                           "'rfc2217://host:port'");
    return static_cast<std::uint8_t>(*n);
}

// Checks every argument before it touches the core: the port, each expected slave (0 to kMaxDrives
// - 1) and the baud rate. Only then is the GIL released, for loading the tables and for the scan.
std::shared_ptr<CLine> Connect(const py::object& port, std::uint32_t baud,
                               const std::optional<std::vector<int>>& expect)
{
    const std::uint8_t portNo = PortNumberOf(port);
    std::vector<std::uint8_t> expected;
    for (int slave : expect.value_or(std::vector<int>{})) {
        if (slave < 0 || slave >= CCommPort::kMaxDrives)
            throw XBadArgument("a slave number is 0 to 15, not " + std::to_string(slave));
        expected.push_back(static_cast<std::uint8_t>(slave));
    }
    if (!CSerialLine::IsSupportedBaud(baud))
        throw XBadArgument("the baud rate " + std::to_string(baud) + " is not supported (9600, 115200, ...)");
    // If Open throws, this line is destroyed on unwinding. Its Close finds m_port null and leaves
    // the port alone.
    auto line = std::make_shared<CLine>(portNo, baud);
    {
        Release release;
        // The definition tables are loaded once per process, and the result is kept: a failed load
        // makes every later connect fail until the process restarts. The static's initialization
        // is done by one thread only, even though the GIL is released here.
        static const bool loaded = CCommMaster::GetInstance().LoadDefinitionTables();
        if (!loaded)
            throw XFileFailure("a default-parameter file is missing in " + DataFolder());
        line->Open(expected);
    }
    return line;
}

// The drive at one slave of a line; it is looked up anew for every call, so
// that a drive gone since raises NoDrive instead of touching a lost object.
struct XDriveRef {
    // Holding the shared_ptr keeps the Line, and its lock, alive for as long as any Drive refers
    // to it.
    std::shared_ptr<CLine> line;
    std::uint8_t slave = 0;

    // The GIL is released for the whole call, so fn must touch no Python object. The callers copy
    // their results into C++ values and build the Python objects after Do returns.
    template <class Fn>
    auto Do(Fn&& fn) const
    {
        Release release;
        return line->WithDrive(slave, std::forward<Fn>(fn));
    }
};

// Takes a long long so that a negative or oversized Python int is checked before it is narrowed;
// the valid range is 0 to GetParameterCount() - 1.
std::uint32_t ParamNumber(const CBoardInterface& drive, long long n)
{
    if (n < 0 || n >= drive.GetParameterCount())
        throw XBadArgument("no parameter " + std::to_string(n) + " on this drive (0 to " +
                           std::to_string(drive.GetParameterCount() - 1) + ")");
    return static_cast<std::uint32_t>(n);
}

// Rejects values that would wrap when narrowed; for example, 2147483648 raises an error instead of
// becoming -2147483648.
std::int32_t Int32(long long v, const char* what)
{
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw XBadArgument(std::string(what) + " " + std::to_string(v) + " is not a 32-bit number");
    return static_cast<std::int32_t>(v);
}

// Zero is rejected, and so is anything above the 32-bit unsigned range.
std::uint32_t Speed(long long v)
{
    if (v <= 0 || v > std::numeric_limits<std::uint32_t>::max())
        throw XBadArgument("a speed is above 0, not " + std::to_string(v));
    return static_cast<std::uint32_t>(v);
}

std::uint32_t Mask(long long v, const char* what)
{
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
        throw XBadArgument(std::string(what) + " " + std::to_string(v) + " is not a 32-bit mask");
    return static_cast<std::uint32_t>(v);
}

// Maps the script's +1 to 1 and -1 to 0, the form MoveVelocity takes for its direction.
int Direction(int direction)
{
    if (direction != 1 && direction != -1)
        throw XBadArgument("the direction is +1 or -1, not " + std::to_string(direction));
    return direction > 0 ? 1 : 0;
}

// Returns (model code, model name, firmware, info text, kind, parameter count, position table
// count). The firmware is "major.minor", so 2 and 5 give "2.5". The kind is "step" or "relaxis",
// and "servo" for any other kind.
py::tuple Identity(const XDriveRef& d)
{
    auto [code, name, major, minor, info, kind, params, items] = d.Do([](CBoardInterface& b, CCommPort&) {
        const XFirmwareVersion& fw = b.GetFirmwareVersion();
        const char* kind = b.GetKind() == DriveKind::Step      ? "step"
                           : b.GetKind() == DriveKind::Relaxis ? "relaxis"
                                                               : "servo";
        return std::tuple(b.GetModelCode(), std::string(b.GetModelName()), fw.major, fw.minor,
                          std::string(b.GetInfoText() ? b.GetInfoText() : ""), std::string(kind),
                          static_cast<unsigned>(b.GetParameterCount()), static_cast<unsigned>(b.GetPosTableCount()));
    });
    return py::make_tuple(code, name, std::to_string(major) + "." + std::to_string(minor), info, kind, params, items);
}

// Reads the parameter from the drive first, so the value returned is the drive's current one
// rather than an earlier cached value.
std::int32_t GetParam(const XDriveRef& d, long long n)
{
    return d.Do([&](CBoardInterface& b, CCommPort& port) {
        const std::uint32_t p = ParamNumber(b, n);
        if (!b.ReadParameter(p))
            ThrowFailure(port, "get_param(" + std::to_string(p) + ")");
        return b.GetParameter(p);
    });
}

// The value is checked against the parameter's range before anything is sent. When the parameter
// has no definition, the message shows the range as 0 to 0.
void SetParam(const XDriveRef& d, long long n, long long value)
{
    d.Do([&](CBoardInterface& b, CCommPort& port) {
        const std::uint32_t p = ParamNumber(b, n);
        const std::int32_t v = Int32(value, "the value");
        if (!b.IsParameterValueValid(p, v)) {
            const CParamItemInfo* info = b.GetParamItemInfo(p);
            throw XBadArgument(std::to_string(v) + " is out of the range of parameter " + std::to_string(p) + " (" +
                               std::to_string(info ? info->GetMin() : 0) + " to " +
                               std::to_string(info ? info->GetMax() : 0) + ")");
        }
        // SetParameter runs only if the read succeeded; a failure of either one is reported under
        // set_param's name.
        if (!b.ReadParameter(p) || !b.SetParameter(p, v))
            ThrowFailure(port, "set_param(" + std::to_string(p) + ")");
    });
}

// Uses only the drive's parameter definitions and sends nothing on the line. It returns (number,
// name, unit, min, max, default).
py::tuple ParamInfo(const XDriveRef& d, long long n)
{
    auto [p, name, unit, min, max, def] = d.Do([&](CBoardInterface& b, CCommPort&) {
        const std::uint32_t p = ParamNumber(b, n);
        const CParamItemInfo* info = b.GetParamItemInfo(p);
        if (!info)
            throw XBadArgument("parameter " + std::to_string(p) + " has no definition");
        return std::tuple(p, info->GetName(), info->GetUnit(), info->GetMin(), info->GetMax(), info->GetDefault());
    });
    return py::make_tuple(p, name, unit, min, max, def);
}

std::vector<std::int32_t> AllParams(const XDriveRef& d)
{
    return d.Do([](CBoardInterface& b, CCommPort& port) {
        std::vector<std::int32_t> values;
        if (!ReadParameterValues(b, values))
            ThrowFailure(port, "params");
        return values;
    });
}

// For core calls that return only success or failure. The name given here is what the CommandError
// reports when the core kept no failure of its own.
template <class Call>
void Simple(const XDriveRef& d, const std::string& what, Call&& call)
{
    d.Do([&](CBoardInterface& b, CCommPort& port) {
        if (!call(b))
            ThrowFailure(port, what);
    });
}

// Reads every parameter from the drive before writing the file. A failed read raises CommandError
// or LineLost, and a failed write raises FileError with SaveDriveFile's message.
void SaveFile(const XDriveRef& d, const std::string& path)
{
    d.Do([&](CBoardInterface& b, CCommPort& port) {
        if (!b.LoadAllParameters())
            ThrowFailure(port, "save_file");
        std::string error;
        if (!SaveDriveFile(
                path, b.GetModelName(), [&](CProfile& p) { b.WriteParametersTo(p); }, &error))
            throw XFileFailure(path + ": " + error);
    });
}

// A load that failed: the file's problem when nothing was sent for it, else
// the command that failed.
[[noreturn]] void LoadFailed(CBoardInterface& b, CCommPort& port, const std::string& what, const std::string& path)
{
    // ForgetFailure ran when Do began, so no stored failure on an open port means no command
    // failed. The fault then lies in the file, and FileError is raised with the drive's file
    // problem.
    if (!LastFailure() && port.IsOpen())
        throw XFileFailure(path + ": " + (b.GetFileProblem().empty() ? "not loaded" : b.GetFileProblem()));
    ThrowFailure(port, what + "(" + path + ")" + (b.GetFileProblem().empty() ? "" : ": " + b.GetFileProblem()));
}

// Returns the drive's file warning, which can be empty, after a successful load.
std::string LoadFile(const XDriveRef& d, const std::string& path)
{
    return d.Do([&](CBoardInterface& b, CCommPort& port) {
        if (!b.LoadParametersFromFile(path, nullptr))
            LoadFailed(b, port, "load_file", path);
        return b.GetFileWarning();
    });
}

using DiffRows = std::vector<std::tuple<std::uint32_t, std::string, std::int32_t, std::int32_t, std::int32_t>>;

// Turns each difference from CompareParameters into (number, name, drive value, other value,
// default). The name is empty when the parameter has no definition.
DiffRows Rows(const CBoardInterface& b, const std::vector<std::int32_t>& other)
{
    DiffRows rows;
    for (const XParamDiff& r : CompareParameters(b, other)) {
        const CParamItemInfo* info = b.GetParamItemInfo(r.param);
        rows.emplace_back(r.param, info ? info->GetName() : std::string(), r.mine, r.other, r.def);
    }
    return rows;
}

// The other argument is checked in this order: a Drive, then the exact string "defaults", then any
// path-like object or other string. A file named "defaults" therefore has to be passed as a path
// object. Only Python objects are inspected here, before Do releases the GIL.
DiffRows Diff(const XDriveRef& d, const py::object& other)
{
    std::optional<XDriveRef> peer;
    std::string path;
    bool defaults = false;
    if (py::isinstance<XDriveRef>(other))
        peer = other.cast<XDriveRef>();
    else if (py::isinstance<py::str>(other) && other.cast<std::string>() == "defaults")
        defaults = true;
    else if (py::hasattr(other, "__fspath__") || py::isinstance<py::str>(other))
        path = py::module_::import("os").attr("fspath")(other).cast<std::string>();
    else
        throw XBadArgument("diff takes another drive, a parameter file's path or \"defaults\"");
    // The peer must be a Drive of this same Line object, because both drives are read under the
    // one lock that Do takes.
    if (peer && peer->line != d.line)
        throw XBadArgument("diff compares drives of one line");
    return d.Do([&](CBoardInterface& b, CCommPort& port) {
        std::vector<std::int32_t> other;
        if (defaults) {
            other = DefaultParameterValues(b);
        } else if (peer) {
            // The peer is looked up again under the lock, so a peer that has disappeared raises
            // NoDrive instead of touching a lost object.
            CBoardInterface* p = port.GetDrive(peer->slave);
            if (!p)
                throw XNoDrive("no drive on slave " + std::to_string(peer->slave));
            // Only drives with the same model code are compared, because the comparison matches
            // parameters by their numbers.
            if (p->GetModelCode() != b.GetModelCode())
                throw XBadArgument("slave " + std::to_string(peer->slave) + " is a " + p->GetModelName() + ", not a " +
                                   b.GetModelName());
            if (!ReadParameterValues(*p, other))
                ThrowFailure(port, "diff");
        } else if (!b.ReadParameterFile(path, other)) {
            throw XFileFailure(path + ": " + b.GetFileProblem());
        }
        std::vector<std::int32_t> mine;
        if (!ReadParameterValues(b, mine))
            ThrowFailure(port, "diff");
        return Rows(b, other);
    });
}

// RequestFullStatus returns a code and opens no error box, so ThrowCode is used instead of
// ThrowFailure. The flags are the names of the set axis status bits that have a non-empty name,
// lowest bit first.
py::tuple Status(const XDriveRef& d)
{
    auto [axis, cmd, act, vel, err, in, out, flags] = d.Do([](CBoardInterface& b, CCommPort& port) {
        if (const std::uint8_t code = b.RequestFullStatus(); code != 0)
            ThrowCode(port, "DoCmdGetFullStatus", code);
        const std::uint32_t axis = b.GetAxisStatus();
        std::vector<std::string> flags;
        for (unsigned bit = 0; bit < 32; ++bit)
            if (axis & (1u << bit))
                if (const char* name = b.GetAxisStatusBitName(bit); name && *name)
                    flags.emplace_back(name);
        return std::tuple(axis, b.GetCommandPos(), b.GetActualPos(), b.GetActualVel(), b.GetPosError(),
                          b.GetInputWord(), b.GetOutputWord(), flags);
    });
    return py::make_tuple(axis, cmd, act, vel, err, in, out, flags);
}

// Waits until the drive shows no motion (and no origin search): bounded by
// `timeout` seconds.
void WaitIdle(const XDriveRef& d, double timeout)
{
    // Written as a negation so that NaN is rejected as well.
    if (!(timeout > 0))
        throw XBadArgument("the time-out is a number of seconds above 0");
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    // Each poll takes the line lock and the GIL release only for its own status read. The busy
    // test comes before the deadline test, so a drive that is idle when the deadline arrives still
    // returns normally.
    for (;;) {
        const bool busy = d.Do([](CBoardInterface& b, CCommPort& port) {
            if (const std::uint8_t code = b.RequestFullStatus(); code != 0)
                ThrowCode(port, "DoCmdGetFullStatus", code);
            return (b.GetAxisStatus() & (kAxisMotioning | kAxisOrgReturning)) != 0;
        });
        if (!busy)
            return;
        if (Clock::now() >= deadline)
            throw XWaitTimeout("the drive on slave " + std::to_string(d.slave) + " was still moving after " +
                               std::to_string(timeout) + " s");
        // The Release inside Do has ended by this point, so the GIL is held as CheckSignals
        // requires. A Ctrl-C therefore stops the wait within one 10 ms step.
        CheckSignals();
        // A status read costs the line a few milliseconds; leave room for others.
        Release release;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Servo(const XDriveRef& d, bool on)
{
    d.Do([&](CBoardInterface& b, CCommPort& port) {
        // Only servo-kind drives can switch the servo; any other kind raises ValueError before
        // anything is sent.
        auto* servo = dynamic_cast<CBoardServoKind*>(&b);
        if (!servo)
            throw XBadArgument(std::string("a ") + b.GetModelName() + " has no servo to switch");
        if (!servo->ServoEnable(on))
            ThrowFailure(port, on ? "servo(True)" : "servo(False)");
    });
}

void AlarmReset(const XDriveRef& d)
{
    d.Do([&](CBoardInterface& b, CCommPort& port) {
        // Servo-kind drives use a single reset command. Step-kind drives get the reset signal set
        // and then cleared, and the second call is skipped if the first fails.
        if (auto* servo = dynamic_cast<CBoardServoKind*>(&b)) {
            if (!servo->ServoAlarmReset())
                ThrowFailure(port, "alarm_reset");
            return;
        }
        auto* step = dynamic_cast<CBoardStepKind*>(&b);
        // A drive of neither kind sends nothing. No failure is stored, so the error raised is
        // CommandError("alarm_reset", 0, "", "the command failed").
        if (!step || !step->StepAlarmReset(true) || !step->StepAlarmReset(false))
            ThrowFailure(port, "alarm_reset");
    });
}

// I/O.
using IoPins = std::vector<std::tuple<std::string, unsigned, unsigned, std::string, unsigned>>;

// Returns one row per pin, inputs first and then outputs: (direction, pin, logic number, logic
// name, level). A logic number of 0 means the pin is unassigned and has an empty name; otherwise
// the name is looked up at logic - 1, so logic 3 takes name 2.
IoPins IoMap(const XDriveRef& d)
{
    return d.Do([](CBoardInterface& b, CCommPort& port) {
        if (!b.LoadIOAssignMap())
            ThrowFailure(port, "io.map");
        IoPins pins;
        const CIOInfo& io = b.GetIOInfo();
        for (bool outputs : {false, true}) {
            const unsigned count = outputs ? io.GetOutputPinCount() : io.GetInputPinCount();
            for (unsigned pin = 0; pin < count; ++pin) {
                const IOLogicEntry* e = outputs ? io.GetOutputRecordOfPin(pin) : io.GetInputRecordOfPin(pin);
                const unsigned logic = e ? e->logicNo : 0;
                const char* name =
                    logic ? (outputs ? io.GetOutputName(logic - 1) : io.GetInputName(logic - 1)) : nullptr;
                pins.emplace_back(outputs ? "out" : "in", pin, logic, name ? name : "", e ? e->level : 0);
            }
        }
        return pins;
    });
}

std::uint32_t IoWord(const XDriveRef& d, bool outputs)
{
    return d.Do([&](CBoardInterface& b, CCommPort& port) {
        std::uint32_t word = 0;
        if (!(outputs ? b.GetIOOutput(word) : b.GetIOInput(word)))
            ThrowFailure(port, outputs ? "io.outputs" : "io.inputs");
        return word;
    });
}

// The masks are checked with the GIL held, before Simple releases it.
void IoSet(const XDriveRef& d, bool outputs, long long onMask, long long offMask)
{
    const std::uint32_t on = Mask(onMask, "the on mask");
    const std::uint32_t off = Mask(offMask, "the off mask");
    Simple(d, outputs ? "io.set_outputs" : "io.set_inputs",
           [&](CBoardInterface& b) { return outputs ? b.SetIOOutput(on, off) : b.SetIOInput(on, off); });
}

// Position table records as dictionaries of named fields.
#define TAVO_PT_FIELDS(X)                                                                                              \
    X("position", position)                                                                                            \
    X("low_speed", lowSpeed)                                                                                           \
    X("high_speed", highSpeed)                                                                                         \
    X("accel_time", accelTime)                                                                                         \
    X("decel_time", decelTime)                                                                                         \
    X("command", command)                                                                                              \
    X("wait_time", waitTime)                                                                                           \
    X("continuous", continuous)                                                                                        \
    X("jump_target", jumpTarget)                                                                                       \
    X("jpt0", jpt0)                                                                                                    \
    X("jpt1", jpt1)                                                                                                    \
    X("jpt2", jpt2)                                                                                                    \
    X("loop_count", loopCount)                                                                                         \
    X("loop_jump_target", loopJumpTarget)                                                                              \
    X("pt_set", ptSet)                                                                                                 \
    X("loop_clear_item", loopClearItem)                                                                                \
    X("check_inpos", checkInpos)                                                                                       \
    X("trigger_pos", triggerPos)                                                                                       \
    X("trigger_time", triggerTime)                                                                                     \
    X("push_ratio", pushRatio)                                                                                         \
    X("push_speed", pushSpeed)                                                                                         \
    X("push_position", pushPosition)                                                                                   \
    X("push_mode", pushMode)

// The X macro expands to one assignment for each field in TAVO_PT_FIELDS. The derived "empty"
// entry is added as well, so a dict from pt_read has one key more than ItemOf requires.
py::dict ItemDict(const PosTableItem& item)
{
    py::dict d;
#define X(name, member) d[name] = item.member;
    TAVO_PT_FIELDS(X)
#undef X
    d["empty"] = item.IsEmpty();
    return d;
}

// Every field must be present and be a Python int; since bool is a subclass of int, True and False
// are taken as 1 and 0. The allowed range comes from the member's own type T, so a value that
// would not fit is rejected rather than wrapped.
template <class T>
void Assign(T& field, const py::dict& d, const char* name)
{
    if (!d.contains(name))
        throw XBadArgument(std::string("a position table item needs the field ") + name);
    const py::object v = d[name];
    if (!py::isinstance<py::int_>(v))
        throw XBadArgument(std::string("the field ") + name + " takes a whole number");
    const long long n = v.cast<long long>();
    if (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
        n > static_cast<long long>(std::numeric_limits<T>::max()))
        throw XBadArgument(std::string("the field ") + name + " does not take " + std::to_string(n));
    field = static_cast<T>(n);
}

// Unknown keys are rejected before any field is assigned. "empty" is accepted as a key but
// ignored, so a dict from pt_read can be written back unchanged.
PosTableItem ItemOf(const py::dict& d)
{
    static const std::vector<std::string> known = {
#define X(name, member) name,
        TAVO_PT_FIELDS(X)
#undef X
            "empty"};
    for (auto [key, value] : d) {
        const std::string k = py::str(key);
        if (std::find(known.begin(), known.end(), k) == known.end())
            throw XBadArgument("a position table item has no field '" + k + "'");
    }
    PosTableItem item;
#define X(name, member) Assign(item.member, d, name);
    TAVO_PT_FIELDS(X)
#undef X
    return item;
}

// The valid items are 0 to GetPosTableCount() - 1.
std::uint32_t ItemNumber(const CBoardInterface& b, long long item)
{
    if (item < 0 || item >= b.GetPosTableCount())
        throw XBadArgument("this drive has items 0 to " + std::to_string(b.GetPosTableCount() - 1) + ", not " +
                           std::to_string(item));
    return static_cast<std::uint32_t>(item);
}

// The item is read from the drive and copied out under the lock; the dict is built only after the
// GIL is back.
py::dict PtRead(const XDriveRef& d, long long n)
{
    PosTableItem item = d.Do([&](CBoardInterface& b, CCommPort& port) {
        const std::uint32_t i = ItemNumber(b, n);
        if (!b.ReadPosTableItem(i))
            ThrowFailure(port, "pos_table[" + std::to_string(i) + "]");
        return *b.GetPosTableItem(i);
    });
    return ItemDict(item);
}

// The whole table is read with one LoadPosTable and then copied out item by item, starting at 0.
py::list PtReadAll(const XDriveRef& d)
{
    std::vector<PosTableItem> items = d.Do([&](CBoardInterface& b, CCommPort& port) {
        if (!b.LoadPosTable())
            ThrowFailure(port, "pos_table.read_all");
        std::vector<PosTableItem> all;
        for (std::uint32_t i = 0; i < b.GetPosTableCount(); ++i)
            all.push_back(*b.GetPosTableItem(i));
        return all;
    });
    py::list out;
    for (const PosTableItem& item : items)
        out.append(ItemDict(item));
    return out;
}

void PtWrite(const XDriveRef& d, long long n, const py::dict& fields, bool erase)
{
    // The dict is converted while the GIL is still held; with erase set, the fields are ignored
    // and the erased item is written instead.
    const PosTableItem item = erase ? PosTableItem::Erased() : ItemOf(fields);
    d.Do([&](CBoardInterface& b, CCommPort& port) {
        const std::uint32_t i = ItemNumber(b, n);
        if (!b.PosTableWriteItem(i, item, false))
            ThrowFailure(port, "pos_table[" + std::to_string(i) + "] = ...");
    });
}

void PtRun(const XDriveRef& d, long long n)
{
    d.Do([&](CBoardInterface& b, CCommPort& port) {
        const std::uint32_t i = ItemNumber(b, n);
        if (!b.PosTableRunItem(i))
            ThrowFailure(port, "pos_table.run(" + std::to_string(i) + ")");
    });
}

// A capture of the scope's columns; the time column in seconds from the
// first sample.
py::list Record(const XDriveRef& d, double seconds, const std::optional<std::string>& flag, bool rising, double timeout)
{
    // Written as negations so that NaN is rejected for both values.
    if (!(seconds >= 0.1 && seconds <= 3600))
        throw XBadArgument("record takes 0.1 to 3600 seconds");
    if (!(timeout >= 0.1 && timeout <= 86400))
        throw XBadArgument("the trigger's time-out is 0.1 to 86400 seconds");
    std::vector<XScopeFlagColumn> flags;
    XRecording capture;
    {
        Release release;
        std::optional<XScopeTriggerRule> rule;
        std::string flagName;
        // The first locked call only picks the flag columns and builds the trigger rule; it
        // returns the slave number, not the drive object. The recording is then run by slave
        // number in a second locked call. The GIL stays released across both calls.
        const std::uint8_t slave = d.line->WithDrive(d.slave, [&](CBoardInterface& b, CCommPort&) {
            flags = ScopeFlagColumns(b.GetKind());
            if (flag) {
                const std::vector<unsigned> bits = MatchScopeFlags(b.GetKind(), *flag);
                // Exactly one flag must match the name. No match names the drive's model, and
                // several matches list them, for example "'x' names several flags: A, B".
                if (bits.size() != 1) {
                    std::string names;
                    for (unsigned bit : bits)
                        names += (names.empty() ? "" : ", ") + flags[bit].name;
                    throw XBadArgument(bits.empty()
                                           ? std::string("a ") + b.GetModelName() + " has no flag '" + *flag + "'"
                                           : "'" + *flag + "' names several flags: " + names);
                }
                rule.emplace();
                rule->source = XScopeTriggerRule::Source::Flag;
                rule->flagBit = bits.front();
                rule->rising = rising;
                flagName = flags[bits.front()].name;
            }
            return b.GetSlaveNo();
        });
        XRecordPlan plan;
        plan.seconds = seconds;
        plan.trigger = rule;
        plan.timeoutSeconds = timeout;
        plan.flagName = flagName;
        capture = d.line->WithPort([&](CCommPort& port) { return RecordScope(port, slave, plan); });
        // A failed capture is sorted as follows: a closed line raises LineLost. With a trigger
        // set, a failure text starting with "no " raises WaitTimeout. Anything else raises
        // CommandError with code 0.
        if (!capture.failure.empty()) {
            // The port has to be reached through WithPort, so if the line was closed in the
            // meantime this raises ValueError instead.
            const bool lost = d.line->WithPort([](CCommPort& port) { return !port.IsOpen(); });
            if (lost)
                throw XLineLost("record: " + capture.failure + ": the line was lost");
            if (rule && capture.failure.rfind("no ", 0) == 0)
                throw XWaitTimeout("record: " + capture.failure);
            throw XCommandFailure{"record", 0, "", capture.failure};
        }
    }
    const std::vector<XScopeSample>& s = capture.samples;
    py::list columns;
    py::list time;
    // Times count from the first sample, so timeNs values of 5000000000 and 5002000000 become 0.0
    // and 0.002 seconds.
    const std::int64_t t0 = s.empty() ? 0 : s.front().timeNs;
    for (const XScopeSample& x : s)
        time.append(static_cast<double>(x.timeNs - t0) / 1e9);
    columns.append(py::make_tuple("time_s", time));
    // After the time column come the four position and velocity traces, then one 0/1 column for
    // each flag bit of this drive kind, all built from the same samples in the same order.
    for (ScopeTrace t : {ScopeTrace::CommandPos, ScopeTrace::ActualPos, ScopeTrace::ActualVel, ScopeTrace::PosError}) {
        py::list values;
        for (const XScopeSample& x : s)
            values.append(ScopeTraceValue(x, t));
        columns.append(py::make_tuple(ScopeTraceColumn(t), values));
    }
    for (const XScopeFlagColumn& f : flags) {
        py::list values;
        for (const XScopeSample& x : s)
            values.append(static_cast<int>((x.axisStatus >> f.bit) & 1u));
        columns.append(py::make_tuple(ScopeCsvFlagColumn(f.name), values));
    }
    return py::make_tuple(columns, capture.dropped);
}

// Whole-line operations.
using BackupRows = std::vector<std::tuple<unsigned, std::string, std::string>>;

// The GIL stays released for the whole backup. The drives that must be present are the given list,
// or else the slaves recorded in an earlier backup in dir; if neither exists, none are checked. A
// slave that is still missing after one more scan stops the backup before anything is written.
BackupRows Backup(CLine& line, const std::string& dir, const std::optional<std::vector<unsigned>>& drives)
{
    Release release;
    return line.WithPort([&](CCommPort& port) {
        std::optional<std::vector<std::uint8_t>> expected;
        if (drives) {
            expected.emplace();
            for (unsigned s : *drives) {
                if (s >= CCommPort::kMaxDrives)
                    throw XBadArgument("a slave number is 0 to 15, not " + std::to_string(s));
                expected->push_back(static_cast<std::uint8_t>(s));
            }
        } else if (std::vector<std::uint8_t> previous; ReadBackupSlaves(dir, previous)) {
            expected = previous;
        }
        // A drive whose answers to the scan were lost is asked once more.
        if (expected)
            for (std::uint8_t s : *expected)
                if (!port.GetDrive(s))
                    CCommMaster::GetInstance().ScanAgain(port, s);
        if (expected) {
            std::string missing;
            for (std::uint8_t s : *expected)
                if (!port.GetDrive(s))
                    missing += (missing.empty() ? "" : ",") + std::to_string(s);
            if (!missing.empty())
                throw XNoDrive("backup: slave " + missing + " did not answer the scan, twice: nothing was saved");
        }
        std::string problem;
        std::vector<XBackupDrive> saved;
        // When BackupLine fails, a closed port raises LineLost and anything else raises
        // CommandError with code 0, carrying BackupLine's own problem text.
        if (!BackupLine(port, dir, nullptr, problem, &saved)) {
            if (!port.IsOpen())
                throw XLineLost("backup: " + problem);
            throw XCommandFailure{"backup", 0, "", problem};
        }
        BackupRows rows;
        for (const XBackupDrive& b : saved)
            rows.emplace_back(b.slave, b.model, b.firmware);
        return rows;
    });
}

// Returns "" for a value that none of the cases names.
const char* VerdictName(RestoreVerdict v)
{
    switch (v) {
    case RestoreVerdict::Ready:
        return "ready";
    case RestoreVerdict::NoDrive:
        return "no drive";
    case RestoreVerdict::ModelMismatch:
        return "model mismatch";
    case RestoreVerdict::DamagedFile:
        return "damaged file";
    }
    return "";
}

// (rows of slave, model, verdict, problem, failures, saved to ROM), progress lines, warning
py::tuple Restore(CLine& line, const std::string& dir, bool rom)
{
    using Row = std::tuple<unsigned, std::string, std::string, std::string, std::vector<std::string>, bool>;
    std::vector<Row> rows;
    std::vector<std::string> progress;
    std::string warning;
    {
        Release release;
        std::vector<XBackupDrive> drives;
        std::string problem;
        // The index and every file are read before anything is sent.
        if (!ReadLineBackup(dir, drives, problem, &warning))
            throw XFileFailure(dir + ": " + problem);
        // Slaves named in the backup but not found are scanned once more before the restore is
        // planned, so that a drive whose scan answer was lost is not reported as missing.
        line.WithPort([&](CCommPort& port) {
            for (const XBackupDrive& d : drives)
                if (!port.GetDrive(d.slave))
                    CCommMaster::GetInstance().ScanAgain(port, d.slave);
            PlanLineRestore(port, drives);
            const std::vector<XRestoreOutcome> outcomes = RunLineRestore(port, drives, rom, nullptr);
            bool failed = false;
            // There is one row per drive in the backup, taken in the backup's order; a drive with
            // no outcome keeps an empty failure list and False for the ROM save. A verdict other
            // than Ready, or a report that is not Ok, marks the restore as failed. The progress
            // lines are produced only in that case.
            for (const XBackupDrive& d : drives) {
                Row row{d.slave, d.model, VerdictName(d.verdict), d.problem, {}, false};
                failed = failed || d.verdict != RestoreVerdict::Ready;
                for (const XRestoreOutcome& o : outcomes)
                    if (o.slave == d.slave) {
                        std::get<4>(row) = o.report.failures;
                        if (o.report.cancelled)
                            std::get<4>(row).push_back("cancelled");
                        std::get<5>(row) = o.savedToRom;
                        failed = failed || !o.report.Ok();
                    }
                rows.push_back(std::move(row));
            }
            if (failed)
                progress = DescribeRestoreProgress(drives, outcomes);
            // If the line was lost, LineLost is raised with the first progress line, if there is
            // one, and the rows gathered here are not returned.
            if (!port.IsOpen())
                throw XLineLost("restore: the line was lost; " + (progress.empty() ? std::string() : progress.front()));
        });
    }
    return py::make_tuple(rows, progress, warning);
}

// Reads the backup, scans again for any slave it names that was not found, and compares the drives
// with it. It returns (differences, notes, failures, the backup's warning, the differences as CSV
// text).
py::tuple LineCheck(CLine& line, const std::string& dir, bool rom)
{
    using Diff = std::tuple<unsigned, std::string, std::string, std::string, std::string>;
    std::vector<Diff> diffs;
    XLineCheck check;
    std::string warning;
    {
        Release release;
        std::vector<XBackupDrive> backup;
        std::string problem;
        if (!ReadLineBackup(dir, backup, problem, &warning))
            throw XFileFailure(dir + ": " + problem);
        check = line.WithPort([&](CCommPort& port) {
            for (const XBackupDrive& d : backup)
                if (!port.GetDrive(d.slave))
                    CCommMaster::GetInstance().ScanAgain(port, d.slave);
            XLineCheck c = CheckLineAgainstBackup(port, backup, rom, nullptr);
            if (!port.IsOpen())
                throw XLineLost("line_check: the line was lost");
            return c;
        });
    }
    for (const XLineDifference& d : check.differences)
        diffs.emplace_back(d.slave, d.what, d.onDrive, d.inBackup, d.name);
    return py::make_tuple(diffs, check.notes, check.failures, warning, FormatLineCheckCsv(check.differences));
}

void RegisterExceptions()
{
    // Each exception of the module becomes the class of the same name in tavo._errors, with its
    // fields as arguments; XBadArgument becomes ValueError. An exception that none of the handlers
    // catches leaves the translator, and pybind11 passes it on to its other translators.
    py::register_exception_translator([](std::exception_ptr p) {
        if (!p)
            return;
        const py::module_ errors = py::module_::import("tavo._errors");
        auto raise = [&](const char* name, py::tuple args) { PyErr_SetObject(errors.attr(name).ptr(), args.ptr()); };
        try {
            std::rethrow_exception(p);
        } catch (const XCommandFailure& f) {
            raise("CommandError", py::make_tuple(f.command, f.code, f.codeName, f.text));
        } catch (const XLineLost& e) {
            raise("LineLost", py::make_tuple(e.what()));
        } catch (const XNoConverter& e) {
            raise("NoConverter", py::make_tuple(e.what()));
        } catch (const XNoDrive& e) {
            raise("NoDrive", py::make_tuple(e.what()));
        } catch (const XFileFailure& e) {
            raise("FileError", py::make_tuple(e.what()));
        } catch (const XWaitTimeout& e) {
            raise("WaitTimeout", py::make_tuple(e.what()));
        } catch (const XBadArgument& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });
}

} // namespace

} // namespace tavo::python

PYBIND11_MODULE(_tavo, m)
{
    using namespace tavo;
    using namespace tavo::python;
    m.doc() = "Native part of the tavo package; use the package, not this module.";
    // The link is installed before anything else, so every failure the core reports from here on
    // is stored per thread and never offered for a retry.
    SetMainWindowLink(&g_link);
    RegisterExceptions();

    m.def("set_program_folder", &SetProgramFolder, "Where the suite's programs and data files are.");
    m.def("connect", &Connect, py::arg("port"), py::arg("baud") = 115200, py::arg("expect") = std::nullopt);

    // Lines are held by shared_ptr so that each Drive can share ownership of its Line.
    py::class_<CLine, std::shared_ptr<CLine>>(m, "Line")
        .def("close",
             [](CLine& l) {
                 // The GIL is released because Close waits for the lock alone, which threads
                 // running commands may be holding shared.
                 Release r;
                 l.Close();
             })
        .def("rescan",
             [](CLine& l) {
                 Release r;
                 l.Rescan();
             })
        .def_property_readonly("is_open", &CLine::IsOpen)
        .def_property_readonly("port", [](const CLine& l) { return l.PortNo(); })
        .def_property_readonly("baud", &CLine::Baud)
        .def_property_readonly("name", &CLine::Name)
        .def("slaves",
             [](CLine& l) {
                 Release r;
                 return l.Slaves();
             })
        .def("drive",
             [](const std::shared_ptr<CLine>& l, int slave) {
                 // drive() checks the slave once with a call that does nothing, raising NoDrive if
                 // no drive is there. Each later call on the Drive looks the slave up again.
                 if (slave < 0 || slave >= CCommPort::kMaxDrives)
                     throw XBadArgument("a slave number is 0 to 15, not " + std::to_string(slave));
                 XDriveRef d{l, static_cast<std::uint8_t>(slave)};
                 d.Do([](CBoardInterface&, CCommPort&) { return 0; });
                 return d;
             })
        .def("backup", &Backup, py::arg("dir"), py::arg("drives") = std::nullopt)
        .def("restore", &Restore, py::arg("dir"), py::arg("rom") = false)
        .def("line_check", &LineCheck, py::arg("dir"), py::arg("rom") = false);

    py::class_<XDriveRef>(m, "Drive")
        .def_readonly("slave", &XDriveRef::slave)
        .def_property_readonly("line", [](const XDriveRef& d) { return d.line; })
        .def("identity", &Identity)
        .def("get_param", &GetParam)
        .def("set_param", &SetParam)
        .def("param_info", &ParamInfo)
        .def("all_params", &AllParams)
        .def(
            "save_rom",
            [](const XDriveRef& d) { Simple(d, "save_rom", [](CBoardInterface& b) { return b.SaveAllParameters(); }); })
        .def("load_rom",
             [](const XDriveRef& d) {
                 Simple(d, "load_rom", [](CBoardInterface& b) { return b.LoadParametersFromROM(nullptr); });
             })
        .def("defaults",
             [](const XDriveRef& d) {
                 Simple(d, "defaults", [](CBoardInterface& b) { return WriteDefaultParameters(b); });
             })
        .def("save_file", &SaveFile)
        .def("load_file", &LoadFile)
        .def("diff", &Diff)
        .def("status", &Status)
        .def("wait_idle", &WaitIdle)
        .def("move_abs",
             [](const XDriveRef& d, long long pos, long long speed) {
                 // The position and speed are checked with the GIL held, before Simple releases
                 // it; the same holds for move_inc and jog.
                 const std::int32_t p = Int32(pos, "the position");
                 const std::uint32_t v = Speed(speed);
                 Simple(d, "move_abs", [&](CBoardInterface& b) { return b.MoveSingleAxisAbsPos(p, v, false); });
             })
        .def("move_inc",
             [](const XDriveRef& d, long long dist, long long speed) {
                 const std::int32_t p = Int32(dist, "the distance");
                 const std::uint32_t v = Speed(speed);
                 Simple(d, "move_inc", [&](CBoardInterface& b) { return b.MoveSingleAxisIncPos(p, v, false); });
             })
        .def("jog",
             [](const XDriveRef& d, int direction, long long speed) {
                 const int dir = Direction(direction);
                 const std::uint32_t v = Speed(speed);
                 Simple(d, "jog", [&](CBoardInterface& b) { return b.MoveVelocity(v, dir); });
             })
        .def("stop",
             [](const XDriveRef& d) { Simple(d, "stop", [](CBoardInterface& b) { return b.MoveStop(false); }); })
        .def("estop",
             [](const XDriveRef& d) { Simple(d, "estop", [](CBoardInterface& b) { return b.EmergencyStop(false); }); })
        .def("origin",
             [](const XDriveRef& d) {
                 Simple(d, "origin", [](CBoardInterface& b) { return b.MoveOriginSingleAxis(false); });
             })
        .def("servo", &Servo)
        .def("alarm_reset", &AlarmReset)
        .def("clear_position",
             [](const XDriveRef& d) {
                 Simple(d, "clear_position", [](CBoardInterface& b) { return b.ClearPosition(); });
             })
        .def("io_map", &IoMap)
        .def("io_word", &IoWord)
        .def("io_set", &IoSet)
        .def("pt_read", &PtRead)
        .def("pt_read_all", &PtReadAll)
        .def("pt_write", &PtWrite, py::arg("item"), py::arg("fields"), py::arg("erase") = false)
        .def("pt_run", &PtRun)
        .def("pt_save_rom",
             [](const XDriveRef& d) {
                 // The names given for the position table commands match the pos_table names that
                 // the other table calls use in their errors.
                 Simple(d, "pos_table.save_rom", [](CBoardInterface& b) { return b.PosTableWriteROM(); });
             })
        .def("pt_load_rom",
             [](const XDriveRef& d) {
                 Simple(d, "pos_table.load_rom", [](CBoardInterface& b) { return b.PosTableReadROM(); });
             })
        .def("record", &Record);

    // The simulator's classes are added to the same module after the line and drive classes.
    BindSimulator(m);
}

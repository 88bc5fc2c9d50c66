/*
 * Exposes a simulated line of drives to Python as the class Simulator. The file-local helpers turn
 * Python arguments into simulator settings: a drive model given by code or by name, and a fault
 * dict. They reject bad input with XBadArgument. CPySimulator owns one CSimLine, which its
 * constructor builds, fills with drives and starts. Its methods forward to that line, and
 * per-drive calls go through WithDrive, throwing XNoDrive when the slave has no drive.
 * BindSimulator registers the class and publishes FRAME_TYPES so scripts can read the request log
 * by name.
 */
#include "python/src/Simulator.h"

#include "link/FrameTypes.h"
#include "platform/ComPorts.h"
#include "python/src/Failures.h"
#include "sim/SimLine.h"
#include "sim/SimModel.h"

#include <pybind11/stl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace py = pybind11;

namespace tavo::python {

namespace {

std::string Lower(std::string text)
{
    // Each char is widened through unsigned char first, because std::tolower is undefined for
    // negative values other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An int is taken as a model code, and anything else by its str(), matched case-insensitively. For
// example, "ABC" finds a model named "abc".
std::uint8_t ModelCodeOf(const py::handle& model)
{
    if (py::isinstance<py::int_>(model)) {
        const long long code = model.cast<long long>();
        // The range is checked before narrowing, so 257 is rejected instead of wrapping to 1 and
        // matching a real model.
        if (code >= 0 && code <= 255 && sim::FindSimModel(static_cast<std::uint8_t>(code)))
            return static_cast<std::uint8_t>(code);
        throw XBadArgument("no drive model has the code " + std::to_string(code));
    }
    const std::string name = Lower(py::str(model));
    std::string known;
    for (const sim::SimModel& m : sim::AllSimModels()) {
        if (Lower(m.name) == name)
            return m.code;
        // The comma-separated list of known names is only used in the error message when no name
        // matches.
        known += (known.empty() ? "" : ", ") + std::string(m.name);
    }
    throw XBadArgument("no drive model is called '" + std::string(py::str(model)) + "' (" + known + ")");
}

// Starts from a default SimFaultConfig and overwrites one field per key, so keys left out keep
// their defaults. The first bad key or value aborts the whole dict.
sim::SimFaultConfig FaultsOf(const py::dict& d)
{
    sim::SimFaultConfig f;
    for (auto [key, value] : d) {
        const std::string k = py::str(key);
        auto rate = [&](double& field) {
            const double v = value.cast<double>();
            // The test is written as a negated range so that NaN, for which both comparisons are
            // false, is rejected too.
            if (!(v >= 0 && v <= 1))
                throw XBadArgument("the fault rate " + k + " is 0 to 1");
            field = v;
        };
        if (k == "drop")
            rate(f.drop);
        else if (k == "corrupt")
            rate(f.corrupt);
        else if (k == "stray")
            rate(f.stray);
        else if (k == "wrong_slave")
            rate(f.wrongSlave);
        else if (k == "delay_rate")
            rate(f.delayRate);
        else if (k == "delay_ms") {
            const int v = value.cast<int>();
            if (v < 0 || v > 60000)
                throw XBadArgument("delay_ms is 0 to 60000");
            f.delayMs = v;
        } else if (k == "only_frame_type") {
            const int v = value.cast<int>();
            if (v < 0 || v > 255)
                throw XBadArgument("only_frame_type is a frame type 0 to 255");
            f.onlyFrameType = static_cast<std::uint8_t>(v);
        } else if (k == "seed")
            f.seed = value.cast<std::uint32_t>();
        else
            throw XBadArgument("no fault is called '" + k +
                               "' (drop, corrupt, stray, wrong_slave, delay_ms, delay_rate, only_frame_type, seed)");
    }
    return f;
}

// The simulated line and its drives; a free COM number is taken unless one is given.
class CPySimulator {
public:
    // The order matters: config, line, drives, faults, then Start. Faults set here are in force
    // before the first request can arrive.
    CPySimulator(const py::list& drives, const std::optional<py::dict>& faults, bool lineTime,
                 std::optional<unsigned> com)
    {
        sim::SimLineConfig config;
        config.lineTime = lineTime;
        // A given COM number and a found one both pass the 1 to 255 check below.
        config.com = com ? *com : FreeComNumber();
        if (config.com < 1 || config.com > 255)
            throw XBadArgument("a COM number is 1 to 255");
        m_line = std::make_unique<sim::CSimLine>(config);
        for (const py::handle& entry : drives) {
            // Each entry must convert to a tuple, so a list entry such as [1, "abc"] is accepted
            // as well.
            const py::tuple t = py::reinterpret_borrow<py::object>(entry).cast<py::tuple>();
            if (t.size() < 2 || t.size() > 3)
                throw XBadArgument("a drive is (slave, model) or (slave, model, {options})");
            const int slave = t[0].cast<int>();
            // The slave is range-checked before the uint8 cast. For example, 16 is refused rather
            // than passed on.
            if (slave < 0 || slave > 15)
                throw XBadArgument("a slave number is 0 to 15, not " + std::to_string(slave));
            sim::SimDriveOptions options;
            if (t.size() == 3)
                for (auto [key, value] : t[2].cast<py::dict>()) {
                    const std::string k = py::str(key);
                    if (k == "servo_on")
                        options.servoOnAtStart = value.cast<bool>();
                    else if (k == "info_text")
                        options.infoText = value.cast<std::string>();
                    else
                        throw XBadArgument("no drive option is called '" + k + "' (servo_on, info_text)");
                }
            // AddDrive refusing a drive is reported as a repeated slave number; the model is
            // resolved (and may throw) before that.
            if (!m_line->AddDrive(static_cast<std::uint8_t>(slave), ModelCodeOf(t[1]), options))
                throw XBadArgument("slave " + std::to_string(slave) + " is taken twice");
        }
        if (faults)
            m_line->SetFaults(FaultsOf(*faults));
        std::string error;
        // Start reports its reason through the string, which is appended to the Python exception
        // text.
        if (!m_line->Start(&error))
            throw std::runtime_error("the simulator could not start: " + error);
    }

    unsigned Com() const { return m_line->Com(); }
    std::string Device() const { return m_line->DevicePath(); }
    // Stops the line; the object stays alive and its other methods still reach the same line.
    void Close() { m_line->Stop(); }
    void HangUp() { m_line->HangUp(); }
    void Replug()
    {
        std::string error;
        if (!m_line->Replug(0, &error))
            throw std::runtime_error("the simulator could not be plugged in again: " + error);
    }
    // Replaces the whole fault set, so any key missing from the dict falls back to its default,
    // not to the previous value.
    void SetFaults(const py::dict& faults) { m_line->SetFaults(FaultsOf(faults)); }

    // Merges the line's traffic counts and the fault counts into one flat dict.
    py::dict Counts() const
    {
        const sim::SimLineCounts c = m_line->Counts();
        const sim::SimFaultCounts f = m_line->FaultCounts();
        py::dict d;
        d["requests"] = c.requests;
        d["crc_errors"] = c.crcErrors;
        d["answers"] = c.answers;
        d["dropped"] = f.dropped;
        d["corrupted"] = f.corrupted;
        d["stray"] = f.stray;
        d["wrong_slave"] = f.wrongSlave;
        d["delayed"] = f.delayed;
        return d;
    }

    // Returns (slave, frame type) pairs in the order of the line's request log. The types compare
    // with the values in FRAME_TYPES.
    std::vector<std::pair<unsigned, unsigned>> Requests() const
    {
        std::vector<std::pair<unsigned, unsigned>> out;
        for (const sim::SimRequest& r : m_line->RequestLog())
            out.emplace_back(r.slave, r.type);
        return out;
    }

    // The drive as the simulator holds it, not as the line reported it.
    py::dict DriveState(int slave)
    {
        // The values are copied into locals inside the callback, and the Python dict is built only
        // after WithDrive returns.
        sim::CSimDrive::FullStatus s;
        bool servoOn = false;
        std::vector<std::int32_t> params, rom;
        if (!m_line->WithDrive(static_cast<std::uint8_t>(slave), [&](sim::CSimDrive& d) {
                s = d.Status();
                servoOn = d.IsServoOn();
                // params and rom are filled in the same loop, so both lists have Count() entries,
                // indexed by parameter number.
                for (std::uint32_t p = 0; p < d.Params().Count(); ++p) {
                    params.push_back(d.Params().Get(p));
                    rom.push_back(d.Params().GetRom(p));
                }
            }))
            throw XNoDrive("the simulator has no drive on slave " + std::to_string(slave));
        py::dict d;
        d["axis"] = s.axis;
        d["command_pos"] = s.commandPos;
        d["actual_pos"] = s.actualPos;
        d["velocity"] = s.velocity;
        d["pos_error"] = s.posError;
        d["inputs"] = s.input;
        d["outputs"] = s.output;
        // moving is derived from the Motioning bit of the axis word rather than read from a
        // separate field.
        d["moving"] = (s.axis & sim::axis::Motioning) != 0;
        d["servo_on"] = servoOn;
        d["params"] = params;
        d["rom_params"] = rom;
        return d;
    }

    // With a bit, the alarm mask is that single bit; for example, bit=3 passes 8. Without one, the
    // drive's default RaiseAlarm is used.
    void Alarm(int slave, std::optional<unsigned> bit)
    {
        const bool found = m_line->WithDrive(static_cast<std::uint8_t>(slave), [&](sim::CSimDrive& d) {
            if (bit)
                d.RaiseAlarm(1u << *bit);
            else
                d.RaiseAlarm();
        });
        if (!found)
            throw XNoDrive("the simulator has no drive on slave " + std::to_string(slave));
    }

    void Silence(int slave, bool silent)
    {
        if (!m_line->WithDrive(static_cast<std::uint8_t>(slave), [&](sim::CSimDrive& d) { d.SetSilent(silent); }))
            throw XNoDrive("the simulator has no drive on slave " + std::to_string(slave));
    }

private:
    // Scans down from 250 and returns the first number that ResolveComPort does not resolve. If
    // 250 through 100 all resolve, it throws.
    static unsigned FreeComNumber()
    {
        // Numbers from the top: hardware ports take the low ones.
        for (unsigned n = 250; n >= 100; --n)
            if (!ResolveComPort(n))
                return n;
        throw std::runtime_error("no free COM number between 100 and 250");
    }

    // Created in the constructor and never reset, so each method can dereference it directly.
    std::unique_ptr<sim::CSimLine> m_line;
};

} // namespace

// Only the constructor and alarm have named or defaulted arguments. Python defaults of None map to
// std::nullopt for faults, com and bit.
void BindSimulator(py::module_& m)
{
    using Release = py::gil_scoped_release;
    py::class_<CPySimulator>(m, "Simulator")
        .def(py::init<const py::list&, const std::optional<py::dict>&, bool, std::optional<unsigned>>(),
             py::arg("drives"), py::arg("faults") = std::nullopt, py::arg("line_time") = false,
             py::arg("com") = std::nullopt)
        .def_property_readonly("com", &CPySimulator::Com)
        .def_property_readonly("device", &CPySimulator::Device)
        .def("close",
             [](CPySimulator& s) {
                 // The GIL is released for close, hang_up and replug, letting other Python threads
                 // run while the line stops, hangs up or reconnects. The other methods keep it
                 // held.
                 Release r;
                 s.Close();
             })
        .def("hang_up",
             [](CPySimulator& s) {
                 Release r;
                 s.HangUp();
             })
        .def("replug",
             [](CPySimulator& s) {
                 Release r;
                 s.Replug();
             })
        .def("set_faults", &CPySimulator::SetFaults)
        .def("counts", &CPySimulator::Counts)
        .def("requests", &CPySimulator::Requests)
        .def("drive_state", &CPySimulator::DriveState)
        .def("alarm", &CPySimulator::Alarm, py::arg("slave"), py::arg("bit") = std::nullopt)
        .def("silence", &CPySimulator::Silence);

    // The requests a script may look for in the simulator's log, by name.
    py::dict types;
    // Maps each request name to its frame type code, so a script can test requests() entries
    // against FRAME_TYPES["GetFullStatus"] instead of a bare number.
    types["GetParameter"] = frametype::GetParameter;
    types["SetParameter"] = frametype::SetParameter;
    types["SaveAllParameters"] = frametype::SaveAllParameters;
    types["GetROMParameter"] = frametype::GetROMParameter;
    types["ServoEnable"] = frametype::ServoEnable;
    types["ServoAlarmReset"] = frametype::ServoAlarmReset;
    types["MoveStop"] = frametype::MoveStop;
    types["EmergencyStop"] = frametype::EmergencyStop;
    types["MoveOriginSingleAxis"] = frametype::MoveOriginSingleAxis;
    types["MoveSingleAxisAbsPos"] = frametype::MoveSingleAxisAbsPos;
    types["MoveSingleAxisIncPos"] = frametype::MoveSingleAxisIncPos;
    types["MoveVelocity"] = frametype::MoveVelocity;
    types["GetFullStatus"] = frametype::GetFullStatus;
    types["ClearPosition"] = frametype::ClearPosition;
    types["PosTableReadItem"] = frametype::PosTableReadItem;
    types["PosTableWriteItem"] = frametype::PosTableWriteItem;
    types["PosTableRunItem"] = frametype::PosTableRunItem;
    m.attr("FRAME_TYPES") = types;
}

} // namespace tavo::python

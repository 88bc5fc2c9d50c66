/*
 * Turns the tavo-drive-sim command line into a SimProgramOptions. ParseSimOptions walks the
 * arguments, treating all but three flags as a name followed by its value. It hands --drive and
 * --usb values to ParseDriveSpec and ParseUsbIdentity, which check each piece with the small
 * number, rate and split helpers. After the walk it applies cross-option rules and fills in a
 * default drive, and every failure comes back as false plus a message in error.
 */
#include "sim/SimOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace tavo::sim {

namespace {
// Accepts only a whole string of digits that fits T, so "12x", "" and, for unsigned T, "-1" all
// fail, as does an out-of-range value, e.g. 300 for a uint8_t.
template <class T>
bool ParseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

// Parses a probability for the fault rates: the entire text must be a number from 0 to 1
// inclusive, so "0.25" passes and "1.5" or "0.2x" fail.
bool ParseRate(const std::string& text, double& out)
{
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The negated range test also rejects NaN, since every comparison with NaN is false.
    if (text.empty() || *end != '\0' || !(v >= 0.0 && v <= 1.0))
        return false;
    out = v;
    return true;
}

// Splits on one separator character. Because std::getline stops at end of input, a trailing
// separator yields no empty last part ("a:" gives one part), while an empty field inside is kept
// ("a::b" gives three).
std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, sep))
        parts.push_back(part);
    return parts;
}

// "6.3.2" -> digits and full stops only.
bool IsVersion(const std::string& v)
{
    // Rejects empty text and text that starts or ends with a full stop, so "6.3.2" and "7" pass
    // but ".6" and "6." fail.
    if (v.empty() || v.front() == '.' || v.back() == '.')
        return false;
    for (char c : v)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    return true;
}
} // namespace

// Returns a string literal with static storage, so the pointer stays valid and must not be freed.
const char* SimUsage()
{
    return "usage: tavo-drive-sim --com N [options]\n"
           "Simulates Vima-Q drives on a pseudo-terminal registered as COM<N> in the\n"
           "virtual ports folder. Prints \"COM<N> <device>\" when the line is ready and\n"
           "runs until SIGINT or SIGTERM; SIGUSR1 pulls the plug (the line hangs up);\n"
           "SIGUSR2 silences the lowest drive that still answers (the line stays up).\n"
           "\n"
           "  --com N               COM number to register (1..255)\n"
           "  --drive S:M[:OPTS]    a drive at slave S (0..15) of model code M\n"
           "                        (1 3 10 20 30 31 35 40 50 60); repeatable; default 1:1.\n"
           "                        OPTS, comma-separated:\n"
           "                          notype      refuse the firmware type command (0x80)\n"
           "                          noex        do not know the block occupancy command 0x6C\n"
           "                          fw=X.Y.Z    report firmware version X.Y.Z\n"
           "                          model=K     report model number K\n"
           "                          fwtype=T    report firmware type T\n"
           "                          servo-on    servo switched on at start\n"
           "  --baud B              baud rate of the line (default 115200)\n"
           "  --line-time           answer no sooner than the wire allows at that baud rate\n"
           "                        (10 bits per byte) plus the turnaround\n"
           "  --turnaround MS       the drive's pause before answering (default 1)\n"
           "  --seed S              seed of the fault generator (default 1)\n"
           "  --drop R              rate 0..1 of answers not sent\n"
           "  --corrupt R           rate of answers with a broken CRC\n"
           "  --stray R             rate of answers preceded by stray bytes\n"
           "  --wrong-slave R       rate of answers preceded by another slave's answer\n"
           "  --delay MS            extra delay before answers\n"
           "  --delay-rate R        rate of answers delayed (default 1)\n"
           "  --fault-type T        faults hit only answers of frame type T (e.g. 0x12)\n"
           "  --hang-up-after N     pull the plug after N answers\n"
           "  --silence S:MS        the drive at slave S stops answering MS ms after the\n"
           "                        start; repeatable\n"
           "  --usb VID:PID:SERIAL[:MANUFACTURER[:PRODUCT]]\n"
           "                        the line is a USB converter of that identity: published\n"
           "                        under --sysfs-root at the start and after each re-plug\n"
           "  --sysfs-root DIR      where --usb is published (a stand-in for /sys; programs\n"
           "                        read it when TAVO_SYSFS_ROOT names it)\n"
           "  --control FIFO        read commands from FIFO (made when missing), one a line:\n"
           "                          alarm S [BIT]  raise an alarm on slave S (axis status\n"
           "                                         error bit, default the overload bit)\n"
           "                          clear S        clear the alarm of slave S\n"
           "                          pull           pull the plug (as SIGUSR1)\n"
           "                          replug [N]     plug in again: a new pseudo-terminal under\n"
           "                                         COM<N> (default the same number); prints\n"
           "                                         \"COM<N> <device>\" again\n"
           "                          power-cycle S  switch slave S off and on: its RAM takes\n"
           "                                         the ROM's parameters, I/O map and table\n"
           "                          silent S       slave S stops answering (the line stays)\n"
           "                          answer S       slave S answers again\n"
           "  -h, --help            this text\n"
           "  --version             the product version\n";
}

// Needs three to five colon-separated fields, with VID and PID each exactly four hex digits in
// either case and a non-empty serial, e.g. "0403:6001:ABC". Manufacturer and product may be left
// out or empty.
bool ParseUsbIdentity(const std::string& text, UsbConverterInfo& out)
{
    const auto parts = Split(text, ':');
    auto isHex4 = [](const std::string& v) {
        return v.size() == 4 &&
               std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    };
    if (parts.size() < 3 || parts.size() > 5 || !isHex4(parts[0]) || !isHex4(parts[1]) || parts[2].empty())
        return false;
    // out is reset only after validation, so a failed parse leaves it unchanged and a short
    // identity leaves no fields from an earlier value.
    out = {};
    out.vendorId = parts[0];
    out.productId = parts[1];
    out.serial = parts[2];
    out.manufacturer = parts.size() > 3 ? parts[3] : "";
    out.product = parts.size() > 4 ? parts[4] : "";
    return true;
}

// For example, "2:20:noex,fw=6.1.8" gives slave 2, model 20, noIsDataEx set and infoText built
// from that model's name with " (V6.1.8)" appended.
bool ParseDriveSpec(const std::string& text, SimDriveSpec& out, std::string& error)
{
    auto parts = Split(text, ':');
    unsigned slave = 0, model = 0;
    // The model bound is checked before narrowing because the cast to uint8_t would wrap, turning
    // 257 into 1, a valid code.
    if (parts.size() < 2 || parts.size() > 3 || !ParseNumber(parts[0], slave) || !ParseNumber(parts[1], model) ||
        slave > 15 || model > 255) {
        error = "bad drive '" + text + "': expected SLAVE:MODEL[:OPTIONS] with slave 0..15";
        return false;
    }
    const SimModel* m = FindSimModel(static_cast<std::uint8_t>(model));
    if (!m) {
        error = "unknown model code " + parts[1] + " in '" + text + "'";
        return false;
    }
    out = {};
    out.slave = static_cast<std::uint8_t>(slave);
    out.model = static_cast<std::uint8_t>(model);
    // A spec such as "1:1:" also ends here, because Split drops the empty trailing field.
    if (parts.size() < 3)
        return true;
    // Each comma-separated option is a bare flag or key=value. An empty option, as in "a,,b", or
    // any key or value not matched below, ends the parse with an error naming that option.
    for (const auto& opt : Split(parts[2], ',')) {
        auto eq = opt.find('=');
        std::string key = opt.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : opt.substr(eq + 1);
        unsigned number = 0;
        if (key == "notype") {
            out.options.refuseFirmwareType = true;
        } else if (key == "noex") {
            out.options.noIsDataEx = true;
        } else if (key == "servo-on") {
            out.options.servoOnAtStart = true;
        } else if (key == "fw" && IsVersion(value)) {
            // Only the version in parentheses changes; the name always comes from the catalogue,
            // giving the same shape as SimModel's infoText.
            out.options.infoText = std::string(m->name) + " (V" + value + ")";
        } else if (key == "model" && ParseNumber(value, number) && number <= 255) {
            out.options.reportedModel = static_cast<std::uint8_t>(number);
        } else if (key == "fwtype" && ParseNumber(value, number) && number <= 255) {
            out.options.firmwareType = static_cast<std::uint8_t>(number);
        } else {
            error = "bad drive option '" + opt + "' in '" + text + "'";
            return false;
        }
    }
    return true;
}

bool ParseSimOptions(const std::vector<std::string>& args, SimProgramOptions& out, std::string& error)
{
    // out starts from defaults on every call, so repeated parses do not accumulate drives or
    // silences.
    out = {};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --help, --version and --line-time take no value. Every other argument consumes the one
        // after it.
        if (a == "-h" || a == "--help") {
            out.help = true;
            continue;
        }
        if (a == "--version") {
            out.version = true;
            continue;
        }
        if (a == "--line-time") {
            out.line.lineTime = true;
            continue;
        }
        // When the last argument needs a value, the message depends on its form: "--com" gets
        // "needs a value", a bare word gets "unexpected argument". A bare word in the middle is
        // instead read as an option name and fails as unknown.
        if (i + 1 >= args.size()) {
            error = a.rfind("--", 0) == 0 ? "option " + a + " needs a value" : "unexpected argument '" + a + "'";
            return false;
        }
        // The next argument is taken as the value even if it starts with "--", so "--com --baud"
        // tries to parse "--baud" as a number and fails.
        const std::string& v = args[++i];
        bool ok = true;
        unsigned number = 0;
        if (a == "--com") {
            ok = ParseNumber(v, number) && number >= 1 && number <= 255;
            out.line.com = number;
        } else if (a == "--drive") {
            SimDriveSpec spec;
            // ParseDriveSpec has already written its own message into error.
            if (!ParseDriveSpec(v, spec, error))
                return false;
            for (const auto& d : out.drives) {
                if (d.slave == spec.slave) {
                    error = "two drives at slave " + std::to_string(spec.slave);
                    return false;
                }
            }
            out.drives.push_back(spec);
        } else if (a == "--baud") {
            ok = ParseNumber(v, number) && number > 0;
            out.line.baud = number;
        } else if (a == "--turnaround") {
            char* end = nullptr;
            // Fractional milliseconds such as 0.5 are allowed, from 0 up to 10000.
            out.line.turnaroundMs = std::strtod(v.c_str(), &end);
            ok = !v.empty() && *end == '\0' && out.line.turnaroundMs >= 0 && out.line.turnaroundMs <= 10000;
        } else if (a == "--seed") {
            ok = ParseNumber(v, out.faults.seed);
        } else if (a == "--drop") {
            ok = ParseRate(v, out.faults.drop);
        } else if (a == "--corrupt") {
            ok = ParseRate(v, out.faults.corrupt);
        } else if (a == "--stray") {
            ok = ParseRate(v, out.faults.stray);
        } else if (a == "--wrong-slave") {
            ok = ParseRate(v, out.faults.wrongSlave);
        } else if (a == "--delay") {
            // Whole milliseconds up to 60000, which fits the int field.
            ok = ParseNumber(v, number) && number <= 60000;
            out.faults.delayMs = static_cast<int>(number);
        } else if (a == "--delay-rate") {
            ok = ParseRate(v, out.faults.delayRate);
        } else if (a == "--fault-type") {
            // "0x12" is read as hex (18), "18" as decimal. "0x" alone is too short for the hex
            // path, so it is parsed in decimal and fails on the "x". Zero is rejected by the range
            // check.
            const bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
            const char* first = v.data() + (hex ? 2 : 0);
            auto r = std::from_chars(first, v.data() + v.size(), number, hex ? 16 : 10);
            ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && first != r.ptr && number >= 1 &&
                 number <= 255;
            out.faults.onlyFrameType = static_cast<std::uint8_t>(number);
        } else if (a == "--hang-up-after") {
            // 0 is accepted and, per SimLineConfig, means never hang up.
            ok = ParseNumber(v, out.line.hangUpAfter);
        } else if (a == "--control") {
            ok = !v.empty();
            out.controlPath = v;
        } else if (a == "--usb") {
            UsbConverterInfo info;
            ok = ParseUsbIdentity(v, info);
            out.usb = info;
        } else if (a == "--sysfs-root") {
            ok = !v.empty();
            out.sysfsRoot = v;
        } else if (a == "--silence") {
            const auto parts = Split(v, ':');
            unsigned slave = 0;
            SimSilenceSpec spec;
            // The delay is capped at one day, 24 × 3600 × 1000 = 86,400,000 ms. A spec is stored
            // only when both fields are valid.
            ok = parts.size() == 2 && ParseNumber(parts[0], slave) && slave <= 15 &&
                 ParseNumber(parts[1], spec.afterMs) && spec.afterMs <= 24u * 3600 * 1000;
            spec.slave = static_cast<std::uint8_t>(slave);
            if (ok)
                out.silences.push_back(spec);
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
        if (!ok) {
            error = "bad value '" + v + "' for " + a;
            return false;
        }
    }
    // Help and version skip the required-option checks, so "--help" alone succeeds without --com.
    if (out.help || out.version)
        return true;
    if (out.line.com == 0) {
        error = "--com N is required";
        return false;
    }
    // True when exactly one of the two was given; both or neither are accepted.
    if (out.usb.has_value() != !out.sysfsRoot.empty()) {
        error = "--usb and --sysfs-root go together";
        return false;
    }
    // With no --drive, the line gets one drive at slave 1 of model code 1 with default options, as
    // the usage text says.
    if (out.drives.empty()) {
        SimDriveSpec d;
        d.slave = 1;
        d.model = 1;
        out.drives.push_back(d);
    }
    // This runs after the default drive is added, so "--silence 1:500" without any --drive is
    // accepted against the default slave 1, while "--silence 3:500" is not.
    for (const SimSilenceSpec& s : out.silences) {
        if (std::none_of(out.drives.begin(), out.drives.end(),
                         [&s](const SimDriveSpec& d) { return d.slave == s.slave; })) {
            error = "--silence names slave " + std::to_string(s.slave) + ", which has no drive";
            return false;
        }
    }
    return true;
}

} // namespace tavo::sim
